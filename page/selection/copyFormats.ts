// The five text formats in which selected paths are copied.
export type { SelectedPath } from "../shared/types";

export type CopyFormat = "agent_context" | "raw" | "markdown_bullets" | "backticks" | "xml_agent_block";

/** The formats with their labels, in the order the format select offers them. */
export const copyFormats: readonly { readonly value: CopyFormat; readonly label: string }[] = [
  { value: "agent_context", label: "Agent Context Block" },
  { value: "raw", label: "Raw Paths" },
  { value: "markdown_bullets", label: "Markdown Bullets" },
  { value: "backticks", label: "Backtick Paths" },
  { value: "xml_agent_block", label: "XML Agent Block" },
];

/** The format the page starts with. */
export const defaultCopyFormat: CopyFormat = "agent_context";

export function isCopyFormat(value: unknown): value is CopyFormat {
  return copyFormats.some((format) => format.value === value);
}

// The ampersand goes first so that the entities made by the later steps stay as they are.
const XML_ENTITIES: readonly (readonly [string, string])[] = [
  ["&", "&amp;"],
  ["<", "&lt;"],
  [">", "&gt;"],
  ['"', "&quot;"],
  ["'", "&apos;"],
];

export function escapeXml(text: string): string {
  return XML_ENTITIES.reduce((escaped, [from, to]) => escaped.replaceAll(from, to), text);
}

/**
 * A format as the lines before the paths, the paths' own lines, and the lines after them. The
 * paths' lines of a list cut into pieces, joined by line feeds, are those of the whole list: so
 * a long list can be formatted a piece at a time.
 */
interface Layout {
  readonly head: readonly string[];
  readonly lines: (paths: readonly string[]) => string;
  readonly tail: readonly string[];
}

/**
 * Each path between `before` and `after`, one a line. One join of the paths as they are: making a
 * string for each line first and joining those costs about twice as much on 100,000 paths.
 */
const eachLine =
  (before: string, after: string) =>
  (paths: readonly string[]): string =>
    before + paths.join(`${after}\n${before}`) + after;

const layouts: Record<CopyFormat, Layout> = {
  agent_context: { head: ["Relevant project paths:"], lines: eachLine("- ", ""), tail: [] },
  raw: { head: [], lines: (paths) => paths.join("\n"), tail: [] },
  markdown_bullets: { head: [], lines: eachLine("- ", ""), tail: [] },
  backticks: { head: [], lines: eachLine("`", "`"), tail: [] },
  xml_agent_block: {
    head: ["<project_paths>"],
    lines: (paths) => paths.map((path) => `  <path>${escapeXml(path)}</path>`).join("\n"),
    tail: ["</project_paths>"],
  },
};

const layoutOf = (format: CopyFormat | string): Layout => layouts[isCopyFormat(format) ? format : "raw"];

/** The lines of a non-empty piece of the relative paths in the format, joined by line feeds. */
export function formatPathLines(paths: readonly string[], format: CopyFormat | string): string {
  return layoutOf(format).lines(paths);
}

/** The lines a format puts before and after the paths' lines. */
export function layoutLines(format: CopyFormat | string): { head: readonly string[]; tail: readonly string[] } {
  const { head, tail } = layoutOf(format);
  return { head, tail };
}

/** The whole text from the lines of each non-empty piece of the paths, in order (formatPathLines). */
export function joinPathLines(pieces: readonly string[], format: CopyFormat | string): string {
  const { head, tail } = layoutOf(format);
  return [...head, ...pieces, ...tail].join("\n");
}

/** The relative paths as one text in the format, lines joined by line feeds; unknown formats give raw paths. */
export function formatPaths(paths: readonly string[], format: CopyFormat | string): string {
  return joinPathLines(paths.length === 0 ? [] : [formatPathLines(paths, format)], format);
}
