// The workspace keeps unsaved file edits from being dropped without a question: another project,
// the window's close by any route, and reading the file again.
// The drawer is a stand-in that reports edits and asks for a reload like the real one.
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { HostRequests } from "../shared/host";
import type { PreviewState } from "../shared/types";
import { file } from "../tree/treeFixture";
import { createFakeHost, type FakeHost } from "./fakeHost";
import { Workspace } from "./Workspace";

const fake = vi.hoisted(() => ({ host: undefined as unknown as FakeHost, requests: undefined as HostRequests | undefined }));

vi.mock("../shared/host", () => ({
  isNativeRuntime: true,
  invoke: (command: string, args?: Record<string, unknown>) => fake.host.invoke(command, args),
  startDragging: () => fake.host.invoke("window:start_dragging"),
  minimizeWindow: () => fake.host.invoke("window:minimize"),
  maximizeWindow: () => fake.host.invoke("window:maximize"),
  unmaximizeWindow: () => fake.host.invoke("window:unmaximize"),
  closeWindow: () => fake.host.invoke("window:close"),
  isWindowMaximized: () => fake.host.invoke("window:is_maximized"),
  takeOpenRequest: () => fake.host.invoke("window:take_open_request"),
  onHostEvent: () => () => undefined,
  answerHostRequests: (requests: HostRequests) => {
    fake.requests = requests;
    return () => {
      fake.requests = undefined;
    };
  },
}));

vi.mock("../preview/CodePreviewDrawer", () => ({
  default: (props: {
    preview: PreviewState;
    onDirtyChange: (isDirty: boolean) => void;
    onReload: (mode: "preview" | "edit", askFirst: boolean) => void;
  }) => (
    <aside aria-label="File preview">
      <p>{props.preview.status === "ready" ? props.preview.file.content : props.preview.status}</p>
      <button type="button" onClick={() => props.onDirtyChange(true)}>
        Type
      </button>
      <button type="button" onClick={() => props.onReload("edit", true)}>
        Reload
      </button>
    </aside>
  ),
}));

let host: FakeHost;
let answers: boolean[];

beforeEach(() => {
  host = createFakeHost();
  host.projects.set("/p", [file("a.txt"), file("b.txt")]);
  host.projects.set("/q", [file("q.txt")]);
  host.files.set("/p|a.txt", "one");
  fake.host = host;
  localStorage.clear();
  answers = [];
  vi.spyOn(window, "confirm").mockImplementation(() => answers.shift() ?? false);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

/** The tree item of a relative path. */
const treeItem = (path: string) => screen.getByTitle(`Select ${path}`).closest('[role="treeitem"]') as HTMLElement;
const commands = (name: string) => host.calls.filter((call) => call.command === name);
const heading = () => screen.getByRole("heading", { level: 1 }).textContent;
const asked = () => vi.mocked(window.confirm).mock.calls.map(([question]) => question);

async function withUnsavedEdits() {
  render(<Workspace />);
  host.pickerAnswers.push("/p");
  await userEvent.click(screen.getByRole("button", { name: "Open" }));
  await userEvent.dblClick(await screen.findByTitle("a.txt"));
  await screen.findByText("one");
  await userEvent.click(screen.getByRole("button", { name: "Type" }));
}

describe("unsaved file edits", () => {
  it("another project from the picker asks first; declining keeps everything", async () => {
    await withUnsavedEdits();
    host.pickerAnswers.push(null, "/q");
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(asked()).toEqual([]); // a cancelled picker drops nothing

    host.pickerAnswers.push("/q");
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(asked()).toEqual(["Discard unsaved file edits?"]);
    expect(heading()).toBe("p");
    expect(screen.getByText("one")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Open" })).toBeEnabled();
    expect(commands("read_project_tree").filter((call) => call.args.levels === undefined).map((call) => call.args.rootPath)).toEqual(["/p"]);

    answers.push(true);
    host.pickerAnswers.push("/q");
    await userEvent.click(screen.getByRole("button", { name: "Open" }));
    await waitFor(() => expect(heading()).toBe("q"));
    expect(screen.queryByRole("complementary", { name: "File preview" })).not.toBeInTheDocument();
  });

  it("stopping the scan of a project whose first levels hold edits asks first", async () => {
    host.heldRoots.add("/p");
    await withUnsavedEdits();
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(asked()).toEqual(["Discard unsaved file edits?"]);
    expect(commands("cancel_scan")).toEqual([]);
    expect(screen.getByText("one")).toBeInTheDocument();

    answers.push(true);
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(await screen.findByRole("button", { name: "Open Project" })).toBeInTheDocument();
    expect(commands("cancel_scan")).toHaveLength(1);
    expect(screen.queryByRole("complementary", { name: "File preview" })).not.toBeInTheDocument();
  });

  it("the host's close request asks once, later, and closes only when the user agrees", async () => {
    await withUnsavedEdits();
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    try {
      expect(fake.requests?.closeRequested()).toBe("asking");
      expect(fake.requests?.closeRequested()).toBe("asking");
      expect(asked()).toEqual([]); // the host has its answer before the question shows
      await act(() => vi.runAllTimersAsync());
      expect(asked()).toHaveLength(1);
      expect(commands("window:close")).toEqual([]);

      answers.push(true);
      expect(fake.requests?.closeRequested()).toBe("asking");
      await act(() => vi.runAllTimersAsync());
      expect(commands("window:close")).toHaveLength(1);
      expect(fake.requests?.closeRequested()).toBe("close");
    } finally {
      vi.useRealTimers();
    }
  });

  it("the title bar's Close asks; without edits the window closes at once", async () => {
    await withUnsavedEdits();
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(asked()).toEqual(["Discard unsaved file edits?"]);
    expect(commands("window:close")).toEqual([]);
    answers.push(true);
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(commands("window:close")).toHaveLength(1);
  });

  it("without edits nothing asks", async () => {
    render(<Workspace />);
    expect(fake.requests?.closeRequested()).toBe("close");
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(commands("window:close")).toHaveLength(1);
    expect(asked()).toEqual([]);
  });

  it("reading the file again asks first, then shows it as it is now, leaving the selection alone", async () => {
    await withUnsavedEdits();
    await userEvent.click(screen.getByTitle("Select a.txt"));
    host.files.set("/p|a.txt", "two");
    await userEvent.click(screen.getByRole("button", { name: "Reload" }));
    expect(screen.getByText("one")).toBeInTheDocument();
    answers.push(true);
    await userEvent.click(screen.getByRole("button", { name: "Reload" }));
    await screen.findByText("two");
    expect(treeItem("a.txt")).toHaveAttribute("aria-selected", "false");
  });
});
