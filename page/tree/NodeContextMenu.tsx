// The menu of a tree row or search result: copy its relative path, open it, edit it. Up and Down
// move between the items, Home and End go to the ends, a letter goes to the item it starts, Enter
// and Space choose; Escape (the topmost layer's key) and Tab close it, and the focus goes back to
// the row it was opened from.
import { useEffect, useRef, type KeyboardEvent, type RefObject } from "react";
import { Copy, FileCode, FolderOpen, Pencil } from "lucide-react";
import type { ProjectNode } from "../shared/types";
import { returnFocus } from "../shared/focusReturn";
import { useLayer } from "../shared/layers";
import { focusListRow } from "../shared/listFocus";
import { isUnreachable, shownText } from "./invalidNames";

export interface NodeContextMenuProps {
  node: ProjectNode;
  /** Position from the window's left and top edges, already kept inside the window. */
  x: number;
  y: number;
  onCopyRelativePath: (node: ProjectNode) => void;
  onOpen: (node: ProjectNode) => void;
  onEdit: (node: ProjectNode) => void;
  onClose: () => void;
}

/** Closes the menu on a press outside it and when the window loses focus. */
function useDismissListeners(menuRef: RefObject<HTMLElement | null>, onClose: () => void) {
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const menu = menuRef.current;
      if (menu && event.target instanceof Node && menu.contains(event.target)) return;
      closeRef.current();
    };
    const onBlur = () => closeRef.current();
    window.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("blur", onBlur);
    };
  }, [menuRef]);
}

/** The index an item key moves to among items, skipping disabled ones; -1 when the key is not the menu's. */
export function menuKeyTarget(key: string, current: number, items: readonly { text: string; enabled: boolean }[]): number {
  const enabled = items.flatMap((item, index) => (item.enabled ? [index] : []));
  if (enabled.length === 0) return -1;
  const at = enabled.indexOf(current);
  const count = enabled.length;
  if (key === "ArrowDown") return enabled[at < 0 ? 0 : (at + 1) % count] as number;
  if (key === "ArrowUp") return enabled[at < 0 ? count - 1 : (at - 1 + count) % count] as number;
  if (key === "Home") return enabled[0] as number;
  if (key === "End") return enabled[enabled.length - 1] as number;
  if ([...key].length === 1 && key.trim() !== "") {
    const letter = key.toLowerCase();
    const order = [...enabled.slice(at + 1), ...enabled.slice(0, at + 1)];
    return order.find((index) => items[index]?.text.toLowerCase().startsWith(letter)) ?? -1;
  }
  return -1;
}

export function NodeContextMenu({ node, x, y, onCopyRelativePath, onOpen, onEdit, onClose }: NodeContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  useDismissListeners(menuRef, onClose);
  useLayer(onClose);

  // No path text leads to a node whose name (or a folder name above it) is not valid UTF-8:
  // only its folder can be opened in the tree.
  const reachable = !isUnreachable(node);
  const items = [
    { text: "Copy relative path", Icon: Copy, enabled: reachable, action: onCopyRelativePath },
    node.isDirectory
      ? { text: "Open folder", Icon: FolderOpen, enabled: true, action: onOpen }
      : { text: "Open file", Icon: FileCode, enabled: reachable, action: onOpen },
    { text: "Edit file", Icon: Pencil, enabled: !node.isDirectory && reachable, action: onEdit },
  ];
  const itemElements = () => [...(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];

  // Opening takes the focus to the first item; closing gives it back to the row.
  useEffect(() => {
    const menu = menuRef.current;
    (menu?.querySelector<HTMLElement>('[role="menuitem"]:not(:disabled)') ?? menu)?.focus();
    const path = node.relativePath;
    return () => returnFocus(menu, () => focusListRow(path));
  }, [node]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === "Tab") {
      event.preventDefault();
      onClose();
      return;
    }
    const elements = itemElements();
    const current = elements.indexOf(document.activeElement as HTMLElement);
    const target = menuKeyTarget(event.key, current, items);
    if (target < 0) return;
    event.preventDefault();
    elements[target]?.focus();
  };

  return (
    <div
      ref={menuRef}
      className="node-context-menu"
      role="menu"
      tabIndex={-1}
      aria-label={`${shownText(node.relativePath)} actions`}
      style={{ left: x, top: y }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => {
        event.preventDefault();
        event.stopPropagation();
      }}
    >
      {items.map(({ text, Icon, enabled, action }) => (
        <button
          key={text}
          type="button"
          className="node-context-menu-item"
          role="menuitem"
          tabIndex={-1}
          disabled={!enabled}
          onClick={() => action(node)}
        >
          <Icon size={14} aria-hidden="true" />
          <span>{text}</span>
        </button>
      ))}
    </div>
  );
}
