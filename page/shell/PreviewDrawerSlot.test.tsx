import { act, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { CodePreviewDrawerProps } from "../preview/CodePreviewDrawer";
import type { ProjectNode } from "../shared/types";

vi.mock("../preview/CodePreviewDrawer", () => ({
  default: (props: CodePreviewDrawerProps) => <aside aria-label="File preview">{props.preview?.node.name}</aside>,
}));

const node: ProjectNode = { name: "a.ts", absolutePath: "/p/a.ts", relativePath: "a.ts", isDirectory: false };
const props: CodePreviewDrawerProps = {
  preview: { status: "loading", node },
  rootPath: "/p",
  openMode: "preview",
  isExpanded: false,
  onToggleExpanded: () => {},
  onPreviewSaved: () => {},
  onDirtyChange: () => {},
  onClose: () => {},
};
const drawer = () => screen.queryByRole("complementary", { name: "File preview" });

describe("the preview drawer's place in the workspace", () => {
  // Each case starts with the drawer's module not yet fetched.
  beforeEach(() => {
    vi.resetModules();
  });

  it("shows a drawer fetched ahead in the same commit as the first preview asking for it", async () => {
    const { PreviewDrawerSlot, previewDrawerModule } = await import("./PreviewDrawerSlot");
    await previewDrawerModule.load();
    // No task may pass before the drawer is in the document: a lazy component suspends on its
    // first render even when its module is here, and shows nothing until a later task.
    act(() => {
      render(<PreviewDrawerSlot {...props} />);
    });
    expect(drawer()).toHaveTextContent("a.ts");
  });

  it("fetches the drawer when a preview is asked for before it was fetched ahead, and shows it once here", async () => {
    const { PreviewDrawerSlot } = await import("./PreviewDrawerSlot");
    render(<PreviewDrawerSlot {...props} />);
    expect(drawer()).toBeNull();
    expect(await screen.findByRole("complementary", { name: "File preview" })).toHaveTextContent("a.ts");
  });
});
