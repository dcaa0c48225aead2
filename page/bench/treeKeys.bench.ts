// @vitest-environment node
// What one key press in the tree costs on a large project, apart from React building the rows in
// view: working out the command, finding the focused row again, and planning the rows to build
// with the focused row kept built. None of these may grow with the tree: the same cases on a tree
// of 1,000 visible rows and of 200,000 show it. Type-ahead is the exception by nature (it searches
// until the first match): its worst case, a prefix no row has, is measured on its own.
import { bench, describe } from "vitest";
import type { ProjectNode } from "../shared/types";
import { listKeyCommand, typeAheadTarget } from "../tree/listKeys";
import { resolveActive } from "../tree/useRovingFocus";
import { flattenVisibleRows, planRows, visibleWindow, type VisibleRow } from "../tree/visibleRows";
import { generateTree } from "./generateTree";

function allFolders(nodes: readonly ProjectNode[], into = new Set<string>()): Set<string> {
  for (const node of nodes) {
    if (node.isDirectory) {
      into.add(node.relativePath);
      allFolders(node.children ?? [], into);
    }
  }
  return into;
}

/** One flat folder of count files, opened: the widest level a tree can have. */
function flatFolder(count: number): ProjectNode[] {
  const children = Array.from({ length: count }, (_, index) => ({
    name: `file-${index}.txt`,
    absolutePath: `/p/big/file-${index}.txt`,
    relativePath: `big/file-${index}.txt`,
    isDirectory: false,
  }));
  return [{ name: "big", absolutePath: "/p/big", relativePath: "big", isDirectory: true, children }];
}

const options = { time: 1000, iterations: 200, warmupIterations: 20 };
const keyOf = (row: VisibleRow) => row.node.relativePath;

function keyPress(rows: readonly VisibleRow[], active: number) {
  const context = {
    count: rows.length,
    active,
    pageRows: 20,
    rowAt: (index: number) => {
      const row = rows[index] as VisibleRow;
      return { isDirectory: row.node.isDirectory, canExpand: row.node.isDirectory, isExpanded: true, parent: row.parent };
    },
  };
  const command = listKeyCommand({ key: "ArrowDown" }, context, true);
  const index = command?.type === "focus" ? command.index : active;
  const found = resolveActive(rows, { key: keyOf(rows[index] as VisibleRow), index }, keyOf);
  // The view scrolled to the middle, the focused row far above it.
  const viewport = { scrollTop: (rows.length / 2) * 28, height: 800, blockTop: 0, rowHeight: 28 };
  return planRows(rows, 0, rows.length, visibleWindow(rows.length, viewport), found);
}

for (const [label, nodes] of [
  ["generated tree of 1,000 nodes, all open", generateTree(1_000)],
  ["generated tree of 200,000 nodes, all open", generateTree(200_000)],
  ["one open folder of 1,000 files", flatFolder(1_000)],
  ["one open folder of 200,000 files", flatFolder(200_000)],
] as const) {
  const rows = flattenVisibleRows(nodes, allFolders(nodes));
  describe(`${label} (${rows.length} rows)`, () => {
    bench("Down: command, focused row found again, rows planned", () => {
      keyPress(rows, 3);
    }, options);
    bench("type-ahead with no matching row (worst case)", () => {
      typeAheadTarget("zzzz", rows.length, 0, (index) => (rows[index] as VisibleRow).node.name);
    }, options);
  });
}
