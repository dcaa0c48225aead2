import { describe, expect, it } from "vitest";
import { concatRows, findRowIndex, rowAt, type IndexedRows } from "./rowList";

/** Rows read by place, as a search answers them. */
const indexed = (rows: readonly string[]): IndexedRows<string> => ({ length: rows.length, rowAt: (index) => rows[index] });

describe("row lists", () => {
  it("reads an array and rows by place alike, undefined outside", () => {
    for (const rows of [["a", "b"], indexed(["a", "b"])]) {
      expect([-1, 0, 1, 2].map((index) => rowAt(rows, index))).toEqual([undefined, "a", "b", undefined]);
      expect([findRowIndex(rows, (row) => row === "b"), findRowIndex(rows, (row) => row === "z")]).toEqual([1, -1]);
    }
  });

  it("reads two lists one after the other, without copying either", () => {
    const joined = concatRows<string>(["g1", "g2"], indexed(["a", "b", "c"]));
    expect(joined.length).toBe(5);
    expect([-1, 0, 1, 2, 4, 5].map((index) => rowAt(joined, index))).toEqual([undefined, "g1", "g2", "a", "c", undefined]);
    expect(findRowIndex(joined, (row) => row === "b")).toBe(3);
    const second = indexed(["a"]);
    expect(concatRows<string>([], second)).toBe(second);
  });
});
