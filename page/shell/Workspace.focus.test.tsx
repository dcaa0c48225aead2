// The workspace by keyboard: layers that Escape closes one at a time, and where the focus goes
// when each of them opens and closes.
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ProjectNode } from "../shared/types";
import { file, folder } from "../tree/treeFixture";
import { createFakeHost, type FakeHost } from "./fakeHost";
import { Workspace } from "./Workspace";

const fake = vi.hoisted(() => ({ host: undefined as FakeHost | undefined }));
const clipboard = vi.hoisted(() => ({ writes: [] as string[] }));

vi.mock("../shared/host", () => {
  const call = (command: string) => () => (fake.host as FakeHost).invoke(command);
  return {
    isNativeRuntime: true,
    invoke: (command: string, args?: Record<string, unknown>) => (fake.host as FakeHost).invoke(command, args),
    startDragging: call("window:start_dragging"),
    minimizeWindow: call("window:minimize"),
    maximizeWindow: call("window:maximize"),
    unmaximizeWindow: call("window:unmaximize"),
    closeWindow: call("window:close"),
    isWindowMaximized: call("window:is_maximized"),
    takeOpenRequest: call("window:take_open_request"),
    onHostEvent: () => () => undefined,
    answerHostRequests: () => () => undefined,
  };
});

vi.mock("../selection/clipboard", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../selection/clipboard")>()),
  writeClipboardText: async (text: string) => void clipboard.writes.push(text),
}));

const TREE: ProjectNode[] = [
  folder("src", [file("src/app.ts"), file("src/util.ts")]),
  folder("docs", [file("docs/guide.md")]),
  file("README.md"),
];

let host: FakeHost;

beforeEach(() => {
  host = createFakeHost();
  host.projects.set("/p", TREE);
  host.files.set("/p|src/util.ts", "export const x = 1;\n");
  host.files.set("/p|README.md", "# Hello\n");
  fake.host = host;
  clipboard.writes = [];
  localStorage.clear();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(() => vi.restoreAllMocks());

const focused = () => document.activeElement as HTMLElement;
const focusedRowName = () => focused().closest('[role="treeitem"]')?.querySelector(".node-name")?.textContent ?? null;
const drawer = () => screen.queryByRole("complementary", { name: "File preview" });

async function openProjectAndFocusTree() {
  host.pickerAnswers.push("/p");
  render(<Workspace />);
  await userEvent.click(screen.getByRole("button", { name: "Open" }));
  await screen.findByRole("tree", { name: "Project tree" });
  await userEvent.click(screen.getByPlaceholderText("Find paths or groups"));
  await userEvent.keyboard("{ArrowDown}");
  expect(focusedRowName()).toBe("src");
}

/** Down to src/util.ts, opening src on the way. */
async function focusUtil() {
  await userEvent.keyboard("{ArrowRight}{ArrowRight}{ArrowDown}");
  expect(focusedRowName()).toBe("util.ts");
}

describe("focus and layers by keyboard", () => {
  it("opens a row's menu on its first item and gives the focus back to the row after Escape or an item", async () => {
    await openProjectAndFocusTree();
    await focusUtil();
    await userEvent.keyboard("{Shift>}{F10}{/Shift}");
    expect(screen.getByRole("menu", { name: "src/util.ts actions" })).toBeInTheDocument();
    expect(focused()).toHaveTextContent("Copy relative path");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    expect(focusedRowName()).toBe("util.ts");

    await userEvent.keyboard("{ContextMenu}{Enter}");
    await waitFor(() => expect(clipboard.writes).toEqual(["src/util.ts"]));
    expect(focusedRowName()).toBe("util.ts");
  });

  it("leaves the focus in the preview that the menu's Open file opened", async () => {
    await openProjectAndFocusTree();
    await focusUtil();
    await userEvent.keyboard("{ContextMenu}{ArrowDown}{Enter}");
    await waitFor(() => expect(drawer()).toHaveFocus());
    await userEvent.keyboard("{Escape}");
    expect(focusedRowName()).toBe("util.ts");
  });

  it("moves the focus into the preview on Enter and back to the file's row on Escape", async () => {
    await openProjectAndFocusTree();
    await focusUtil();
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(drawer()).toHaveFocus());
    // Enter previews without ticking.
    expect(screen.getByText("Selection is empty.")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(drawer()).toBeNull();
    expect(focusedRowName()).toBe("util.ts");
  });

  it("closes only the topmost layer on each Escape: menu, then dialog, then drawer", async () => {
    await openProjectAndFocusTree();
    await userEvent.keyboard("{End}{Enter}");
    await waitFor(() => expect(drawer()).toHaveFocus());
    await userEvent.click(screen.getByRole("button", { name: "Open settings" }));
    expect(screen.getByRole("dialog", { name: "Settings" })).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();
    expect(drawer()).not.toBeNull();
    expect(focused()).toHaveAccessibleName("Open settings");

    // Back to the file's row by pointer (a click ticks it), then its menu by key.
    await userEvent.click(document.querySelector('.tree-node-main[title="README.md"]') as HTMLElement);
    await userEvent.keyboard("{ContextMenu}");
    expect(screen.getByRole("menu")).toBeInTheDocument();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    expect(drawer()).not.toBeNull();
    await userEvent.keyboard("{Escape}");
    expect(drawer()).toBeNull();
    expect(focusedRowName()).toBe("README.md");
  });

  it("keeps Tab inside the settings dialog and returns the focus to the Settings button", async () => {
    await openProjectAndFocusTree();
    await userEvent.click(screen.getByRole("button", { name: "Open settings" }));
    const dialog = screen.getByRole("dialog", { name: "Settings" });
    const seen = new Set<Element>();
    for (let press = 0; press < 12; press += 1) {
      await userEvent.tab();
      expect(dialog).toContainElement(focused());
      seen.add(focused());
    }
    expect(seen.size).toBeGreaterThan(2);
    for (let press = 0; press < 12; press += 1) {
      await userEvent.tab({ shift: true });
      expect(dialog).toContainElement(focused());
    }
    await userEvent.click(screen.getByRole("button", { name: "Close settings" }));
    expect(focused()).toHaveAccessibleName("Open settings");
  });

  it("leaves the focus on the folder's row when the focused row's folder is closed by its caret", async () => {
    await openProjectAndFocusTree();
    await focusUtil();
    await userEvent.click(screen.getByTitle("Collapse src"));
    expect(focused()).not.toBe(document.body);
    expect(focusedRowName()).toBe("src");
  });
});
