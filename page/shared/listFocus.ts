// The way back to the rows: the list on screen (the tree or the search results) registers here,
// and layers that close (the context menu, the preview drawer) hand the focus back through it.

/** Focuses the row of `relativePath`, or the list's focused row when that row is not shown or the path is null. */
export type ListFocusHandler = (relativePath: string | null) => boolean;

let current: ListFocusHandler | null = null;

/** Makes `handler` the list that takes the focus back; returns the undo. */
export function registerListFocus(handler: ListFocusHandler): () => void {
  current = handler;
  return () => {
    if (current === handler) current = null;
  };
}

/** Focuses a row of the list on screen; false when no list is shown. */
export function focusListRow(relativePath: string | null = null): boolean {
  return current !== null && current(relativePath);
}
