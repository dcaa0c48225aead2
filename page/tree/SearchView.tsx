// The search view: the number of matches, then the matching path groups and the matching nodes.
// Only the node rows in view are built, and kept from one query to the next.
import type { MouseEvent } from "react";
import type { ProjectNode } from "../shared/types";
import type { PathGroup, PathGroupMatch } from "../selection/pathGroups";
import { NodeResultRow, PathGroupResultRow } from "./SearchResultRows";
import { Spacer } from "./Spacer";
import { useViewportMetrics, type ViewportMemory } from "./useViewportMetrics";
import { visibleWindow } from "./visibleRows";

/** Height of a node result row before one has been measured. */
const RESULT_ROW_HEIGHT = 30;

export interface SearchViewProps {
  /** The search box's text, for marking what matched in each row. */
  query: string;
  searchResults: readonly ProjectNode[];
  pathGroupResults: readonly PathGroupMatch[];
  /** Answers whether a relative path is ticked. */
  selectedSet: { has(relativePath: string): boolean };
  onToggleSelect: (node: ProjectNode) => void;
  onApplyPathGroup: (group: PathGroup) => void;
  onPreviewFile: (node: ProjectNode) => void;
  onOpenContextMenu: (node: ProjectNode, event: MouseEvent) => void;
  /** The panel's last measured metrics, so that mounting builds only the rows in view at once. */
  viewportMemory?: ViewportMemory;
}

/** "1 match", "12 matches". */
export const matchCountText = (count: number): string => `${count} ${count === 1 ? "match" : "matches"}`;

export function SearchView(props: SearchViewProps) {
  const { searchResults, pathGroupResults, selectedSet } = props;
  const { scrollRef, blockRef, metrics } = useViewportMetrics(
    RESULT_ROW_HEIGHT,
    ".search-result-row:not(.path-group-result-row)",
    props.viewportMemory,
  );
  const total = pathGroupResults.length + searchResults.length;
  const rowWindow = visibleWindow(searchResults.length, metrics);
  const shown = searchResults.slice(rowWindow.start, rowWindow.end);
  return (
    <section ref={scrollRef} className="tree-list" aria-label="Search results">
      <div className="panel-kicker" role="status">
        {matchCountText(total)}
      </div>
      {total === 0 ? (
        <div className="inline-empty">No matches found.</div>
      ) : (
        <>
          {pathGroupResults.map((match, index) => (
            <PathGroupResultRow key={`${index}:${match.group.id}`} match={match} onApplyPathGroup={props.onApplyPathGroup} />
          ))}
          <div ref={(element) => void (blockRef.current = element)}>
            {rowWindow.start > 0 && <Spacer rows={rowWindow.start} rowHeight={metrics.rowHeight} />}
            {shown.map((node, slot) => (
              // Keyed by place in the window: a keystroke or a scroll then updates the rows already
              // built instead of replacing each one.
              <NodeResultRow
                key={slot}
                node={node}
                query={props.query}
                isSelected={selectedSet.has(node.relativePath)}
                onToggleSelect={props.onToggleSelect}
                onPreviewFile={props.onPreviewFile}
                onOpenContextMenu={props.onOpenContextMenu}
              />
            ))}
            {rowWindow.end < searchResults.length && (
              <Spacer rows={searchResults.length - rowWindow.end} rowHeight={metrics.rowHeight} />
            )}
          </div>
        </>
      )}
    </section>
  );
}
