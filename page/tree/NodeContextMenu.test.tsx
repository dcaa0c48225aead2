import { act, createEvent, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { ProjectNode } from "../shared/types";
import { file, folder } from "./treeFixture";
import { NodeContextMenu } from "./NodeContextMenu";

function renderMenu(node: ProjectNode) {
  const handlers = { onCopyRelativePath: vi.fn(), onOpen: vi.fn(), onEdit: vi.fn(), onClose: vi.fn() };
  const view = render(
    <>
      <button type="button">outside</button>
      <NodeContextMenu node={node} x={40} y={60} {...handlers} />
    </>,
  );
  return { handlers, ...view };
}

describe("NodeContextMenu", () => {
  it("is a menu at its place, named after the node, with the focus on its first item", () => {
    renderMenu(file("src/app.ts"));
    const menu = screen.getByRole("menu", { name: "src/app.ts actions" });
    expect(menu).toHaveClass("node-context-menu");
    expect(screen.getByRole("menuitem", { name: "Copy relative path" })).toHaveFocus();
    expect(menu).toHaveAttribute("tabindex", "-1");
    expect(menu.style.left).toBe("40px");
    expect(menu.style.top).toBe("60px");
  });

  it.each([
    [file("src/app.ts"), ["Copy relative path", "Open file", "Edit file"], [true, true, true]],
    [folder("src"), ["Copy relative path", "Open folder", "Edit file"], [true, true, false]],
    // Names that are not valid UTF-8 (a lone surrogate for each stray byte): only a folder opens.
    [file("bad\udcff.txt"), ["Copy relative path", "Open file", "Edit file"], [false, false, false]],
    [file("d\udce9/inner.txt"), ["Copy relative path", "Open file", "Edit file"], [false, false, false]],
    [folder("d\udce9"), ["Copy relative path", "Open folder", "Edit file"], [false, true, false]],
  ])("offers the items for %o", (node, texts, enabled) => {
    renderMenu(node);
    const items = screen.getAllByRole("menuitem");
    expect(items.map((item) => item.textContent)).toEqual(texts);
    expect(items.map((item) => !(item as HTMLButtonElement).disabled)).toEqual(enabled);
    items.forEach((item) => expect(item).toHaveClass("node-context-menu-item"));
  });

  it("calls each item's action with the node", async () => {
    const node = file("src/app.ts");
    const { handlers } = renderMenu(node);
    for (const [text, handler] of [
      ["Copy relative path", handlers.onCopyRelativePath],
      ["Open file", handlers.onOpen],
      ["Edit file", handlers.onEdit],
    ] as const) {
      await userEvent.click(screen.getByRole("menuitem", { name: text }));
      expect(handler).toHaveBeenCalledWith(node);
    }
    expect(handlers.onClose).not.toHaveBeenCalled();
  });

  it("closes on a press outside, on Escape and when the window loses focus, not on a press inside", async () => {
    const { handlers, unmount } = renderMenu(folder("src"));
    await userEvent.pointer({ keys: "[MouseLeft>]", target: screen.getByRole("menu") });
    expect(handlers.onClose).not.toHaveBeenCalled();
    await userEvent.pointer({ keys: "[MouseRight>]", target: screen.getByText("outside") });
    expect(handlers.onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(handlers.onClose).toHaveBeenCalledTimes(2);
    act(() => void window.dispatchEvent(new FocusEvent("blur")));
    expect(handlers.onClose).toHaveBeenCalledTimes(3);
    unmount();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(handlers.onClose).toHaveBeenCalledTimes(3);
  });

  it("moves between its enabled items by arrows, Home, End and letters, and chooses with Enter", async () => {
    const node = folder("src");
    const { handlers } = renderMenu(node);
    const focused = () => (document.activeElement as HTMLElement).textContent;
    const steps: [string, string][] = [
      ["{ArrowDown}", "Open folder"],
      ["{ArrowDown}", "Copy relative path"], // Edit file is disabled for a folder: skipped, and round
      ["{ArrowUp}", "Open folder"],
      ["{Home}", "Copy relative path"],
      ["{End}", "Open folder"],
      ["c", "Copy relative path"],
      ["o", "Open folder"],
      ["e", "Open folder"], // no enabled item starts with e
    ];
    for (const [keys, expected] of steps) {
      await userEvent.keyboard(keys);
      expect(focused()).toBe(expected);
    }
    await userEvent.keyboard("{Enter}");
    expect(handlers.onOpen).toHaveBeenCalledWith(node);
  });

  it("closes on Tab", async () => {
    const { handlers } = renderMenu(file("a.ts"));
    await userEvent.keyboard("{Tab}");
    expect(handlers.onClose).toHaveBeenCalledTimes(1);
  });

  it("keeps the web view's own menu from opening over it", () => {
    renderMenu(folder("src"));
    const event = createEvent.contextMenu(screen.getByRole("menuitem", { name: "Open folder" }));
    fireEvent(screen.getByRole("menuitem", { name: "Open folder" }), event);
    expect(event.defaultPrevented).toBe(true);
  });
});
