// Names that are not valid UTF-8. The host keeps them apart by sending each of their stray bytes
// as a lone surrogate (U+DC80..U+DCFF), which no valid name holds: such a node has a path of its
// own, but no text leads the host back to its file (the host refuses lone surrogates in a path).
// So the node is shown with a mark and kept out of ticking, preview, editing and copying, and so
// is everything inside a folder with such a name: no action can reach a different file.

/** The mark on a node whose own name is not valid UTF-8. */
export const invalidNameText = "This name is not valid UTF-8";
/** The mark on a node inside a folder whose name is not valid UTF-8. */
export const invalidFolderNameText = "A folder above has a name that is not valid UTF-8";

const LONE_SURROGATE = /\p{Surrogate}/u;
const LONE_SURROGATES = /\p{Surrogate}/gu;

/** True when the text holds a lone surrogate, i.e. a byte of a name that is not valid UTF-8. */
export function hasInvalidName(text: string): boolean {
  return LONE_SURROGATE.test(text);
}

/** True when nothing may act on the node: its name or a folder name above it is not valid UTF-8. */
export function isUnreachable(node: { readonly relativePath: string }): boolean {
  return hasInvalidName(node.relativePath);
}

/** The node's mark, or null when its path is all valid text. */
export function invalidNameMark(node: { readonly name: string; readonly relativePath: string }): string | null {
  if (hasInvalidName(node.name)) return invalidNameText;
  return hasInvalidName(node.relativePath) ? invalidFolderNameText : null;
}

/** The text to show for a name or path: each stray byte as U+FFFD, one character for one, so lengths keep. */
export function shownText(text: string): string {
  return hasInvalidName(text) ? text.replace(LONE_SURROGATES, "\uFFFD") : text;
}
