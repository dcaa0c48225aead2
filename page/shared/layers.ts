// The layers over the workspace (the context menu, the settings dialog, the preview drawer, a
// running scan) in the order they opened. Escape closes only the topmost one: one window listener
// hands it the key, unless something under the focus already used the key (a search box clearing
// itself, the editor dropping its extra cursors), which marks it with preventDefault.
import { useEffect, useRef } from "react";

interface Layer {
  readonly onEscape: () => void;
}

const stack: Layer[] = [];

function onKeyDown(event: KeyboardEvent): void {
  if (event.key !== "Escape" || event.defaultPrevented || event.isComposing) return;
  const top = stack[stack.length - 1];
  if (top === undefined) return;
  event.preventDefault();
  top.onEscape();
}

/** Puts a layer on top; returns its removal. */
export function pushLayer(onEscape: () => void): () => void {
  const layer: Layer = { onEscape };
  if (stack.length === 0) window.addEventListener("keydown", onKeyDown);
  stack.push(layer);
  return () => {
    const index = stack.indexOf(layer);
    if (index >= 0) stack.splice(index, 1);
    if (stack.length === 0) window.removeEventListener("keydown", onKeyDown);
  };
}

/** How many layers are open; for tests. */
export const openLayerCount = (): number => stack.length;

/** A layer for as long as the component is mounted and `active` holds; Escape calls the latest onEscape. */
export function useLayer(onEscape: () => void, active = true): void {
  const latest = useRef(onEscape);
  useEffect(() => {
    latest.current = onEscape;
  });
  useEffect(() => (active ? pushLayer(() => latest.current()) : undefined), [active]);
}
