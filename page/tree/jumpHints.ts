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

/** The plain keys first, top to bottom: letters, then digits; then the letters with Shift. */
const PLAIN_KEYS = [..."abcdefghijklmnopqrstuvwxyz0123456789"];
const SHIFTED_KEYS = [..."ABCDEFGHIJKLMNOPQRSTUVWXYZ"];

/** Every hint, in the order rows get them. */
export const JUMP_LABELS: readonly string[] = [...PLAIN_KEYS, ...SHIFTED_KEYS];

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
}

/**
 * The hint label a key press types, or null for a press that types no hint key (a modifier held, a
 * named key such as Tab or Escape, a sign). A letter is a capital when Shift is held, whatever Caps
 * Lock says; a digit is a digit with or without Shift (some layouts need Shift to type one). On a
 * layout whose letters are not Latin the physical key's Latin letter counts.
 */
export function hintLabelOf(press: HintPress): string | null {
  if (press.ctrlKey || press.altKey || press.metaKey) return null;
  if ([...press.key].length !== 1) return null;
  let letter = /^[a-z]$/i.test(press.key) ? press.key : null;
  if (letter === null && /^[0-9]$/.test(press.key)) return press.key;
  if (letter === null && press.key > "\u007f") letter = /^Key([A-Z])$/.exec(press.code ?? "")?.[1] ?? null;
  if (letter === null) return null;
  return press.shiftKey ? letter.toUpperCase() : letter.toLowerCase();
}


/** How a hint is shown: a capital as Shift and its letter, so that it is not read as the plain key. */
export function shownHint(label: string): string {
  return SHIFTED_KEYS.includes(label) ? `⇧${label}` : label;
}
