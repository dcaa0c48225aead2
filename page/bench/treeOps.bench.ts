// @vitest-environment node
// The tree operations over a generated project of 200,000 nodes. Targets: one search at most
// 16 ms median (a keystroke must not drop a frame), the hidden filter and the path set at most
// 50 ms (after a live update, which redoes only the changed lists, far less). The two baselines show what the machine itself needs for a set of that many paths and
// for copying that many records, the floor under collectTreePaths and filterHidden.
import { bench, describe } from "vitest";
import type { ProjectNode } from "../shared/types";
import { collectTreePaths, filterHidden, searchTree } from "../tree/treeOps";
import { mergeTreeChange } from "../tree/treeUpdate";
import { generateTree } from "./generateTree";

/** A copy of every node and list, so that nothing of it has been filtered before. */
const freshCopy = (nodes: readonly ProjectNode[]): ProjectNode[] =>
  nodes.map((node) => (node.children ? { ...node, children: freshCopy(node.children) } : { ...node }));

const tree = generateTree(200_000);
const visible = filterHidden(tree, false);
const allPaths = [...collectTreePaths(tree)];
searchTree(visible, "warm");
const options = { time: 2000, iterations: 20, warmupIterations: 3 };
// The deepest folder of the tree: a live update there replaces the most lists above it.
let deepest: ProjectNode | undefined;
const stack = [...tree];
for (let node = stack.pop(); node; node = stack.pop()) {
  if (!node.children) continue;
  if (!deepest || node.relativePath.split("/").length > deepest.relativePath.split("/").length) deepest = node;
  stack.push(...node.children);
}
let change = 0;

describe("tree of 200,000 nodes", () => {
  bench('searchTree, typical query "button"', () => {
    searchTree(visible, "button");
  }, options);
  bench('searchTree, query "src/comp" across folders', () => {
    searchTree(visible, "src/comp");
  }, options);
  bench('searchTree, one-letter query "e" (most nodes match)', () => {
    searchTree(visible, "e");
  }, options);
  bench("filterHidden of a tree not filtered before (with making its copy)", () => {
    filterHidden(freshCopy(tree), false);
  }, options);
  bench("filterHidden after a live update of the deepest folder (with the merge)", () => {
    const folder = deepest as ProjectNode;
    change += 1;
    const listing = { relativePath: folder.relativePath, nodes: [{ ...folder, name: `n${change}`, relativePath: `${folder.relativePath}/n${change}`, isDirectory: false, children: undefined }] };
    filterHidden(mergeTreeChange(tree, [listing]), false);
  }, options);
  bench("collectTreePaths", () => {
    collectTreePaths(visible);
  }, options);
  bench("baseline: a Set of 200,000 path strings", () => {
    new Set(allPaths);
  }, options);
  bench("baseline: copying 200,000 four-field records", () => {
    allPaths.map((path) => ({ name: path, absolutePath: path, relativePath: path, isDirectory: false }));
  }, options);
  // Last, since the text it derives each time leaves the most garbage behind.
  bench("searchTree on a tree list not searched before (derives the lower-cased text)", () => {
    searchTree([...visible], "button");
  }, options);
});
