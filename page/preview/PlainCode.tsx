// The plain view, shown until the colours arrive (or if they cannot be made). A short file goes in
// whole; a long one, like the highlighted view, holds only the lines in view and a margin (see
// lineWindow.ts), so a quarter of a megabyte of text never has to be laid out in one piece.
import { useLayoutEffect, useMemo, useRef, type CSSProperties } from "react";
import { LINE_NUMBER_COLUMNS } from "./HighlightedCode";
import { followScroll, scrollerOf, type LineSource } from "./lineWindow";

/** Up to this many lines the whole text goes in at once. */
const WHOLE_TEXT_LINES = 400;

export interface PlainCodeProps {
  /** The file's text. */
  text: string;
  /** Characters in the file's longest line, so that the view keeps its width whichever lines are built. */
  longestLine?: number;
  /** Digits of the line number column, by which the text is indented. */
  numberColumns: number;
}

function textSource(lines: readonly string[]): LineSource {
  return {
    count: lines.length,
    fill: (code, start, end) => {
      code.textContent = lines.slice(start, end).join("\n");
    },
    append: (code, start, end) => code.append(`\n${lines.slice(start, end).join("\n")}`),
    lineHeight: (code) => {
      const height = Number.parseFloat(getComputedStyle(code).lineHeight);
      return Number.isFinite(height) ? height : 0;
    },
  };
}

export function PlainCode({ text, numberColumns, longestLine }: PlainCodeProps) {
  // CR LF is one break, and so is a lone CR, as in the highlighted view.
  const lines = useMemo(() => text.split(/\r\n|\r|\n/), [text]);
  const isWhole = lines.length <= WHOLE_TEXT_LINES;
  const codeRef = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const code = codeRef.current;
    if (!code || isWhole) return undefined;
    const window = followScroll(textSource(lines), code, scrollerOf(code));
    return () => window.stop();
  }, [lines, isWhole]);
  return (
    // Indented by the number column, so the text stays put when the colours arrive.
    // Focusable like the coloured view's, so that its keys (scrolling, Select All) reach it.
    // eslint-disable-next-line jsx-a11y/no-noninteractive-tabindex
    <pre className="preview-plain-code" tabIndex={0} style={{ [LINE_NUMBER_COLUMNS]: numberColumns } as CSSProperties}>
      <code
        ref={codeRef}
        // Built a part at a time, the code is a block whose padding stands for the lines not built.
        style={isWhole ? undefined : { display: "block", minWidth: longestLine === undefined ? undefined : `${longestLine}ch` }}
      >
        {isWhole ? text : null}
      </code>
    </pre>
  );
}
