// The preview drawer's words and numbers: sizes, the status line, the reasons on the Edit button,
// and the line separators a saved text is written with.
import type { FilePreview, LineSeparator } from "../shared/types";

/** The host reads at most this much of a file for a preview. */
export const PREVIEW_CAP_BYTES = 256 * 1024;

export type SaveState = "idle" | "saving" | "saved" | "error";

/** Rounds to `decimals` places, an exact half rounding up, and shows exactly that many. */
function fixed(value: number, decimals: number): string {
  const scale = 10 ** decimals;
  return (Math.round(value * scale) / scale).toFixed(decimals);
}

/** A byte count as "1023 B", "1.3 KB", "10 KB" or "3072 MB"; MB is the largest unit. */
export function formatByteSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const kilobytes = bytes / 1024;
  if (kilobytes < 1024) return `${fixed(kilobytes, kilobytes >= 10 ? 0 : 1)} KB`;
  const megabytes = kilobytes / 1024;
  return `${fixed(megabytes, megabytes >= 10 ? 0 : 1)} MB`;
}

/** Every line break (CR LF, lone CR, lone LF) as LF. */
export function toLfLineBreaks(text: string): string {
  return text.replace(/\r\n?/g, "\n");
}

/** Every line break (CR LF, lone CR, lone LF) as LF, then as the file's own separator. */
export function restoreLineSeparators(text: string, separator: LineSeparator | string): string {
  const lf = toLfLineBreaks(text);
  if (separator === "\r\n") return lf.replaceAll("\n", "\r\n");
  if (separator === "\r") return lf.replaceAll("\n", "\r");
  return lf;
}

/** The text a failed save shows: the host's own message, or a fixed sentence when it has none. */
export function saveErrorMessage(failure: unknown): string {
  return typeof failure === "string" && failure.trim() !== "" ? failure : "Could not save file.";
}

/** The host's answer to a save whose file changed on disk since it was read. */
export const CONFLICT_MESSAGE = "File changed on disk. Reload before saving.";
export const isConflictMessage = (message: string): boolean => message === CONFLICT_MESSAGE;
/** The notice that offers the ways past a save conflict. */
export const changedOnDiskNotice = "This file changed on disk since it was opened.";
/** The notice for a shown file that is gone from the disk. */
export const deletedOnDiskNotice = "This file no longer exists on disk.";

export const pendingStatusText = "Opening preview";
export const errorStatusText = "Preview unavailable";

export interface StatusInputs {
  readonly file: FilePreview;
  readonly saveState: SaveState;
  readonly saveMessage: string | null;
  readonly isEditing: boolean;
  readonly isDirty: boolean;
}

/** The status line under the path of a ready file: the first rule that applies. */
export function previewStatusText({ file, saveState, saveMessage, isEditing, isDirty }: StatusInputs): string {
  if (saveState === "saving") return "Saving...";
  if (saveState === "saved") return "Saved";
  if (saveState === "error" && saveMessage) return saveMessage;
  if (isEditing && isDirty) return "Unsaved changes";
  if (isEditing) return "Editing";
  return formatByteSize(file.byteLength) + (file.isTruncated ? " previewed partially" : "");
}

/** Whether the file may be edited: read whole and editable text. */
export const canEditFile = (file: FilePreview | null): boolean =>
  file !== null && file.canEdit && !file.isTruncated;

/** The Edit button's tooltip: its action, or why it is disabled. */
export function editButtonLabel(file: FilePreview): string {
  if (canEditFile(file)) return "Edit file";
  return file.isTruncated ? "Truncated previews cannot be edited" : "Only UTF-8 text files can be edited";
}

/** The notice bars above a ready file's view, in order. */
export function previewNotices(file: FilePreview): string[] {
  const notices: string[] = [];
  if (file.isTruncated) notices.push(`Preview capped at ${formatByteSize(PREVIEW_CAP_BYTES)}.`);
  if (!file.canEdit) notices.push("This file can be previewed but not edited.");
  return notices;
}

/**
 * Columns of the text's widest line (lines split at LF), a tab reaching the next multiple of 8 as the
 * view shows it; other characters count one column each.
 */
export function longestLineOf(text: string): number {
  let longest = 0;
  let column = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === 10) {
      longest = Math.max(longest, column);
      column = 0;
    } else if (code === 9) {
      column += 8 - (column % 8);
    } else if (code < 0xdc00 || code > 0xdfff) {
      column += 1;
    }
  }
  return Math.max(longest, column);
}

/**
 * Digits the line number column is wide enough for: the text's last line number, and at least
 * four, so that short files share one column width.
 */
export function lineNumberColumns(text: string): number {
  return Math.max(4, String(lineCountOf(text)).length);
}

/** The lines of a text with LF line breaks: one more than its line breaks. */
export function lineCountOf(text: string): number {
  let lines = 1;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) lines += 1;
  return lines;
}
