// The project tree, one widget with one Tab stop: one row per visible node, the children of an open
// folder in a group beneath it. Only the rows in view are built, and the focused row wherever it
// is; spacers keep the scroll height of the rest. Keys move the focus from row to row.
import { useMemo, type MouseEvent, type ReactNode } from "react";
import type { MenuAnchor, ProjectNode } from "../shared/types";
import { isFirstClick } from "./clickCount";
import { invalidNameMark } from "./invalidNames";
import { JumpStatus } from "./JumpHintMark";
import type { KeyRow } from "./listKeys";
import { Spacer } from "./Spacer";
import { TreeRow } from "./TreeRow";
import { useJumpHints } from "./useJumpHints";
import { useRovingFocus, type ActiveRow } from "./useRovingFocus";
import { useViewportMetrics, type ViewportMemory } from "./useViewportMetrics";
import { flattenVisibleRows, planRows, visibleWindow, type PlanItem, type VisibleRow } from "./visibleRows";
import "../styles/tree.css";

/** Height of a tree row before one has been measured. */
const TREE_ROW_HEIGHT = 28;

export interface TreeViewProps {
  nodes: readonly ProjectNode[];
  expandedPaths: ReadonlySet<string>;
  /**
   * Rows this deep (0 for the top level) are folders not listed yet, shown while the whole tree is
   * read: an open one with no entries says it is loading instead of looking empty.
   */
  unlistedDepth?: number | undefined;
  /** Answers whether a relative path is ticked. */
  selectedSet: { has(relativePath: string): boolean };
  onToggleExpand: (relativePath: string) => void;
  onToggleSelect: (node: ProjectNode) => void;
  /** Shows a file in the preview; `tick` false leaves the selection as it is. */
  onPreviewFile: (node: ProjectNode, tick?: boolean) => void;
  onOpenContextMenu: (node: ProjectNode, anchor: MenuAnchor) => void;
  /** A first press on a file's row: the file may be about to be shown, so its read can start. */
  onReadAhead?: (node: ProjectNode) => void;
  /** The panel's last measured metrics, so that mounting builds only the rows in view at once. */
  viewportMemory?: ViewportMemory;
}

const keyOfRow = (row: VisibleRow) => row.node.relativePath;
const nameOfRow = (row: VisibleRow) => row.node.name;
const parentPathOf = (path: string) => path.slice(0, Math.max(0, path.lastIndexOf("/")));

/**
 * Where the focus goes when its row is gone: the row that took its place when that is a sibling,
 * else the sibling before it, else its folder. Walks up from the row before, so the work is the
 * depth, not the tree.
 */
export function nearestTreeRow(rows: readonly VisibleRow[], gone: ActiveRow): number {
  const count = rows.length;
  const place = Math.min(gone.index, count - 1);
  const goneParent = parentPathOf(gone.key ?? "");
  const inPlace = rows[place];
  if (inPlace !== undefined && gone.index < count && parentPathOf(inPlace.node.relativePath) === goneParent) return place;
  let index = Math.min(gone.index, count) - 1;
  while (index >= 0) {
    const row = rows[index] as VisibleRow;
    const path = row.node.relativePath;
    if (path === goneParent || parentPathOf(path) === goneParent) return index;
    index = row.parent;
  }
  return place;
}

/** A menu anchored under the start of a row, for menus opened from the keyboard. */
export function rowMenuAnchor(element: HTMLElement | null, preventDefault: () => void): MenuAnchor {
  const box = element?.querySelector(".tree-node-main, .search-result-row")?.getBoundingClientRect() ??
    element?.getBoundingClientRect() ?? { left: 0, bottom: 0 };
  return { clientX: box.left + 16, clientY: box.bottom, preventDefault, stopPropagation: () => undefined };
}

/** The key handling's view of a row, with the expanded folders given. */
function keyRowsOf(expandedPaths: ReadonlySet<string>): (row: VisibleRow) => KeyRow {
  return (row) => ({
    isDirectory: row.node.isDirectory,
    canExpand: row.node.isDirectory && row.node.readError === undefined,
    isExpanded: expandedPaths.has(row.node.relativePath),
    parent: row.parent,
  });
}

export function TreeView(props: TreeViewProps) {
  const { nodes, expandedPaths, selectedSet } = props;
  const { scrollRef, metrics } = useViewportMetrics(TREE_ROW_HEIGHT, ".tree-row", props.viewportMemory);
  const rows = useMemo(() => flattenVisibleRows(nodes, expandedPaths), [nodes, expandedPaths]);

  // Made outside this render's scope: a function kept across renders holds everything the scope
  // holds, and this one lives until the expanded folders change (a whole project tree, by then old).
  const keyRowOf = useMemo(() => keyRowsOf(expandedPaths), [expandedPaths]);
  const { onToggleExpand, onToggleSelect, onPreviewFile, onOpenContextMenu } = props;
  const roving = useRovingFocus<VisibleRow>({
    items: rows,
    keyOf: keyOfRow,
    nameOf: nameOfRow,
    keyRowOf,
    nearest: nearestTreeRow,
    pageRows: Math.max(1, Math.floor(metrics.height / metrics.rowHeight) - 1),
    containerRef: scrollRef,
    takesLostFocus: true,
    onCommand(command, row, element) {
      const { node } = row;
      // A name that is not valid UTF-8 is shown, never ticked or previewed.
      if (invalidNameMark(node) !== null && command.type !== "expand" && command.type !== "collapse") {
        if (command.type === "menu") onOpenContextMenu(node, rowMenuAnchor(element, () => undefined));
        else if (command.type === "activate" && node.isDirectory && node.readError === undefined) {
          onToggleExpand(node.relativePath);
        }
        return;
      }
      const canExpand = node.isDirectory && node.readError === undefined;
      const isExpanded = expandedPaths.has(node.relativePath);
      switch (command.type) {
        case "expand":
        case "collapse":
          if (canExpand) onToggleExpand(node.relativePath);
          return;
        case "tick":
          onToggleSelect(node);
          return;
        case "activate":
          if (!node.isDirectory) onPreviewFile(node, false);
          else if (canExpand) onToggleExpand(node.relativePath);
          return;
        case "tickAndPreview":
          if (!node.isDirectory) onPreviewFile(node, true);
          else if (!selectedSet.has(node.relativePath)) onToggleSelect(node);
          if (node.isDirectory && canExpand && !isExpanded) onToggleExpand(node.relativePath);
          return;
        case "menu":
          onOpenContextMenu(node, rowMenuAnchor(element, () => undefined));
          return;
      }
    },
  });

  const jump = useJumpHints({ items: rows, keyOf: keyOfRow, scrollRef, moveTo: roving.moveTo });

  /** The row under a pointer event, with the part of it that was hit. */
  const hitOf = (event: MouseEvent) => {
    const target = event.target as Element;
    const element = target.closest<HTMLElement>("[data-index]");
    const row = element ? rows[Number(element.dataset.index)] : undefined;
    if (!row) return null;
    const part = target.closest(".caret-button, .path-checkbox, .tree-node-main")?.classList;
    return { node: row.node, part };
  };

  const onClick = (event: MouseEvent) => {
    const hit = hitOf(event);
    if (!hit || !hit.part) return;
    const { node, part } = hit;
    const canExpand = node.isDirectory && node.readError === undefined;
    const canTick = invalidNameMark(node) === null;
    if (part.contains("caret-button")) {
      if (canExpand) onToggleExpand(node.relativePath);
    } else if (part.contains("path-checkbox")) {
      if (canTick) onToggleSelect(node);
    } else if (isFirstClick(event)) {
      if (canExpand) onToggleExpand(node.relativePath);
      else if (!node.isDirectory && canTick) onToggleSelect(node);
    }
  };
  // The first press on a file's name may be the start of a double click that shows it.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail > 1) return;
    const hit = hitOf(event);
    if (hit?.part?.contains("tree-node-main") && !hit.node.isDirectory && invalidNameMark(hit.node) === null) {
      props.onReadAhead?.(hit.node);
    }
  };
  const onDoubleClick = (event: MouseEvent) => {
    const hit = hitOf(event);
    if (hit?.part?.contains("tree-node-main") && !hit.node.isDirectory && invalidNameMark(hit.node) === null) {
      onPreviewFile(hit.node);
    }
  };
  const onContextMenu = (event: MouseEvent) => {
    const hit = hitOf(event);
    if (hit) onOpenContextMenu(hit.node, event);
  };

  const { unlistedDepth } = props;
  const isUnlisted = (node: ProjectNode, depth: number) =>
    unlistedDepth !== undefined &&
    depth >= unlistedDepth &&
    node.isDirectory &&
    node.readError === undefined &&
    (node.children?.length ?? 0) === 0;
  const plan = planRows(rows, 0, rows.length, visibleWindow(rows.length, metrics), roving.activeIndex);
  const renderItems = (items: readonly PlanItem[]): ReactNode[] =>
    items.map((item) => {
      if (item.kind === "spacer") {
        return <Spacer key={`spacer-${item.from}`} rows={item.rows} rowHeight={metrics.rowHeight} />;
      }
      const { node, depth, position, siblings } = rows[item.index] as VisibleRow;
      if (item.kind === "group") {
        return (
          <div key={`group:${node.relativePath}`} role="group">
            {renderItems(item.items)}
          </div>
        );
      }
      return (
        <TreeRow
          key={node.relativePath}
          node={node}
          index={item.index}
          depth={depth}
          position={position}
          siblings={siblings}
          isExpanded={node.isDirectory && expandedPaths.has(node.relativePath)}
          isLoading={isUnlisted(node, depth) && expandedPaths.has(node.relativePath)}
          isSelected={selectedSet.has(node.relativePath)}
          isActive={item.index === roving.activeIndex}
          jumpHint={jump.hintOf(node.relativePath)}
        />
      );
    });

  return (
    <>
      <div
        ref={(element) => void (scrollRef.current = element)}
        className="tree-list"
        role="tree"
        tabIndex={-1}
        aria-label="Project tree"
        aria-multiselectable="true"
        onKeyDown={(event) => void (jump.onKeyDown(event) || roving.onKeyDown(event))}
        onFocus={roving.onFocus}
        onClick={onClick}
        onMouseDown={onMouseDown}
        onDoubleClick={onDoubleClick}
        onContextMenu={onContextMenu}
      >
        {renderItems(plan)}
      </div>
      <JumpStatus text={jump.announcement} />
    </>
  );
}
