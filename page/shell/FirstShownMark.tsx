// Marks on the page's timeline (User Timing) when the workspace has first been drawn: after the
// first commit, once the frame that shows it has been rendered. bench/startup reads it to time
// what the user waits for at start, which the page's load event does not cover (React renders
// after it).
import { useLayoutEffect } from "react";

export const FIRST_SHOWN_MARK = "workspace-shown";

/** Renders nothing; put it after the workspace so that its layout effect follows the workspace's commit. */
export function FirstShownMark({ timeline = performance }: { timeline?: Pick<Performance, "mark" | "getEntriesByName"> }) {
  useLayoutEffect(() => {
    if (timeline.getEntriesByName(FIRST_SHOWN_MARK).length > 0) return undefined;
    let timer: number | undefined;
    // The frame callback runs before that frame is drawn; a task queued from it runs after.
    const frame = requestAnimationFrame(() => {
      timer = window.setTimeout(() => {
        if (timeline.getEntriesByName(FIRST_SHOWN_MARK).length === 0) timeline.mark(FIRST_SHOWN_MARK);
      }, 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) window.clearTimeout(timer);
    };
  }, [timeline]);
  return null;
}
