// One Tab stop for a list of rows: the focused row carries tabIndex 0 and the keys move it. The
// focused row is followed by its key (the relative path), so it stays the same row when rows are
// added or removed around it; when it goes away the focus moves to the nearest sensible row.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from "react";
import { isFocusLost } from "../shared/focusReturn";
import { findRowIndex, rowAt, type RowList } from "../shared/rowList";
import { registerListFocus } from "../shared/listFocus";
import {
  emptyTypeAhead,
  listKeyCommand,
  typeAheadAfter,
  typeAheadTarget,
  type KeyRow,
  type ListCommand,
  type TypeAheadState,
} from "./listKeys";

/** The focused row: its key and where it was last seen. */
export interface ActiveRow {
  readonly key: string | null;
  readonly index: number;
}

export interface RovingOptions<T> {
  readonly items: RowList<T>;
  keyOf(item: T): string;
  nameOf(item: T): string;
  /** The tree's view of a row; absent for a flat list. */
  keyRowOf?(item: T, index: number): KeyRow;
  /** The index to focus when the focused row is gone; by default the row now in its place. */
  nearest?(items: RowList<T>, gone: ActiveRow): number;
  readonly pageRows: number;
  readonly containerRef: RefObject<HTMLElement | null>;
  /** Runs a command other than a move, for the row at command.index. */
  onCommand(command: Exclude<ListCommand, { type: "focus" | "typeAhead" }>, item: T, element: HTMLElement | null): void;
  /** The clock for type-ahead, in milliseconds. */
  now?(): number;
  /** Whether the list takes the focus when it appears while the focus is nowhere. */
  readonly takesLostFocus?: boolean;
  /** Whether the list is the one that layers give the focus back to (the tree, the results); by default it is. */
  readonly registers?: boolean;
}

const clampIndex = (index: number, count: number) => Math.max(0, Math.min(count - 1, index));

/** The index of the focused row in items: found where it was, searched for after a change, or its replacement. */
export function resolveActive<T>(
  items: RowList<T>,
  active: ActiveRow,
  keyOf: (item: T) => string,
  nearest?: (items: RowList<T>, gone: ActiveRow) => number,
): number {
  const count = items.length;
  if (count === 0) return -1;
  if (active.key === null) return clampIndex(active.index, count);
  const there = rowAt(items, active.index);
  if (there !== undefined && keyOf(there) === active.key) return active.index;
  const found = findRowIndex(items, (item) => keyOf(item) === active.key);
  if (found >= 0) return found;
  return clampIndex(nearest ? nearest(items, active) : active.index, count);
}

/** The row element of index inside the list. */
export function rowElement(container: HTMLElement | null, index: number): HTMLElement | null {
  return container?.querySelector<HTMLElement>(`[data-index="${index}"]`) ?? null;
}

/** What the list focus handler reads: the values of the list's latest render. */
interface LatestRows<T> {
  readonly items: RowList<T>;
  keyOf(item: T): string;
  moveTo(index: number): void;
  readonly activeIndex: number;
}

/**
 * The handler that layers give the focus back through. Made outside the hook: it stays registered
 * while the list is shown, and a function made in the hook would hold everything its first render
 * held (the rows, the options and what their functions hold, a whole project tree among them).
 */
function listFocusHandler<T>(
  latest: { readonly current: LatestRows<T> },
  requestedFrom: { current: Element | null | undefined },
): (relativePath: string | null) => boolean {
  return (relativePath) => {
    const { items: rows, keyOf: key, moveTo: move, activeIndex: current } = latest.current;
    if (rows.length === 0) return false;
    const found = relativePath === null ? -1 : findRowIndex(rows, (item) => key(item) === relativePath);
    requestedFrom.current = document.activeElement;
    move(found >= 0 ? found : Math.max(0, current));
    return true;
  };
}

export function useRovingFocus<T>(options: RovingOptions<T>) {
  const { items, keyOf, nearest, containerRef } = options;
  const [active, setActive] = useState<ActiveRow>({ key: null, index: 0 });
  // Bumped to move the DOM focus to the focused row after the next render.
  const [focusRequest, setFocusRequest] = useState(0);
  const handledRequest = useRef(0);
  /**
   * Where the focus was when something outside the list asked for it (a closing menu, the search
   * box); if the focus has gone elsewhere by the time the list renders (a drawer took it), the
   * list leaves it there.
   */
  const requestedFrom = useRef<Element | null | undefined>(undefined);
  const typeAhead = useRef<TypeAheadState>(emptyTypeAhead);
  /** The row element that last had the focus, to notice when it is taken away with the focus. */
  const focusedElement = useRef<HTMLElement | null>(null);

  const activeIndex = useMemo(() => resolveActive(items, active, keyOf, nearest), [items, active, keyOf, nearest]);
  const activeItem = activeIndex >= 0 ? rowAt(items, activeIndex) : undefined;
  const activeKey = activeItem === undefined ? null : keyOf(activeItem);

  const moveTo = useCallback(
    (index: number) => {
      const item = rowAt(items, index);
      if (item === undefined) return;
      setActive({ key: keyOf(item), index });
      setFocusRequest((count) => count + 1);
    },
    [items, keyOf],
  );

  // Follow the focused row to where it is now, or to its replacement, once.
  useLayoutEffect(() => {
    if (active.key !== null && activeIndex >= 0 && (activeKey !== active.key || activeIndex !== active.index)) {
      setActive({ key: activeKey, index: activeIndex });
    }
  }, [active, activeKey, activeIndex]);

  // The DOM focus follows a move, and comes back when its row was taken away with it.
  useLayoutEffect(() => {
    const container = containerRef.current;
    let wanted = focusRequest !== handledRequest.current;
    handledRequest.current = focusRequest;
    const from = requestedFrom.current;
    requestedFrom.current = undefined;
    if (wanted && from !== undefined && document.activeElement !== from && !isFocusLost()) wanted = false;
    const lost =
      focusedElement.current !== null &&
      !focusedElement.current.isConnected &&
      (document.activeElement === null || document.activeElement === document.body);
    if (!wanted && !lost) return;
    const element = rowElement(container, activeIndex);
    if (element === null) return;
    element.focus({ preventScroll: true });
    // A move shows the row; a focus brought back after its element was replaced leaves the scroll alone.
    if (wanted) element.scrollIntoView?.({ block: "nearest" });
    focusedElement.current = element;
  });

  // A list that appears while the focus is nowhere (a project opened from the keyboard, the
  // search view giving way to the tree after its row had the focus) takes it, once its first frame
  // is drawn: focusing a row has the engine style and lay out the fresh rows at once, and a
  // project's first rows would be laid out in the task that made them.
  const takesLostFocus = options.takesLostFocus ?? false;
  useEffect(() => {
    if (!takesLostFocus) return undefined;
    const frame = requestAnimationFrame(() => {
      if (!isFocusLost()) return;
      // Focus given elsewhere before the list renders again (typing into the search box) stays there.
      requestedFrom.current = document.activeElement;
      setFocusRequest((count) => count + 1);
    });
    return () => cancelAnimationFrame(frame);
  }, [takesLostFocus]);

  // The latest values for the list focus handler, which stays registered while the list is shown.
  const latest = useRef({ items, keyOf, moveTo, activeIndex });
  latest.current = { items, keyOf, moveTo, activeIndex };
  const registers = options.registers ?? true;
  useEffect(() => (registers ? registerListFocus(listFocusHandler(latest, requestedFrom)) : undefined), [registers]);

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    const target = event.target as HTMLElement;
    if (target.dataset.index === undefined || event.nativeEvent.isComposing) return;
    const context = {
      count: items.length,
      active: activeIndex,
      pageRows: options.pageRows,
      rowAt: (index: number) =>
        options.keyRowOf?.(rowAt(items, index) as T, index) ?? { isDirectory: false, canExpand: false, isExpanded: false, parent: -1 },
    };
    const command = listKeyCommand(event, context, options.keyRowOf !== undefined);
    if (command === null) return;
    event.preventDefault();
    // Letters typed before another key or before the focus left the list start no prefix with later ones.
    if (command.type !== "typeAhead") typeAhead.current = emptyTypeAhead;
    if (command.type === "focus") {
      moveTo(command.index);
    } else if (command.type === "typeAhead") {
      typeAhead.current = typeAheadAfter(typeAhead.current, command.text, options.now?.() ?? Date.now());
      const target = typeAheadTarget(typeAhead.current.text, items.length, activeIndex, (index) =>
        options.nameOf(rowAt(items, index) as T),
      );
      if (target >= 0) moveTo(target);
    } else {
      const item = rowAt(items, command.index);
      if (item !== undefined) options.onCommand(command, item, rowElement(containerRef.current, command.index));
    }
  };

  /** A row took the focus (a click, the Tab key): it becomes the focused row. */
  const onFocus = (event: { target: EventTarget; relatedTarget?: EventTarget | null }) => {
    const target = event.target as HTMLElement;
    const from = event.relatedTarget;
    if (!(from instanceof Node && containerRef.current?.contains(from))) typeAhead.current = emptyTypeAhead;
    // The list itself took the focus (a click beside the rows): hand it to the focused row.
    if (target === containerRef.current) {
      setFocusRequest((count) => count + 1);
      return;
    }
    const index = target.dataset?.index === undefined ? -1 : Number(target.dataset.index);
    const item = rowAt(items, index);
    if (item === undefined) return;
    focusedElement.current = target;
    const key = keyOf(item);
    if (key !== active.key || index !== active.index) setActive({ key, index });
  };

  return { activeIndex, onKeyDown, onFocus, moveTo };
}
