// @vitest-environment node
// The selection at 100,000 ticked paths, through the workspace's one write path and its view
// derivation, as a tick in the window runs them. Targets: one more tick, and one search keystroke,
// as fast with 100,000 ticked as with none (16 ms of script per frame); the text of 100,000 paths
// for Copy Paths well inside 500 ms. Each case with 100,000 ticked is paired with the same case
// with none ticked.
import { bench, describe } from "vitest";
import type { ProjectNode, SelectedPath } from "../shared/types";
import { formatPaths } from "../selection/copyFormats";
import { apply, canAddScope, createInitialState, createViewDeriver, type WorkspaceState } from "../shell/workspaceState";
import { defaultAppSettings } from "../settings/appSettings";
import { defaultPluginSettings } from "../settings/plugins";
import { toSelectedPath } from "../tree/treeOps";
import type { PathGroup } from "../selection/pathGroups";

const WIDE = 100_000;
const file = (relativePath: string): ProjectNode => ({
  name: relativePath.slice(relativePath.lastIndexOf("/") + 1),
  relativePath,
  absolutePath: `/home/user/project/${relativePath}`,
  isDirectory: false,
});
const wideFiles = Array.from({ length: WIDE }, (_, index) => file(`wide/file-${String(index).padStart(6, "0")}.txt`));
const wide: ProjectNode = { ...file("wide"), isDirectory: true, children: wideFiles };
const others = Array.from({ length: 20 }, (_, index) => file(`other-${index}.md`));
const tree: ProjectNode[] = [wide, ...others];

const opened = apply(
  createInitialState({ isNativeRuntime: true, appSettings: defaultAppSettings, pluginSettings: defaultPluginSettings }),
  { type: "projectOpened", root: "/home/user/project", nodes: tree, pathGroups: [], scopes: [] },
);
const everyFile: PathGroup = {
  id: "path-group:wide",
  name: "wide",
  aliases: [],
  paths: wideFiles.map(toSelectedPath),
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-01-01T00:00:00.000Z",
};
const ticked = apply(opened, { type: "pathGroupApplied", group: everyFile });
const derive = createViewDeriver();
derive(opened);

/** One tick as the window runs it: the event, then the values the regions are rendered from. */
function tick(state: WorkspaceState, node: ProjectNode): WorkspaceState {
  const next = apply(state, { type: "selectToggled", node });
  derive(next);
  canAddScope(next);
  return next;
}

const options = { time: 1500, iterations: 30, warmupIterations: 3 };
let none = opened;
let many = ticked;
const extra = others[0] as ProjectNode;
const middle = wideFiles[WIDE / 2] as ProjectNode;

describe(`selection of ${WIDE.toLocaleString("en")} paths`, () => {
  bench("tick the folder of 100,000 files, nothing ticked", () => {
    none = tick(tick(none, wide), wide);
  }, options);
  bench("tick the folder of 100,000 files, 100,000 ticked", () => {
    many = tick(tick(many, wide), wide);
  }, options);
  bench("one more tick and untick, nothing ticked", () => {
    none = tick(tick(none, extra), extra);
  }, options);
  bench("one more tick and untick, 100,000 ticked", () => {
    many = tick(tick(many, extra), extra);
  }, options);
  bench("untick and tick again a path in the middle, 100,000 ticked", () => {
    many = tick(tick(many, middle), middle);
  }, options);
  bench("search keystroke, nothing ticked", () => {
    derive(apply(none, { type: "searchChanged", query: `file-0${Math.floor(Math.random() * 10)}` }));
  }, options);
  bench("search keystroke, 100,000 ticked", () => {
    derive(apply(many, { type: "searchChanged", query: `file-0${Math.floor(Math.random() * 10)}` }));
  }, options);
  bench("tick 100,000 files at once (apply a group of them)", () => {
    apply(opened, { type: "pathGroupApplied", group: everyFile });
  }, options);
  bench("Copy Paths text of 100,000 paths (Agent Context Block)", () => {
    formatPaths(
      many.selectedPaths.map((path: SelectedPath) => path.relativePath),
      "agent_context",
    );
  }, options);
});
