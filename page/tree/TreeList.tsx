// The tree panel's list: the scanning message, the invitation to open a project, the search view
// or the project tree, whichever the workspace's state calls for.
import { useMemo, useState } from "react";
import type { RowList } from "../shared/rowList";
import type { MenuAnchor, ProjectNode, SelectedPath } from "../shared/types";
import type { PathGroup, PathGroupMatch } from "../selection/pathGroups";
import { ScanStatus } from "./ScanStatus";
import { SearchView } from "./SearchView";
import { selectionIndexOf } from "./selectionIndex";
import { TreeView } from "./TreeView";
import { createViewportMemory } from "./useViewportMetrics";

export interface TreeListProps {
  nodes: readonly ProjectNode[];
  searchResults: RowList<ProjectNode>;
  pathGroupResults: readonly PathGroupMatch[];
  hasProject: boolean;
  canOpenProject: boolean;
  isLoading: boolean;
  /** The nodes are the first levels of the project being opened, shown while the rest is read. */
  showsFirstLevels?: boolean;
  /** Rows this deep (0 for the top level) are folders not listed yet: their entries come with the whole tree. */
  unlistedDepth?: number | undefined;
  /** Entries the running scan has found so far; null before its first report. */
  scanEntries?: number | null;
  /** Stops the running scan; absent when none runs. */
  onCancelScan?: (() => void) | undefined;
  query: string;
  expandedPaths: ReadonlySet<string>;
  selectedPaths: readonly SelectedPath[];
  onToggleExpand: (relativePath: string) => void;
  onToggleSelect: (node: ProjectNode) => void;
  onApplyPathGroup: (group: PathGroup) => void;
  /** Shows a file in the preview; `tick` false leaves the selection as it is. */
  onPreviewFile: (node: ProjectNode, tick?: boolean) => void;
  onOpenContextMenu: (node: ProjectNode, anchor: MenuAnchor) => void;
  /** A first press on a file's row: the file may be about to be shown, so its read can start. */
  onReadAhead?: (node: ProjectNode) => void;
  onOpenProject: () => void;
}

const EMPTY_STATE_TEXTS = {
  host: {
    kicker: "No root selected",
    heading: "Open a project root.",
    text: "Choose a local root to browse relative paths.",
  },
  browser: {
    kicker: "Browser preview",
    heading: "Desktop app required.",
    text: "The web preview cannot use the native folder picker.",
  },
} as const;

function EmptyState({ canOpenProject, onOpenProject }: Pick<TreeListProps, "canOpenProject" | "onOpenProject">) {
  const texts = EMPTY_STATE_TEXTS[canOpenProject ? "host" : "browser"];
  return (
    <section className="empty-state">
      <span className="empty-kicker">{texts.kicker}</span>
      <h1>{texts.heading}</h1>
      <p>{texts.text}</p>
      {canOpenProject && (
        <button type="button" className="primary-button" onClick={onOpenProject}>
          Open Project
        </button>
      )}
    </section>
  );
}

export function TreeList(props: TreeListProps) {
  const content = <TreeListContent {...props} />;
  // One shape whatever shows, so that the tree stays mounted (scroll, focus) when the whole tree
  // takes the first levels' place and the scan's line goes.
  const scanLine =
    props.isLoading && props.showsFirstLevels === true ? (
      <ScanStatus entries={props.scanEntries ?? null} onCancel={props.onCancelScan} aboveTree />
    ) : null;
  return (
    <>
      {scanLine}
      {content}
    </>
  );
}

function TreeListContent(props: TreeListProps) {
  const { selectedPaths } = props;
  const selectedSet = useMemo(() => selectionIndexOf(selectedPaths), [selectedPaths]);
  // Shared by the tree and the search view, which take each other's place on the first character
  // typed and on the last one deleted.
  const [viewportMemory] = useState(createViewportMemory);

  if (props.isLoading && props.showsFirstLevels !== true) return <ScanStatus entries={props.scanEntries ?? null} onCancel={props.onCancelScan} />;
  if (!props.hasProject) return <EmptyState canOpenProject={props.canOpenProject} onOpenProject={props.onOpenProject} />;
  if (props.query.trim() !== "") {
    return (
      <SearchView
        query={props.query}
        searchResults={props.searchResults}
        pathGroupResults={props.pathGroupResults}
        selectedSet={selectedSet}
        onToggleSelect={props.onToggleSelect}
        onApplyPathGroup={props.onApplyPathGroup}
        onPreviewFile={props.onPreviewFile}
        onOpenContextMenu={props.onOpenContextMenu}
        onReadAhead={props.onReadAhead}
        viewportMemory={viewportMemory}
      />
    );
  }
  if (props.nodes.length === 0) return <div className="inline-empty">No files found.</div>;
  return (
    <TreeView
      nodes={props.nodes}
      expandedPaths={props.expandedPaths}
      unlistedDepth={props.unlistedDepth}
      selectedSet={selectedSet}
      onToggleExpand={props.onToggleExpand}
      onToggleSelect={props.onToggleSelect}
      onPreviewFile={props.onPreviewFile}
      onOpenContextMenu={props.onOpenContextMenu}
      onReadAhead={props.onReadAhead}
      viewportMemory={viewportMemory}
    />
  );
}
