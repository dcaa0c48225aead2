// Jump mode of a list: Ctrl+J (in the list, or in the search box through the list's registration)
// gives every row in view a mark; typing a row's mark moves the focus to it (focus only, nothing is
// ticked or opened). A mark is one key press (a chord counts as one), or, only on a list too tall
// for those, Space and one more. Escape or any other key (which then does nothing else), a pointer
// press, scrolling, the window losing the focus or the rows changing leave the mode with the focus
// where it was.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type RefObject } from "react";
import { registerListJump } from "../shared/listJump";
import { rowAt, type RowList } from "../shared/rowList";
import { isShortcut } from "../shared/shortcuts";
import { assignJumpHints, hintLabelOf, stepHint, type JumpHint, type RowBox } from "./jumpHints";

/** Keys that are only held with another: pressing one (Shift for a capital hint) keeps the mode. */
const HELD_KEYS = new Set([
  "Shift",
  "Control",
  "Alt",
  "AltGraph",
  "Meta",
  "OS",
  "Super",
  "Hyper",
  "Fn",
  "FnLock",
  "CapsLock",
  "NumLock",
  "ScrollLock",
  "Symbol",
  "SymbolLock",
]);

export interface JumpOptions<T> {
  readonly items: RowList<T>;
  keyOf(item: T): string;
  /** The scrolling element: a row is in view when it shows inside this element's box. */
  readonly scrollRef: RefObject<HTMLElement | null>;
  /** Moves the list's focus to the row at index. */
  moveTo(index: number): void;
}

/** What screen readers hear when the mode starts. */
export function jumpAnnouncement(count: number): string {
  return `Jump mode: ${count} ${count === 1 ? "row" : "rows"} marked. Type a row's key to move to it, or Escape to stay.`;
}

/** The rows built inside scroller, each with its key and where it is on screen. */
function measureRows<T>(scroller: HTMLElement, items: RowList<T>, keyOf: (item: T) => string): RowBox[] {
  const boxes: RowBox[] = [];
  for (const element of scroller.querySelectorAll<HTMLElement>("[data-index]")) {
    const index = Number(element.dataset.index);
    const item = rowAt(items, index);
    if (item === undefined) continue;
    const box = element.getBoundingClientRect();
    boxes.push({ key: keyOf(item), index, top: box.top, bottom: box.bottom });
  }
  return boxes;
}

export function useJumpHints<T>({ items, keyOf, scrollRef, moveTo }: JumpOptions<T>) {
  const [hints, setHints] = useState<readonly JumpHint[] | null>(null);
  const latest = useRef({ items, keyOf, moveTo });
  latest.current = { items, keyOf, moveTo };

  const start = useCallback((): boolean => {
    const scroller = scrollRef.current;
    if (scroller === null) return false;
    const { items: rows, keyOf: key } = latest.current;
    const view = scroller.getBoundingClientRect();
    const next = assignJumpHints(measureRows(scroller, rows, key), { top: view.top, bottom: view.bottom });
    setHints(next.length === 0 ? null : next);
    return next.length > 0;
  }, [scrollRef]);

  useEffect(() => registerListJump(start), [start]);

  // The hints belong to the rows as they were measured: new rows end the mode.
  useEffect(() => setHints(null), [items]);

  useEffect(() => {
    if (hints === null) return undefined;
    const scroller = scrollRef.current;
    const leave = () => setHints(null);
    // The presses of a mark of two presses typed so far.
    let typed = "";
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.isComposing || HELD_KEYS.has(event.key)) return;
      const isChord = isShortcut(event, "jumpToRow");
      if (isChord && event.repeat) {
        event.preventDefault();
        event.stopPropagation();
        return;
      }
      const step = stepHint(hints, typed, hintLabelOf(event));
      // Whatever the key, it only ends the mode, goes on with a mark, or jumps: a mistyped mark
      // types nothing, an Escape clears nothing, and the focus stays where it was.
      event.preventDefault();
      event.stopPropagation();
      if (step.kind === "more") {
        typed = step.typed;
        // The marks stay as they are; those the press did not start fade.
        scroller?.classList.add("jump-waiting");
        return;
      }
      leave();
      if (step.kind === "leave") return;
      const { hint } = step;
      const { items: rows, keyOf: key, moveTo: move } = latest.current;
      const row = rowAt(rows, hint.index);
      if (row !== undefined && key(row) === hint.key) move(hint.index);
    };
    window.addEventListener("keydown", onKeyDown, true);
    window.addEventListener("pointerdown", leave, true);
    window.addEventListener("blur", leave);
    scroller?.addEventListener("scroll", leave);
    return () => {
      scroller?.classList.remove("jump-waiting");
      window.removeEventListener("keydown", onKeyDown, true);
      window.removeEventListener("pointerdown", leave, true);
      window.removeEventListener("blur", leave);
      scroller?.removeEventListener("scroll", leave);
    };
  }, [hints, scrollRef]);

  const hintByKey = useMemo(() => new Map(hints?.map((hint) => [hint.key, hint.label])), [hints]);

  /** Ctrl+J on a row of the list: starts the mode. True when the key was the mode's. */
  const onKeyDown = (event: ReactKeyboardEvent): boolean => {
    if (event.nativeEvent.isComposing || !isShortcut(event, "jumpToRow")) return false;
    event.preventDefault();
    if (!event.repeat) start();
    return true;
  };

  return {
    /** The hint shown beside the row of key, if it has one. */
    hintOf: (key: string): string | undefined => hintByKey.get(key),
    announcement: hints === null ? "" : jumpAnnouncement(hints.length),
    onKeyDown,
  };
}
