// The highlighted view. A long file's markup can hold hundreds of thousands of elements, which the
// web view needs seconds to build; so the first lines go in at once and the rest follow a slice
// per task, keeping the window responsive while they arrive.
import { useLayoutEffect, useRef } from "react";
import { markupOfLines, markupWithFirstLines, splitMarkupLines } from "./markupLines";

/** Lines in the first slice: more than any window shows. */
const FIRST_SLICE_LINES = 300;
/** Lines per later slice, each its own task. */
const SLICE_LINES = 200;

export function HighlightedCode({ markup }: { markup: string }) {
  const hostRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const host = hostRef.current;
    if (!host) return undefined;
    const split = splitMarkupLines(markup);
    // The highlighter escapes every character of the file; the markup is its own.
    host.innerHTML = split ? markupWithFirstLines(split, FIRST_SLICE_LINES) : markup;
    const code = host.querySelector("code");
    if (!split || !code) return undefined;
    let shown = Math.min(FIRST_SLICE_LINES, split.lines.length);
    let timer: number | undefined;
    const appendSlice = () => {
      const end = Math.min(shown + SLICE_LINES, split.lines.length);
      code.insertAdjacentHTML("beforeend", markupOfLines(split, shown, end));
      shown = end;
      if (shown < split.lines.length) timer = window.setTimeout(appendSlice, 0);
    };
    if (shown < split.lines.length) timer = window.setTimeout(appendSlice, 0);
    return () => window.clearTimeout(timer);
  }, [markup]);
  return <div className="preview-code" ref={hostRef} />;
}
