// @vitest-environment node
// The page's share of a burst of 10,000 new files in one folder, as the host reports it once the
// burst has settled: the event read and checked (JSON text to listed nodes), then merged into a
// tree that already held 9,000 of them. In the window all of it runs between two frames unless it
// is split up, so it is measured here on its own.
import { bench, describe } from "vitest";
import { parseHostEvent } from "../shared/hostEvents";
import type { ProjectNode } from "../shared/types";
import { mergeTreeChange } from "../tree/treeUpdate";
import { generateTree } from "./generateTree";

const ROOT = "/home/user/projects/linux";
const FOLDER = "burst";
const names = Array.from({ length: 10_000 }, (_, i) => `f${i}`);
const eventText = JSON.stringify({
  type: "treeChanged",
  root: ROOT,
  listings: [{ relativePath: FOLDER, names: names.join("/"), counts: names.map(() => -1), readErrors: [] }],
  modified: [],
  manyModified: false,
});
const file = (name: string): ProjectNode => ({
  name,
  absolutePath: `${ROOT}/${FOLDER}/${name}`,
  relativePath: `${FOLDER}/${name}`,
  isDirectory: false,
});
const before: readonly ProjectNode[] = [
  ...generateTree(80_000),
  { name: FOLDER, absolutePath: `${ROOT}/${FOLDER}`, relativePath: FOLDER, isDirectory: true, children: names.slice(0, 9_000).map(file) },
];
const event = parseHostEvent(eventText);
if (event?.type !== "treeChanged") throw new Error("the event did not parse");
const options = { time: 2000, iterations: 20, warmupIterations: 3 };

describe("a burst of 10,000 new files in one folder", () => {
  bench(`reading the event (${(eventText.length / 1000).toFixed(0)} KB of JSON text)`, () => {
    parseHostEvent(eventText);
  }, options);
  bench("merging it into a tree of 89,000 nodes", () => {
    mergeTreeChange(before, event.listings);
  }, options);
});
