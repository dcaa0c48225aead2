// The tree's first showing, made ready once the workspace has been drawn and before any project is
// open. The first rows a fresh page draws cost far more than any later ones: the row components'
// code runs for the first time, and the engine resolves the rows' styles, fonts and icons for the
// first time. Here a few sample rows of every sort (folders open and closed, files of several
// kinds, a ticked one) are built in the tree panel, styled and laid out, and taken away again, all
// in one task: they are never painted, and no other task of the page finds them.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { afterNextFrame, type FrameScheduler } from "../shared/afterNextFrame";
import type { ProjectNode } from "../shared/types";
import { TreeView } from "./TreeView";

const sampleFile = (relativePath: string): ProjectNode => ({
  name: relativePath.slice(relativePath.lastIndexOf("/") + 1),
  absolutePath: `/${relativePath}`,
  relativePath,
  isDirectory: false,
});

const sampleFolder = (relativePath: string, children: readonly ProjectNode[]): ProjectNode => ({
  name: relativePath.slice(relativePath.lastIndexOf("/") + 1),
  absolutePath: `/${relativePath}`,
  relativePath,
  isDirectory: true,
  children,
});

/** Rows of each sort a project's first screen is likely to show. */
export const SAMPLE_NODES: readonly ProjectNode[] = [
  sampleFolder("docs", []),
  sampleFolder("src", [sampleFile("src/main.ts"), sampleFile("src/App.tsx"), sampleFile("src/style.css")]),
  sampleFile(".gitignore"),
  sampleFile("Makefile"),
  sampleFile("README.md"),
  sampleFile("package.json"),
  sampleFile("main.c"),
  sampleFile("notes.txt"),
];

const noop = () => undefined;

/** Metrics the sample starts from, so that it is built once, at the row height the stylesheet gives. */
const SAMPLE_VIEWPORT = {
  height: 600,
  views: new Map([[".tree-row", { scrollTop: 0, height: 600, blockTop: 0, rowHeight: 28 }]]),
};

/** Builds the sample rows in `panel`, has them styled and laid out, and removes them again. */
export function warmTree(panel: HTMLElement): void {
  const host = document.createElement("div");
  host.className = "tree-warm-up";
  host.setAttribute("aria-hidden", "true");
  host.inert = true;
  panel.append(host);
  const root = createRoot(host);
  try {
    flushSync(() =>
      root.render(
        <TreeView
          nodes={SAMPLE_NODES}
          expandedPaths={new Set(["src"])}
          selectedSet={new Set(["src/main.ts"])}
          onToggleExpand={noop}
          onToggleSelect={noop}
          onPreviewFile={noop}
          onOpenContextMenu={noop}
          viewportMemory={SAMPLE_VIEWPORT}
        />,
      ),
    );
    // Reading a row's box has the engine style and lay out the rows now, in this task.
    host.querySelector(".tree-row")?.getBoundingClientRect();
  } finally {
    root.unmount();
    host.remove();
  }
}

let isWarm = false;

/**
 * Schedules the warm-up for the task after the next frame has been drawn (the page has no idle
 * callbacks here, and a user may pick a project within a second), unless done already; `panel`
 * answers where the rows go (null: not now). The answer cancels it if still to come.
 */
export function warmTreeAfterNextFrame(
  scheduler: FrameScheduler,
  panel: () => HTMLElement | null,
  warm: (panel: HTMLElement) => void = warmTree,
): () => void {
  if (isWarm) return () => {};
  return afterNextFrame(scheduler, () => {
    const element = panel();
    if (isWarm || element === null) return;
    isWarm = true;
    warm(element);
  });
}
