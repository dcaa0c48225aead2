// The menu of a tree row or search result: copy its relative path, open it, edit it.
import { useEffect, useRef, type RefObject } from "react";
import { Copy, FileCode, FolderOpen, Pencil } from "lucide-react";
import type { ProjectNode } from "../shared/types";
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

/** Closes the menu on a press outside it, on Escape and when the window loses focus. */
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
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") closeRef.current();
    };
    const onBlur = () => closeRef.current();
    window.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("blur", onBlur);
    };
  }, [menuRef]);
}

export function NodeContextMenu({ node, x, y, onCopyRelativePath, onOpen, onEdit, onClose }: NodeContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  useDismissListeners(menuRef, onClose);
  useEffect(() => {
    menuRef.current?.focus();
  }, [node]);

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
  return (
    <div
      ref={menuRef}
      className="node-context-menu"
      role="menu"
      tabIndex={-1}
      aria-label={`${shownText(node.relativePath)} actions`}
      style={{ left: x, top: y }}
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
