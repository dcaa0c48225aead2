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

type Formatter = (paths: readonly string[]) => string[];

const formatters: Record<CopyFormat, Formatter> = {
  agent_context: (paths) => ["Relevant project paths:", ...paths.map((path) => `- ${path}`)],
  raw: (paths) => [...paths],
  markdown_bullets: (paths) => paths.map((path) => `- ${path}`),
  backticks: (paths) => paths.map((path) => `\`${path}\``),
  xml_agent_block: (paths) => [
    "<project_paths>",
    ...paths.map((path) => `  <path>${escapeXml(path)}</path>`),
    "</project_paths>",
  ],
};

/** The relative paths as one text in the format, lines joined by line feeds; unknown formats give raw paths. */
export function formatPaths(paths: readonly string[], format: CopyFormat | string): string {
  const formatter = isCopyFormat(format) ? formatters[format] : formatters.raw;
  return formatter(paths).join("\n");
}
