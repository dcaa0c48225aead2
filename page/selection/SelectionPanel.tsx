// The right-hand column: the selected paths with the copy controls, the path groups beneath, and
// the place of the prompt composer, which receives the latest insert request.
import { memo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { Copy, Trash, X } from "lucide-react";
import { ariaKeyShortcuts, withShortcut } from "../shared/shortcuts";
import type { SelectedPath } from "../shared/types";
import { NodeIcon } from "../tree/NodeIcon";
import { Spacer } from "../tree/Spacer";
import { useRovingFocus } from "../tree/useRovingFocus";
import { useViewportMetrics } from "../tree/useViewportMetrics";
import { visibleWindow } from "../tree/visibleRows";
import { CopyFormatSelect } from "./CopyFormatSelect";
import type { CopyFormat } from "./copyFormats";
import type { InsertRequest } from "./insertRequest";
import type { PathGroup } from "./pathGroups";
import { PathGroupsSection } from "./PathGroupsSection";
import { writePathDragData } from "./pathDragData";

export interface SelectionPanelProps {
  paths: readonly SelectedPath[];
  pathGroups: readonly PathGroup[];
  format: CopyFormat;
  /** The message about the last Copy Paths, shown beneath it. */
  copyStatus: string | null;
  /** The message about the last path group saved or added from the list, shown in that section. */
  pathGroupStatus?: string | null;
  canSavePathGroup: boolean;
  onFormatChange: (format: CopyFormat) => void;
  onCopy: () => void;
  onSavePathGroup: (name: string) => void;
  onApplyPathGroup: (group: PathGroup) => void;
  onRemovePathGroup: (id: string) => void;
  onRemove: (relativePath: string) => void;
  onClear: () => void;
  /** Renders the prompt composer beneath the path groups with the latest insert request. */
  renderComposer?: (insertRequest: InsertRequest | null) => ReactNode;
}

/** Height of a selected row before one has been measured. */
const SELECTED_ROW_HEIGHT = 32;

const SelectedItem = memo(function SelectedItem({
  path,
  index,
  isActive,
  onInsert,
  onRemove,
  onKeyDown,
}: {
  path: SelectedPath;
  /** Place in the selection, for the list's key handling. */
  index: number;
  /** The list's one Tab stop. */
  isActive: boolean;
  onInsert: (path: SelectedPath) => void;
  onRemove: (relativePath: string) => void;
  onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
}) {
  const insertLabel = `Insert ${path.relativePath} into prompt`;
  return (
    <div
      className="selected-item"
      role="listitem"
      draggable
      onDragStart={(event) => {
        event.dataTransfer.effectAllowed = "copy";
        writePathDragData(event.dataTransfer, path);
      }}
    >
      <button
        type="button"
        className="selected-path-button"
        title={insertLabel}
        aria-label={insertLabel}
        aria-keyshortcuts="Delete"
        data-index={index}
        tabIndex={isActive ? 0 : -1}
        onClick={() => onInsert(path)}
        onKeyDown={onKeyDown}
      >
        <NodeIcon name={path.name} relativePath={path.relativePath} isDirectory={path.isDirectory} size={15} />
        <span title={path.relativePath}>{path.relativePath}</span>
      </button>
      <button
        type="button"
        className="icon-button remove-button"
        title="Remove path"
        aria-label={`Remove ${path.relativePath}`}
        tabIndex={-1}
        onClick={() => onRemove(path.relativePath)}
      >
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
});

const keyOfPath = (path: SelectedPath) => path.relativePath;
const nameOfPath = (path: SelectedPath) => path.name;

/**
 * The rows of the selection, one Tab stop: Up, Down, Home, End, PageUp, PageDown and letters move
 * between the paths, Enter or Space inserts the focused one into the prompt, Delete or Backspace
 * removes it. Only the rows in view are built, and the focused one wherever it is; spacers stand
 * for the rest.
 */
function SelectedList({
  paths,
  onInsert,
  onRemove,
}: {
  paths: readonly SelectedPath[];
  onInsert: (path: SelectedPath) => void;
  onRemove: (relativePath: string) => void;
}) {
  const { scrollRef, blockRef, metrics } = useViewportMetrics(SELECTED_ROW_HEIGHT, ".selected-item");
  const roving = useRovingFocus<SelectedPath>({
    items: paths,
    keyOf: keyOfPath,
    nameOf: nameOfPath,
    pageRows: Math.max(1, Math.floor(metrics.height / metrics.rowHeight) - 1),
    containerRef: scrollRef,
    registers: false,
    onCommand(command, path) {
      if (command.type === "activate" || command.type === "tick") onInsert(path);
    },
  });
  const keyDown = (event: KeyboardEvent<HTMLElement>) => {
    const target = event.target as HTMLElement;
    const path = paths[Number(target.dataset.index)];
    const isRemoveKey = event.key === "Delete" || event.key === "Backspace";
    if (path !== undefined && isRemoveKey && !event.altKey && !event.ctrlKey && !event.metaKey) {
      event.preventDefault();
      onRemove(path.relativePath);
      return;
    }
    roving.onKeyDown(event);
  };
  // One handler for the list's life, so that the rows are not built again for a new one.
  const keyDownRef = useRef(keyDown);
  keyDownRef.current = keyDown;
  const [onKeyDown] = useState(() => (event: KeyboardEvent<HTMLElement>) => keyDownRef.current(event));
  const rowWindow = visibleWindow(paths.length, metrics);
  const active = roving.activeIndex;
  const item = (index: number) => {
    const path = paths[index] as SelectedPath;
    return (
      <SelectedItem
        key={path.relativePath}
        path={path}
        index={index}
        isActive={index === active}
        onInsert={onInsert}
        onRemove={onRemove}
        onKeyDown={onKeyDown}
      />
    );
  };
  const rows = [];
  const pinnedAbove = active >= 0 && active < rowWindow.start;
  const pinnedBelow = active >= rowWindow.end && active < paths.length;
  if (pinnedAbove) {
    if (active > 0) rows.push(<Spacer key="spacer-pinned-above" rows={active} rowHeight={metrics.rowHeight} />);
    rows.push(item(active));
  }
  const before = pinnedAbove ? rowWindow.start - active - 1 : rowWindow.start;
  if (before > 0) rows.push(<Spacer key="spacer-before" rows={before} rowHeight={metrics.rowHeight} />);
  for (let index = rowWindow.start; index < rowWindow.end; index += 1) rows.push(item(index));
  const after = (pinnedBelow ? active : paths.length) - rowWindow.end;
  if (after > 0) rows.push(<Spacer key="spacer-after" rows={after} rowHeight={metrics.rowHeight} />);
  if (pinnedBelow) {
    rows.push(item(active));
    const rest = paths.length - active - 1;
    if (rest > 0) rows.push(<Spacer key="spacer-pinned-below" rows={rest} rowHeight={metrics.rowHeight} />);
  }
  return (
    <div
      ref={(element) => void (scrollRef.current = element)}
      className="selected-list"
      role="list"
      aria-label="Selected paths"
      onFocus={roving.onFocus}
    >
      <div ref={(element) => void (blockRef.current = element)}>{rows}</div>
    </div>
  );
}

function idleStatus(count: number): string {
  return count === 0 ? "Select paths to copy" : "Ready to copy";
}

export function SelectionPanel(props: SelectionPanelProps) {
  const { paths, copyStatus } = props;
  const [insertRequest, setInsertRequest] = useState<InsertRequest | null>(null);
  const isEmpty = paths.length === 0;

  // One function for the panel's life, so that the rows in view are not built again on every tick.
  const [publishInsert] = useState(
    () => (path: SelectedPath) => setInsertRequest((previous) => ({ id: (previous?.id ?? 0) + 1, path })),
  );

  return (
    <aside className="selected-panel">
      <div className="selected-tray">
        <div className="panel-heading">
          <div>
            <h2>Selection</h2>
            <p>
              {paths.length} {paths.length === 1 ? "path" : "paths"}
            </p>
          </div>
          <button
            type="button"
            className="icon-button panel-clear-button"
            title="Clear selection"
            aria-label="Clear selection"
            disabled={isEmpty}
            onClick={props.onClear}
          >
            <Trash size={15} aria-hidden="true" />
          </button>
        </div>
        {isEmpty ? (
          <div className="selected-list">
            <div className="inline-empty">Selection is empty.</div>
          </div>
        ) : (
          <SelectedList paths={paths} onInsert={publishInsert} onRemove={props.onRemove} />
        )}
        {/* Copy Paths first and its message beneath it, then the format it copies in: from the list,
            Copy Paths is the next stop. */}
        <div className="copy-controls">
          <button
            type="button"
            className="primary-button full-width"
            title={withShortcut("Copy paths", "copyPaths")}
            aria-keyshortcuts={ariaKeyShortcuts("copyPaths")}
            disabled={isEmpty}
            onClick={props.onCopy}
          >
            <Copy size={16} aria-hidden="true" />
            <span>Copy Paths</span>
          </button>
          <div className="copy-status" role="status" aria-live="polite">
            {copyStatus ?? idleStatus(paths.length)}
          </div>
          <CopyFormatSelect value={props.format} onChange={props.onFormatChange} />
        </div>
      </div>
      <PathGroupsSection
        pathGroups={props.pathGroups}
        status={props.pathGroupStatus ?? null}
        canSavePathGroup={props.canSavePathGroup}
        onSavePathGroup={props.onSavePathGroup}
        onApplyPathGroup={props.onApplyPathGroup}
        onRemovePathGroup={props.onRemovePathGroup}
      />
      {props.renderComposer?.(insertRequest)}
    </aside>
  );
}
