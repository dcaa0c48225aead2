// The two kinds of rows of the search view: a matching path group and a matching node.
import { memo } from "react";
import { Layers } from "lucide-react";
import type { ProjectNode } from "../shared/types";
import type { PathGroupMatch } from "../selection/pathGroups";
import { JumpHintMark } from "./JumpHintMark";
import { NodeIcon } from "./NodeIcon";
import { matchRangeIn } from "./treeOps";
import { invalidNameMark, shownText } from "./invalidNames";

/** "3 paths, 2 path matches, 1 missing": the small line of a path-group result. */
export function pathGroupMatchSummary(match: PathGroupMatch): string {
  const count = match.group.paths.length;
  let text = `${count} ${count === 1 ? "path" : "paths"}`;
  const matching = match.matchingPathCount;
  if (matching > 0) text += `, ${matching} path ${matching === 1 ? "match" : "matches"}`;
  if (match.missingPathCount > 0) text += `, ${match.missingPathCount} missing`;
  return text;
}

/** A matching path group, an option of the results: choosing it adds its paths. */
export const PathGroupResultRow = memo(function PathGroupResultRow({
  match,
  index,
  position,
  count,
  isActive,
  jumpHint,
}: {
  match: PathGroupMatch;
  /** Place in the results, for the list's pointer and key handling. */
  index: number;
  position: number;
  count: number;
  isActive: boolean;
  /** The row's key in jump mode. */
  jumpHint?: string | undefined;
}) {
  const { group } = match;
  return (
    <div
      className="search-result-row path-group-result-row"
      title={`Add ${group.name} path group`}
      role="option"
      data-index={index}
      tabIndex={isActive ? 0 : -1}
      aria-posinset={position}
      aria-setsize={count}
      aria-selected={false}
    >
      {jumpHint !== undefined && <JumpHintMark label={jumpHint} />}
      <Layers className="path-group-search-icon" size={16} aria-hidden="true" />
      <span className="search-result-body">
        <strong>{group.name}</strong>
        <small>{pathGroupMatchSummary(match)}</small>
      </span>
    </div>
  );
});

/** The path with the part that matched the query marked. */
function MarkedPath({ path: relativePath, query }: { path: string; query: string }) {
  const range = matchRangeIn(relativePath, query);
  const path = shownText(relativePath); // as long as relativePath: the range still fits
  if (!range) return <span>{path}</span>;
  return (
    <span>
      {path.slice(0, range.start)}
      <mark className="search-match">{path.slice(range.start, range.end)}</mark>
      {path.slice(range.end)}
    </span>
  );
}

export interface NodeResultRowProps {
  node: ProjectNode;
  query: string;
  isSelected: boolean;
  /** Place in the results, for the list's pointer and key handling. */
  index: number;
  position: number;
  count: number;
  isActive: boolean;
  /** The row's key in jump mode. */
  jumpHint?: string | undefined;
}

/** A matching node, an option of the results; its tick state is the option's selected state. */
export const NodeResultRow = memo(function NodeResultRow({ node, query, isSelected, jumpHint, ...place }: NodeResultRowProps) {
  // A name that is not valid UTF-8 (its own or a folder's above): shown, never acted on.
  const invalidMark = invalidNameMark(node);
  return (
    <div
      className={`search-result-row${isSelected ? " selected" : ""}${invalidMark !== null ? " invalid-name" : ""}`}
      title={invalidMark === null ? node.relativePath : `${shownText(node.relativePath)}: ${invalidMark}`}
      aria-disabled={invalidMark !== null || undefined}
      role="option"
      data-index={place.index}
      tabIndex={place.isActive ? 0 : -1}
      aria-posinset={place.position}
      aria-setsize={place.count}
      aria-selected={isSelected}
    >
      {jumpHint !== undefined && <JumpHintMark label={jumpHint} />}
      <NodeIcon name={node.name} relativePath={node.relativePath} isDirectory={node.isDirectory} isOpen={false} size={16} />
      <MarkedPath path={node.relativePath} query={query} />
    </div>
  );
});
