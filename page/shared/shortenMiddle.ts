// Long labels shortened in the middle, so that both the start and the end of a path stay readable.

/**
 * The text whole when it has at most `maxLength` characters (code points), else its start and its end around
 * one "…", together `maxLength` characters; the end gets the larger half, where a path's name is.
 */
export function shortenMiddle(text: string, maxLength: number): string {
  const characters = Array.from(text);
  if (characters.length <= maxLength) return text;
  if (maxLength <= 1) return "…".slice(0, maxLength);
  const kept = maxLength - 1;
  const head = Math.floor(kept / 2);
  return characters.slice(0, head).join("") + "…" + characters.slice(characters.length - (kept - head)).join("");
}
