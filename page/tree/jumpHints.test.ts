import { describe, expect, it } from "vitest";
import { assignJumpHints, hintLabelOf, JUMP_LABELS, MAX_JUMP_HINTS, shownHint, type RowBox } from "./jumpHints";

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
    [63, 62, "Z"],
    [200, 62, "Z"],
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

  it("has as many labels as it hands out, all single keys", () => {
    expect(JUMP_LABELS).toHaveLength(MAX_JUMP_HINTS);
    expect(new Set(JUMP_LABELS).size).toBe(MAX_JUMP_HINTS);
    expect(JUMP_LABELS.every((label) => label.length === 1)).toBe(true);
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
    ["Alt and a letter", { key: "k", altKey: true }, null],
    ["Escape", { key: "Escape" }, null],
    ["Tab", { key: "Tab" }, null],
  ])("%s", (_name, press, label) => {
    expect(hintLabelOf(press)).toBe(label);
  });

  it("shows capitals with the Shift sign", () => {
    expect([shownHint("a"), shownHint("5"), shownHint("A")]).toEqual(["a", "5", "⇧A"]);
  });
});
