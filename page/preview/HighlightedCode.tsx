// The highlighted view. A long file's markup can hold hundreds of thousands of elements, which the
// web view needs seconds to build; so only the lines in view, and a margin around them, are in the
// document. The `code` element's padding stands for the lines above and below, its line counter
// starts at the first line built, and the lines are exchanged as the drawer's body scrolls.
import { useLayoutEffect, useRef } from "react";
import { splitMarkupLines, type MarkupLines } from "./markupLines";

/** Up to this many lines the whole markup goes in at once. */
const WHOLE_MARKUP_LINES = 400;
/** Lines built above and below the ones in view. */
const MARGIN_LINES = 150;
/** Lines built before the body has been measured (no layout yet). */
const UNMEASURED_LINES = 300;
/** The height of a line before one has been measured: 12 px type at line height 1.36. */
const DEFAULT_LINE_HEIGHT = 16.32;

export interface HighlightedCodeProps {
  markup: string;
  /** Characters in the file's longest line, so that the view keeps its width whichever lines are built. */
  longestLine?: number;
  /** Digits of the line number column (the file's last line number, at least 4). */
  numberColumns?: number;
}

/** The custom property that sizes the line number column, in digits. */
export const LINE_NUMBER_COLUMNS = "--line-number-columns";

/** The element whose scrolling moves the view: the drawer's body, else the nearest scrolling one. */
function scrollerOf(host: HTMLElement): HTMLElement {
  for (let element = host.parentElement; element; element = element.parentElement) {
    if (element.classList.contains("code-preview-body")) return element;
    const { overflowY } = getComputedStyle(element);
    if (overflowY === "auto" || overflowY === "scroll") return element;
  }
  return host;
}

/** The half-open range of lines to build for the current scroll position. */
export function linesToBuild(
  count: number,
  view: { readonly scrollTop: number; readonly height: number; readonly codeTop: number; readonly lineHeight: number },
): { start: number; end: number } {
  if (view.height <= 0 || view.lineHeight <= 0) return { start: 0, end: Math.min(count, UNMEASURED_LINES) };
  const top = view.scrollTop - view.codeTop;
  const start = Math.max(0, Math.floor(top / view.lineHeight) - MARGIN_LINES);
  const end = Math.min(count, Math.ceil((top + view.height) / view.lineHeight) + MARGIN_LINES);
  return { start: Math.min(start, end), end };
}

/** Keeps the lines in view built in code, following the scroller; returns the teardown. */
function followScroll(
  split: MarkupLines,
  code: HTMLElement,
  scroller: HTMLElement,
  longestLine: number | undefined,
  numberColumns: number,
): () => void {
  const count = split.lines.length;
  // The line number's column (its digits and 18 px of padding) and the line's 18 px right padding.
  if (longestLine !== undefined) code.style.minWidth = `calc(${longestLine + numberColumns}ch + 36px)`;
  let built = { start: 0, end: 0 };
  let lineHeight = DEFAULT_LINE_HEIGHT;
  let frame: number | undefined;
  const build = () => {
    frame = undefined;
    const codeTop = code.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    const wanted = linesToBuild(count, { scrollTop: scroller.scrollTop, height: scroller.clientHeight, codeTop, lineHeight });
    if (wanted.start === built.start && wanted.end === built.end) return;
    built = wanted;
    // The highlighter escapes every character of the file; the markup is its own.
    code.innerHTML = split.lines.slice(wanted.start, wanted.end).join("\n");
    code.style.counterReset = `preview-line ${wanted.start}`;
    code.style.paddingTop = `${wanted.start * lineHeight}px`;
    code.style.paddingBottom = `${(count - wanted.end) * lineHeight}px`;
    const measured = code.firstElementChild?.getBoundingClientRect().height ?? 0;
    if (measured > 0 && Math.abs(measured - lineHeight) > 0.01) {
      lineHeight = measured;
      built = { start: 0, end: 0 };
      build();
    }
  };
  const schedule = () => {
    frame ??= requestAnimationFrame(build);
  };
  build();
  scroller.addEventListener("scroll", schedule, { passive: true });
  const observer = typeof ResizeObserver === "function" ? new ResizeObserver(schedule) : undefined;
  observer?.observe(scroller);
  return () => {
    if (frame !== undefined) cancelAnimationFrame(frame);
    scroller.removeEventListener("scroll", schedule);
    observer?.disconnect();
  };
}

export function HighlightedCode({ markup, longestLine, numberColumns = 4 }: HighlightedCodeProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const host = hostRef.current;
    if (!host) return undefined;
    host.style.setProperty(LINE_NUMBER_COLUMNS, String(numberColumns));
    const split = splitMarkupLines(markup);
    if (!split || split.lines.length <= WHOLE_MARKUP_LINES) {
      // The highlighter escapes every character of the file; the markup is its own.
      host.innerHTML = markup;
      return undefined;
    }
    host.innerHTML = split.open + split.close;
    const code = host.querySelector("code");
    if (!code) return undefined;
    return followScroll(split, code, scrollerOf(host), longestLine, numberColumns);
  }, [markup, longestLine, numberColumns]);
  return <div className="preview-code" ref={hostRef} />;
}
