// Runs a handler when the page's shortcut for an action is pressed anywhere in the window. Keys
// that a control has already handled (default prevented), held-down repeats, and every shortcut
// while a modal dialog is open are left alone.
import { useEffect, useRef } from "react";
import { pageShortcutFor, type ShortcutAction } from "./shortcuts";

export function isModalOpen(doc: Document): boolean {
  return doc.querySelector("[aria-modal='true']") !== null;
}

export function useShortcut(action: ShortcutAction, handler: () => void, isEnabled = true): void {
  const handlerRef = useRef(handler);
  useEffect(() => {
    handlerRef.current = handler;
  });
  useEffect(() => {
    if (!isEnabled) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.repeat || event.isComposing) return;
      if (pageShortcutFor(event, event.target) !== action) return;
      if (isModalOpen(document)) return;
      event.preventDefault();
      handlerRef.current();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [action, isEnabled]);
}
