// Every keyboard shortcut of the application in one table: the keys, the text shown in tooltips
// and in the settings dialog's list, and where each is handled. The page handles its own through
// `useShortcut`; the window's (closing, zoom) are handled by the host before the page sees the
// key, and are listed here so that the list shows them too.

export type ShortcutAction =
  | "openProject"
  | "search"
  | "clearSearch"
  | "jumpToRow"
  | "copyPaths"
  | "copyPrompt"
  | "openSettings"
  | "refresh"
  | "closeWindow"
  | "zoomIn"
  | "zoomOut"
  | "zoomReset";

export interface KeyChord {
  /** The key as `KeyboardEvent.key` names it, lower case for letters. */
  readonly key: string;
  readonly ctrl?: boolean;
  readonly shift?: boolean;
  /** A plain key that types text: it counts only when the focus is not in a text field or editor. */
  readonly outsideText?: boolean;
  /** The chord as the user reads it. */
  readonly label: string;
}

export interface Shortcut {
  readonly action: ShortcutAction;
  /** What the shortcut does, as the settings dialog lists it. */
  readonly description: string;
  readonly chords: readonly KeyChord[];
  /**
   * "page": handled by the page; "window": by the host's window; "search box": only there; "lists":
   * in the search box and in the tree or the search results.
   */
  readonly handledBy: "page" | "window" | "search box" | "lists";
}

const ctrl = (key: string, label: string): KeyChord => ({ key, ctrl: true, label });
const ctrlShift = (key: string, label: string): KeyChord => ({ key, ctrl: true, shift: true, label });

export const SHORTCUTS: readonly Shortcut[] = [
  { action: "openProject", description: "Open project", chords: [ctrl("o", "Ctrl+O")], handledBy: "page" },
  {
    action: "search",
    description: "Search paths and groups",
    chords: [ctrl("f", "Ctrl+F"), { key: "/", outsideText: true, label: "/" }],
    handledBy: "page",
  },
  {
    action: "clearSearch",
    description: "Clear the search, then leave it",
    chords: [{ key: "Escape", label: "Escape" }],
    handledBy: "search box",
  },
  {
    action: "jumpToRow",
    description: "Jump to a row in view",
    chords: [ctrl("j", "Ctrl+J")],
    handledBy: "lists",
  },
  { action: "copyPaths", description: "Copy paths", chords: [ctrlShift("c", "Ctrl+Shift+C")], handledBy: "page" },
  { action: "copyPrompt", description: "Copy prompt", chords: [ctrlShift("p", "Ctrl+Shift+P")], handledBy: "page" },
  { action: "openSettings", description: "Settings", chords: [ctrl(",", "Ctrl+,")], handledBy: "page" },
  {
    action: "refresh",
    description: "Refresh the tree",
    chords: [{ key: "F5", label: "F5" }, ctrl("r", "Ctrl+R")],
    handledBy: "page",
  },
  {
    action: "closeWindow",
    description: "Close the window",
    chords: [ctrl("q", "Ctrl+Q"), ctrl("w", "Ctrl+W")],
    handledBy: "window",
  },
  { action: "zoomIn", description: "Zoom in", chords: [ctrl("=", "Ctrl+=")], handledBy: "window" },
  { action: "zoomOut", description: "Zoom out", chords: [ctrl("-", "Ctrl+-")], handledBy: "window" },
  { action: "zoomReset", description: "Actual size", chords: [ctrl("0", "Ctrl+0")], handledBy: "window" },
];

export function shortcutOf(action: ShortcutAction): Shortcut {
  const found = SHORTCUTS.find((shortcut) => shortcut.action === action);
  if (!found) throw new Error(`No shortcut for ${action}`);
  return found;
}

/** The keys of `action` as the user reads them: "Ctrl+F or /". */
export function shortcutKeys(action: ShortcutAction): string {
  return shortcutOf(action)
    .chords.map((chord) => chord.label)
    .join(" or ");
}

/** A tooltip with the shortcut: "Open project (Ctrl+O)". */
export function withShortcut(text: string, action: ShortcutAction): string {
  return `${text} (${shortcutKeys(action)})`;
}

/** The `aria-keyshortcuts` value of `action`: "Control+O", "Control+F /". */
export function ariaKeyShortcuts(action: ShortcutAction): string {
  return shortcutOf(action)
    .chords.map((chord) =>
      [chord.ctrl ? "Control" : "", chord.shift ? "Shift" : "", chord.key.length === 1 ? chord.key.toUpperCase() : chord.key]
        .filter((part) => part !== "")
        .join("+"),
    )
    .join(" ");
}

export type KeyPress = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "shiftKey" | "altKey" | "metaKey">;

/**
 * The key a chord's letter is matched against: the typed character, or on a layout whose letters
 * are not Latin (where Ctrl+O types another letter) the Latin letter of the physical key.
 */
function keyOf(press: KeyPress): string {
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  if (key.length === 1 && key > "\u007f" && /^Key[A-Z]$/.test(press.code)) return press.code.slice(3).toLowerCase();
  return key;
}

function matchesChord(press: KeyPress, chord: KeyChord, isInText: boolean): boolean {
  if (press.altKey || press.metaKey) return false;
  if (Boolean(chord.ctrl) !== press.ctrlKey) return false;
  if (chord.outsideText) {
    // A typed character: Shift may be part of typing it on this layout.
    return !isInText && press.key === chord.key;
  }
  return Boolean(chord.shift) === press.shiftKey && keyOf(press) === chord.key;
}

/** True when the focus is where keys type text: a text field, a select's search, an editor. */
export function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLInputElement) {
    return !["button", "checkbox", "radio", "range", "color", "file", "submit", "reset", "image"].includes(target.type);
  }
  return target.closest("[contenteditable]:not([contenteditable='false'])") !== null;
}

/** The page's action that `press` asks for, or null; the window's own keys never match here. */
export function pageShortcutFor(press: KeyPress, target: EventTarget | null): ShortcutAction | null {
  const isInText = isTextTarget(target);
  for (const shortcut of SHORTCUTS) {
    if (shortcut.handledBy !== "page") continue;
    if (shortcut.chords.some((chord) => matchesChord(press, chord, isInText))) return shortcut.action;
  }
  return null;
}

/** True when `press` is one of the chords of `action`, wherever that is handled. */
export function isShortcut(press: KeyPress, action: ShortcutAction, target: EventTarget | null = null): boolean {
  const isInText = isTextTarget(target);
  return shortcutOf(action).chords.some((chord) => matchesChord(press, chord, isInText));
}
