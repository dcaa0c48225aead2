// @vitest-environment node
// The tree operations over a generated project of 200,000 nodes. Targets: one search at most
// 16 ms median (a keystroke must not drop a frame), the hidden filter and the path set at most
// 50 ms. The two baselines show what the machine itself needs for a set of that many paths and
// for copying that many records, the floor under collectTreePaths and filterHidden.
import { bench, describe } from "vitest";
import { collectTreePaths, filterHidden, searchTree } from "../tree/treeOps";
import { generateTree } from "./generateTree";

const tree = generateTree(200_000);
const visible = filterHidden(tree, false);
const allPaths = [...collectTreePaths(tree)];
searchTree(visible, "warm");
const options = { time: 2000, iterations: 20, warmupIterations: 3 };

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
  bench("filterHidden", () => {
    filterHidden(tree, false);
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
