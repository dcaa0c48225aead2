// Follows the scroll position and size of a scrolling list, for building only the rows in view.
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import type { ViewportMetrics } from "./visibleRows";

/**
 * The last metrics measured by the lists of one panel, kept by the panel across the switches
 * between its lists: a list mounting in the same place then starts from the panel's height and
 * its own row height and row offset, builds only the rows in view at once and, as measuring
 * finds the same values, is not rendered a second time.
 */
export interface ViewportMemory {
  height: number;
  readonly views: Map<string, ViewportMetrics>;
}

export function createViewportMemory(): ViewportMemory {
  return { height: 0, views: new Map() };
}

/**
 * The height the first list of a panel that has measured nothing yet starts from: the window's, which no
 * list in it is taller than; 0 when the window has no height yet.
 */
function estimatedHeight(memory: ViewportMemory | undefined): number {
  if (memory === undefined || memory.height > 0 || memory.views.size > 0) return 0;
  return Math.max(0, window.innerHeight);
}

/** The metrics a list starts from before its first measure: scrolled to the top. */
function initialMetrics(defaultRowHeight: number, rowSelector: string, memory?: ViewportMemory): ViewportMetrics {
  const remembered = memory?.views.get(rowSelector);
  return {
    scrollTop: 0,
    height: memory?.height || estimatedHeight(memory),
    blockTop: remembered?.blockTop ?? 0,
    rowHeight: remembered?.rowHeight ?? defaultRowHeight,
  };
}

function sameMetrics(a: ViewportMetrics, b: ViewportMetrics): boolean {
  return a.scrollTop === b.scrollTop && a.height === b.height && a.blockTop === b.blockTop && a.rowHeight === b.rowHeight;
}

/**
 * Returns a ref for the scrolling element, a ref for the block that holds the rows (by default the
 * scrolling element's first child) and the latest metrics. The row height is read from the first
 * element matching rowSelector in the list, falling back to defaultRowHeight. With a memory, the
 * list starts from the metrics last measured in its panel and leaves its own there.
 */
export function useViewportMetrics(defaultRowHeight: number, rowSelector: string, memory?: ViewportMemory) {
  // A plain ref, not state: the scrolling element is there from the first commit to the last, and
  // holding it in state would render every list twice as it mounts.
  const scrollRef = useRef<HTMLElement | null>(null);
  const blockRef = useRef<HTMLElement | null>(null);
  const [metrics, setMetrics] = useState(() => initialMetrics(defaultRowHeight, rowSelector, memory));

  /** Measured once at least; until then a list that waits for the observer's first report measures nothing. */
  const isMeasured = useRef(false);

  const measure = useCallback(() => {
    const scrollElement = scrollRef.current;
    if (!scrollElement) return;
    isMeasured.current = true;
    const block = blockRef.current ?? scrollElement.firstElementChild;
    // Fractional heights count: thousands of rows would otherwise add up the rounding.
    const rowHeight = scrollElement.querySelector(rowSelector)?.getBoundingClientRect().height ?? 0;
    const blockTop = block
      ? block.getBoundingClientRect().top - scrollElement.getBoundingClientRect().top + scrollElement.scrollTop
      : 0;
    const next: ViewportMetrics = {
      scrollTop: scrollElement.scrollTop,
      height: scrollElement.clientHeight,
      blockTop,
      rowHeight: rowHeight > 0 ? rowHeight : defaultRowHeight,
    };
    if (memory) {
      memory.height = next.height;
      memory.views.set(rowSelector, next);
    }
    setMetrics((previous) => (sameMetrics(previous, next) ? previous : next));
  }, [rowSelector, defaultRowHeight, memory]);

  // A list that starts from remembered metrics leaves its first measure to the resize observer,
  // whose first report comes after the browser's own layout and before the frame is painted:
  // measuring at once would force a layout of its fresh rows in the middle of the event. So does
  // the first list of a fresh panel, which builds the rows the window's height can show: its first
  // mount comes with the whole panel's first layout (a project's first rows, its toolbar and
  // selection panel), which would otherwise run in the same task as the render that made them.
  const [measureOnMount] = useState(
    () => !(memory?.views.has(rowSelector) || estimatedHeight(memory) > 0) || typeof ResizeObserver !== "function",
  );
  // Layout can move the rows after any render (rows added above, fonts, banners). The renders
  // before the observer's first report (the list taking the focus as it appears renders again at
  // once) leave it to that report too, which comes after the layout they need.
  useLayoutEffect(() => {
    if (measureOnMount || isMeasured.current) measure();
  });

  // Set up with the layout, so that the observer's first report comes before the first frame.
  useLayoutEffect(() => {
    const scrollElement = scrollRef.current;
    if (!scrollElement) return undefined;
    scrollElement.addEventListener("scroll", measure, { passive: true });
    window.addEventListener("resize", measure);
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : undefined;
    observer?.observe(scrollElement);
    return () => {
      scrollElement.removeEventListener("scroll", measure);
      window.removeEventListener("resize", measure);
      observer?.disconnect();
    };
  }, [measure]);

  return { scrollRef, blockRef, metrics };
}
