// The way from the search box into jump mode: the list on screen (the tree or the search results)
// registers here, and the search box starts the list's jump mode through it.

/** Starts the list's jump mode; false when the list has no row in view to jump to. */
export type ListJumpHandler = () => boolean;

let current: ListJumpHandler | null = null;

/** Makes `handler` the list that jump mode starts in; returns the undo. */
export function registerListJump(handler: ListJumpHandler): () => void {
  current = handler;
  return () => {
    if (current === handler) current = null;
  };
}

/** Starts jump mode in the list on screen; false when no list is shown or it has no row in view. */
export function startListJump(): boolean {
  return current !== null && current();
}
