// The workspace's effects around its pure state: host commands, the stores, the clipboard, the
// status clear timers and the confirmation box. Every state change goes through `dispatch`, which
// applies the event, saves what the event calls for and returns the new state.
import { useEffect, useRef, useState } from "react";
import { answerHostRequests, isNativeRuntime, onHostEvent, takeOpenRequest } from "../shared/host";
import { listenToHost, type HostEvent } from "../shared/hostEvents";
import { findNode, prepareHiddenFilter } from "../tree/treeOps";
import { isUnreachable } from "../tree/invalidNames";
import type { FilePreview, MenuAnchor, ProjectNode, SelectedPath } from "../shared/types";
import { loadScopes, saveScopes } from "../tree/scopes";
import { hasHostClipboard, writeClipboardText, writeClipboardUtf8 } from "../selection/clipboard";
import type { CopyFormat } from "../selection/copyFormats";
import { PreparedCopyText, textForm, utf8Form, type CopyTextForm } from "../selection/preparedCopyText";
import { loadPathGroups, savePathGroups, type PathGroup } from "../selection/pathGroups";
import { ignoreRulesOf, loadAppSettings, saveAppSettings, type AppearanceMode } from "../settings/appSettings";
import { loadPluginSettings, savePluginSettings } from "../settings/plugins";
import { createCloseGuard } from "./closeGuard";
import { browserScheduler, prepareSearchWhenIdle } from "./prepareSearchWhenIdle";
import { windowActions } from "./windowActions";
import { useLayer } from "../shared/layers";
import { sliceBreather, TreeTooLarge } from "./compactTree";
import { followScan, newScanId } from "./followScan";
import { cancelScan, readFilePreview, readProjectTree, readScanProgress, selectProjectRoot } from "./projectCommands";
import { createReadAhead } from "./readAhead";
import { prepareHighlightFor, prepareMainLanguage } from "./warmPreviewWhenIdle";
import { afterNextFrame } from "../shared/afterNextFrame";
import {
  apply,
  canRefresh,
  clampMenuPosition,
  copiedPathsMessage,
  previewedPath,
  createInitialState,
  createViewDeriver,
  MESSAGES,
  STATUS_CLEAR_MS,
  storageWriteOf,
  type LoadedProject,
  type OpenMode,
  type StatusPlace,
  type StorageWrite,
  type WorkspaceEvent,
  type WorkspaceState,
} from "./workspaceState";

/** Stores what an event changed; false when the storage refused it. */
function save(write: StorageWrite): boolean {
  switch (write.store) {
    case "appSettings":
      return saveAppSettings(write.value);
    case "pluginSettings":
      return savePluginSettings(write.value);
    case "scopes":
      return saveScopes(write.root, write.value);
    case "pathGroups":
      return savePathGroups(write.root, write.value);
  }
}

/** Levels of folders shown while a project's whole tree is read. */
export const FIRST_LEVELS = 2;

/**
 * Scans `root` as the scan `scanId`, reporting its progress, and answers its nodes; null when the
 * scan was cancelled or replaced by another before its nodes were ready. The project's first
 * levels, read beside the scan (asked for first, a few milliseconds' work), are shown meanwhile.
 */
async function scanProject(
  getState: () => WorkspaceState,
  dispatch: (event: WorkspaceEvent) => WorkspaceState,
  root: string,
  scanId: string,
): Promise<readonly ProjectNode[] | null> {
  dispatch({ type: "scanStarted", id: scanId });
  const isCurrent = () => getState().scan?.id === scanId;
  const stopFollowing = followScan(
    () => readScanProgress(scanId),
    (entries) => dispatch({ type: "scanProgressed", id: scanId, entries }),
  );
  try {
    const ignoreRules = ignoreRulesOf(getState().appSettings);
    readProjectTree(root, ignoreRules, { levels: FIRST_LEVELS }).then(
      (nodes) => {
        if (isCurrent()) dispatch({ type: "firstLevelsRead", id: scanId, ...loadedProject(root, nodes) });
      },
      // The whole scan reports whatever keeps the project from opening.
      (failure: unknown) => console.warn(`Could not read the first levels of ${root}:`, failure),
    );
    const nodes = await readProjectTree(root, ignoreRules, { scanId, isCancelled: () => !isCurrent() });
    // Filtering a large tree's hidden entries at once would hold the page up when it is shown.
    if (isCurrent()) await prepareHiddenFilter(nodes, sliceBreather({ isCancelled: () => !isCurrent() }));
    return isCurrent() ? nodes : null;
  } catch (failure) {
    if (!isCurrent()) return null;
    throw failure;
  } finally {
    stopFollowing();
  }
}

/** A project too large to show says so; the host's own message is shown as it is. */
function openFailureMessage(failure: unknown): { message?: string; failure?: unknown } {
  return failure instanceof TreeTooLarge ? { message: failure.message } : { failure };
}

function loadedProject(root: string, nodes: readonly ProjectNode[]): LoadedProject {
  return { root, nodes, pathGroups: loadPathGroups(root), scopes: loadScopes(root) };
}

export interface WorkspaceActions {
  openProject(): Promise<void>;
  /** Opens `root` as the project, asking first when the preview holds unsaved edits. */
  openFolder(root: string): Promise<void>;
  /** The title bar's Close: asks first when file edits would be lost. */
  closeWindow(): void;
  /** The host's question before the window closes. */
  closeRequested(): "close" | "asking";
  cancelScan(): void;
  refreshProject(): Promise<void>;
  receiveHostEvent(event: HostEvent): Promise<void>;
  openSettings(): void;
  closeSettings(): void;
  changeSearch(query: string): void;
  toggleHidden(): void;
  changeScope(relativePath: string): void;
  addScope(): void;
  removeScope(): void;
  toggleExpand(relativePath: string): void;
  toggleSelect(node: ProjectNode): void;
  removeSelected(relativePath: string): void;
  clearSelection(): void;
  changeFormat(format: CopyFormat): void;
  copyPaths(): Promise<void>;
  savePathGroup(name: string): void;
  /** Adds the group's paths to the selection; `place` is where it was chosen (the groups list by default). */
  applyPathGroup(group: PathGroup, place?: StatusPlace): void;
  /** A path group chosen among the search results in the tree. */
  applyFoundPathGroup(group: PathGroup): void;
  removePathGroup(id: string): void;
  /** Shows a file in `mode`; `tick` (the default) also ticks it. */
  previewFile(node: ProjectNode, mode?: OpenMode, tick?: boolean): Promise<void>;
  /** Starts reading a file that a press on its row may be about to show (see readAhead.ts). */
  readAheadForPreview(node: ProjectNode): void;
  /** Reads the shown file again and shows it in `mode`; with `askFirst`, asks before edits are dropped. */
  reloadPreview(mode: OpenMode, askFirst: boolean): Promise<void>;
  savePreview(file: FilePreview): void;
  closePreview(): void;
  togglePreviewExpanded(): void;
  changeDirty(isDirty: boolean): void;
  openContextMenu(node: ProjectNode, anchor: MenuAnchor): void;
  closeContextMenu(): void;
  copyRelativePath(node: ProjectNode): Promise<void>;
  openNode(node: ProjectNode): void;
  editNode(node: ProjectNode): void;
  changeReopenLastProject(enabled: boolean): void;
  changeAppearanceMode(mode: AppearanceMode): void;
  changeFollowGitignore(enabled: boolean): void;
  changePluginEnabled(id: string, enabled: boolean): void;
}

/** Copy Paths' text, made ahead of the click in the form its clipboard writer takes. */
interface PathsClipboard {
  prepare(paths: readonly SelectedPath[], format: CopyFormat | string): void;
  write(paths: readonly SelectedPath[], format: CopyFormat | string): Promise<void>;
  dispose(): void;
}

function pathsClipboard<T>(form: CopyTextForm<T>, write: (text: T) => Promise<void>): PathsClipboard {
  const prepared = new PreparedCopyText(browserScheduler(), form);
  return {
    prepare: (paths, format) => prepared.prepare(paths, format),
    write: (paths, format) => write(prepared.textOf(paths, format)),
    dispose: () => prepared.dispose(),
  };
}

/**
 * In the application the host takes the text's UTF-8 bytes, made ahead as well; a page without
 * the host's clipboard (the unit tests', a plain browser's) writes the text through the web view.
 */
const createPathsClipboard = (): PathsClipboard =>
  hasHostClipboard() ? pathsClipboard(utf8Form, writeClipboardUtf8) : pathsClipboard(textForm, writeClipboardText);

function createActions(
  getState: () => WorkspaceState,
  dispatch: (event: WorkspaceEvent) => WorkspaceState,
  statusTimers: Set<number>,
  copyText: PathsClipboard,
): WorkspaceActions {
  /** Clears a success message later if it is still the one shown (the workspace's teardown cancels it). */
  const expireStatus = (text: string | null) => {
    if (text === null) return;
    const timer = window.setTimeout(() => {
      statusTimers.delete(timer);
      dispatch({ type: "copyStatusExpired", text });
    }, STATUS_CLEAR_MS);
    statusTimers.add(timer);
  };
  /** Shows a copy success message next to `place`'s controls, and clears it later. */
  const showCopied = (text: string, place: StatusPlace = "copyPaths") => {
    dispatch({ type: "copyStatusSet", text, place });
    expireStatus(text);
  };

  /** True when nothing unsaved would be lost, or the user agrees to lose it. */
  const mayDiscardEdits = () => !getState().hasUnsavedEdits || window.confirm(MESSAGES.discardEdits);

  const readAhead = createReadAhead(readFilePreview);

  /**
   * Reads node for the request numbered requestId; only the newest request's answer is shown. A read
   * already under way for it (`ahead`) stands in for a new one, unless it fails.
   */
  const readPreview = async (root: string, node: ProjectNode, requestId: number, ahead: Promise<FilePreview> | null = null) => {
    try {
      const file = await (ahead?.catch(() => readFilePreview(root, node.relativePath)) ?? readFilePreview(root, node.relativePath));
      dispatch({ type: "previewLoaded", requestId, file });
    } catch (failure) {
      console.error(`Could not preview ${node.relativePath}:`, failure);
      dispatch({ type: "previewFailed", requestId, failure });
    }
  };

  const previewFile = async (node: ProjectNode, mode: OpenMode = "preview", tick = true) => {
    const root = getState().projectRoot;
    if (root === null || node.isDirectory || isUnreachable(node)) return;
    if (!mayDiscardEdits()) return;
    const ahead = readAhead.take(root, node.relativePath);
    const requestId = dispatch({ type: "previewRequested", node, mode, tick }).previewRequestCounter;
    // Read already: the file goes in with the request, in one render, with no "Loading" in between.
    if (ahead?.file) dispatch({ type: "previewLoaded", requestId, file: ahead.file });
    else await readPreview(root, node, requestId, ahead?.read ?? null);
  };

  const reloadPreview = async (mode: OpenMode, askFirst: boolean) => {
    const { projectRoot: root, preview } = getState();
    if (root === null || preview === null) return;
    if (askFirst && !mayDiscardEdits()) return;
    const requestId = dispatch({ type: "previewReloadRequested", mode }).previewRequestCounter;
    await readPreview(root, preview.node, requestId);
  };

  /** Stops the running scan; false when the user keeps its project's unsaved edits instead. */
  const stopScan = (): boolean => {
    const { scan } = getState();
    if (scan === null) return true;
    // Edits made in the first levels of the project being opened go with it.
    if (scan.prior !== undefined && !mayDiscardEdits()) return false;
    // The host hears first: bringing the previous project back is the page's longer part.
    cancelScan(scan.id).catch((failure: unknown) => console.error("Could not cancel the scan:", failure));
    dispatch({ type: "scanCancelled" });
    return true;
  };

  /**
   * Opens the folder that `chooseRoot` answers (null: the user cancelled); once a folder is chosen,
   * asks first when the preview holds unsaved edits.
   */
  const openChosenRoot = async (chooseRoot: () => Promise<string | null>) => {
    const state = getState();
    if (!state.isNativeRuntime) {
      dispatch({ type: "openOutsideHost" });
      return;
    }
    if (state.isLoading && state.scan === null) return; // the folder picker is open
    if (!stopScan()) return; // a second open while a scan runs ends that scan
    dispatch({ type: "openStarted" });
    let scanId: string | null = null;
    try {
      const root = await chooseRoot();
      if (root === null || !mayDiscardEdits()) {
        dispatch({ type: "openCancelled" });
        return;
      }
      scanId = newScanId();
      const nodes = await scanProject(getState, dispatch, root, scanId);
      if (nodes !== null) dispatch({ type: "projectOpened", ...loadedProject(root, nodes) });
    } catch (failure) {
      if (scanId !== null && getState().scan?.id !== scanId) return; // cancelled meanwhile
      console.error("Could not open the project:", failure);
      dispatch({ type: "openFailed", ...openFailureMessage(failure) });
    }
  };

  const closeGuard = createCloseGuard({
    hasUnsavedEdits: () => getState().hasUnsavedEdits,
    confirm: (question) => window.confirm(question),
    closeWindow: windowActions.close,
    later: (task) => window.setTimeout(task, 0),
  });

  /**
   * The previewed file as it is on disk now: a clean drawer shows it at once, one with unsaved
   * edits keeps them and shows the notice. The same version (our own save, a touch) changes nothing.
   */
  const followPreviewOnDisk = async (root: string, relativePath: string) => {
    const shownVersion = (state: WorkspaceState) =>
      state.preview?.status === "ready" ? state.preview.file.version : null;
    // A save or reload that ends while this read is under way has the newer word.
    const versionBefore = shownVersion(getState());
    let file: FilePreview;
    try {
      file = await readFilePreview(root, relativePath);
    } catch (failure) {
      console.error(`Could not read ${relativePath} again:`, failure);
      return;
    }
    const state = getState();
    const shown = state.preview?.status === "ready" ? state.preview.file : null;
    if (state.projectRoot !== root || shown?.relativePath !== relativePath || shown.version === file.version) return;
    if (shown.version !== versionBefore) return;
    if (state.hasUnsavedEdits) dispatch({ type: "previewChangedOnDisk", relativePath });
    else dispatch({ type: "previewReloaded", file });
  };

  return {
    async receiveHostEvent(event) {
      // What a read started ahead found may be out of date now.
      readAhead.clear();
      if (event.type === "liveUpdatesStopped" || event.type === "projectGone") {
        dispatch({ type: event.type, root: event.root });
        return;
      }
      const after = dispatch({ type: "treeChanged", root: event.root, listings: event.listings });
      const shown = previewedPath(after);
      if (after.projectRoot !== event.root || shown === null) return;
      if (findNode(after.tree, shown) === undefined) {
        dispatch({ type: "previewDeletedOnDisk", relativePath: shown });
      } else if (event.manyModified || event.modified.includes(shown) || after.previewDiskNotice === "deleted") {
        await followPreviewOnDisk(event.root, shown);
      }
    },
    async refreshProject() {
      const state = getState();
      const root = state.projectRoot;
      if (root === null || !canRefresh(state)) return;
      dispatch({ type: "refreshStarted" });
      try {
        const nodes = await readProjectTree(root, ignoreRulesOf(state.appSettings), { scanId: newScanId() });
        await prepareHiddenFilter(nodes, sliceBreather());
        dispatch({ type: "projectRefreshed", root, nodes });
      } catch (failure) {
        console.error(`Could not refresh ${root}:`, failure);
        dispatch({ type: "refreshFailed", root, failure });
      }
    },
    openProject: () =>
      openChosenRoot(() => {
        // The picker opens beside the open project, or else the one opened last.
        const { projectRoot, appSettings } = getState();
        return selectProjectRoot(projectRoot ?? appSettings.lastProjectRoot);
      }),
    openFolder: (root) => openChosenRoot(() => Promise.resolve(root)),
    closeWindow: closeGuard.requestClose,
    closeRequested: closeGuard.closeRequested,
    cancelScan: () => {
      stopScan();
    },
    openSettings: () => dispatch({ type: "settingsOpened" }),
    closeSettings: () => dispatch({ type: "settingsClosed" }),
    changeSearch: (query) => dispatch({ type: "searchChanged", query }),
    toggleHidden: () => dispatch({ type: "hiddenToggled" }),
    changeScope: (relativePath) => dispatch({ type: "scopeChanged", relativePath }),
    addScope: () => dispatch({ type: "scopeAdded" }),
    removeScope: () => dispatch({ type: "scopeRemoved" }),
    toggleExpand: (relativePath) => dispatch({ type: "expandToggled", relativePath }),
    toggleSelect: (node) => dispatch({ type: "selectToggled", node }),
    removeSelected: (relativePath) => dispatch({ type: "selectionRemoved", relativePath }),
    clearSelection: () => dispatch({ type: "selectionCleared" }),
    changeFormat: (format) => dispatch({ type: "formatChanged", format }),
    async copyPaths() {
      const { selectedPaths, format } = getState();
      if (selectedPaths.length === 0) {
        dispatch({ type: "copyStatusSet", text: MESSAGES.noPathsSelected });
        return;
      }
      try {
        await copyText.write(selectedPaths, format);
        showCopied(copiedPathsMessage(selectedPaths.length));
      } catch (failure) {
        console.error("Could not copy the selected paths:", failure);
        dispatch({ type: "copyStatusSet", text: MESSAGES.copyPathsFailed });
      }
    },
    savePathGroup(name) {
      const before = getState().pathGroups;
      const after = dispatch({ type: "pathGroupSaved", name });
      if (after.pathGroups !== before) expireStatus(after.copyStatus);
    },
    applyPathGroup(group, place) {
      expireStatus(dispatch({ type: "pathGroupApplied", group, ...(place ? { place } : {}) }).copyStatus);
    },
    applyFoundPathGroup(group) {
      expireStatus(dispatch({ type: "pathGroupApplied", group, place: "tree" }).copyStatus);
    },
    removePathGroup: (id) => dispatch({ type: "pathGroupRemoved", id }),
    previewFile,
    readAheadForPreview(node) {
      const root = getState().projectRoot;
      if (root === null || node.isDirectory || isUnreachable(node)) return;
      readAhead.start(root, node.relativePath);
      prepareHighlightFor(node.relativePath);
    },
    reloadPreview,
    savePreview: (file) => dispatch({ type: "previewSaved", file }),
    closePreview: () => dispatch({ type: "previewClosed" }),
    togglePreviewExpanded: () => dispatch({ type: "previewExpandedToggled" }),
    changeDirty: (isDirty) => dispatch({ type: "dirtyChanged", isDirty }),
    openContextMenu(node, event) {
      event.preventDefault();
      event.stopPropagation();
      const { x, y } = clampMenuPosition(event.clientX, event.clientY, {
        width: window.innerWidth,
        height: window.innerHeight,
      });
      dispatch({ type: "contextMenuOpened", node, x, y });
    },
    closeContextMenu: () => dispatch({ type: "contextMenuClosed" }),
    async copyRelativePath(node) {
      dispatch({ type: "contextMenuClosed" });
      if (isUnreachable(node)) return;
      try {
        await writeClipboardText(node.relativePath);
        showCopied(MESSAGES.copiedRelativePath, "tree");
      } catch (failure) {
        console.error(`Could not copy ${node.relativePath}:`, failure);
        dispatch({ type: "copyStatusSet", text: MESSAGES.copyPathFailed, place: "tree" });
      }
    },
    openNode(node) {
      dispatch({ type: "contextMenuClosed" });
      if (node.isDirectory) dispatch({ type: "folderOpened", relativePath: node.relativePath });
      else void previewFile(node, "preview");
    },
    editNode(node) {
      dispatch({ type: "contextMenuClosed" });
      if (!node.isDirectory) void previewFile(node, "edit");
    },
    changeReopenLastProject: (enabled) => dispatch({ type: "reopenSettingChanged", enabled }),
    changeAppearanceMode: (mode) => dispatch({ type: "appearanceModeChanged", mode }),
    changeFollowGitignore: (enabled) => dispatch({ type: "followGitignoreChanged", enabled }),
    changePluginEnabled: (id, enabled) => dispatch({ type: "pluginEnabledChanged", id, enabled }),
  };
}

/** The workspace's state, its derived view and its actions; reopens the last project at start. */
export function useWorkspace() {
  const [state, setState] = useState(() =>
    createInitialState({
      isNativeRuntime,
      appSettings: loadAppSettings(),
      pluginSettings: loadPluginSettings(),
    }),
  );
  const stateRef = useRef(state);
  const [deriveView] = useState(createViewDeriver);

  const [{ dispatch, actions, statusTimers, copyText }] = useState(() => {
    const dispatchEvent = (event: WorkspaceEvent): WorkspaceState => {
      const before = stateRef.current;
      const after = apply(before, event);
      if (after === before) return before;
      stateRef.current = after;
      setState(after);
      const write = storageWriteOf(before, event, after);
      if (write && !save(write)) return dispatchEvent({ type: "storageWriteRefused", store: write.store });
      return after;
    };
    const timers = new Set<number>();
    const prepared = createPathsClipboard();
    return {
      dispatch: dispatchEvent,
      actions: createActions(() => stateRef.current, dispatchEvent, timers, prepared),
      statusTimers: timers,
      copyText: prepared,
    };
  });
  useEffect(
    () => () => {
      for (const timer of statusTimers) window.clearTimeout(timer);
      statusTimers.clear();
    },
    [statusTimers],
  );

  // The text Copy Paths will copy is made while the selection and format stay the same.
  const { selectedPaths, format } = state;
  useEffect(() => copyText.prepare(selectedPaths, format), [copyText, selectedPaths, format]);
  useEffect(() => () => copyText.dispose(), [copyText]);

  // At start, open the folder the application was launched with, else reopen the last project;
  // an answer after teardown is dropped. The launch folder is asked for once (taking it clears it
  // in the host), however often the effect runs.
  const launchFolder = useRef<Promise<string | null> | null>(null);
  useEffect(() => {
    const { isNativeRuntime: isNative, startupRoot } = stateRef.current;
    if (!isNative) return undefined;
    let isLive = true;
    const reopenLastProject = (root: string) => {
      dispatch({ type: "reopenStarted" });
      scanProject(() => stateRef.current, dispatch, root, newScanId()).then(
        (nodes) => {
          if (isLive && nodes !== null) dispatch({ type: "projectReopened", ...loadedProject(root, nodes) });
        },
        (failure: unknown) => {
          if (!isLive) return;
          console.error(`Could not reopen ${root}:`, failure);
          dispatch({ type: "reopenFailed", root });
        },
      );
    };
    launchFolder.current ??= takeOpenRequest().catch((failure: unknown) => {
      console.error("Could not ask for the folder to open:", failure);
      return null;
    });
    void launchFolder.current.then((folder) => {
      if (!isLive) return;
      if (folder !== null) void actions.openFolder(folder);
      else if (startupRoot !== null) reopenLastProject(startupRoot);
    });
    return () => {
      isLive = false;
    };
  }, [dispatch, actions]);

  // A later launch with a folder (`tessarel FOLDER` while this window runs) posts a notice; the
  // folder is taken once no other open is under way, so the request waits instead of being lost.
  const [openNotices, setOpenNotices] = useState(0);
  useEffect(() => {
    if (!stateRef.current.isNativeRuntime) return undefined;
    return onHostEvent("open-requested", () => setOpenNotices((count) => count + 1));
  }, []);
  const { isLoading } = state;
  useEffect(() => {
    if (openNotices === 0 || isLoading || launchFolder.current === null) return;
    // After the start has taken its own folder and begun its open (which sets isLoading).
    void launchFolder.current.then(async () => {
      if (stateRef.current.isLoading) return;
      try {
        const folder = await takeOpenRequest();
        if (folder !== null) await actions.openFolder(folder);
      } catch (failure) {
        console.error("Could not ask for the folder to open:", failure);
      }
    });
  }, [openNotices, isLoading, actions]);

  // The host's question before the window closes.
  useEffect(() => answerHostRequests({ closeRequested: actions.closeRequested }), [actions]);

  // Escape stops a running scan, when the scan is the topmost layer.
  useLayer(actions.cancelScan, state.scan !== null);

  // Changes on disk the host reports while a project is open.
  useEffect(
    () =>
      listenToHost((event) => {
        void actions.receiveHostEvent(event);
      }),
    [actions],
  );

  const view = deriveView(state);

  // The window's title names the open project.
  const { projectName } = view;
  useEffect(() => {
    document.title = projectName === null ? "Tessarel" : `${projectName} \u2014 Tessarel`;
  }, [projectName]);

  // Once a project's whole tree is shown, the highlighter readies the language most of its files are in.
  const { projectRoot } = state;
  const isTreeShown = state.tree.length > 0 && state.scan === null && !state.isLoading;
  useEffect(() => {
    if (projectRoot === null || !isTreeShown) return undefined;
    return afterNextFrame(window, () => prepareMainLanguage(projectRoot, stateRef.current.tree, readFilePreview));
  }, [projectRoot, isTreeShown]);

  // Each new list of shown nodes gets its search text derived in idle time once it is painted.
  const { shownNodes } = view;
  useEffect(() => {
    if (shownNodes.length === 0) return undefined;
    return prepareSearchWhenIdle(shownNodes, browserScheduler());
  }, [shownNodes]);

  return { state, view, actions };
}
