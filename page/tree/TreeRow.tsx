// One row of the project tree: caret, checkbox and the node's main button.
import { memo, type CSSProperties, type MouseEvent } from "react";
import { ChevronDown, ChevronRight } from "lucide-react";
import type { ProjectNode } from "../shared/types";
import { NodeIcon } from "./NodeIcon";
import { isFirstClick } from "./clickCount";

export interface TreeRowProps {
  node: ProjectNode;
  /** Nesting level, 0 for top-level rows. */
  depth: number;
  isExpanded: boolean;
  isSelected: boolean;
  onToggleExpand: (relativePath: string) => void;
  onToggleSelect: (node: ProjectNode) => void;
  onPreviewFile: (node: ProjectNode) => void;
  onOpenContextMenu: (node: ProjectNode, event: MouseEvent) => void;
}

function CaretButton({ node, isExpanded, onToggleExpand }: Pick<TreeRowProps, "node" | "isExpanded" | "onToggleExpand">) {
  if (!node.isDirectory) {
    return <button type="button" className="icon-button caret-button" disabled aria-label="File" />;
  }
  const label = isExpanded ? "Collapse folder" : "Expand folder";
  const Icon = isExpanded ? ChevronDown : ChevronRight;
  return (
    <button
      type="button"
      className="icon-button caret-button"
      title={label}
      aria-label={label}
      aria-expanded={isExpanded}
      onClick={() => onToggleExpand(node.relativePath)}
    >
      <Icon size={14} aria-hidden="true" />
    </button>
  );
}

export const TreeRow = memo(function TreeRow(props: TreeRowProps) {
  const { node, depth, isExpanded, isSelected, onToggleExpand, onToggleSelect, onPreviewFile, onOpenContextMenu } =
    props;
  const onMainClick = (event: MouseEvent) => {
    if (!isFirstClick(event)) return;
    if (node.isDirectory) onToggleExpand(node.relativePath);
    else onToggleSelect(node);
  };
  const onMainDoubleClick = () => {
    if (!node.isDirectory) onPreviewFile(node);
  };
  return (
    <div
      className={isSelected ? "tree-row selected" : "tree-row"}
      style={{ "--depth": depth } as CSSProperties}
      onContextMenu={(event) => onOpenContextMenu(node, event)}
    >
      <CaretButton node={node} isExpanded={isExpanded} onToggleExpand={onToggleExpand} />
      <input
        type="checkbox"
        className="path-checkbox"
        checked={isSelected}
        aria-label={`Select ${node.relativePath}`}
        onChange={() => onToggleSelect(node)}
      />
      <button
        type="button"
        className="tree-node-main"
        title={node.relativePath}
        onClick={onMainClick}
        onDoubleClick={onMainDoubleClick}
      >
        <NodeIcon
          name={node.name}
          relativePath={node.relativePath}
          isDirectory={node.isDirectory}
          isOpen={node.isDirectory && isExpanded}
        />
        <span className="node-name">{node.name}</span>
      </button>
    </div>
  );
});
