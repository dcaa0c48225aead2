// Jumping to a row on screen: every row in view gets a one-key hint, and pressing the hint moves the
// focus there. Pure: which rows count as in view, which hint each gets, and which hint a key press
// stands for. The views measure the rows and show the hints.

/** A built row and where it is on screen. */
export interface RowBox {
  /** The row's key (its relative path, or a path group's id): what the hint acts on. */
  readonly key: string;
  /** The row's place in the list. */
  readonly index: number;
  readonly top: number;
  readonly bottom: number;
}

/** The visible part of the scrolling list, in the same coordinates as the rows. */
export interface ViewBand {
  readonly top: number;
  readonly bottom: number;
}

/** A hint given to a row: `label` is shown, `key` the row it moves to. */
export interface JumpHint {
  readonly label: string;
  readonly key: string;
  readonly index: number;
}

/**
 * The marks that one key press types (a chord counts as one press, as Shift and a letter does),
 * easiest first: letters and digits, letters with Shift, the same with Alt, the function keys,
 * letters with Alt and Shift, function keys with Shift. Shift+F10 is left out: it opens a row's
 * menu. A mark is written as the press: "a", "A" (Shift and a), "Alt+a", "Alt+A", "F1",
 * "Shift+F1".
 */
const PLAIN_KEYS = [..."abcdefghijklmnopqrstuvwxyz0123456789"];
const SHIFTED_KEYS = [..."ABCDEFGHIJKLMNOPQRSTUVWXYZ"];
const FUNCTION_KEYS = Array.from({ length: 12 }, (_, place) => `F${place + 1}`);
const withAlt = (keys: readonly string[]) => keys.map((key) => `Alt+${key}`);

/** Every mark of one press, in the order rows get them. */
export const ONE_PRESS_LABELS: readonly string[] = [
  ...PLAIN_KEYS,
  ...SHIFTED_KEYS,
  ...withAlt(PLAIN_KEYS),
  ...FUNCTION_KEYS,
  ...withAlt(SHIFTED_KEYS),
  ...FUNCTION_KEYS.filter((key) => key !== "F10").map((key) => `Shift+${key}`),
];

/** The key that leads a mark of two presses: Space, then a mark of one press. */
export const SECOND_SET_KEY = "Space";

/**
 * Every mark, in the order rows get them: the marks of one press, then, only for the rows past
 * them (a very tall list at a small zoom), Space followed by a mark of one press.
 */
export const JUMP_LABELS: readonly string[] = [
  ...ONE_PRESS_LABELS,
  ...ONE_PRESS_LABELS.map((label) => `${SECOND_SET_KEY} ${label}`),
];

/** The most rows that can have a hint at once. */
export const MAX_JUMP_HINTS = JUMP_LABELS.length;

/** A row is in view when its middle is: a row cut off by the list's edge mostly out of sight is not. */
export function isInView(row: RowBox, view: ViewBand): boolean {
  if (row.bottom <= row.top) return false;
  const middle = (row.top + row.bottom) / 2;
  return middle >= view.top && middle <= view.bottom;
}

/**
 * The hints for the rows in view, top to bottom; rows out of view (built above and below it, or the
 * focused row kept built far away) get none, and neither does a row past the last hint. A key seen
 * twice (one row met twice) gets one hint.
 */
export function assignJumpHints(rows: readonly RowBox[], view: ViewBand): JumpHint[] {
  const seen = new Set<string>();
  const inView = rows
    .filter((row) => isInView(row, view))
    .sort((a, b) => a.top - b.top || a.index - b.index)
    .filter((row) => !seen.has(row.key) && seen.add(row.key));
  return inView.slice(0, MAX_JUMP_HINTS).map((row, place) => ({
    label: JUMP_LABELS[place] as string,
    key: row.key,
    index: row.index,
  }));
}

/** What a hint press needs of a key event. */
export interface HintPress {
  readonly key: string;
  readonly code?: string;
  readonly shiftKey?: boolean;
  readonly ctrlKey?: boolean;
  readonly altKey?: boolean;
  readonly metaKey?: boolean;
  /** Whether a modifier is held: AltGr (which types other letters than the key's) is asked for. */
  getModifierState?(key: string): boolean;
}

/**
 * The mark a key press types, or null for a press that types none (Ctrl or Meta held, a named key
 * such as Tab or Escape, a sign). A letter is a capital when Shift is held, whatever Caps Lock
 * says; a digit is a digit with or without Shift (some layouts need Shift to type one). On a
 * layout whose letters are not Latin the physical key's Latin letter counts. Alt adds "Alt+" to a
 * letter or digit; a function key is "F1".."F12", with "Shift+" when Shift is held; a plain Space
 * is "Space", the key that leads the marks of two presses. A press with AltGr is no mark: it types
 * a letter of its own (ą on the A key), which must not be taken for the key's plain mark (the web
 * view reports no AltGr state with the letter, so a Latin letter other than a-z counts as such).
 */
export function hintLabelOf(press: HintPress): string | null {
  if (press.ctrlKey || press.metaKey || press.getModifierState?.("AltGraph") === true) return null;
  if (/^F([1-9]|1[0-2])$/.test(press.key)) {
    if (press.altKey) return null;
    return press.shiftKey ? `Shift+${press.key}` : press.key;
  }
  if (press.key === " ") return press.altKey || press.shiftKey ? null : SECOND_SET_KEY;
  const key = characterOf(press);
  if (key === null) return null;
  return press.altKey ? `Alt+${key}` : key;
}

/** The letter or digit a press types, or null. */
function characterOf(press: HintPress): string | null {
  if ([...press.key].length !== 1) return null;
  let letter = /^[a-z]$/i.test(press.key) ? press.key : null;
  if (letter === null && /^[0-9]$/.test(press.key)) return press.key;
  // A Latin letter that is not a key's own (ą, é: typed with AltGr or a dead key) is no mark.
  if (letter === null && press.key > "\u007f" && !/\p{Script=Latin}/u.test(press.key)) {
    letter = /^Key([A-Z])$/.exec(press.code ?? "")?.[1] ?? null;
  }
  if (letter === null) return null;
  return press.shiftKey ? letter.toUpperCase() : letter.toLowerCase();
}

/** What a press does in jump mode, given the marks and the presses typed so far. */
export type HintStep =
  /** The press completes the mark of this row. */
  | { readonly kind: "jump"; readonly hint: JumpHint }
  /** The press starts a mark of two presses: wait for the next. */
  | { readonly kind: "more"; readonly typed: string }
  /** The press is no mark's: leave the mode. */
  | { readonly kind: "leave" };

/** Follows a press typing `label` after `typed` (the presses so far, "" at first). */
export function stepHint(hints: readonly JumpHint[], typed: string, label: string | null): HintStep {
  if (label === null) return { kind: "leave" };
  const sofar = typed === "" ? label : `${typed} ${label}`;
  const hint = hints.find((candidate) => candidate.label === sofar);
  if (hint !== undefined) return { kind: "jump", hint };
  return hints.some((candidate) => candidate.label.startsWith(`${sofar} `)) ? { kind: "more", typed: sofar } : { kind: "leave" };
}

/**
 * How a mark is shown: Shift as its sign before the key (so that a capital is not read as the plain
 * key), Alt as "Alt+", Space as its sign: "a", "⇧A", "Alt+a", "Alt+⇧A", "F1", "⇧F1", "␣a".
 */
export function shownHint(label: string): string {
  return label
    .split(" ")
    .map((press) => {
      const shown = press.replace(/^(Alt\+)?Shift\+/, "$1⇧").replace(/^(Alt\+)?([A-Z])$/, "$1⇧$2");
      return shown === SECOND_SET_KEY ? "␣" : shown;
    })
    .join("");
}
