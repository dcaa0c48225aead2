// The search view: the number of matches, then one list of results with one Tab stop: the matching
// path groups and the matching nodes. Only the node rows in view are built, and the focused one
// wherever it is; the rows are kept from one query to the next.
import { useMemo, useRef, type MouseEvent } from "react";
import { concatRows, rowAt, type RowList } from "../shared/rowList";
import type { MenuAnchor, ProjectNode } from "../shared/types";
import type { PathGroup, PathGroupMatch } from "../selection/pathGroups";
import { isFirstClick } from "./clickCount";
import { invalidNameMark } from "./invalidNames";
import { JumpStatus } from "./JumpHintMark";
import { NodeResultRow, PathGroupResultRow } from "./SearchResultRows";
import { Spacer } from "./Spacer";
import { rowMenuAnchor } from "./TreeView";
import { useJumpHints } from "./useJumpHints";
import { useRovingFocus } from "./useRovingFocus";
import { useViewportMetrics, type ViewportMemory } from "./useViewportMetrics";
import { visibleWindow } from "./visibleRows";

/** Height of a node result row before one has been measured. */
const RESULT_ROW_HEIGHT = 30;

export interface SearchViewProps {
  /** The search box's text, for marking what matched in each row. */
  query: string;
  searchResults: RowList<ProjectNode>;
  pathGroupResults: readonly PathGroupMatch[];
  /** Answers whether a relative path is ticked. */
  selectedSet: { has(relativePath: string): boolean };
  onToggleSelect: (node: ProjectNode) => void;
  onApplyPathGroup: (group: PathGroup) => void;
  /** Shows a file in the preview; `tick` false leaves the selection as it is. */
  onPreviewFile: (node: ProjectNode, tick?: boolean) => void;
  onOpenContextMenu: (node: ProjectNode, anchor: MenuAnchor) => void;
  /** A first press on a file's row: the file may be about to be shown, so its read can start. */
  onReadAhead?: (node: ProjectNode) => void;
  /** The panel's last measured metrics, so that mounting builds only the rows in view at once. */
  viewportMemory?: ViewportMemory;
}

/** "1 match", "12 matches". */
export const matchCountText = (count: number): string => `${count} ${count === 1 ? "match" : "matches"}`;

type ResultItem = PathGroupMatch | ProjectNode;
const isGroup = (item: ResultItem): item is PathGroupMatch => "group" in item;
const keyOfResult = (item: ResultItem) => (isGroup(item) ? `group:${item.group.id}` : item.relativePath);
const nameOfResult = (item: ResultItem) => (isGroup(item) ? item.group.name : item.name);

export function SearchView(props: SearchViewProps) {
  const { searchResults, pathGroupResults, selectedSet, onToggleSelect, onApplyPathGroup, onPreviewFile } = props;
  const { scrollRef, blockRef, metrics } = useViewportMetrics(
    RESULT_ROW_HEIGHT,
    ".search-result-row:not(.path-group-result-row)",
    props.viewportMemory,
  );
  const listRef = useRef<HTMLElement | null>(null);
  const items = useMemo(
    () => concatRows<ResultItem>(pathGroupResults, searchResults),
    [pathGroupResults, searchResults],
  );
  const groupCount = pathGroupResults.length;
  const total = items.length;
  const roving = useRovingFocus<ResultItem>({
    items,
    keyOf: keyOfResult,
    nameOf: nameOfResult,
    pageRows: Math.max(1, Math.floor(metrics.height / metrics.rowHeight) - 1),
    containerRef: listRef,
    takesLostFocus: true,
    onCommand(command, item, element) {
      if (isGroup(item)) {
        if (command.type !== "menu") onApplyPathGroup(item.group);
        return;
      }
      // A name that is not valid UTF-8 is shown, never ticked or previewed.
      if (invalidNameMark(item) !== null && command.type !== "menu") return;
      switch (command.type) {
        case "tick":
          onToggleSelect(item);
          return;
        case "activate":
          if (item.isDirectory) onToggleSelect(item);
          else onPreviewFile(item, false);
          return;
        case "tickAndPreview":
          if (!item.isDirectory) onPreviewFile(item, true);
          else if (!selectedSet.has(item.relativePath)) onToggleSelect(item);
          return;
        case "menu":
          props.onOpenContextMenu(item, rowMenuAnchor(element, () => undefined));
          return;
        default:
          return;
      }
    },
  });

  const jump = useJumpHints({ items, keyOf: keyOfResult, scrollRef, moveTo: roving.moveTo });

  const itemOf = (event: MouseEvent) => {
    const element = (event.target as Element).closest<HTMLElement>("[data-index]");
    return element ? rowAt(items, Number(element.dataset.index)) : undefined;
  };
  const onClick = (event: MouseEvent) => {
    const item = itemOf(event);
    if (item === undefined) return;
    if (isGroup(item)) onApplyPathGroup(item.group);
    else if (isFirstClick(event) && invalidNameMark(item) === null) onToggleSelect(item);
  };
  // The first press on a file's row may be the start of a double click that shows it.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0 || event.detail > 1) return;
    const item = itemOf(event);
    if (item !== undefined && !isGroup(item) && !item.isDirectory && invalidNameMark(item) === null) props.onReadAhead?.(item);
  };
  const onDoubleClick = (event: MouseEvent) => {
    const item = itemOf(event);
    if (item !== undefined && !isGroup(item) && !item.isDirectory && invalidNameMark(item) === null) onPreviewFile(item);
  };
  const onContextMenu = (event: MouseEvent) => {
    const item = itemOf(event);
    if (item !== undefined && !isGroup(item)) props.onOpenContextMenu(item, event);
  };

  const rowWindow = visibleWindow(searchResults.length, metrics);
  const active = roving.activeIndex - groupCount;
  const place = (index: number) => ({
    index,
    position: index + 1,
    count: total,
    isActive: index === roving.activeIndex,
  });
  const nodeRow = (resultIndex: number) => {
    const node = rowAt(searchResults, resultIndex) as ProjectNode;
    const index = groupCount + resultIndex;
    return (
      <NodeResultRow
        key={resultIndex}
        node={node}
        query={props.query}
        isSelected={selectedSet.has(node.relativePath)}
        jumpHint={jump.hintOf(node.relativePath)}
        {...place(index)}
      />
    );
  };
  // Keyed by place in the results, so that a keystroke updates the rows already built instead of
  // replacing each one, and the focused row keeps its element (and the focus) while the list scrolls.
  const shown = [];
  const pinnedAbove = active >= 0 && active < rowWindow.start;
  const pinnedBelow = active >= rowWindow.end && active < searchResults.length;
  if (pinnedAbove) {
    if (active > 0) shown.push(<Spacer key="spacer-pinned-above" rows={active} rowHeight={metrics.rowHeight} />);
    shown.push(nodeRow(active));
  }
  const before = pinnedAbove ? rowWindow.start - active - 1 : rowWindow.start;
  if (before > 0) shown.push(<Spacer key="spacer-before" rows={before} rowHeight={metrics.rowHeight} />);
  for (let resultIndex = rowWindow.start; resultIndex < rowWindow.end; resultIndex += 1) shown.push(nodeRow(resultIndex));
  const after = (pinnedBelow ? active : searchResults.length) - rowWindow.end;
  if (after > 0) shown.push(<Spacer key="spacer-after" rows={after} rowHeight={metrics.rowHeight} />);
  if (pinnedBelow) {
    shown.push(nodeRow(active));
    const rest = searchResults.length - active - 1;
    if (rest > 0) shown.push(<Spacer key="spacer-pinned-below" rows={rest} rowHeight={metrics.rowHeight} />);
  }

  return (
    <section ref={scrollRef} className="tree-list" aria-label="Search results">
      <div className="panel-kicker" role="status">
        {matchCountText(total)}
      </div>
      {total === 0 ? (
        <div className="inline-empty">No matches found.</div>
      ) : (
        <div
          className="search-result-list"
          ref={(element) => void (listRef.current = element)}
          role="listbox"
          tabIndex={-1}
          aria-label="Matches"
          aria-multiselectable="true"
          onKeyDown={(event) => void (jump.onKeyDown(event) || roving.onKeyDown(event))}
          onFocus={roving.onFocus}
          onClick={onClick}
          onMouseDown={onMouseDown}
          onDoubleClick={onDoubleClick}
          onContextMenu={onContextMenu}
        >
          {pathGroupResults.map((match, index) => (
            <PathGroupResultRow
              key={`${index}:${match.group.id}`}
              match={match}
              jumpHint={jump.hintOf(keyOfResult(match))}
              {...place(index)}
            />
          ))}
          <div ref={(element) => void (blockRef.current = element)}>{shown}</div>
        </div>
      )}
      <JumpStatus text={jump.announcement} />
    </section>
  );
}
