// One row of the project tree, a tree item: caret, tick box and the node's icon and name. The
// caret and the tick box are for the pointer only; the item itself tells assistive technology its
// level, place, open state and tick state, and the tree's keys do what they do. Pointer actions
// are handled by the tree around the rows.
import { memo, type CSSProperties } from "react";
import { ChevronDown, ChevronRight, Lock, TriangleAlert } from "lucide-react";
import type { ProjectNode } from "../shared/types";
import { JumpHintMark } from "./JumpHintMark";
import { NodeIcon } from "./NodeIcon";
import { unreadableFolderText } from "./treeOps";
import { invalidNameMark, shownText } from "./invalidNames";

export interface TreeRowProps {
  node: ProjectNode;
  /** Place in the tree's visible rows, for the tree's pointer and key handling. */
  index: number;
  /** Nesting level, 0 for top-level rows. */
  depth: number;
  /** Place among its siblings, from 1, and their number. */
  position: number;
  siblings: number;
  isExpanded: boolean;
  /** An open folder whose entries are still being read. */
  isLoading?: boolean;
  isSelected: boolean;
  /** The tree's one Tab stop. */
  isActive: boolean;
  /** The row's key in jump mode. */
  jumpHint?: string | undefined;
}

function Caret({ node, isExpanded }: { node: ProjectNode; isExpanded: boolean }) {
  if (!node.isDirectory) return <span className="icon-button caret-button" aria-hidden="true" />;
  if (node.readError !== undefined) {
    return (
      <span className="icon-button caret-button" aria-hidden="true">
        <Lock size={13} aria-hidden="true" />
      </span>
    );
  }
  const Icon = isExpanded ? ChevronDown : ChevronRight;
  return (
    <span
      className="icon-button caret-button"
      aria-hidden="true"
      title={`${isExpanded ? "Collapse" : "Expand"} ${shownText(node.name)}`}
    >
      <Icon size={14} aria-hidden="true" />
    </span>
  );
}

export const TreeRow = memo(function TreeRow(props: TreeRowProps) {
  const { node, depth, isExpanded, isSelected } = props;
  const isUnreadable = node.readError !== undefined;
  const canExpand = node.isDirectory && !isUnreadable;
  // A name that is not valid UTF-8 (its own or a folder's above): shown, never acted on.
  const invalidMark = invalidNameMark(node);
  const shownPath = shownText(node.relativePath);
  const tooltip =
    node.readError !== undefined
      ? unreadableFolderText(node.readError)
      : invalidMark !== null
        ? `${shownPath}: ${invalidMark}`
        : node.relativePath;
  const label = isUnreadable || invalidMark !== null ? `${shownText(node.name)}, ${tooltip}` : undefined;
  return (
    <div
      className={`tree-row${isSelected ? " selected" : ""}${isUnreadable ? " unreadable" : ""}${invalidMark !== null ? " invalid-name" : ""}`}
      style={{ "--depth": depth } as CSSProperties}
      role="treeitem"
      data-index={props.index}
      tabIndex={props.isActive ? 0 : -1}
      aria-level={depth + 1}
      aria-posinset={props.position}
      aria-setsize={props.siblings}
      aria-expanded={canExpand ? isExpanded : undefined}
      aria-selected={isSelected}
      aria-busy={props.isLoading === true ? true : undefined}
      aria-label={label}
    >
      {props.jumpHint !== undefined && <JumpHintMark label={props.jumpHint} />}
      <Caret node={node} isExpanded={isExpanded} />
      <span
        className={isSelected ? "path-checkbox checked" : "path-checkbox"}
        aria-hidden="true"
        title={invalidMark === null ? `Select ${node.relativePath}` : undefined}
      />
      <span className="tree-node-main" title={tooltip}>
        <NodeIcon
          name={node.name}
          relativePath={node.relativePath}
          isDirectory={node.isDirectory}
          isOpen={node.isDirectory && isExpanded && !isUnreadable}
        />
        <span className="node-name">{shownText(node.name)}</span>
        {props.isLoading === true && <span className="node-loading">Loading...</span>}
        {invalidMark !== null && (
          <span className="invalid-name-mark" role="img" aria-label={invalidMark}>
            <TriangleAlert size={13} aria-hidden="true" />
          </span>
        )}
      </span>
    </div>
  );
});
