// The highlighted view. A long file's markup can hold hundreds of thousands of elements, which the
// web view needs seconds to build; so only the lines in view, and a margin around them, are in the
// document (see lineWindow.ts). The markup arrives a run of lines at a time; the view is as tall as
// the whole file from the start, so lines that arrive below the view change nothing there.
import { useLayoutEffect, useRef } from "react";
import { followScroll, scrollerOf, type LineSource, type LineWindow } from "./lineWindow";
import type { ArrivingMarkup } from "./markupLines";

export { linesToBuild } from "./lineWindow";

/** Up to this many lines the whole markup goes in at once. */
const WHOLE_MARKUP_LINES = 400;

export interface HighlightedCodeProps {
  markup: ArrivingMarkup;
  /** Characters in the file's longest line, so that the view keeps its width whichever lines are built. */
  longestLine?: number;
  /** Digits of the line number column (the file's last line number, at least 4). */
  numberColumns?: number;
  /** The lines the file has, so that the view is as tall as the whole file before all of them arrive. */
  lineCount?: number;
}

/** The custom property that sizes the line number column, in digits. */
export const LINE_NUMBER_COLUMNS = "--line-number-columns";

/** The width that keeps the view as wide as its longest line: the number column and both paddings of 18 px. */
export const codeMinWidth = (longestLine: number, numberColumns: number) => `calc(${longestLine + numberColumns}ch + 36px)`;

function markupSource(lines: readonly string[], total = 0): LineSource {
  return {
    count: lines.length,
    total,
    // The highlighter escapes every character of the file; the markup is its own.
    fill: (code, start, end) => {
      code.innerHTML = lines.slice(start, end).join("\n");
    },
    append: (code, start, end) => code.insertAdjacentHTML("beforeend", `\n${lines.slice(start, end).join("\n")}`),
    lineHeight: (code) => code.firstElementChild?.getBoundingClientRect().height ?? 0,
  };
}

export function HighlightedCode({ markup, longestLine, numberColumns = 4, lineCount }: HighlightedCodeProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const view = useRef<{ run: number; window: LineWindow } | null>(null);
  useLayoutEffect(() => {
    const host = hostRef.current;
    if (!host) return;
    host.style.setProperty(LINE_NUMBER_COLUMNS, String(numberColumns));
    // Busy while more of the file's lines are still to come.
    if (markup.complete) host.removeAttribute("aria-busy");
    else host.setAttribute("aria-busy", "true");
    if (markup.complete && markup.lines.length <= WHOLE_MARKUP_LINES) {
      view.current?.window.stop();
      view.current = null;
      // The highlighter escapes every character of the file; the markup is its own.
      host.innerHTML = markup.open + markup.lines.join("\n") + markup.close;
      return;
    }
    // Until all lines are in, the view takes the file's height from its line count.
    const source = markupSource(markup.lines, markup.complete ? 0 : lineCount);
    if (view.current?.run === markup.run) {
      view.current.window.grow(source);
      return;
    }
    view.current?.window.stop();
    view.current = null;
    host.innerHTML = markup.open + markup.close;
    const code = host.querySelector("code");
    if (!code) return;
    if (longestLine !== undefined) code.style.minWidth = codeMinWidth(longestLine, numberColumns);
    view.current = { run: markup.run, window: followScroll(source, code, scrollerOf(host)) };
  }, [markup, longestLine, numberColumns, lineCount]);
  useLayoutEffect(
    () => () => {
      view.current?.window.stop();
      view.current = null;
    },
    [],
  );
  return <div className="preview-code" ref={hostRef} />;
}
