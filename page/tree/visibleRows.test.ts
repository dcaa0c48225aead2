import { describe, expect, it } from "vitest";
import { file, folder } from "./treeFixture";
import {
  flattenVisibleRows,
  OVERSCAN_ROWS,
  planRows,
  UNMEASURED_ROWS,
  visibleWindow,
  type PlanItem,
  type VisibleRow,
} from "./visibleRows";

const tree = [
  folder("src", [folder("src/lib", [file("src/lib/a.ts"), file("src/lib/b.ts")]), file("src/main.ts")]),
  folder("docs", [file("docs/readme.md")]),
  file("package.json"),
];

function describeRows(rows: readonly VisibleRow[]): string[] {
  return rows.map((row, index) => `${index}:${row.node.relativePath}@${row.depth}..${row.end}`);
}

/** The plan as nested text: rows by path, groups by folder, spacers by row count. */
function describePlan(rows: readonly VisibleRow[], items: readonly PlanItem[]): unknown[] {
  return items.map((item) => {
    if (item.kind === "spacer") return `spacer ${item.rows}`;
    const path = (rows[item.index] as VisibleRow).node.relativePath;
    return item.kind === "row" ? path : { [path]: describePlan(rows, item.items) };
  });
}

describe("flattenVisibleRows", () => {
  it("descends only into expanded folders and records each subtree's end", () => {
    expect(describeRows(flattenVisibleRows(tree, new Set()))).toEqual([
      "0:src@0..1",
      "1:docs@0..2",
      "2:package.json@0..3",
    ]);
    expect(describeRows(flattenVisibleRows(tree, new Set(["src", "src/lib", "docs/readme.md"])))).toEqual([
      "0:src@0..5",
      "1:src/lib@1..4",
      "2:src/lib/a.ts@2..3",
      "3:src/lib/b.ts@2..4",
      "4:src/main.ts@1..5",
      "5:docs@0..6",
      "6:package.json@0..7",
    ]);
  });

  it("records each row's parent row and its place among its siblings", () => {
    const rows = flattenVisibleRows(tree, new Set(["src", "src/lib"]));
    expect(rows.map((row) => `${row.node.name}^${row.parent} ${row.position}/${row.siblings}`)).toEqual([
      "src^-1 1/3",
      "lib^0 1/2",
      "a.ts^1 1/2",
      "b.ts^1 2/2",
      "main.ts^0 2/2",
      "docs^-1 2/3",
      "package.json^-1 3/3",
    ]);
  });

  it("keeps an expanded folder inside a collapsed one hidden", () => {
    expect(flattenVisibleRows(tree, new Set(["src/lib"]))).toHaveLength(3);
  });
});

describe("visibleWindow", () => {
  it.each([
    ["unmeasured list", 1000, { scrollTop: 0, height: 0, blockTop: 0, rowHeight: 28 }, 0, UNMEASURED_ROWS],
    ["short list", 5, { scrollTop: 0, height: 600, blockTop: 4, rowHeight: 28 }, 0, 5],
    ["top of a long list", 10_000, { scrollTop: 0, height: 280, blockTop: 0, rowHeight: 28 }, 0, 10 + OVERSCAN_ROWS],
    [
      "middle of a long list",
      10_000,
      { scrollTop: 2800, height: 280, blockTop: 0, rowHeight: 28 },
      100 - OVERSCAN_ROWS,
      110 + OVERSCAN_ROWS,
    ],
    ["rows below a header", 10_000, { scrollTop: 0, height: 300, blockTop: 200, rowHeight: 20 }, 0, 5 + OVERSCAN_ROWS],
    ["scrolled past the end", 50, { scrollTop: 5000, height: 280, blockTop: 0, rowHeight: 28 }, 50, 50],
  ])("%s", (_name, count, viewport, start, end) => {
    expect(visibleWindow(count, viewport)).toEqual({ start, end });
  });
});

describe("planRows", () => {
  const rows = flattenVisibleRows(tree, new Set(["src", "src/lib", "docs"]));
  // 0 src, 1 src/lib, 2 a.ts, 3 b.ts, 4 main.ts, 5 docs, 6 readme.md, 7 package.json

  it("builds every row and group when the window covers the list", () => {
    expect(describePlan(rows, planRows(rows, 0, rows.length, { start: 0, end: rows.length }))).toEqual([
      "src",
      { src: ["src/lib", { "src/lib": ["src/lib/a.ts", "src/lib/b.ts"] }, "src/main.ts"] },
      "docs",
      { docs: ["docs/readme.md"] },
      "package.json",
    ]);
  });

  it("keeps a row inside the groups of its folders when the folders' rows are out of view", () => {
    expect(describePlan(rows, planRows(rows, 0, rows.length, { start: 3, end: 4 }))).toEqual([
      "spacer 1",
      { src: ["spacer 1", { "src/lib": ["spacer 1", "src/lib/b.ts"] }, "spacer 1"] },
      "spacer 3",
    ]);
  });

  it("stands one spacer for a whole collapsed region and none for an empty window", () => {
    expect(describePlan(rows, planRows(rows, 0, rows.length, { start: 5, end: 8 }))).toEqual([
      "spacer 5",
      "docs",
      { docs: ["docs/readme.md"] },
      "package.json",
    ]);
    expect(describePlan(rows, planRows(rows, 0, rows.length, { start: 8, end: 8 }))).toEqual(["spacer 8"]);
  });

  it("builds the pinned row and its folders' groups wherever the window is", () => {
    // The focused row far below the window.
    expect(describePlan(rows, planRows(rows, 0, rows.length, { start: 0, end: 1 }, 6))).toEqual([
      "src",
      "spacer 5",
      { docs: ["docs/readme.md"] },
      "spacer 1",
    ]);
    // The focused row above it, and one inside it changes nothing.
    expect(describePlan(rows, planRows(rows, 0, rows.length, { start: 7, end: 8 }, 2))).toEqual([
      "spacer 1",
      { src: ["spacer 1", { "src/lib": ["src/lib/a.ts", "spacer 1"] }, "spacer 1"] },
      "spacer 2",
      "package.json",
    ]);
    const window = { start: 2, end: 5 };
    expect(planRows(rows, 0, rows.length, window, 3)).toEqual(planRows(rows, 0, rows.length, window));
  });

  it("counts every row once: built rows plus spacers make the list", () => {
    const count = (items: readonly PlanItem[]): number =>
      items.reduce((sum, item) => sum + (item.kind === "spacer" ? item.rows : item.kind === "row" ? 1 : count(item.items)), 0);
    for (let pinned = -1; pinned < rows.length; pinned += 1) {
      for (const window of [{ start: 0, end: 2 }, { start: 3, end: 6 }, { start: 7, end: 8 }]) {
        expect(count(planRows(rows, 0, rows.length, window, pinned))).toBe(rows.length);
      }
    }
  });

  it("does not build the group of a folder whose children start below the window", () => {
    expect(describePlan(rows, planRows(rows, 0, rows.length, { start: 0, end: 1 }))).toEqual(["src", "spacer 7"]);
  });
});
