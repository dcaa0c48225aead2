// Follows the scroll position and size of a scrolling list, for building only the rows in view.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { ViewportMetrics } from "./visibleRows";

function sameMetrics(a: ViewportMetrics, b: ViewportMetrics): boolean {
  return a.scrollTop === b.scrollTop && a.height === b.height && a.blockTop === b.blockTop && a.rowHeight === b.rowHeight;
}

/**
 * Returns a ref for the scrolling element, a ref for the block that holds the rows (by default the
 * scrolling element's first child) and the latest metrics. The row height is read from the first
 * element matching rowSelector in the list, falling back to defaultRowHeight.
 */
export function useViewportMetrics(defaultRowHeight: number, rowSelector: string) {
  const [scrollElement, setScrollElement] = useState<HTMLElement | null>(null);
  const blockRef = useRef<HTMLElement | null>(null);
  const [metrics, setMetrics] = useState<ViewportMetrics>({
    scrollTop: 0,
    height: 0,
    blockTop: 0,
    rowHeight: defaultRowHeight,
  });

  const measure = useCallback(() => {
    if (!scrollElement) return;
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
    setMetrics((previous) => (sameMetrics(previous, next) ? previous : next));
  }, [scrollElement, rowSelector, defaultRowHeight]);

  // Layout can move the rows after any render (rows added above, fonts, banners).
  useLayoutEffect(measure);

  useEffect(() => {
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
  }, [scrollElement, measure]);

  return { scrollRef: setScrollElement, blockRef, metrics };
}
