// The workspace's state and its rules: the state record, the one write path `apply(state, event)`,
// and the values derived from the state. No React, no host bridge, no DOM: the workspace component
// runs the effects (host calls, clipboard, timers, storage writes) around it.
import type { FilePreview, OpenMode, PreviewState, ProjectNode, SelectedPath } from "../shared/types";
import {
  collectTreePaths,
  filterHidden,
  findNode,
  removeSelection,
  searchTree,
  toggleInSet,
  toggleSelection,
  toSelectedPath,
  type SearchResults,
} from "../tree/treeOps";
import { appendSelected, selectionIndexOf } from "../tree/selectionIndex";
import { addScopes, removeScope, scopesFromSelection, type BrowsingScope } from "../tree/scopes";
import { mergeTreeChange, type FolderListing } from "../tree/treeUpdate";
import { isUnreachable } from "../tree/invalidNames";
import type { CopyFormat } from "../selection/copyFormats";
import {
  applyPathGroup,
  removePathGroup,
  searchPathGroups,
  upsertPathGroup,
  type PathGroup,
  type PathGroupMatch,
} from "../selection/pathGroups";
import {
  withAppearanceMode,
  withFollowGitignore,
  withLastProjectRoot,
  withoutLastProjectRoot,
  withReopenLastProject,
  type AppearanceMode,
  type AppSettings,
} from "../settings/appSettings";
import { setPluginEnabled, type PluginSettings } from "../settings/plugins";

export type { OpenMode, PreviewState } from "../shared/types";

/** The open node context menu, at window coordinates in CSS pixels. */
export interface ContextMenuState {
  readonly node: ProjectNode;
  readonly x: number;
  readonly y: number;
}

/** A running scan: the id the host knows it by, and the entries it reported so far. */
export interface ScanState {
  readonly id: string;
  readonly entries: number | null;
  /**
   * Set once the project's first levels are shown while the scan goes on: the project that was
   * open before, which comes back when the scan is cancelled or fails.
   */
  readonly prior?: PriorProject;
}

/** What of an open project a scan showing another project's first levels puts aside. */
export type PriorProject = Pick<
  WorkspaceState,
  | "projectRoot"
  | "tree"
  | "pathGroups"
  | "scopes"
  | "activeScopePath"
  | "searchQuery"
  | "expandedPaths"
  | "selectedPaths"
  | "preview"
  | "openMode"
  | "previewDiskNotice"
>;

/**
 * The controls a status message can report on: Copy Paths, the path group form and list, and the
 * tree (its context menu's copy, a path group added from the search results).
 */
export type StatusPlace = "copyPaths" | "pathGroups" | "tree";

export interface WorkspaceState {
  readonly isNativeRuntime: boolean;
  /** The open project's folder; a project is open exactly while this is set. */
  readonly projectRoot: string | null;
  readonly tree: readonly ProjectNode[];
  readonly expandedPaths: ReadonlySet<string>;
  readonly selectedPaths: readonly SelectedPath[];
  readonly pathGroups: readonly PathGroup[];
  readonly scopes: readonly BrowsingScope[];
  /** Relative path of the browsing scope in use; empty means the project root. */
  readonly activeScopePath: string;
  readonly format: CopyFormat;
  readonly searchQuery: string;
  readonly showHidden: boolean;
  readonly errorMessage: string | null;
  readonly noticeMessage: string | null;
  readonly copyStatus: string | null;
  /** Where the status shows: next to the control whose action it reports. */
  readonly statusPlace: StatusPlace;
  readonly isLoading: boolean;
  /** The tree scan under way, once the folder is chosen; null while the picker is open. */
  readonly scan: ScanState | null;
  /** A refresh scan of the open project is under way; the tree stays usable meanwhile. */
  readonly isRefreshing: boolean;
  readonly preview: PreviewState | null;
  readonly openMode: OpenMode;
  readonly isPreviewExpanded: boolean;
  readonly hasUnsavedEdits: boolean;
  /** What the disk did to the previewed file since it was read, when the drawer could not follow. */
  readonly previewDiskNotice: PreviewDiskNotice | null;
  /** Counts reloads of the previewed file from disk; the drawer starts afresh on each. */
  readonly previewRevision: number;
  readonly isSettingsOpen: boolean;
  readonly contextMenu: ContextMenuState | null;
  readonly appSettings: AppSettings;
  readonly pluginSettings: PluginSettings;
  readonly previewRequestCounter: number;
  /** The project to reopen at start, fixed when the workspace is first built. */
  readonly startupRoot: string | null;
}

/** "changed": the file changed on disk under unsaved edits; "deleted": it is gone from the disk. */
export type PreviewDiskNotice = "changed" | "deleted";

/** The fixed sentences the workspace shows. */
export const MESSAGES = {
  openOutsideHost: "Open the standalone desktop app to choose a local project folder.",
  openFailed: "Could not read project folder.",
  reopenFailed: "Last project could not be reopened. Choose a project to continue.",
  previewFailed: "Could not preview this file.",
  discardEdits: "Discard unsaved file edits?",
  noPathsSelected: "No paths selected",
  copyPathsFailed: "Could not copy paths",
  copiedRelativePath: "Copied relative path",
  copyPathFailed: "Could not copy path",
  nameGroupFirst: "Name the group first",
  liveUpdatesOff: "Live updates are off for this project: too many folders to watch. Use Refresh.",
  projectGone: "This project folder no longer exists on disk. The tree shows it as it was.",
} as const;

export const copiedPathsMessage = (count: number): string =>
  `Copied ${count} ${count === 1 ? "path" : "paths"}`;
export const savedGroupMessage = (name: string): string => `Saved ${name} group`;
export const addedGroupMessage = (name: string): string => `Added ${name} group`;

/** What the page says, and where, when the storage refuses a change (full, or access refused). */
const STORAGE_REFUSED: { readonly [K in StorageWrite["store"]]: { readonly text: string; readonly place: StatusPlace } } = {
  pathGroups: { text: "Could not store the path groups: the change lasts only until the window closes.", place: "pathGroups" },
  scopes: { text: "Could not store the scopes: the change lasts only until the window closes.", place: "tree" },
  appSettings: { text: "Could not store the settings: the change lasts only until the window closes.", place: "tree" },
  pluginSettings: { text: "Could not store the settings: the change lasts only until the window closes.", place: "tree" },
};

/** How long a copy success message stays before it clears itself. */
export const STATUS_CLEAR_MS = 2500;

export interface InitialInputs {
  readonly isNativeRuntime: boolean;
  readonly appSettings: AppSettings;
  readonly pluginSettings: PluginSettings;
}

export function createInitialState({ isNativeRuntime, appSettings, pluginSettings }: InitialInputs): WorkspaceState {
  return {
    isNativeRuntime,
    projectRoot: null,
    tree: [],
    expandedPaths: new Set(),
    selectedPaths: [],
    pathGroups: [],
    scopes: [],
    activeScopePath: "",
    format: "agent_context",
    searchQuery: "",
    showHidden: false,
    errorMessage: null,
    noticeMessage: null,
    copyStatus: null,
    statusPlace: "copyPaths",
    isLoading: false,
    scan: null,
    isRefreshing: false,
    preview: null,
    openMode: "preview",
    isPreviewExpanded: false,
    hasUnsavedEdits: false,
    previewDiskNotice: null,
    previewRevision: 0,
    isSettingsOpen: false,
    contextMenu: null,
    appSettings,
    pluginSettings,
    previewRequestCounter: 0,
    startupRoot: appSettings.reopenLastProject ? appSettings.lastProjectRoot : null,
  };
}

/** A scanned project together with what its stores hold for it. */
export interface LoadedProject {
  readonly root: string;
  readonly nodes: readonly ProjectNode[];
  readonly pathGroups: readonly PathGroup[];
  readonly scopes: readonly BrowsingScope[];
}

export type WorkspaceEvent =
  | { readonly type: "openOutsideHost" }
  | { readonly type: "openStarted" }
  | { readonly type: "openCancelled" }
  | ({ readonly type: "projectOpened" } & LoadedProject)
  | { readonly type: "openFailed"; readonly message?: string; readonly failure?: unknown }
  | { readonly type: "reopenStarted" }
  | ({ readonly type: "projectReopened" } & LoadedProject)
  | { readonly type: "reopenFailed"; readonly root: string }
  | { readonly type: "scanStarted"; readonly id: string }
  | { readonly type: "scanProgressed"; readonly id: string; readonly entries: number }
  /** The first levels of the project the scan `id` reads, shown until its whole tree comes. */
  | ({ readonly type: "firstLevelsRead"; readonly id: string } & LoadedProject)
  | { readonly type: "scanCancelled" }
  | { readonly type: "refreshStarted" }
  | { readonly type: "projectRefreshed"; readonly root: string; readonly nodes: readonly ProjectNode[] }
  | { readonly type: "refreshFailed"; readonly root: string; readonly failure: unknown }
  | { readonly type: "treeChanged"; readonly root: string; readonly listings: readonly FolderListing[] }
  | { readonly type: "liveUpdatesStopped"; readonly root: string }
  | { readonly type: "projectGone"; readonly root: string }
  | { readonly type: "searchChanged"; readonly query: string }
  | { readonly type: "hiddenToggled" }
  | { readonly type: "scopeChanged"; readonly relativePath: string }
  | { readonly type: "scopeAdded" }
  | { readonly type: "scopeRemoved" }
  | { readonly type: "expandToggled"; readonly relativePath: string }
  | { readonly type: "folderOpened"; readonly relativePath: string }
  | { readonly type: "selectToggled"; readonly node: ProjectNode }
  | { readonly type: "selectionRemoved"; readonly relativePath: string }
  | { readonly type: "selectionCleared" }
  | { readonly type: "formatChanged"; readonly format: CopyFormat }
  | { readonly type: "copyStatusSet"; readonly text: string | null; readonly place?: StatusPlace }
  | { readonly type: "copyStatusExpired"; readonly text: string }
  | { readonly type: "storageWriteRefused"; readonly store: StorageWrite["store"] }
  | { readonly type: "pathGroupSaved"; readonly name: string }
  | { readonly type: "pathGroupApplied"; readonly group: PathGroup; readonly place?: StatusPlace }
  | { readonly type: "pathGroupRemoved"; readonly id: string }
  /** `tick` false leaves the selection as it is; ticking the file is the default. */
  | { readonly type: "previewRequested"; readonly node: ProjectNode; readonly mode: OpenMode; readonly tick?: boolean }
  | { readonly type: "previewReloadRequested"; readonly mode: OpenMode }
  | { readonly type: "previewLoaded"; readonly requestId: number; readonly file: FilePreview }
  | { readonly type: "previewFailed"; readonly requestId: number; readonly failure: unknown }
  | { readonly type: "previewSaved"; readonly file: FilePreview }
  | { readonly type: "previewClosed" }
  | { readonly type: "previewChangedOnDisk"; readonly relativePath: string }
  | { readonly type: "previewDeletedOnDisk"; readonly relativePath: string }
  | { readonly type: "previewReloaded"; readonly file: FilePreview }
  | { readonly type: "previewExpandedToggled" }
  | { readonly type: "dirtyChanged"; readonly isDirty: boolean }
  | { readonly type: "settingsOpened" }
  | { readonly type: "settingsClosed" }
  | { readonly type: "contextMenuOpened"; readonly node: ProjectNode; readonly x: number; readonly y: number }
  | { readonly type: "contextMenuClosed" }
  | { readonly type: "reopenSettingChanged"; readonly enabled: boolean }
  | { readonly type: "appearanceModeChanged"; readonly mode: AppearanceMode }
  | { readonly type: "followGitignoreChanged"; readonly enabled: boolean }
  | { readonly type: "pluginEnabledChanged"; readonly id: string; readonly enabled: boolean };

type EventOf<K extends WorkspaceEvent["type"]> = Extract<WorkspaceEvent, { type: K }>;
type Handlers = { readonly [K in WorkspaceEvent["type"]]: (state: WorkspaceState, event: EventOf<K>) => WorkspaceState };

// ---- Guards shared by the operations and by the regions' enabled states ----

export const hasProject = (state: WorkspaceState): boolean => state.projectRoot !== null;

/** The tree shown is the first levels of the project being opened; the rest is still being read. */
export const showsFirstLevels = (state: WorkspaceState): boolean => state.scan?.prior !== undefined;

/** A refresh may start: a project is open and no scan of any kind runs. */
export const canRefresh = (state: WorkspaceState): boolean => hasProject(state) && !state.isLoading && !state.isRefreshing;

export const canAddScope = (state: WorkspaceState): boolean =>
  hasProject(state) && !state.isLoading && selectionIndexOf(state.selectedPaths).hasFolders;

export const canRemoveScope = (state: WorkspaceState): boolean =>
  hasProject(state) && !state.isLoading && state.activeScopePath !== "";

export const canSavePathGroup = (state: WorkspaceState): boolean =>
  hasProject(state) && state.selectedPaths.length > 0;

// ---- Derived values ----

/** The status message to show next to `place`'s controls, if the last one reported on them. */
export const statusAt = (state: WorkspaceState, place: StatusPlace): string | null =>
  state.statusPlace === place ? state.copyStatus : null;

/** The project's display name: the last non-empty piece of the root, separators "/" or "\". */
export function projectNameFromRoot(root: string): string {
  const pieces = root.replaceAll("\\", "/").split("/").filter((piece) => piece !== "");
  return pieces.at(-1) ?? root;
}

/** The saved scopes, in saved order, whose path names a folder of the visible tree. */
export function availableScopesOf(
  visibleTree: readonly ProjectNode[],
  scopes: readonly BrowsingScope[],
): BrowsingScope[] {
  return scopes.filter((scope) => findNode(visibleTree, scope.relativePath)?.isDirectory === true);
}

export function activeScopeNodeOf(visibleTree: readonly ProjectNode[], activeScopePath: string): ProjectNode | null {
  return activeScopePath === "" ? null : (findNode(visibleTree, activeScopePath) ?? null);
}

export function shownNodesOf(
  visibleTree: readonly ProjectNode[],
  activeScopeNode: ProjectNode | null,
): readonly ProjectNode[] {
  return activeScopeNode?.children ?? visibleTree;
}

/** The tree panel header: heading text, its tooltip, and the count line. */
export interface WorkspaceHeader {
  readonly title: string;
  readonly tooltip: string | undefined;
  readonly meta: string;
}

export function workspaceHeaderOf(
  state: WorkspaceState,
  shownCount: number,
  hasActiveScopeNode: boolean,
): WorkspaceHeader {
  const scopePath = state.activeScopePath === "" ? null : state.activeScopePath;
  const root = state.projectRoot;
  return {
    title: scopePath ?? (root === null ? "Project Root" : projectNameFromRoot(root)),
    tooltip: scopePath ?? root ?? undefined,
    meta: root === null ? "No root selected" : `${shownCount} ${hasActiveScopeNode ? "scope" : "root"} items`,
  };
}

/** Everything the regions need that is computed from the state rather than stored in it. */
export interface WorkspaceView {
  readonly projectName: string | null;
  readonly visibleTree: readonly ProjectNode[];
  readonly availableScopes: readonly BrowsingScope[];
  readonly activeScopeNode: ProjectNode | null;
  readonly shownNodes: readonly ProjectNode[];
  readonly searchResults: SearchResults;
  readonly pathGroupResults: readonly PathGroupMatch[];
  readonly selectedFolderScopes: readonly BrowsingScope[];
  readonly header: WorkspaceHeader;
}

/** Remembers the last result and recomputes only when an argument changes identity. */
function memoizeLast<A extends readonly unknown[], R>(compute: (...args: A) => R): (...args: A) => R {
  let last: { args: A; result: R } | undefined;
  return (...args: A) => {
    if (last && last.args.length === args.length && last.args.every((arg, i) => Object.is(arg, args[i]))) {
      return last.result;
    }
    const result = compute(...args);
    last = { args, result };
    return result;
  };
}

/**
 * Builds a derivation of the view from the state that recomputes each value only when one of its
 * inputs changed, so that typing into the search box does not filter the whole tree again.
 */
export function createViewDeriver(): (state: WorkspaceState) => WorkspaceView {
  const projectName = memoizeLast((root: string | null) => (root === null ? null : projectNameFromRoot(root)));
  const visibleTree = memoizeLast(filterHidden);
  const availableScopes = memoizeLast(availableScopesOf);
  const activeScopeNode = memoizeLast(activeScopeNodeOf);
  const shownNodes = memoizeLast(shownNodesOf);
  const knownPaths = memoizeLast(collectTreePaths);
  const searchResults = memoizeLast(searchTree);
  const pathGroupResults = memoizeLast(
    (groups: readonly PathGroup[], query: string, tree: readonly ProjectNode[]) =>
      // The set of present paths is only needed once a query can match some group.
      groups.length === 0 || query.trim() === "" ? [] : searchPathGroups(groups, query, knownPaths(tree)),
  );
  const selectedFolderScopes = memoizeLast(scopesFromSelection);

  return (state) => {
    const visible = visibleTree(state.tree, state.showHidden);
    const scopeNode = activeScopeNode(visible, state.activeScopePath);
    const shown = shownNodes(visible, scopeNode);
    return {
      projectName: projectName(state.projectRoot),
      visibleTree: visible,
      availableScopes: availableScopes(visible, state.scopes),
      activeScopeNode: scopeNode,
      shownNodes: shown,
      searchResults: searchResults(shown, state.searchQuery),
      pathGroupResults: pathGroupResults(state.pathGroups, state.searchQuery, visible),
      selectedFolderScopes: selectedFolderScopes(state.selectedPaths),
      header: workspaceHeaderOf(state, shown.length, scopeNode !== null),
    };
  };
}

// ---- Pure helpers of the operations ----

/**
 * Keeps the context menu of 204 by 122 CSS pixels 8 pixels inside the window; on a window smaller
 * than the menu and its margins the 8-pixel minimum wins.
 */
export function clampMenuPosition(
  x: number,
  y: number,
  viewport: { readonly width: number; readonly height: number },
): { x: number; y: number } {
  const margin = 8;
  return {
    x: Math.max(margin, Math.min(x, viewport.width - 204 - margin)),
    y: Math.max(margin, Math.min(y, viewport.height - 122 - margin)),
  };
}

/** The drawer's text for a failed preview read: a usable host message, else the fixed sentence. */
export function previewErrorMessage(failure: unknown): string {
  return typeof failure === "string" && failure.trim() !== "" ? failure : MESSAGES.previewFailed;
}

/** The message of a failed open: the host's own text (it names the folder and the reason), else the fixed sentence. */
export function openErrorMessage(failure: unknown): string {
  return typeof failure === "string" && failure.trim() !== "" ? failure : MESSAGES.openFailed;
}

/** The relative path of the file the drawer shows, once it is read. */
export function previewedPath(state: WorkspaceState): string | null {
  return state.preview?.status === "ready" ? state.preview.file.relativePath : null;
}

// ---- The rules ----

/** Installs a scanned project: fresh selection, search, expansion and scope; the drawer closes. */
function loadProject(state: WorkspaceState, project: LoadedProject): WorkspaceState {
  return {
    ...state,
    projectRoot: project.root,
    tree: project.nodes,
    pathGroups: project.pathGroups,
    scopes: project.scopes,
    activeScopePath: "",
    searchQuery: "",
    expandedPaths: new Set(),
    selectedPaths: [],
    preview: null,
    openMode: "preview",
    hasUnsavedEdits: false,
    previewDiskNotice: null,
    isRefreshing: false,
    previewRequestCounter: state.previewRequestCounter + 1,
  };
}

function priorOf(s: WorkspaceState): PriorProject {
  const { projectRoot, tree, pathGroups, scopes, activeScopePath, searchQuery, expandedPaths } = s;
  const { selectedPaths, preview, openMode, previewDiskNotice } = s;
  return { projectRoot, tree, pathGroups, scopes, activeScopePath, searchQuery, expandedPaths, selectedPaths, preview, openMode, previewDiskNotice };
}

/**
 * Puts back the project that was open before the scan showed another's first levels. Edits made
 * there were agreed to be dropped; a preview still being read then is not shown again.
 */
function restorePrior(s: WorkspaceState): WorkspaceState {
  const prior = s.scan?.prior;
  if (prior === undefined) return s;
  const preview = prior.preview?.status === "loading" ? null : prior.preview;
  return {
    ...s,
    ...prior,
    preview,
    previewDiskNotice: preview === null ? null : prior.previewDiskNotice,
    hasUnsavedEdits: false,
    isRefreshing: false,
    contextMenu: null,
    previewRequestCounter: s.previewRequestCounter + 1,
  };
}

/** The whole tree of the project whose first levels are shown replaces them, keeping what the user did meanwhile. */
const completesFirstLevels = (s: WorkspaceState, root: string): boolean =>
  showsFirstLevels(s) && s.projectRoot === root;

const handlers: Handlers = {
  openOutsideHost: (s) => ({ ...s, errorMessage: null, noticeMessage: MESSAGES.openOutsideHost }),
  openStarted: (s) => ({ ...s, isLoading: true, errorMessage: null, noticeMessage: null, copyStatus: null }),
  openCancelled: (s) => ({ ...s, isLoading: false, scan: null }),
  projectOpened: (s, e) => ({
    ...(completesFirstLevels(s, e.root) ? { ...s, tree: e.nodes } : loadProject(s, e)),
    appSettings: withLastProjectRoot(s.appSettings, e.root),
    isLoading: false,
    scan: null,
  }),
  openFailed: (s, e) => ({
    ...restorePrior(s),
    errorMessage: e.message ?? openErrorMessage(e.failure),
    isLoading: false,
    scan: null,
  }),
  reopenStarted: (s) => ({ ...s, isLoading: true, errorMessage: null, copyStatus: null }),
  projectReopened: (s, e) => ({
    ...(completesFirstLevels(s, e.root) ? { ...s, tree: e.nodes } : loadProject(s, e)),
    noticeMessage: null,
    isLoading: false,
    scan: null,
  }),
  reopenFailed: (s, e) => ({
    ...restorePrior(s),
    noticeMessage: MESSAGES.reopenFailed,
    appSettings: s.appSettings.lastProjectRoot === e.root ? withoutLastProjectRoot(s.appSettings) : s.appSettings,
    isLoading: false,
    scan: null,
  }),
  scanStarted: (s, e) => (s.isLoading ? { ...s, scan: { id: e.id, entries: null } } : s),
  scanProgressed: (s, e) =>
    s.scan?.id === e.id && (s.scan.entries ?? -1) < e.entries ? { ...s, scan: { ...s.scan, entries: e.entries } } : s,
  // The first levels open the project for browsing, ticking, searching and previewing at once;
  // the one open before is kept aside until the scan ends.
  firstLevelsRead: (s, e) =>
    s.scan?.id !== e.id || s.scan.prior !== undefined
      ? s
      : { ...loadProject(s, e), errorMessage: null, scan: { ...s.scan, prior: priorOf(s) } },
  // The project that was open before stays open, as after a cancelled folder picker.
  scanCancelled: (s) => (s.scan === null ? s : { ...restorePrior(s), isLoading: false, scan: null }),

  // A refresh or a live change replaces the tree and keeps everything the user set up: the
  // expanded folders, the ticked paths (those gone are kept, as any missing path is), the scope,
  // the search text and the preview. Answers for a project no longer open are dropped.
  refreshStarted: (s) => (canRefresh(s) ? { ...s, isRefreshing: true, errorMessage: null } : s),
  // The fresh scan starts a fresh watch, which reports again whatever still holds.
  projectRefreshed: (s, e) =>
    s.projectRoot !== e.root
      ? s
      : { ...s, tree: e.nodes, isRefreshing: false, errorMessage: null, noticeMessage: null },
  refreshFailed: (s, e) =>
    s.projectRoot !== e.root ? s : { ...s, isRefreshing: false, errorMessage: openErrorMessage(e.failure) },
  treeChanged: (s, e) => {
    if (s.projectRoot !== e.root) return s;
    const tree = mergeTreeChange(s.tree, e.listings);
    return tree === s.tree ? s : { ...s, tree };
  },
  liveUpdatesStopped: (s, e) =>
    s.projectRoot !== e.root ? s : { ...s, noticeMessage: MESSAGES.liveUpdatesOff },
  projectGone: (s, e) => (s.projectRoot !== e.root ? s : { ...s, noticeMessage: MESSAGES.projectGone }),

  searchChanged: (s, e) => ({ ...s, searchQuery: e.query }),
  hiddenToggled: (s) => ({ ...s, showHidden: !s.showHidden }),
  scopeChanged: (s, e) => ({ ...s, activeScopePath: e.relativePath }),
  scopeAdded: (s) => {
    const added = scopesFromSelection(s.selectedPaths);
    const first = added[0];
    if (!hasProject(s) || first === undefined) return s;
    return { ...s, scopes: addScopes(s.scopes, added), activeScopePath: first.relativePath };
  },
  scopeRemoved: (s) =>
    !hasProject(s) || s.activeScopePath === ""
      ? s
      : { ...s, scopes: removeScope(s.scopes, s.activeScopePath), activeScopePath: "" },

  expandToggled: (s, e) => ({ ...s, expandedPaths: toggleInSet(s.expandedPaths, e.relativePath) }),
  folderOpened: (s, e) =>
    s.expandedPaths.has(e.relativePath) ? s : { ...s, expandedPaths: new Set(s.expandedPaths).add(e.relativePath) },
  selectToggled: (s, e) =>
    isUnreachable(e.node) ? s : { ...s, selectedPaths: toggleSelection(s.selectedPaths, e.node), copyStatus: null },
  selectionRemoved: (s, e) => ({
    ...s,
    selectedPaths: removeSelection(s.selectedPaths, e.relativePath),
    copyStatus: null,
  }),
  selectionCleared: (s) => ({ ...s, selectedPaths: [], copyStatus: null }),
  formatChanged: (s, e) => ({ ...s, format: e.format }),
  copyStatusSet: (s, e) => ({ ...s, copyStatus: e.text, statusPlace: e.place ?? "copyPaths" }),
  copyStatusExpired: (s, e) => (s.copyStatus === e.text ? { ...s, copyStatus: null } : s),
  // Replaces the change's own success message: what the user made lasts only while the window is open.
  storageWriteRefused: (s, e) => ({ ...s, copyStatus: STORAGE_REFUSED[e.store].text, statusPlace: STORAGE_REFUSED[e.store].place }),

  pathGroupSaved: (s, e) => {
    if (!canSavePathGroup(s)) return s;
    const name = e.name.trim();
    if (name === "") return { ...s, copyStatus: MESSAGES.nameGroupFirst, statusPlace: "pathGroups" };
    return {
      ...s,
      pathGroups: upsertPathGroup(s.pathGroups, name, s.selectedPaths),
      copyStatus: savedGroupMessage(name),
      statusPlace: "pathGroups",
    };
  },
  pathGroupApplied: (s, e) => ({
    ...s,
    selectedPaths: applyPathGroup(s.selectedPaths, e.group),
    copyStatus: addedGroupMessage(e.group.name),
    statusPlace: e.place ?? "pathGroups",
  }),
  pathGroupRemoved: (s, e) =>
    hasProject(s) ? { ...s, pathGroups: removePathGroup(s.pathGroups, e.id), copyStatus: null } : s,

  previewRequested: (s, e) => {
    if (!hasProject(s) || e.node.isDirectory || isUnreachable(e.node)) return s;
    return {
      ...s,
      openMode: e.mode,
      previewRequestCounter: s.previewRequestCounter + 1,
      selectedPaths: e.tick === false ? s.selectedPaths : appendSelected(s.selectedPaths, [toSelectedPath(e.node)]),
      copyStatus: null,
      preview: { status: "loading", node: e.node },
      previewDiskNotice: null,
    };
  },
  // The shown file read again, without touching the selection: the draft goes with the old record.
  previewReloadRequested: (s, e) =>
    !hasProject(s) || s.preview === null
      ? s
      : {
          ...s,
          openMode: e.mode,
          previewRequestCounter: s.previewRequestCounter + 1,
          preview: { status: "loading", node: s.preview.node },
          previewDiskNotice: null,
        },
  previewLoaded: (s, e) =>
    e.requestId !== s.previewRequestCounter || s.preview === null
      ? s
      : { ...s, preview: { status: "ready", node: s.preview.node, file: e.file } },
  previewFailed: (s, e) =>
    e.requestId !== s.previewRequestCounter || s.preview === null
      ? s
      : { ...s, preview: { status: "error", node: s.preview.node, message: previewErrorMessage(e.failure) } },
  // What is on disk is now what was saved: an earlier change there no longer needs a notice.
  previewSaved: (s, e) => ({
    ...s,
    preview: s.preview?.status === "ready" ? { ...s.preview, file: e.file } : s.preview,
    hasUnsavedEdits: false,
    previewDiskNotice: null,
  }),
  previewClosed: (s) => ({
    ...s,
    preview: null,
    previewDiskNotice: null,
    openMode: "preview",
    hasUnsavedEdits: false,
    previewRequestCounter: s.previewRequestCounter + 1,
  }),
  // The previewed file on disk: changed under unsaved edits, deleted, or read again.
  previewChangedOnDisk: (s, e) =>
    previewedPath(s) === e.relativePath && s.previewDiskNotice !== "changed" ? { ...s, previewDiskNotice: "changed" } : s,
  previewDeletedOnDisk: (s, e) =>
    previewedPath(s) === e.relativePath ? { ...s, previewDiskNotice: "deleted" } : s,
  previewReloaded: (s, e) =>
    s.preview?.status !== "ready" || s.preview.file.relativePath !== e.file.relativePath
      ? s
      : {
          ...s,
          preview: { ...s.preview, file: e.file },
          previewDiskNotice: null,
          hasUnsavedEdits: false,
          previewRevision: s.previewRevision + 1,
        },
  previewExpandedToggled: (s) => ({ ...s, isPreviewExpanded: !s.isPreviewExpanded }),
  // The drawer reports its flag whenever it starts a file afresh; a report that changes nothing must
  // not re-render the whole workspace in the task that shows the file.
  dirtyChanged: (s, e) => (s.hasUnsavedEdits === e.isDirty ? s : { ...s, hasUnsavedEdits: e.isDirty }),

  settingsOpened: (s) => ({ ...s, isSettingsOpen: true }),
  settingsClosed: (s) => ({ ...s, isSettingsOpen: false }),
  contextMenuOpened: (s, e) => ({ ...s, contextMenu: { node: e.node, x: e.x, y: e.y } }),
  contextMenuClosed: (s) => (s.contextMenu === null ? s : { ...s, contextMenu: null }),

  reopenSettingChanged: (s, e) => ({ ...s, appSettings: withReopenLastProject(s.appSettings, e.enabled) }),
  appearanceModeChanged: (s, e) => ({ ...s, appSettings: withAppearanceMode(s.appSettings, e.mode) }),
  followGitignoreChanged: (s, e) => ({ ...s, appSettings: withFollowGitignore(s.appSettings, e.enabled) }),
  pluginEnabledChanged: (s, e) => ({ ...s, pluginSettings: setPluginEnabled(s.pluginSettings, e.id, e.enabled) }),
};

/**
 * The active scope must always be one of the available scopes; otherwise the view returns to the
 * project root. Checked only when one of its inputs changed.
 */
function resetUnavailableScope(before: WorkspaceState, after: WorkspaceState): WorkspaceState {
  if (after.activeScopePath === "") return after;
  const inputsUnchanged =
    before.activeScopePath === after.activeScopePath &&
    before.tree === after.tree &&
    before.showHidden === after.showHidden &&
    before.scopes === after.scopes;
  if (inputsUnchanged) return after;
  const visible = filterHidden(after.tree, after.showHidden);
  const isAvailable = availableScopesOf(visible, after.scopes).some(
    (scope) => scope.relativePath === after.activeScopePath,
  );
  return isAvailable ? after : { ...after, activeScopePath: "" };
}

/** The one write path of the workspace state. An event that changes nothing returns the same state. */
export function apply(state: WorkspaceState, event: WorkspaceEvent): WorkspaceState {
  const handle = handlers[event.type] as (s: WorkspaceState, e: WorkspaceEvent) => WorkspaceState;
  return resetUnavailableScope(state, handle(state, event));
}

/** A write to one of the page stores that an applied event calls for. */
export type StorageWrite =
  | { readonly store: "appSettings"; readonly value: AppSettings }
  | { readonly store: "pluginSettings"; readonly value: PluginSettings }
  | { readonly store: "scopes"; readonly root: string; readonly value: readonly BrowsingScope[] }
  | { readonly store: "pathGroups"; readonly root: string; readonly value: readonly PathGroup[] };

type WriteRule = (before: WorkspaceState, after: WorkspaceState) => StorageWrite | null;

const settingsWrite: WriteRule = (before, after) =>
  after.appSettings === before.appSettings ? null : { store: "appSettings", value: after.appSettings };
const pluginsWrite: WriteRule = (before, after) =>
  after.pluginSettings === before.pluginSettings ? null : { store: "pluginSettings", value: after.pluginSettings };
// Adding scopes that are all saved already still writes the list: any accepted add or removal counts.
const scopesWrite: WriteRule = (before, after) =>
  after === before || before.projectRoot === null
    ? null
    : { store: "scopes", root: before.projectRoot, value: after.scopes };
const groupsWrite: WriteRule = (before, after) =>
  after.pathGroups === before.pathGroups || before.projectRoot === null
    ? null
    : { store: "pathGroups", root: before.projectRoot, value: after.pathGroups };

// Only these events write; loading a project never writes back what its stores gave.
const writeRules: { readonly [K in WorkspaceEvent["type"]]?: WriteRule } = {
  projectOpened: settingsWrite,
  reopenFailed: settingsWrite,
  reopenSettingChanged: settingsWrite,
  appearanceModeChanged: settingsWrite,
  followGitignoreChanged: settingsWrite,
  pluginEnabledChanged: pluginsWrite,
  scopeAdded: scopesWrite,
  scopeRemoved: scopesWrite,
  pathGroupSaved: groupsWrite,
  pathGroupRemoved: groupsWrite,
};

/** What must be saved after event turned before into after. */
export function storageWriteOf(before: WorkspaceState, event: WorkspaceEvent, after: WorkspaceState): StorageWrite | null {
  return writeRules[event.type]?.(before, after) ?? null;
}
