import { describe, expect, it } from "vitest";
import { assignJumpHints, hintLabelOf, JUMP_LABELS, MAX_JUMP_HINTS, ONE_PRESS_LABELS, shownHint, stepHint, type JumpHint, type RowBox } from "./jumpHints";

/** count rows of height 28 from the top of the list, row i at index first + i. */
const rowsFrom = (count: number, top = 0, first = 0): RowBox[] =>
  Array.from({ length: count }, (_, place) => ({
    key: `row${first + place}`,
    index: first + place,
    top: top + place * 28,
    bottom: top + (place + 1) * 28,
  }));

const everything = { top: -1e9, bottom: 1e9 };

describe("assignJumpHints", () => {
  it.each([
    // Rows, hints given, the last hint.
    [0, 0, undefined],
    [1, 1, "a"],
    [26, 26, "z"],
    [27, 27, "0"],
    [36, 36, "9"],
    [37, 37, "A"],
    [61, 61, "Y"],
    [62, 62, "Z"],
    // Past the letters and digits with and without Shift: the same with Alt.
    [63, 63, "Alt+a"],
    [98, 98, "Alt+9"],
    // Then the function keys, Alt and Shift with letters, Shift with function keys (not F10).
    [99, 99, "F1"],
    [110, 110, "F12"],
    [111, 111, "Alt+A"],
    [136, 136, "Alt+Z"],
    [137, 137, "Shift+F1"],
    [146, 146, "Shift+F11"],
    [147, 147, "Shift+F12"],
    // Past every mark of one press: Space and a mark of one press.
    [148, 148, "Space a"],
    [294, 294, "Space Shift+F12"],
    [400, 294, "Space Shift+F12"],
  ])("%i rows in view get %i hints, the last %s", (count, given, last) => {
    const hints = assignJumpHints(rowsFrom(count), everything);
    expect(hints).toHaveLength(given);
    expect(hints.at(-1)?.label).toBe(last);
    // One key per row, and each row's own: top to bottom in the order of the labels.
    expect(new Set(hints.map((hint) => hint.label)).size).toBe(given);
    expect(hints.map((hint) => hint.key)).toEqual(rowsFrom(given).map((row) => row.key));
  });

  it("gives hints to the rows in view only, top to bottom whatever order they are built in", () => {
    // Built: 12 rows above the view, 10 in it, 12 below, and the focused row far below.
    const built = [...rowsFrom(34, -12 * 28, 100), { key: "focused", index: 900, top: 5000, bottom: 5028 }];
    const view = { top: 0, bottom: 280 };
    const hints = assignJumpHints([...built].reverse(), view);
    expect(hints.map((hint) => hint.index)).toEqual([112, 113, 114, 115, 116, 117, 118, 119, 120, 121]);
    expect(hints.map((hint) => hint.label).join("")).toBe("abcdefghij");
  });

  it.each([
    ["a row cut mostly off at the top", { top: -20, bottom: 8 }, false],
    ["a row cut less than half at the top", { top: -10, bottom: 18 }, true],
    ["a row cut less than half at the bottom", { top: 270, bottom: 298 }, true],
    ["a row cut mostly off at the bottom", { top: 275, bottom: 303 }, false],
    ["a row not laid out (no height)", { top: 100, bottom: 100 }, false],
  ])("%s: in view %s", (_name, box, inView) => {
    const hints = assignJumpHints([{ key: "row", index: 0, ...box }], { top: 0, bottom: 288 });
    expect(hints.length === 1).toBe(inView);
  });

  it("gives a row met twice one hint", () => {
    const row = rowsFrom(1)[0] as RowBox;
    expect(assignJumpHints([row, row, ...rowsFrom(1, 28, 1)], everything).map((hint) => hint.label)).toEqual(["a", "b"]);
  });

  it("has as many labels as it hands out, each typed by its presses and no mark leading another of one press", () => {
    expect(JUMP_LABELS).toHaveLength(MAX_JUMP_HINTS);
    expect(new Set(JUMP_LABELS).size).toBe(MAX_JUMP_HINTS);
    // Each mark of one press is what one real press types (Shift+F10 opens a row's menu: no mark).
    const pressOf = (label: string) => {
      const [, alt, shift, key = ""] = /^(Alt\+)?(Shift\+)?(.+)$/.exec(label) ?? [];
      const capital = /^[A-Z]$/.test(key);
      return { key, altKey: alt !== undefined, shiftKey: shift !== undefined || capital };
    };
    expect(ONE_PRESS_LABELS.filter((label) => hintLabelOf(pressOf(label)) !== label)).toEqual([]);
    expect(ONE_PRESS_LABELS).not.toContain("Shift+F10");
    expect(ONE_PRESS_LABELS).not.toContain("Space");
    // The marks of two presses: Space, then a mark of one press.
    expect(JUMP_LABELS.slice(ONE_PRESS_LABELS.length)).toEqual(ONE_PRESS_LABELS.map((label) => `Space ${label}`));
  });
});

describe("hintLabelOf", () => {
  it.each([
    ["a letter", { key: "k" }, "k"],
    ["a digit", { key: "7" }, "7"],
    ["Shift and a letter", { key: "K", shiftKey: true }, "K"],
    ["a letter with Caps Lock on", { key: "K" }, "k"],
    ["Shift and a letter with Caps Lock on", { key: "k", shiftKey: true }, "K"],
    ["a digit typed with Shift (AZERTY)", { key: "7", shiftKey: true }, "7"],
    ["a Cyrillic letter on the K key", { key: "л", code: "KeyK" }, "k"],
    ["Shift and a Cyrillic letter", { key: "Л", code: "KeyK", shiftKey: true }, "K"],
    ["a sign", { key: ";" }, null],
    ["Ctrl and a letter", { key: "k", ctrlKey: true }, null],
    ["Ctrl, Alt and a letter", { key: "k", ctrlKey: true, altKey: true }, null],
    ["Meta and a letter", { key: "k", metaKey: true }, null],
    ["Alt and a letter", { key: "k", altKey: true }, "Alt+k"],
    ["Alt, Shift and a letter", { key: "K", altKey: true, shiftKey: true }, "Alt+K"],
    ["Alt and a digit", { key: "4", altKey: true }, "Alt+4"],
    ["Alt and a Cyrillic letter", { key: "л", code: "KeyK", altKey: true }, "Alt+k"],
    // As the web view reports AltGr and A on a Polish layout: no AltGr state with the letter.
    ["AltGr and a letter (Polish: ą on the A key)", { key: "ą", code: "KeyA" }, null],
    ["Shift, AltGr and a letter", { key: "Ą", code: "KeyA", shiftKey: true }, null],
    ["a Greek letter on the A key", { key: "α", code: "KeyA" }, "a"],
    ["AltGr and a Latin letter", { key: "e", code: "KeyE", getModifierState: (key: string) => key === "AltGraph" }, null],
    ["a function key", { key: "F5" }, "F5"],
    ["Shift and a function key", { key: "F12", shiftKey: true }, "Shift+F12"],
    ["Alt and a function key", { key: "F4", altKey: true }, null],
    ["a key past F12", { key: "F13" }, null],
    ["Space", { key: " " }, "Space"],
    ["Shift and Space", { key: " ", shiftKey: true }, null],
    ["Escape", { key: "Escape" }, null],
    ["Tab", { key: "Tab" }, null],
  ])("%s", (_name, press, label) => {
    expect(hintLabelOf(press)).toBe(label);
  });

  it("shows Shift and Space by their signs", () => {
    expect(["a", "5", "A", "Alt+a", "Alt+A", "F1", "Shift+F12", "Space a", "Space Alt+A", "Space Shift+F2"].map(shownHint)).toEqual(
      ["a", "5", "⇧A", "Alt+a", "Alt+⇧A", "F1", "⇧F12", "␣a", "␣Alt+⇧A", "␣⇧F2"],
    );
  });
});

describe("stepHint", () => {
  const hint = (label: string): JumpHint => ({ label, key: label, index: 0 });
  const tall = ["a", "Alt+A", "Space a", "Space Alt+b"].map(hint);
  const short = ["a", "b"].map(hint);
  it.each([
    ["a mark of one press", tall, "", "a", { kind: "jump", hint: hint("a") }],
    ["a chord's mark", tall, "", "Alt+A", { kind: "jump", hint: hint("Alt+A") }],
    ["Space where marks of two presses are", tall, "", "Space", { kind: "more", typed: "Space" }],
    ["Space, then a mark", tall, "Space", "a", { kind: "jump", hint: hint("Space a") }],
    ["Space, then a chord", tall, "Space", "Alt+b", { kind: "jump", hint: hint("Space Alt+b") }],
    ["Space, then a key of no mark", tall, "Space", "b", { kind: "leave" }],
    ["Space, then Space", tall, "Space", "Space", { kind: "leave" }],
    ["Space, then a press that is no mark", tall, "Space", null, { kind: "leave" }],
    ["Space with no marks of two presses", short, "", "Space", { kind: "leave" }],
    ["a key of no mark", short, "", "c", { kind: "leave" }],
    ["a press that is no mark", short, "", null, { kind: "leave" }],
  ])("%s", (_name, hints, typed, label, step) => {
    expect(stepHint(hints, typed, label)).toEqual(step);
  });
});
