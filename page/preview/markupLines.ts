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
