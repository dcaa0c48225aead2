// The project tree: one row per visible node, the children of an open folder in a group beneath
// it. Only the rows in view are built; spacers keep the scroll height of the rest.
import { useMemo, type MouseEvent, type ReactNode } from "react";
import type { ProjectNode } from "../shared/types";
import { Spacer } from "./Spacer";
import { TreeRow } from "./TreeRow";
import { useViewportMetrics, type ViewportMemory } from "./useViewportMetrics";
import { flattenVisibleRows, planRows, visibleWindow, type PlanItem, type VisibleRow } from "./visibleRows";

/** Height of a tree row before one has been measured. */
const TREE_ROW_HEIGHT = 28;

export interface TreeViewProps {
  nodes: readonly ProjectNode[];
  expandedPaths: ReadonlySet<string>;
  /** Answers whether a relative path is ticked. */
  selectedSet: { has(relativePath: string): boolean };
  onToggleExpand: (relativePath: string) => void;
  onToggleSelect: (node: ProjectNode) => void;
  onPreviewFile: (node: ProjectNode) => void;
  onOpenContextMenu: (node: ProjectNode, event: MouseEvent) => void;
  /** The panel's last measured metrics, so that mounting builds only the rows in view at once. */
  viewportMemory?: ViewportMemory;
}

export function TreeView(props: TreeViewProps) {
  const { nodes, expandedPaths, selectedSet } = props;
  const { scrollRef, metrics } = useViewportMetrics(TREE_ROW_HEIGHT, ".tree-row", props.viewportMemory);
  const rows = useMemo(() => flattenVisibleRows(nodes, expandedPaths), [nodes, expandedPaths]);
  const plan = planRows(rows, 0, rows.length, visibleWindow(rows.length, metrics));

  const renderItems = (items: readonly PlanItem[]): ReactNode[] =>
    items.map((item) => {
      if (item.kind === "spacer") {
        return <Spacer key={`spacer-${item.position}`} rows={item.rows} rowHeight={metrics.rowHeight} />;
      }
      const { node, depth } = rows[item.index] as VisibleRow;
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
          depth={depth}
          isExpanded={node.isDirectory && expandedPaths.has(node.relativePath)}
          isSelected={selectedSet.has(node.relativePath)}
          onToggleExpand={props.onToggleExpand}
          onToggleSelect={props.onToggleSelect}
          onPreviewFile={props.onPreviewFile}
          onOpenContextMenu={props.onOpenContextMenu}
        />
      );
    });

  return (
    <section ref={scrollRef} className="tree-list" aria-label="Project tree">
      {renderItems(plan)}
    </section>
  );
}
