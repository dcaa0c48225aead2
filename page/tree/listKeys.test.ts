import { describe, expect, it } from "vitest";
import {
  emptyTypeAhead,
  listKeyCommand,
  TYPE_AHEAD_RESET_MS,
  typeAheadAfter,
  typeAheadTarget,
  type KeyPress,
  type KeyRow,
} from "./listKeys";

// 0 src (open)
// 1   src/lib (closed)
// 2   src/main.ts
// 3 locked (unreadable folder)
// 4 docs (open, no children)
// 5 README.md
const ROWS: KeyRow[] = [
  { isDirectory: true, canExpand: true, isExpanded: true, parent: -1 },
  { isDirectory: true, canExpand: true, isExpanded: false, parent: 0 },
  { isDirectory: false, canExpand: false, isExpanded: false, parent: 0 },
  { isDirectory: true, canExpand: false, isExpanded: false, parent: -1 },
  { isDirectory: true, canExpand: true, isExpanded: true, parent: -1 },
  { isDirectory: false, canExpand: false, isExpanded: false, parent: -1 },
];

const context = (active: number, pageRows = 3) => ({
  count: ROWS.length,
  active,
  pageRows,
  rowAt: (index: number) => ROWS[index] as KeyRow,
});

describe("listKeyCommand in a tree", () => {
  it.each<[string, KeyPress, number, unknown]>([
    ["Down moves one row", { key: "ArrowDown" }, 1, { type: "focus", index: 2 }],
    ["Down stays on the last row", { key: "ArrowDown" }, 5, { type: "focus", index: 5 }],
    ["Up stays on the first row", { key: "ArrowUp" }, 0, { type: "focus", index: 0 }],
    ["Home", { key: "Home" }, 4, { type: "focus", index: 0 }],
    ["End", { key: "End" }, 1, { type: "focus", index: 5 }],
    ["PageDown moves a page", { key: "PageDown" }, 1, { type: "focus", index: 4 }],
    ["PageDown stops at the end", { key: "PageDown" }, 4, { type: "focus", index: 5 }],
    ["PageUp stops at the top", { key: "PageUp" }, 2, { type: "focus", index: 0 }],
    ["Right opens a closed folder", { key: "ArrowRight" }, 1, { type: "expand", index: 1 }],
    ["Right goes into an open folder", { key: "ArrowRight" }, 0, { type: "focus", index: 1 }],
    ["Right on an open empty folder does nothing", { key: "ArrowRight" }, 4, null],
    ["Right on a file does nothing", { key: "ArrowRight" }, 2, null],
    ["Right on an unreadable folder does nothing", { key: "ArrowRight" }, 3, null],
    ["Left closes an open folder", { key: "ArrowLeft" }, 0, { type: "collapse", index: 0 }],
    ["Left on a file goes to its folder", { key: "ArrowLeft" }, 2, { type: "focus", index: 0 }],
    ["Left on a closed folder goes to its folder", { key: "ArrowLeft" }, 1, { type: "focus", index: 0 }],
    ["Left at the top does nothing", { key: "ArrowLeft" }, 5, null],
    ["Space ticks", { key: " " }, 2, { type: "tick", index: 2 }],
    ["Enter activates", { key: "Enter" }, 2, { type: "activate", index: 2 }],
    ["Shift+Enter ticks and previews", { key: "Enter", shiftKey: true }, 2, { type: "tickAndPreview", index: 2 }],
    ["Ctrl+Enter ticks and previews", { key: "Enter", ctrlKey: true }, 2, { type: "tickAndPreview", index: 2 }],
    ["Shift+F10 opens the menu", { key: "F10", shiftKey: true }, 2, { type: "menu", index: 2 }],
    ["the Menu key opens the menu", { key: "ContextMenu" }, 2, { type: "menu", index: 2 }],
    ["F10 alone is not the list's", { key: "F10" }, 2, null],
    ["a letter types ahead", { key: "r" }, 0, { type: "typeAhead", text: "r" }],
    ["a capital letter types ahead", { key: "R", shiftKey: true }, 0, { type: "typeAhead", text: "R" }],
    ["Ctrl+letter is a shortcut, not the list's", { key: "c", ctrlKey: true, shiftKey: true }, 0, null],
    ["Ctrl+Down is not the list's", { key: "ArrowDown", ctrlKey: true }, 0, null],
    ["Shift+Down is not the list's", { key: "ArrowDown", shiftKey: true }, 0, null],
    ["Tab leaves the list", { key: "Tab" }, 0, null],
    ["a slash is in no name: left to the search", { key: "/" }, 0, null],
    ["Escape is not the list's", { key: "Escape" }, 0, null],
    ["an active index past the end counts as the last row", { key: "ArrowUp" }, 40, { type: "focus", index: 4 }],
  ])("%s", (_name, press, active, expected) => {
    expect(listKeyCommand(press, context(active), true)).toEqual(expected);
  });

  it("does nothing on an empty list", () => {
    for (const key of ["ArrowDown", "End", "Enter", " ", "a", "ArrowRight"]) {
      expect(listKeyCommand({ key }, { ...context(0), count: 0 }, true)).toBeNull();
    }
  });
});

describe("listKeyCommand in a flat list", () => {
  it("leaves Right and Left alone and moves like the tree otherwise", () => {
    expect(listKeyCommand({ key: "ArrowRight" }, context(1), false)).toBeNull();
    expect(listKeyCommand({ key: "ArrowLeft" }, context(2), false)).toBeNull();
    expect(listKeyCommand({ key: "ArrowDown" }, context(2), false)).toEqual({ type: "focus", index: 3 });
  });
});

describe("type-ahead", () => {
  const names = ["src", "lib", "main.ts", "locked", "docs", "README.md", "scripts"];
  const nameAt = (index: number) => names[index] as string;

  it.each<[string, string, number, number]>([
    ["a letter goes to the next row it starts, after the focused one", "s", 0, 6],
    ["and wraps round", "s", 6, 0],
    ["ignores case", "r", 0, 5],
    ["a longer prefix may stay on the focused row", "lo", 3, 3],
    ["a longer prefix searches on from the focused row", "lo", 1, 3],
    ["the same letter again steps on", "ll", 1, 3],
    ["no match", "xyz", 2, -1],
  ])("%s", (_name, prefix, active, expected) => {
    expect(typeAheadTarget(prefix, names.length, active, nameAt)).toBe(expected);
  });

  it("starts a new prefix after a pause and keeps adding before it", () => {
    let state = typeAheadAfter(emptyTypeAhead, "M", 1000);
    state = typeAheadAfter(state, "a", 1000 + TYPE_AHEAD_RESET_MS);
    expect(state.text).toBe("ma");
    state = typeAheadAfter(state, "r", 1000 + 2 * TYPE_AHEAD_RESET_MS + 1);
    expect(state.text).toBe("r");
  });
});
