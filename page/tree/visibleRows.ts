// Rendering only the rows in view. The tree is flattened into its visible rows (open folders'
// children included), a window of row indices is worked out from the scroll position, and a
// plan says which rows and folder groups to build and how many rows each spacer stands for, so
// that rows keep their nesting in the groups of their folders.
import type { ProjectNode } from "../shared/types";

/** One visible row: the node, its nesting level and the index just past its visible subtree. */
export interface VisibleRow {
  readonly node: ProjectNode;
  readonly depth: number;
  readonly end: number;
}

/** The rows of the tree in display order, descending into expanded folders only. */
export function flattenVisibleRows(nodes: readonly ProjectNode[], expandedPaths: ReadonlySet<string>): VisibleRow[] {
  const rows: { node: ProjectNode; depth: number; end: number }[] = [];
  const visit = (list: readonly ProjectNode[], depth: number): void => {
    for (const node of list) {
      const index = rows.length;
      const row = { node, depth, end: index + 1 };
      rows.push(row);
      if (node.isDirectory && node.children && expandedPaths.has(node.relativePath)) {
        visit(node.children, depth + 1);
      }
      row.end = rows.length;
    }
  };
  visit(nodes, 0);
  return rows;
}

/** A half-open range of row indices. */
export interface RowWindow {
  readonly start: number;
  readonly end: number;
}

export interface ViewportMetrics {
  /** Scroll offset of the scrolling element. */
  readonly scrollTop: number;
  /** Visible height of the scrolling element; 0 while it has not been laid out. */
  readonly height: number;
  /** Offset of the first row from the top of the scrolled content. */
  readonly blockTop: number;
  /** Height of one row. */
  readonly rowHeight: number;
}

/** Rows built above and below the visible ones, so that fast scrolling shows no gaps. */
export const OVERSCAN_ROWS = 12;
/** Rows built before the list has been measured (first paint, or no layout at all). */
export const UNMEASURED_ROWS = 80;

/** The rows to build for a list of count rows seen through the viewport. */
export function visibleWindow(count: number, viewport: ViewportMetrics): RowWindow {
  const { scrollTop, height, blockTop, rowHeight } = viewport;
  if (height <= 0 || rowHeight <= 0) return { start: 0, end: Math.min(count, UNMEASURED_ROWS) };
  const top = scrollTop - blockTop;
  const start = Math.max(0, Math.floor(top / rowHeight) - OVERSCAN_ROWS);
  const end = Math.min(count, Math.ceil((top + height) / rowHeight) + OVERSCAN_ROWS);
  return { start: Math.min(start, end), end };
}

/** What one level of the tree builds: rows, nested folder groups and spacers in their order. */
export type PlanItem =
  | { readonly kind: "row"; readonly index: number }
  | { readonly kind: "group"; readonly index: number; readonly items: readonly PlanItem[] }
  | { readonly kind: "spacer"; readonly rows: number; readonly position: "before" | "after" };

/**
 * The plan for the sibling rows from start to end (exclusive) of rows: rows inside the window
 * are built, a folder's group is built when its subtree reaches into the window, and every run
 * of rows left out becomes one spacer. Siblings are stepped over by their subtree ends, so the
 * work is bounded by the siblings and the built rows, not the whole tree.
 */
export function planRows(rows: readonly VisibleRow[], start: number, end: number, window: RowWindow): PlanItem[] {
  const items: PlanItem[] = [];
  let skipped = 0;
  const flushSpacer = (position: "before" | "after") => {
    if (skipped > 0) items.push({ kind: "spacer", rows: skipped, position });
    skipped = 0;
  };
  let index = start;
  while (index < end) {
    if (index >= window.end) {
      skipped += end - index;
      break;
    }
    const row = rows[index] as VisibleRow;
    if (row.end <= window.start) {
      skipped += row.end - index;
      index = row.end;
      continue;
    }
    if (index >= window.start) {
      flushSpacer("before");
      items.push({ kind: "row", index });
    } else {
      skipped += 1;
    }
    if (row.end > index + 1 && index + 1 < window.end) {
      flushSpacer("before");
      items.push({ kind: "group", index, items: planRows(rows, index + 1, row.end, window) });
    } else {
      skipped += row.end - index - 1;
    }
    index = row.end;
  }
  flushSpacer(items.length === 0 ? "before" : "after");
  return items;
}
