// Where the focus goes when what held it closes or disappears: never the page body.

/** True when the focus is nowhere (the body), or inside `root`, or on an element no longer shown. */
export function isFocusLost(root?: Element | null): boolean {
  const active = document.activeElement;
  if (active === null || active === document.body || active === document.documentElement) return true;
  if (!active.isConnected) return true;
  return root != null && root.contains(active);
}

/** Controls that make a sensible home for a lost focus, best first. */
const FALLBACKS = [
  '[role="tree"] [role="treeitem"][tabindex="0"]',
  '[role="listbox"] [role="option"][tabindex="0"]',
  ".search-box input:not(:disabled)",
  ".empty-state button",
  ".scan-status button",
  "main button:not(:disabled)",
  "button:not(:disabled)",
];

/** Focuses the first sensible control on the page; false when there is none. */
export function focusFallback(): boolean {
  for (const selector of FALLBACKS) {
    const element = document.querySelector<HTMLElement>(selector);
    if (element !== null) {
      element.focus({ preventScroll: selector.startsWith("[role") ? false : true });
      if (document.activeElement === element) return true;
    }
  }
  return false;
}

/**
 * Hands the focus on when the layer at `root` closes: to what `target` focuses (answering whether
 * it did), else to the fallback, but only while the focus was in the layer or is lost, so that a
 * click that took the focus elsewhere keeps it there.
 */
export function returnFocus(root: Element | null, target: () => boolean): void {
  if (!isFocusLost(root)) return;
  if (target() && !isFocusLost(root)) return;
  focusFallback();
}
