// Highlighted markup taken apart at its line breaks, so that a long file's lines can reach the
// document a slice at a time. The highlighter's markup is one `pre` and one `code` around line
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

/** The markup with only its first `count` lines: what is shown before the rest follows. */
export function markupWithFirstLines({ open, lines, close }: MarkupLines, count: number): string {
  return open + lines.slice(0, count).join("\n") + close;
}

/** The markup of lines `from` up to `to`, to append after the lines before `from`. */
export function markupOfLines({ lines }: MarkupLines, from: number, to: number): string {
  return "\n" + lines.slice(from, to).join("\n");
}
