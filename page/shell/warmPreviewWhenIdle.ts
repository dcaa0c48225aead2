// The preview's first showing, made ready while the page is idle once a project is open: the drawer's chunk is
// fetched, and the highlighter's worker starts and makes its highlighter and theme. Without this the first file
// previewed waits for all of that after its text has arrived. Done once in the page's life; the language's grammar
// is loaded when a file in it is asked for.
import type { IdleScheduler } from "./prepareSearchWhenIdle";

/** Longest wait for an idle period: a page that is never idle still gets the preview ready. */
const IDLE_TIMEOUT_MS = 2000;

let isWarm = false;

function warmPreview(): void {
  // A failure here is met again, and shown, when a file is previewed.
  import("../preview/CodePreviewDrawer").catch(() => {});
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

/** Schedules the warm-up for the next idle period, unless done already; the answer cancels it if still to come. */
export function warmPreviewWhenIdle(scheduler: IdleScheduler, warm: () => void = warmPreview): () => void {
  // Without workers the highlighter runs on the page's thread, where nothing is done ahead.
  if (isWarm || typeof Worker === "undefined") return () => {};
  const run = () => {
    if (isWarm) return;
    isWarm = true;
    warm();
  };
  const { requestIdleCallback, cancelIdleCallback } = scheduler;
  if (requestIdleCallback && cancelIdleCallback) {
    const handle = requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
    return () => cancelIdleCallback(handle);
  }
  const handle = scheduler.setTimeout(run, IDLE_TIMEOUT_MS);
  return () => scheduler.clearTimeout(handle);
}
