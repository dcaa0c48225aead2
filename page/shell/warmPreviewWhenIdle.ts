// The preview's first showing, made ready once the workspace is first drawn: the drawer's chunk is
// fetched, and the highlighter's worker starts and makes its highlighter and theme. Without this the first file
// previewed waits for all of that after its text has arrived. Done once in the page's life. A language's grammar
// is loaded when a row of a file in it is pressed, and the project's main language once its tree is shown.
import { afterNextFrame, type FrameScheduler } from "../shared/afterNextFrame";
import type { FilePreview, ProjectNode } from "../shared/types";
import { previewDrawerModule } from "./PreviewDrawerSlot";

let isWarm = false;

function warmPreview(): void {
  // A failure here is met again, and shown, when a file is previewed.
  previewDrawerModule.load().catch(() => {});
  import("../preview/highlightClient").then(({ prepareHighlight }) => prepareHighlight("text"), () => {});
}

/**
 * Has the highlighter's worker load the grammar of a file that may be about to be shown (its row was
 * pressed); a grammar loaded already costs nothing more.
 */
export function prepareHighlightFor(relativePath: string): void {
  if (typeof Worker === "undefined") return;
  Promise.all([import("../preview/highlightClient"), import("../preview/languages")]).then(
    ([{ prepareHighlight }, { languageForPath }]) => prepareHighlight(languageForPath(relativePath)),
    () => {},
  );
}

/**
 * Schedules the warm-up for the task after the next frame has been drawn, unless done already. It is asked for
 * once the workspace is first drawn, before any project is open: a file double-clicked as soon as its row shows
 * then finds the worker started and the highlighter made, instead of waiting for them. The worker does that work
 * on its own thread; the page's thread only fetches the drawer's chunk. The answer cancels it if still to come.
 */
export function warmPreviewAfterNextFrame(scheduler: FrameScheduler, warm: () => void = warmPreview): () => void {
  // Without workers the highlighter runs on the page's thread, where nothing is done ahead.
  if (isWarm || typeof Worker === "undefined") return () => {};
  return afterNextFrame(scheduler, () => {
    if (isWarm) return;
    isWarm = true;
    warm();
  });
}

/** Characters of a file's opening that the worker tokenizes once to ready a language (as its first request would). */
const SAMPLE_CHARS = 4096;

/**
 * Readies the highlighter for the language most of the project's files near its root are in: the worker loads
 * its grammar and tokenizes the opening of the first such file once, so that the first file previewed in that
 * language is coloured without the grammar's cold start (loading it, and the web view building each regular
 * expression the first time it runs). All of it is the worker's work, off the page's thread; the read is the
 * host's. A failure leaves the first preview to do it all, as it would without this.
 */
export function prepareMainLanguage(
  root: string,
  tree: readonly ProjectNode[],
  read: (root: string, relativePath: string) => Promise<FilePreview>,
): void {
  if (typeof Worker === "undefined") return;
  Promise.all([import("../preview/highlightClient"), import("../preview/languages")]).then(
    ([{ prepareHighlight }, { mainLanguageOf }]) => {
      const main = mainLanguageOf(tree);
      if (main === null) return;
      prepareHighlight(main.language);
      read(root, main.relativePath).then(
        (file) => prepareHighlight(main.language, file.content.slice(0, SAMPLE_CHARS)),
        () => {},
      );
    },
    () => {},
  );
}
