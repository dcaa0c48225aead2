// The text editor's own look, built from the page's design tokens so it follows the appearance mode. The
// editor sits on the drawer body's background; the surface around it is styled with the preview's CSS.
import { EditorView } from "@codemirror/view";

const activeLineBackground = "rgba(255, 255, 255, 0.045)";
const selectionBackground = "rgba(255, 255, 255, 0.18)";
const focusedSelection = "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground";

/** The editor theme, declared dark so the component's own parts pick their dark variants. */
export const editorTheme = EditorView.theme(
  {
    "&": {
      height: "100%",
      backgroundColor: "transparent",
      color: "var(--text-soft)",
      fontSize: "12px",
    },
    // The focus ring goes round the whole editor (inside it, where the drawer cannot cut it off),
    // not round the editable text alone.
    "&.cm-focused": { outline: "var(--focus-ring)", outlineOffset: "-2px" },
    ".cm-content:focus-visible": { outline: "none" },
    ".cm-scroller": {
      fontFamily: "var(--mono)",
      lineHeight: "1.36",
      overflow: "auto",
    },
    ".cm-content": {
      minHeight: "100%",
      padding: "12px 18px 18px 0",
      caretColor: "var(--text)",
    },
    ".cm-line": { padding: "0" },
    ".cm-gutters": {
      backgroundColor: "transparent",
      border: "none",
      color: "var(--muted-dim)",
    },
    // The number column is at least four digits wide whatever the padding, and grows with the file's length,
    // numbers right-aligned.
    ".cm-lineNumbers .cm-gutterElement": {
      boxSizing: "content-box",
      minWidth: "4ch",
      padding: "0 10px 0 8px",
      textAlign: "right",
    },
    ".cm-activeLine": { backgroundColor: activeLineBackground },
    ".cm-activeLineGutter": {
      backgroundColor: activeLineBackground,
      color: "var(--muted)",
    },
    // The focused selector matches the component's own dark rule so that ours wins whether focused or not.
    [focusedSelection + ", .cm-selectionBackground, .cm-content ::selection"]: {
      backgroundColor: selectionBackground,
    },
    ".cm-cursor, .cm-dropCursor": { borderLeftColor: "var(--text)" },
  },
  { dark: true },
);
