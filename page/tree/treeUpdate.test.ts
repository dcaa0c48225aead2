import { describe, expect, it } from "vitest";
import type { ProjectNode } from "../shared/types";
import { file, folder } from "./treeFixture";
import { mergeTreeChange, type ListedNode } from "./treeUpdate";

/** A folder as a listing names it without entering it: the page keeps its children. */
const kept = (relativePath: string): ListedNode => {
  const { name, absolutePath } = folder(relativePath);
  return { name, absolutePath, relativePath, isDirectory: true };
};

const TREE: ProjectNode[] = [
  folder("src", [folder("src/lib", [file("src/lib/a.ts")]), file("src/main.ts")]),
  folder("docs", [file("docs/guide.md")]),
  file("README.md"),
];

describe("mergeTreeChange", () => {
  it("replaces a changed folder's entries and shares everything else with the old tree", () => {
    const merged = mergeTreeChange(TREE, [
      { relativePath: "src", nodes: [kept("src/lib"), file("src/main.ts"), file("src/new.ts")] },
    ]);
    expect(merged).toEqual([
      folder("src", [folder("src/lib", [file("src/lib/a.ts")]), file("src/main.ts"), file("src/new.ts")]),
      TREE[1],
      TREE[2],
    ]);
    const src = merged[0] as ProjectNode;
    const oldSrc = TREE[0] as ProjectNode;
    expect(src.children?.[0]).toBe(oldSrc.children?.[0]); // the kept sub-folder, untouched
    expect(merged[1]).toBe(TREE[1]);
  });

  it("removes deleted entries, at the root and deeper", () => {
    const merged = mergeTreeChange(TREE, [
      { relativePath: "", nodes: [kept("src"), file("README.md")] },
      { relativePath: "src/lib", nodes: [] },
    ]);
    expect(merged).toEqual([folder("src", [folder("src/lib"), file("src/main.ts")]), file("README.md")]);
  });

  it("adds a new folder with its subtree, parent listing first", () => {
    const merged = mergeTreeChange(TREE, [
      { relativePath: "docs", nodes: [kept("docs/api"), file("docs/guide.md")] },
      { relativePath: "docs/api", nodes: [folder("docs/api/v1", [file("docs/api/v1/x.md")])] },
    ]);
    expect(merged[1]).toEqual(
      folder("docs", [folder("docs/api", [folder("docs/api/v1", [file("docs/api/v1/x.md")])]), file("docs/guide.md")]),
    );
  });

  it("returns the very same tree when nothing changed, and ignores folders it does not hold", () => {
    expect(mergeTreeChange(TREE, [{ relativePath: "docs", nodes: [file("docs/guide.md")] }])).toBe(TREE);
    expect(mergeTreeChange(TREE, [{ relativePath: "gone/deeper", nodes: [file("gone/deeper/x")] }])).toBe(TREE);
    expect(mergeTreeChange(TREE, [{ relativePath: "README.md", nodes: [] }])).toBe(TREE);
  });

  it("turns a file into a folder and back by kind, and marks folders that became unreadable", () => {
    const merged = mergeTreeChange(TREE, [
      { relativePath: "", nodes: [{ ...kept("src"), readError: "Permission denied" }, folder("docs"), kept("README.md")] },
    ]);
    expect(merged).toEqual([
      { ...folder("src"), readError: "Permission denied" },
      folder("docs"),
      folder("README.md"),
    ]);
    // Listed again once readable: the mark goes.
    const readable = mergeTreeChange(merged, [{ relativePath: "src", nodes: [file("src/main.ts")] }]);
    expect(readable[0]).toEqual(folder("src", [file("src/main.ts")]));
  });
});
