// The data a dragged path carries: its four fields as compact JSON under the page's own type,
// and the relative path as plain text for drops into other programs.
import type { SelectedPath } from "../shared/types";
import { isStoredPath } from "./pathGroups";

export const PATH_DRAG_TYPE = "application/x-tessarel-path";

/** The four fields, in this order and nothing else, as compact JSON. */
export function encodePathDragData(path: SelectedPath): string {
  const { name, relativePath, absolutePath, isDirectory } = path;
  return JSON.stringify({ name, relativePath, absolutePath, isDirectory });
}

/** Puts both forms of the path on a drag's data. */
export function writePathDragData(data: DataTransfer, path: SelectedPath): void {
  data.setData(PATH_DRAG_TYPE, encodePathDragData(path));
  data.setData("text/plain", path.relativePath);
}

/** The path a drag carries, with exactly the four fields; nothing for anything else. */
export function decodePathDragData(text: string): SelectedPath | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isStoredPath(value)) return null;
  const { name, relativePath, absolutePath, isDirectory } = value;
  return { name, relativePath, absolutePath, isDirectory };
}
