import { describe, expect, it } from "vitest";
import type { SelectedPath } from "../shared/types";
import { appendSelected, removeSelected, selectionIndexOf } from "./selectionIndex";

const entry = (relativePath: string, isDirectory = false): SelectedPath => ({
  name: relativePath.split("/").at(-1) ?? relativePath,
  relativePath,
  absolutePath: `/p/${relativePath}`,
  isDirectory,
});
const paths = (list: readonly SelectedPath[]) => list.map((item) => item.relativePath);

describe("selection index", () => {
  it("follows appends and removals, keeping selection order and the folders in it", () => {
    let list: readonly SelectedPath[] = [];
    list = appendSelected(list, [entry("a"), entry("src", true), entry("b")]);
    list = appendSelected(list, [entry("a"), entry("docs", true), entry("docs", true)]);
    list = removeSelected(list, "src");
    list = appendSelected(list, [entry("src", true)]);
    expect(paths(list)).toEqual(["a", "b", "docs", "src"]);
    const index = selectionIndexOf(list);
    expect(["a", "b", "docs", "src", "c", ""].map((path) => index.has(path))).toEqual([
      true, true, true, true, false, false,
    ]);
    expect(paths(index.folders())).toEqual(["docs", "src"]);
    expect(selectionIndexOf(removeSelected(removeSelected(list, "docs"), "src")).hasFolders).toBe(false);
  });

  it("answers for every list, also one that handed its lookup on", () => {
    const first = appendSelected([], [entry("a"), entry("f", true)]);
    const second = removeSelected(first, "a");
    const third = appendSelected(second, [entry("c")]);
    expect(selectionIndexOf(third).has("a")).toBe(false);
    expect(selectionIndexOf(first).has("a")).toBe(true);
    expect(selectionIndexOf(first).has("c")).toBe(false);
    expect(selectionIndexOf(second).has("c")).toBe(false);
    // A second derivation from an older list gives its own result.
    const branch = appendSelected(first, [entry("d")]);
    expect(paths(branch)).toEqual(["a", "f", "d"]);
    expect(selectionIndexOf(third).has("d")).toBe(false);
    expect(paths(third)).toEqual(["f", "c"]);
    expect(paths(first)).toEqual(["a", "f"]);
  });

  it("adding nothing keeps the list; removing gives a new list", () => {
    const list = appendSelected([], [entry("a")]);
    expect(appendSelected(list, [entry("a")])).toBe(list);
    const removed = removeSelected(list, "zzz");
    expect(removed).not.toBe(list);
    expect(removed).toEqual(list);
  });

  it("scans a list that holds a path twice, removing every entry of it", () => {
    const list = [entry("a"), entry("d", true), entry("a")];
    expect(selectionIndexOf(list).has("a")).toBe(true);
    expect(selectionIndexOf(list).folders()).toEqual([entry("d", true)]);
    expect(paths(removeSelected(list, "a"))).toEqual(["d"]);
    expect(paths(appendSelected(list, [entry("a"), entry("b"), entry("b")]))).toEqual(["a", "d", "a", "b"]);
  });
});
