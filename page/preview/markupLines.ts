// Highlighted markup taken apart at its line breaks, so that a long file's lines can reach the
// document a few at a time and two passes' markup can be joined. The highlighter's markup is one `pre` and one `code` around line
// spans separated by LF; file text never holds a raw LF inside a line (it is a line break), so
// splitting there always cuts between whole line spans.

export interface MarkupLines {
  /** Everything up to and including the `code` start tag. */
  readonly open: string;
  /** Each line span's markup, in order. */
  readonly lines: readonly string[];
  /** The closing tags after the last line. */
  readonly close: string;
}

const CODE_OPEN = "<code>";
const CLOSE = "</code></pre>";

/** The markup's lines, or null when it is not of the highlighter's shape. */
export function splitMarkupLines(markup: string): MarkupLines | null {
  const start = markup.indexOf(CODE_OPEN);
  if (start < 0 || !markup.endsWith(CLOSE)) return null;
  const bodyStart = start + CODE_OPEN.length;
  const body = markup.slice(bodyStart, markup.length - CLOSE.length);
  return { open: markup.slice(0, bodyStart), lines: body === "" ? [] : body.split("\n"), close: CLOSE };
}

/** A file's highlighted markup as far as it has come: the lines so far, and whether they are all. */
export interface ArrivingMarkup extends MarkupLines {
  /** Names the highlighting run, so that a view can tell more lines of the same file from another file. */
  readonly run: number;
  readonly complete: boolean;
}

/** The markup so far followed by a further run of lines (the first run brings the tags around them). */
export function withPart(soFar: ArrivingMarkup | null, part: MarkupLines, run: number): ArrivingMarkup {
  if (soFar === null) return { open: part.open, lines: [...part.lines], close: part.close, run, complete: false };
  return { ...soFar, lines: [...soFar.lines, ...part.lines] };
}

/** The lines cut into runs of at most size, in order; no lines give one empty run. */
export function runsOf<T>(lines: readonly T[], size: number): T[][] {
  if (lines.length === 0) return [[]];
  const runs: T[][] = [];
  for (let at = 0; at < lines.length; at += size) runs.push(lines.slice(at, at + size));
  return runs;
}
