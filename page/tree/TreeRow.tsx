// One row of the project tree: caret, checkbox and the node's main button.
import { memo, type CSSProperties, type MouseEvent } from "react";
import { ChevronDown, ChevronRight, Lock, TriangleAlert } from "lucide-react";
import type { ProjectNode } from "../shared/types";
import { NodeIcon } from "./NodeIcon";
import { isFirstClick } from "./clickCount";
import { unreadableFolderText } from "./treeOps";
import { invalidNameMark, shownText } from "./invalidNames";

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
  if (node.readError !== undefined) {
    return (
      <button type="button" className="icon-button caret-button" disabled aria-label="Unreadable folder">
        <Lock size={13} aria-hidden="true" />
      </button>
    );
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
  const isUnreadable = node.readError !== undefined;
  // A name that is not valid UTF-8 (its own or a folder's above): shown, never acted on.
  const invalidMark = invalidNameMark(node);
  const onMainClick = (event: MouseEvent) => {
    if (!isFirstClick(event)) return;
    if (isUnreadable) return;
    if (node.isDirectory) onToggleExpand(node.relativePath);
    else if (invalidMark === null) onToggleSelect(node);
  };
  const onMainDoubleClick = () => {
    if (!node.isDirectory && invalidMark === null) onPreviewFile(node);
  };
  const shownPath = shownText(node.relativePath);
  const title =
    node.readError !== undefined
      ? unreadableFolderText(node.readError)
      : invalidMark !== null
        ? `${shownPath}: ${invalidMark}`
        : node.relativePath;
  return (
    <div
      className={`tree-row${isSelected ? " selected" : ""}${isUnreadable ? " unreadable" : ""}${invalidMark !== null ? " invalid-name" : ""}`}
      style={{ "--depth": depth } as CSSProperties}
      onContextMenu={(event) => onOpenContextMenu(node, event)}
    >
      <CaretButton node={node} isExpanded={isExpanded} onToggleExpand={onToggleExpand} />
      <input
        type="checkbox"
        className="path-checkbox"
        checked={isSelected}
        disabled={invalidMark !== null}
        aria-label={invalidMark === null ? `Select ${node.relativePath}` : `${shownPath}: ${invalidMark}`}
        onChange={() => onToggleSelect(node)}
      />
      <button
        type="button"
        className="tree-node-main"
        title={title}
        onClick={onMainClick}
        onDoubleClick={onMainDoubleClick}
      >
        <NodeIcon
          name={node.name}
          relativePath={node.relativePath}
          isDirectory={node.isDirectory}
          isOpen={node.isDirectory && isExpanded && !isUnreadable}
        />
        <span className="node-name">{shownText(node.name)}</span>
        {invalidMark !== null && (
          <span className="invalid-name-mark" role="img" aria-label={invalidMark}>
            <TriangleAlert size={13} aria-hidden="true" />
          </span>
        )}
      </button>
    </div>
  );
});
