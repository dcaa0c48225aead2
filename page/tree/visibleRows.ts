// Rendering only the rows in view. The tree is flattened into its visible rows (open folders'
// children included), a window of row indices is worked out from the scroll position, and a
// plan says which rows and folder groups to build and how many rows each spacer stands for, so
// that rows keep their nesting in the groups of their folders.
import type { ProjectNode } from "../shared/types";

/**
 * One visible row: the node, its nesting level, the index just past its visible subtree, the index
 * of its parent row (-1 at the top), and its place among its siblings (from 1) out of how many.
 */
export interface VisibleRow {
  readonly node: ProjectNode;
  readonly depth: number;
  readonly end: number;
  readonly parent: number;
  readonly position: number;
  readonly siblings: number;
}

/** The rows of the tree in display order, descending into expanded folders only. */
export function flattenVisibleRows(nodes: readonly ProjectNode[], expandedPaths: ReadonlySet<string>): VisibleRow[] {
  const rows: { -readonly [K in keyof VisibleRow]: VisibleRow[K] }[] = [];
  const visit = (list: readonly ProjectNode[], depth: number, parent: number): void => {
    list.forEach((node, place) => {
      const index = rows.length;
      const row = { node, depth, end: index + 1, parent, position: place + 1, siblings: list.length };
      rows.push(row);
      if (node.isDirectory && node.children && expandedPaths.has(node.relativePath)) {
        visit(node.children, depth + 1, index);
      }
      row.end = rows.length;
    });
  };
  visit(nodes, 0, -1);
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
  /** Stands for `rows` rows left out, the first of them at index `from`. */
  | { readonly kind: "spacer"; readonly rows: number; readonly from: number };

/**
 * The plan for the sibling rows from start to end (exclusive) of rows: rows inside the window
 * are built, and so is the row at `pinned` (the focused row, which must stay built wherever the
 * list is scrolled); a folder's group is built when its subtree reaches a built row, and every
 * run of rows left out becomes one spacer. Siblings that hold no built row are passed over by
 * walking up from the next built row, so the work is bounded by the built rows and their depth,
 * not by the tree or the number of siblings.
 */
export function planRows(
  rows: readonly VisibleRow[],
  start: number,
  end: number,
  window: RowWindow,
  pinned = -1,
): PlanItem[] {
  /** Whether rows [from, to) hold a row to build. */
  const reaches = (from: number, to: number) =>
    (from < window.end && to > window.start && from < to) || (pinned >= from && pinned < to);
  // The rows of this level share one parent; the sibling that holds a row deeper down is found by
  // walking up from it, so a run of siblings before a built row is passed over in one step.
  const levelParent = (rows[start] as VisibleRow | undefined)?.parent ?? -1;
  const siblingHolding = (target: number) => {
    let index = target;
    while (index >= 0 && (rows[index] as VisibleRow).parent !== levelParent) index = (rows[index] as VisibleRow).parent;
    return index;
  };
  /** The first row at or after from that is to be built, or end. */
  const nextBuilt = (from: number) => {
    let next = end;
    if (window.start < window.end && window.end > from) next = Math.max(from, window.start);
    if (pinned >= from && pinned < next) next = pinned;
    return next;
  };
  const items: PlanItem[] = [];
  let skipped = 0;
  const flushSpacer = (next: number) => {
    if (skipped > 0) items.push({ kind: "spacer", rows: skipped, from: next - skipped });
    skipped = 0;
  };
  let index = start;
  while (index < end) {
    if (!reaches(index, end)) {
      skipped += end - index;
      index = end;
      break;
    }
    const row = rows[index] as VisibleRow;
    if (!reaches(index, row.end)) {
      const next = nextBuilt(row.end);
      const to = next < end ? Math.max(row.end, siblingHolding(next)) : end;
      skipped += to - index;
      index = to;
      continue;
    }
    if ((index >= window.start && index < window.end) || index === pinned) {
      flushSpacer(index);
      items.push({ kind: "row", index });
    } else {
      skipped += 1;
    }
    if (reaches(index + 1, row.end)) {
      flushSpacer(index + 1);
      items.push({ kind: "group", index, items: planRows(rows, index + 1, row.end, window, pinned) });
    } else {
      skipped += row.end - index - 1;
    }
    index = row.end;
  }
  flushSpacer(index);
  return items;
}
