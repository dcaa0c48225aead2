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

type Formatter = (paths: readonly string[]) => string;

/**
 * Each path between `before` and `after`, one a line. One join of the paths as they are: making a
 * string for each line first and joining those costs about twice as much on 100,000 paths.
 */
const eachLine = (paths: readonly string[], before: string, after: string): string =>
  paths.length === 0 ? "" : before + paths.join(`${after}\n${before}`) + after;

const AGENT_HEADING = "Relevant project paths:";

const formatters: Record<CopyFormat, Formatter> = {
  agent_context: (paths) => (paths.length === 0 ? AGENT_HEADING : `${AGENT_HEADING}\n${eachLine(paths, "- ", "")}`),
  raw: (paths) => paths.join("\n"),
  markdown_bullets: (paths) => eachLine(paths, "- ", ""),
  backticks: (paths) => eachLine(paths, "`", "`"),
  xml_agent_block: (paths) =>
    ["<project_paths>", ...paths.map((path) => `  <path>${escapeXml(path)}</path>`), "</project_paths>"].join("\n"),
};

/** The relative paths as one text in the format, lines joined by line feeds; unknown formats give raw paths. */
export function formatPaths(paths: readonly string[], format: CopyFormat | string): string {
  const formatter = isCopyFormat(format) ? formatters[format] : formatters.raw;
  return formatter(paths);
}
