import { describe, expect, it } from "vitest";
import type { FilePreview, ProjectNode } from "../shared/types";
import { file, folder } from "../tree/treeFixture";
import type { PathGroup } from "../selection/pathGroups";
import type { AppSettings } from "../settings/appSettings";
import {
  apply,
  clampMenuPosition,
  createInitialState,
  createViewDeriver,
  MESSAGES,
  previewErrorMessage,
  projectNameFromRoot,
  storageWriteOf,
  type WorkspaceEvent,
  type WorkspaceState,
} from "./workspaceState";

const SETTINGS: AppSettings = {
  reopenLastProject: true,
  lastProjectRoot: null,
  appearanceMode: "flat",
  followGitignore: true,
};

function initial(appSettings: Partial<AppSettings> = {}, isNativeRuntime = true): WorkspaceState {
  return createInitialState({
    isNativeRuntime,
    appSettings: { ...SETTINGS, ...appSettings },
    pluginSettings: { enabledPluginIds: [] },
  });
}

const TREE: ProjectNode[] = [
  folder(".github", [folder(".github/workflows", [file(".github/workflows/ci.yml")])]),
  folder("src", [folder("src/components", [file("src/components/Menu.tsx")]), file("src/app.ts")]),
  folder("empty"),
  file("README.md"),
];
const [GITHUB, SRC, EMPTY, README] = TREE as [ProjectNode, ProjectNode, ProjectNode, ProjectNode];
const APP_TS = file("src/app.ts");
const WORKFLOWS = folder(".github/workflows", [file(".github/workflows/ci.yml")]);

const GROUP: PathGroup = {
  id: "path-group:docs",
  name: "Docs",
  aliases: [],
  paths: [
    { name: "README.md", relativePath: "README.md", absolutePath: "/p/README.md", isDirectory: false },
    { name: "ci.yml", relativePath: ".github/workflows/ci.yml", absolutePath: "/p/ci.yml", isDirectory: false },
  ],
  createdAt: "",
  updatedAt: "",
};

function run(state: WorkspaceState, ...events: WorkspaceEvent[]): WorkspaceState {
  return events.reduce(apply, state);
}

function opened(extra: Partial<{ scopes: { label: string; relativePath: string }[]; groups: PathGroup[] }> = {}) {
  return run(initial(), {
    type: "projectOpened",
    root: "/p",
    nodes: TREE,
    pathGroups: extra.groups ?? [],
    scopes: extra.scopes ?? [],
  });
}

const PREVIEW: FilePreview = {
  relativePath: "src/app.ts",
  content: "x",
  byteLength: 1,
  isTruncated: false,
  version: "1:1",
  lineSeparator: "\n",
  canEdit: true,
};

describe("pure helpers", () => {
  it.each([
    ["/home/me/projects/tessarel", "tessarel"],
    ["C:\\Users\\me\\repo\\", "repo"],
    ["/", "/"],
    ["\\\\", "\\\\"],
    ["plain", "plain"],
    ["/srv//data//", "data"],
  ])("projectNameFromRoot(%j) is %j", (root, name) => {
    expect(projectNameFromRoot(root)).toBe(name);
  });

  it.each([
    [100, 100, 1100, 720, 100, 100],
    [1090, 700, 1100, 720, 888, 590],
    [-5, -5, 1100, 720, 8, 8],
    [50, 50, 150, 100, 8, 8],
  ])("clampMenuPosition(%d, %d) in %dx%d is (%d, %d)", (x, y, width, height, cx, cy) => {
    expect(clampMenuPosition(x, y, { width, height })).toEqual({ x: cx, y: cy });
  });

  it.each([
    ["File is too large.", "File is too large."],
    ["  spaced  ", "  spaced  "],
    ["   ", MESSAGES.previewFailed],
    ["", MESSAGES.previewFailed],
    [new Error("boom"), MESSAGES.previewFailed],
    [undefined, MESSAGES.previewFailed],
  ])("previewErrorMessage(%j) is %j", (failure, message) => {
    expect(previewErrorMessage(failure)).toBe(message);
  });

  it.each([
    [{ reopenLastProject: true, lastProjectRoot: "/p" }, "/p"],
    [{ reopenLastProject: false, lastProjectRoot: "/p" }, null],
    [{ reopenLastProject: true, lastProjectRoot: null }, null],
  ])("the startup root of %j is %j", (settings, root) => {
    expect(initial(settings).startupRoot).toBe(root);
  });
});

describe("project lifecycle", () => {
  it("loading a project resets the view state and keeps the toggles, banners and status", () => {
    const busy = run(
      opened(),
      { type: "hiddenToggled" },
      { type: "formatChanged", format: "raw" },
      { type: "searchChanged", query: "app" },
      { type: "expandToggled", relativePath: "src" },
      { type: "previewRequested", node: APP_TS, mode: "edit" },
      { type: "dirtyChanged", isDirty: true },
      { type: "previewExpandedToggled" },
      { type: "settingsOpened" },
      { type: "copyStatusSet", text: "Copied 1 path" },
      { type: "scopeChanged", relativePath: "src" },
    );
    const reloaded = apply(busy, { type: "projectReopened", root: "/q", nodes: [], pathGroups: [GROUP], scopes: [] });
    expect(reloaded).toMatchObject({
      projectRoot: "/q",
      tree: [],
      pathGroups: [GROUP],
      activeScopePath: "",
      searchQuery: "",
      selectedPaths: [],
      preview: null,
      openMode: "preview",
      hasUnsavedEdits: false,
      previewRequestCounter: busy.previewRequestCounter + 1,
      showHidden: true,
      format: "raw",
      isPreviewExpanded: true,
      isSettingsOpen: true,
      copyStatus: "Copied 1 path",
    });
    expect(reloaded.expandedPaths.size).toBe(0);
  });

  it("records the opened root in the settings but not the reopened one", () => {
    expect(opened().appSettings.lastProjectRoot).toBe("/p");
    const reopened = run(
      initial({ lastProjectRoot: "/old" }),
      { type: "reopenStarted" },
      { type: "projectReopened", root: "/old", nodes: [], pathGroups: [], scopes: [] },
    );
    expect(reopened.appSettings.lastProjectRoot).toBe("/old");
    expect(reopened.isLoading).toBe(false);
  });

  it("never ticks or previews a node whose name, or a folder name above it, is not valid UTF-8", () => {
    const project = opened();
    for (const node of [file("bad\udcff.txt"), folder("d\udce9"), file("d\udce9/inner.txt")]) {
      expect(apply(project, { type: "selectToggled", node })).toBe(project);
      expect(apply(project, { type: "previewRequested", node, mode: "preview" })).toBe(project);
    }
    const real = file("bad\ufffd.txt");
    expect(apply(project, { type: "selectToggled", node: real }).selectedPaths).toEqual([
      { name: real.name, relativePath: real.relativePath, absolutePath: real.absolutePath, isDirectory: false },
    ]);
  });

  it("keeps the open project when the picker is cancelled or a command fails", () => {
    const project = run(opened(), { type: "selectToggled", node: README }, { type: "copyStatusSet", text: "x" });
    const started = apply(project, { type: "openStarted" });
    expect(started).toMatchObject({ isLoading: true, errorMessage: null, noticeMessage: null, copyStatus: null });

    const cancelled = apply(started, { type: "openCancelled" });
    expect(cancelled).toMatchObject({ isLoading: false, projectRoot: "/p", selectedPaths: project.selectedPaths });

    const failed = apply(started, { type: "openFailed", failure: new TypeError("bad answer") });
    expect(failed).toMatchObject({ isLoading: false, projectRoot: "/p", errorMessage: MESSAGES.openFailed });
    // The host's own message names the folder and the reason: shown as it is.
    const hostMessage = "Could not read project folder '/q': Permission denied";
    expect(apply(started, { type: "openFailed", failure: hostMessage }).errorMessage).toBe(hostMessage);
    expect(failed.appSettings).toBe(project.appSettings);
  });

  it("outside the host an open only shows the notice", () => {
    const state = run(initial({}, false), { type: "openFailed", failure: "x" }, { type: "openOutsideHost" });
    expect(state).toMatchObject({ errorMessage: null, noticeMessage: MESSAGES.openOutsideHost, isLoading: false });
  });

  it.each([
    ["/gone", null],
    ["/other", "/other"],
  ])("a failed reopen of /gone with the recorded root %j leaves %j", (recorded, left) => {
    const state = run(initial({ lastProjectRoot: recorded }), { type: "reopenStarted" }, { type: "reopenFailed", root: "/gone" });
    expect(state).toMatchObject({ projectRoot: null, noticeMessage: MESSAGES.reopenFailed, isLoading: false });
    expect(state.appSettings).toEqual({ ...SETTINGS, lastProjectRoot: left });
  });
});

describe("a running scan", () => {
  const run = (state: WorkspaceState, ...events: WorkspaceEvent[]) => events.reduce(apply, state);

  it("keeps the highest count of the current scan and ignores other scans", () => {
    const scanning = run(initial(), { type: "openStarted" }, { type: "scanStarted", id: "a" });
    expect(scanning.scan).toEqual({ id: "a", entries: null });
    const counted = run(
      scanning,
      { type: "scanProgressed", id: "a", entries: 40 },
      { type: "scanProgressed", id: "a", entries: 30 },
      { type: "scanProgressed", id: "b", entries: 90 },
    );
    expect(counted.scan).toEqual({ id: "a", entries: 40 });
    // A scan only starts while a project is being opened.
    expect(apply(initial(), { type: "scanStarted", id: "c" }).scan).toBeNull();
  });

  it.each<[string, WorkspaceEvent]>([
    ["cancelled", { type: "scanCancelled" }],
    ["failed", { type: "openFailed" }],
    ["opened", { type: "projectOpened", root: "/q", nodes: [], pathGroups: [], scopes: [] }],
  ])("ends when %s", (_, event) => {
    const open = run(initial(), { type: "projectOpened", root: "/p", nodes: TREE, pathGroups: [], scopes: [] });
    const ended = run(open, { type: "openStarted" }, { type: "scanStarted", id: "a" }, event);
    expect(ended.scan).toBeNull();
    expect(ended.isLoading).toBe(false);
    if (event.type === "scanCancelled") expect(ended.tree).toBe(TREE);
  });

  describe("with the first levels shown", () => {
    const FIRST: ProjectNode[] = [folder("lib", [folder("lib/deep")]), file("main.c")];
    const WHOLE: ProjectNode[] = [folder("lib", [folder("lib/deep", [file("lib/deep/x.c")])]), file("main.c")];
    const MAIN_C = file("main.c");
    const firstLevels = (id = "a"): WorkspaceEvent => ({ type: "firstLevelsRead", id, root: "/q", nodes: FIRST, pathGroups: [GROUP], scopes: [] });
    // /p with README ticked, src open and app.ts previewed; then /q's first levels, worked on.
    const before = () =>
      run(
        opened(),
        { type: "selectToggled", node: README },
        { type: "expandToggled", relativePath: "src" },
        { type: "previewRequested", node: APP_TS, mode: "preview" },
        { type: "previewLoaded", requestId: 2, file: PREVIEW },
      );
    const shown = () =>
      run(
        before(),
        { type: "openStarted" },
        { type: "scanStarted", id: "a" },
        firstLevels(),
        { type: "scanProgressed", id: "a", entries: 9 },
        { type: "expandToggled", relativePath: "lib/deep" },
        { type: "selectToggled", node: MAIN_C },
        { type: "searchChanged", query: "x" },
        { type: "previewRequested", node: MAIN_C, mode: "edit" },
        { type: "dirtyChanged", isDirty: true },
      );

    it("opens them as the project while the scan runs, only for the current scan and once", () => {
      const state = shown();
      expect(state).toMatchObject({ projectRoot: "/q", tree: FIRST, pathGroups: [GROUP], isLoading: true, searchQuery: "x" });
      expect(state.scan).toMatchObject({ id: "a", entries: 9 });
      expect(state.selectedPaths.map((path) => path.relativePath)).toEqual(["main.c"]);
      expect(apply(state, firstLevels())).toBe(state);
      const scanning = run(before(), { type: "openStarted" }, { type: "scanStarted", id: "a" });
      expect(apply(scanning, firstLevels("b"))).toBe(scanning);
    });

    it.each<[string, WorkspaceEvent]>([
      ["opened", { type: "projectOpened", root: "/q", nodes: WHOLE, pathGroups: [], scopes: [] }],
      ["reopened", { type: "projectReopened", root: "/q", nodes: WHOLE, pathGroups: [], scopes: [] }],
    ])("keeps what was done on them when the whole tree is %s", (_, event) => {
      const state = shown();
      const after = apply(state, event);
      expect(after).toMatchObject({ projectRoot: "/q", tree: WHOLE, isLoading: false, scan: null, pathGroups: [GROUP] });
      for (const key of ["expandedPaths", "selectedPaths", "searchQuery", "preview", "openMode", "hasUnsavedEdits"] as const) {
        expect(after[key]).toBe(state[key]);
      }
    });

    it.each<[string, WorkspaceEvent]>([
      ["cancelled", { type: "scanCancelled" }],
      ["failed", { type: "openFailed", failure: "Project folder does not exist." }],
      ["failed at start", { type: "reopenFailed", root: "/q" }],
    ])("gives the project open before back when the scan is %s", (_, event) => {
      const prior = before();
      const after = apply(shown(), event);
      expect(after).toMatchObject({ projectRoot: "/p", tree: TREE, isLoading: false, scan: null, hasUnsavedEdits: false, searchQuery: "" });
      for (const key of ["expandedPaths", "selectedPaths", "pathGroups", "preview", "openMode"] as const) {
        expect(after[key]).toEqual(prior[key]);
      }
      // An answer for the preview of the project given up is not shown.
      expect(after.previewRequestCounter).toBeGreaterThan(shown().previewRequestCounter);
    });

    it("drops a preview of the project before that was still being read", () => {
      const reading = run(opened(), { type: "previewRequested", node: APP_TS, mode: "preview" });
      const after = run(reading, { type: "openStarted" }, { type: "scanStarted", id: "a" }, firstLevels(), { type: "scanCancelled" });
      expect(after).toMatchObject({ projectRoot: "/p", preview: null });
    });
  });

  it("shows its own message for a failure that has one", () => {
    expect(apply(initial(), { type: "openFailed", message: "Too many." }).errorMessage).toBe("Too many.");
    expect(apply(initial(), { type: "openFailed" }).errorMessage).toBe(MESSAGES.openFailed);
  });
});

describe("refresh and live changes", () => {
  const withState = () =>
    run(
      opened({ scopes: [{ label: "src", relativePath: "src" }] }),
      { type: "expandToggled", relativePath: "src" },
      { type: "selectToggled", node: README },
      { type: "scopeChanged", relativePath: "src" },
      { type: "searchChanged", query: "app" },
      { type: "previewRequested", node: APP_TS, mode: "preview" },
    );

  it("a refresh replaces the tree and keeps expansion, selection, scope, search and preview", () => {
    const before = withState();
    const started = apply(before, { type: "refreshStarted" });
    expect(started.isRefreshing).toBe(true);
    // No second scan while one runs.
    expect(apply(started, { type: "refreshStarted" })).toBe(started);

    const nodes = [SRC, file("new.txt")];
    const after = apply(started, { type: "projectRefreshed", root: "/p", nodes });
    expect(after).toMatchObject({
      tree: nodes,
      isRefreshing: false,
      expandedPaths: before.expandedPaths,
      selectedPaths: before.selectedPaths, // README.md is gone but stays ticked, counted as missing
      activeScopePath: "src",
      searchQuery: "app",
      preview: before.preview,
    });
  });

  it("drops answers and changes for a project that is no longer open", () => {
    const started = apply(withState(), { type: "refreshStarted" });
    expect(apply(started, { type: "projectRefreshed", root: "/other", nodes: [] })).toBe(started);
    expect(apply(started, { type: "treeChanged", root: "/other", listings: [{ relativePath: "", nodes: [] }] })).toBe(
      started,
    );
    const failed = apply(started, { type: "refreshFailed", root: "/p", failure: "Project folder does not exist." });
    expect(failed).toMatchObject({ isRefreshing: false, errorMessage: "Project folder does not exist.", tree: TREE });
  });

  it("a live change merges into the tree and keeps the state; the scope returns to the root once it is gone", () => {
    const before = withState();
    const changed = apply(before, {
      type: "treeChanged",
      root: "/p",
      listings: [{ relativePath: "src", nodes: [file("src/app.ts"), file("src/more.ts")] }],
    });
    expect(changed.tree[1]).toEqual(folder("src", [file("src/app.ts"), file("src/more.ts")]));
    expect(changed).toMatchObject({ expandedPaths: before.expandedPaths, activeScopePath: "src", searchQuery: "app" });

    const gone = apply(changed, { type: "treeChanged", root: "/p", listings: [{ relativePath: "", nodes: [README] }] });
    expect(gone).toMatchObject({ tree: [README], activeScopePath: "", selectedPaths: before.selectedPaths });
  });

  it.each([
    ["liveUpdatesStopped", MESSAGES.liveUpdatesOff],
    ["projectGone", MESSAGES.projectGone],
  ] as const)("shows the %s notice for the open project only, until a refresh", (type, message) => {
    const noticed = apply(opened(), { type, root: "/p" });
    expect(noticed.noticeMessage).toBe(message);
    expect(apply(opened(), { type, root: "/q" }).noticeMessage).toBeNull();
    const refreshed = apply(noticed, { type: "projectRefreshed", root: "/p", nodes: [README] });
    expect(refreshed).toMatchObject({ noticeMessage: null, tree: [README] });
  });
});

describe("the active scope", () => {
  const withScopes = () =>
    run(
      opened({ scopes: [{ label: "workflows", relativePath: ".github/workflows" }, { label: "src", relativePath: "src" }] }),
      { type: "hiddenToggled" },
    );

  it("returns to the project root when hiding entries hides the scope, and stays there", () => {
    const active = apply(withScopes(), { type: "scopeChanged", relativePath: ".github/workflows" });
    expect(active.activeScopePath).toBe(".github/workflows");
    const hidden = apply(active, { type: "hiddenToggled" });
    expect(hidden.activeScopePath).toBe("");
    expect(hidden.scopes).toHaveLength(2);
    expect(apply(hidden, { type: "hiddenToggled" }).activeScopePath).toBe("");
  });

  it("saves a hidden folder as scope without activating it while hidden entries are hidden", () => {
    const selected = run(withScopes(), { type: "selectToggled", node: WORKFLOWS }, { type: "hiddenToggled" });
    const added = apply(
      { ...selected, scopes: [] },
      { type: "scopeAdded" },
    );
    expect(added.scopes).toEqual([{ label: "workflows", relativePath: ".github/workflows" }]);
    expect(added.activeScopePath).toBe("");
  });

  it("activates the first selected folder, also when it was saved before", () => {
    const state = run(withScopes(), { type: "selectToggled", node: SRC }, { type: "selectToggled", node: EMPTY });
    const added = apply(state, { type: "scopeAdded" });
    expect(added.scopes.map((scope) => scope.relativePath)).toEqual([".github/workflows", "src", "empty"]);
    expect(added.activeScopePath).toBe("src");
  });

  it("ignores add and remove without a project, without folders or without an active scope", () => {
    const none = run(initial(), { type: "scopeAdded" }, { type: "scopeRemoved" });
    expect(none).toEqual(initial());
    const project = apply(withScopes(), { type: "selectToggled", node: README });
    expect(apply(project, { type: "scopeAdded" })).toBe(project);
    expect(apply(project, { type: "scopeRemoved" })).toBe(project);
  });

  it("removing the active scope forgets it and returns to the root", () => {
    const state = run(withScopes(), { type: "scopeChanged", relativePath: "src" }, { type: "scopeRemoved" });
    expect(state.activeScopePath).toBe("");
    expect(state.scopes.map((scope) => scope.relativePath)).toEqual([".github/workflows"]);
  });

  it("a path that is no available scope never becomes active", () => {
    const state = apply(withScopes(), { type: "scopeChanged", relativePath: "nowhere" });
    expect(state.activeScopePath).toBe("");
  });
});

describe("selection, status and menu", () => {
  it("opening a folder from the menu never collapses it", () => {
    const once = apply(opened(), { type: "folderOpened", relativePath: "src" });
    expect([...once.expandedPaths]).toEqual(["src"]);
    expect(apply(once, { type: "folderOpened", relativePath: "src" })).toBe(once);
  });

  it("a status clear removes only the same text", () => {
    const state = apply(opened(), { type: "copyStatusSet", text: "Copied 2 paths" });
    expect(apply(state, { type: "copyStatusExpired", text: "Copied 1 path" }).copyStatus).toBe("Copied 2 paths");
    expect(apply(state, { type: "copyStatusExpired", text: "Copied 2 paths" }).copyStatus).toBeNull();
  });

  it.each([
    ["   ", MESSAGES.nameGroupFirst, 0],
    ["  Api    routes ", "Saved Api    routes group", 1],
  ])("saving the group name %j reports %j", (name, status, count) => {
    const state = run(opened(), { type: "selectToggled", node: README }, { type: "pathGroupSaved", name });
    expect(state.copyStatus).toBe(status);
    expect(state.pathGroups).toHaveLength(count);
  });

  it("saves, applies and removes groups only where the rules allow", () => {
    expect(apply(opened(), { type: "pathGroupSaved", name: "Docs" })).toEqual(opened());
    expect(apply(initial(), { type: "pathGroupRemoved", id: GROUP.id })).toEqual(initial());
    const applied = apply(opened({ groups: [GROUP] }), { type: "pathGroupApplied", group: GROUP });
    expect(applied.selectedPaths.map((path) => path.relativePath)).toEqual(["README.md", ".github/workflows/ci.yml"]);
    expect(applied.copyStatus).toBe("Added Docs group");
    const removed = apply(applied, { type: "pathGroupRemoved", id: GROUP.id });
    expect(removed).toMatchObject({ pathGroups: [], copyStatus: null });
  });
});

describe("preview requests", () => {
  it("applies only the answer of the newest request", () => {
    const first = apply(opened(), { type: "previewRequested", node: APP_TS, mode: "preview" });
    const second = apply(first, { type: "previewRequested", node: README, mode: "edit" });
    const stale = apply(second, { type: "previewLoaded", requestId: first.previewRequestCounter, file: PREVIEW });
    expect(stale).toBe(second);
    const fresh = apply(second, { type: "previewFailed", requestId: second.previewRequestCounter, failure: "" });
    expect(fresh.preview).toEqual({ status: "error", node: README, message: MESSAGES.previewFailed });
    expect(fresh.openMode).toBe("edit");
  });

  it("drops an answer that arrives after the drawer was closed", () => {
    const requested = apply(opened(), { type: "previewRequested", node: APP_TS, mode: "preview" });
    const closed = apply(requested, { type: "previewClosed" });
    const late = apply(closed, { type: "previewLoaded", requestId: requested.previewRequestCounter, file: PREVIEW });
    expect(late.preview).toBeNull();
  });

  it("keeps a newer file when an earlier request fails late", () => {
    const first = apply(opened(), { type: "previewRequested", node: APP_TS, mode: "preview" });
    const second = apply(first, { type: "previewRequested", node: README, mode: "preview" });
    const shown = apply(second, { type: "previewLoaded", requestId: second.previewRequestCounter, file: PREVIEW });
    expect(apply(shown, { type: "previewFailed", requestId: first.previewRequestCounter, failure: "gone" })).toBe(shown);
  });

  it("never numbers a request after a close like one before it", () => {
    const first = apply(opened(), { type: "previewRequested", node: APP_TS, mode: "preview" });
    const again = run(first, { type: "previewClosed" }, { type: "previewRequested", node: README, mode: "preview" });
    expect(again.previewRequestCounter).not.toBe(first.previewRequestCounter);
    const late = apply(again, { type: "previewLoaded", requestId: first.previewRequestCounter, file: PREVIEW });
    expect(late.preview).toEqual({ status: "loading", node: README });
  });

  it("closing the drawer clears the unsaved flag", () => {
    const requested = apply(opened(), { type: "previewRequested", node: APP_TS, mode: "edit" });
    const closed = run(
      requested,
      { type: "previewLoaded", requestId: requested.previewRequestCounter, file: PREVIEW },
      { type: "dirtyChanged", isDirty: true },
      { type: "previewClosed" },
    );
    expect([closed.preview, closed.hasUnsavedEdits, closed.openMode]).toEqual([null, false, "preview"]);
  });

  it("a dirty flag reported again leaves the state as it is", () => {
    const clean = opened();
    const dirty = apply(clean, { type: "dirtyChanged", isDirty: true });
    expect(dirty.hasUnsavedEdits).toBe(true);
    expect(apply(dirty, { type: "dirtyChanged", isDirty: true })).toBe(dirty);
    expect(apply(clean, { type: "dirtyChanged", isDirty: false })).toBe(clean);
  });

  it("appends an unticked file it opens after the ticked ones", () => {
    const state = run(
      opened(),
      { type: "selectToggled", node: README },
      { type: "selectToggled", node: EMPTY },
      { type: "previewRequested", node: APP_TS, mode: "preview" },
    );
    expect(state.selectedPaths.map((path) => path.relativePath)).toEqual(["README.md", "empty", "src/app.ts"]);
  });

  it("removing one ticked path keeps the others in order", () => {
    const state = run(
      opened(),
      { type: "selectToggled", node: README },
      { type: "selectToggled", node: APP_TS },
      { type: "selectToggled", node: EMPTY },
      { type: "copyStatusSet", text: "Copied 3 paths" },
      { type: "selectionRemoved", relativePath: "src/app.ts" },
    );
    expect(state.selectedPaths.map((path) => path.relativePath)).toEqual(["README.md", "empty"]);
    expect(state.copyStatus).toBeNull();
  });

  it("reads the shown file again without ticking it, as the newest request", () => {
    const requested = apply(opened(), { type: "previewRequested", node: APP_TS, mode: "edit" });
    const ready = run(
      requested,
      { type: "previewLoaded", requestId: requested.previewRequestCounter, file: PREVIEW },
      { type: "selectionCleared" },
    );
    const reloading = apply(ready, { type: "previewReloadRequested", mode: "preview" });
    expect(reloading.preview).toEqual({ status: "loading", node: APP_TS });
    expect([reloading.openMode, reloading.selectedPaths]).toEqual(["preview", []]);
    expect(apply(reloading, { type: "previewLoaded", requestId: requested.previewRequestCounter, file: PREVIEW })).toBe(reloading);
    const closed = apply(ready, { type: "previewClosed" });
    expect(apply(closed, { type: "previewReloadRequested", mode: "edit" })).toBe(closed);
  });

  it("selects the file it opens, moving nothing that is selected already", () => {
    const state = run(
      opened(),
      { type: "selectToggled", node: APP_TS },
      { type: "selectToggled", node: README },
      { type: "copyStatusSet", text: "Copied 2 paths" },
      { type: "previewRequested", node: APP_TS, mode: "preview" },
    );
    expect(state.selectedPaths.map((path) => path.relativePath)).toEqual(["src/app.ts", "README.md"]);
    expect(state.copyStatus).toBeNull();
    expect(state.preview).toEqual({ status: "loading", node: APP_TS });
  });

  it.each([
    ["a folder", opened(), SRC],
    ["no project", initial(), APP_TS],
  ])("does nothing for %s", (_, state, node) => {
    expect(apply(state, { type: "previewRequested", node, mode: "edit" })).toBe(state);
  });

  it("a save replaces the file of a ready preview only and ends a notice of a change on disk", () => {
    const requested = apply(opened(), { type: "previewRequested", node: APP_TS, mode: "edit" });
    const ready = run(
      requested,
      { type: "previewLoaded", requestId: requested.previewRequestCounter, file: PREVIEW },
      { type: "dirtyChanged", isDirty: true },
      { type: "previewChangedOnDisk", relativePath: APP_TS.relativePath },
    );
    expect(ready.previewDiskNotice).toBe("changed");
    const saved = apply(ready, { type: "previewSaved", file: { ...PREVIEW, version: "2:2" } });
    expect(saved.preview).toEqual({ status: "ready", node: APP_TS, file: { ...PREVIEW, version: "2:2" } });
    // The disk now holds what was saved: the earlier change's notice goes.
    expect(saved).toMatchObject({ hasUnsavedEdits: false, previewDiskNotice: null });
    const loading = apply(requested, { type: "previewSaved", file: PREVIEW });
    expect(loading.preview).toBe(requested.preview);
  });
});

describe("the derived view", () => {
  it("describes the header with and without a project and a scope", () => {
    const derive = createViewDeriver();
    expect(derive(initial()).header).toEqual({ title: "Project Root", tooltip: undefined, meta: "No root selected" });
    expect(derive(opened()).header).toEqual({ title: "p", tooltip: "/p", meta: "3 root items" });
    const scoped = run(opened({ scopes: [{ label: "empty", relativePath: "empty" }] }), {
      type: "scopeChanged",
      relativePath: "empty",
    });
    expect(derive(scoped).header).toEqual({ title: "empty", tooltip: "empty", meta: "0 scope items" });
    expect(derive(scoped).shownNodes).toEqual([]);
    const emptyProject = apply(initial(), { type: "projectOpened", root: "/e", nodes: [], pathGroups: [], scopes: [] });
    expect(derive(emptyProject).header.meta).toBe("0 root items");
  });

  it("searches only the scope but finds groups everywhere, counting hidden paths as missing", () => {
    const derive = createViewDeriver();
    const state = run(
      opened({ groups: [GROUP], scopes: [{ label: "src", relativePath: "src" }] }),
      { type: "scopeChanged", relativePath: "src" },
      { type: "searchChanged", query: " ME " },
    );
    const view = derive(state);
    expect(view.shownNodes).toEqual(SRC.children);
    expect(Array.from(view.searchResults, (node) => node.relativePath)).toEqual(["src/components/Menu.tsx"]);
    expect(view.pathGroupResults).toEqual([{ group: GROUP, matchingPathCount: 1, missingPathCount: 1 }]);
    expect(view.availableScopes).toEqual([{ label: "src", relativePath: "src" }]);
    expect(derive(apply(state, { type: "hiddenToggled" })).pathGroupResults[0]?.missingPathCount).toBe(0);
  });

  it("keeps derived values while their inputs are unchanged", () => {
    const derive = createViewDeriver();
    const state = opened();
    const first = derive(state);
    const second = derive(apply(state, { type: "searchChanged", query: "x" }));
    expect(second.visibleTree).toBe(first.visibleTree);
    expect(first.visibleTree).not.toContain(GITHUB);
  });
});

describe("storage writes", () => {
  const project = () => run(opened(), { type: "selectToggled", node: SRC });
  const cases: [string, WorkspaceState, WorkspaceEvent, string | null][] = [
    ["a reopen", initial(), { type: "projectReopened", root: "/p", nodes: [], pathGroups: [], scopes: [] }, null],
    ["an open", initial(), { type: "projectOpened", root: "/p", nodes: [], pathGroups: [], scopes: [] }, "appSettings"],
    ["a failed reopen of another root", initial({ lastProjectRoot: "/a" }), { type: "reopenFailed", root: "/b" }, null],
    ["a failed reopen of the recorded root", initial({ lastProjectRoot: "/a" }), { type: "reopenFailed", root: "/a" }, "appSettings"],
    ["a mode change", initial(), { type: "appearanceModeChanged", mode: "glass" }, "appSettings"],
    ["a plugin switch", initial(), { type: "pluginEnabledChanged", id: "x", enabled: true }, "pluginSettings"],
    ["an added scope", project(), { type: "scopeAdded" }, "scopes"],
    ["an add without folders", opened(), { type: "scopeAdded" }, null],
    ["a group with a name", project(), { type: "pathGroupSaved", name: "G" }, "pathGroups"],
    ["a group without a name", project(), { type: "pathGroupSaved", name: " " }, null],
    ["a group removal without a project", initial(), { type: "pathGroupRemoved", id: "g" }, null],
    ["a search", project(), { type: "searchChanged", query: "a" }, null],
  ];

  it.each(cases)("%s writes %j", (_, before, event, store) => {
    expect(storageWriteOf(before, event, apply(before, event))?.store ?? null).toBe(store);
  });

  it("writes the scopes again when every selected folder was saved already", () => {
    const before = { ...project(), scopes: [{ label: "src", relativePath: "src" }] };
    const after = apply(before, { type: "scopeAdded" });
    expect(storageWriteOf(before, { type: "scopeAdded" }, after)).toEqual({
      store: "scopes",
      root: "/p",
      value: [{ label: "src", relativePath: "src" }],
    });
  });
});
