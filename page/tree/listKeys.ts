// The keys of the tree and the search results: which command a key press stands for, worked out
// from the focused row and its neighbours alone. Pure; the views run the commands.

/** A key press, as much of it as the lists read. */
export interface KeyPress {
  readonly key: string;
  readonly shiftKey?: boolean;
  readonly ctrlKey?: boolean;
  readonly altKey?: boolean;
  readonly metaKey?: boolean;
}

/** What the keys need to know of one row. */
export interface KeyRow {
  readonly isDirectory: boolean;
  /** A folder that can be opened: readable. */
  readonly canExpand: boolean;
  readonly isExpanded: boolean;
  /** Index of the row's parent row; -1 at the top. */
  readonly parent: number;
}

export interface KeyContext {
  readonly count: number;
  /** The focused row's index, within [0, count). */
  readonly active: number;
  /** Rows one PageUp or PageDown moves by. */
  readonly pageRows: number;
  /** The row at an index within [0, count). */
  rowAt(index: number): KeyRow;
}

export type ListCommand =
  | { readonly type: "focus"; readonly index: number }
  | { readonly type: "expand"; readonly index: number }
  | { readonly type: "collapse"; readonly index: number }
  | { readonly type: "tick"; readonly index: number }
  /** Enter: previews a file, opens or closes a folder. */
  | { readonly type: "activate"; readonly index: number }
  | { readonly type: "tickAndPreview"; readonly index: number }
  | { readonly type: "menu"; readonly index: number }
  | { readonly type: "typeAhead"; readonly text: string };

const clamp = (value: number, count: number) => Math.max(0, Math.min(count - 1, value));

function plainKey(press: KeyPress): boolean {
  return !press.ctrlKey && !press.altKey && !press.metaKey;
}

/** Right and Left, which only a tree has: open or go in, close or go out. */
function horizontalCommand(key: string, context: KeyContext): ListCommand | null {
  const { active } = context;
  const row = context.rowAt(active);
  if (key === "ArrowRight") {
    if (!row.canExpand) return null;
    if (!row.isExpanded) return { type: "expand", index: active };
    const next = active + 1;
    return next < context.count && context.rowAt(next).parent === active ? { type: "focus", index: next } : null;
  }
  if (row.canExpand && row.isExpanded) return { type: "collapse", index: active };
  return row.parent >= 0 ? { type: "focus", index: row.parent } : null;
}

/** Keys that move the focus without a modifier. */
function moveCommand(key: string, context: KeyContext): ListCommand | null {
  const { active, count, pageRows } = context;
  const target = {
    ArrowDown: active + 1,
    ArrowUp: active - 1,
    Home: 0,
    End: count - 1,
    PageDown: active + pageRows,
    PageUp: active - pageRows,
  }[key];
  return target === undefined ? null : { type: "focus", index: clamp(target, count) };
}

/**
 * The command for a key pressed on the focused row; null when the key is not the list's. With
 * `isTree` false (a flat list) Right and Left are left alone.
 */
export function listKeyCommand(press: KeyPress, context: KeyContext, isTree: boolean): ListCommand | null {
  if (context.count === 0) return null;
  const active = clamp(context.active, context.count);
  const at = { ...context, active } as KeyContext;
  const { key } = press;
  if (key === "Enter" && !press.altKey && !press.metaKey) {
    return press.shiftKey || press.ctrlKey ? { type: "tickAndPreview", index: active } : { type: "activate", index: active };
  }
  if ((key === "F10" && press.shiftKey && plainKey(press)) || (key === "ContextMenu" && plainKey(press))) {
    return { type: "menu", index: active };
  }
  if (!plainKey(press)) return null;
  if (press.shiftKey && key !== " " && key.length !== 1) return null;
  if (key === " ") return { type: "tick", index: active };
  if (isTree && (key === "ArrowRight" || key === "ArrowLeft")) return horizontalCommand(key, at);
  const move = moveCommand(key, at);
  if (move !== null) return move;
  // One printable character: type-ahead by name ("/" is in no name, and is the search's key).
  if ([...key].length === 1 && key.trim() !== "" && key !== "/") return { type: "typeAhead", text: key };
  return null;
}

/** Gap after which typed characters start a new prefix. */
export const TYPE_AHEAD_RESET_MS = 700;

/** The characters typed so far; `now` is the clock in milliseconds. */
export interface TypeAheadState {
  readonly text: string;
  readonly at: number;
}

export const emptyTypeAhead: TypeAheadState = { text: "", at: -Infinity };

/** The prefix after one more typed character. */
export function typeAheadAfter(state: TypeAheadState, character: string, now: number): TypeAheadState {
  const fresh = now - state.at > TYPE_AHEAD_RESET_MS;
  return { text: (fresh ? "" : state.text) + character.toLowerCase(), at: now };
}

/**
 * The row a type-ahead prefix goes to: the first row whose name starts with it (ignoring case),
 * searching from the focused row on (from the row after it for a single character or a repeated
 * one, so that pressing the same letter again steps through the rows it starts) and wrapping
 * round; -1 when no row matches. It stops at the first match.
 */
export function typeAheadTarget(prefix: string, count: number, active: number, nameAt: (index: number) => string): number {
  if (prefix === "" || count === 0) return -1;
  const chars = [...prefix];
  const repeated = chars.every((character) => character === chars[0]);
  const wanted = repeated ? (chars[0] as string) : prefix;
  const start = repeated ? active + 1 : active;
  // Most names are turned down by their first character, compared without making a string.
  const firstCode = wanted.charCodeAt(0);
  const matches = (name: string) => {
    if (name.length < wanted.length) return false;
    let code = name.charCodeAt(0);
    if (code >= 65 && code <= 90) code += 32;
    if (code < 128 && code !== firstCode) return false;
    return name.slice(0, wanted.length).toLowerCase() === wanted;
  };
  for (let step = 0; step < count; step += 1) {
    const index = (((start + step) % count) + count) % count;
    if (matches(nameAt(index))) return index;
  }
  return -1;
}
