import { render, waitFor } from "@testing-library/react";
import { siDocker, siGit, siReact } from "simple-icons";
import { describe, expect, it } from "vitest";
import { NodeIcon } from "./NodeIcon";

const iconOf = (element: ReturnType<typeof render>) => element.container.firstElementChild as HTMLElement;
const svgOf = (icon: HTMLElement) => icon.querySelector("svg") as SVGSVGElement;

describe("NodeIcon", () => {
  it.each([
    [false, "node-icon folder-icon", "lucide-folder"],
    [true, "node-icon folder-icon open", "lucide-folder-open"],
  ])("draws a folder (open: %s) at 16 by default, whatever its name", (isOpen, classes, drawing) => {
    const icon = iconOf(render(<NodeIcon name="src.ts" relativePath="src.ts" isDirectory isOpen={isOpen} />));
    expect(icon.className).toBe(classes);
    expect(svgOf(icon)).toHaveClass(drawing);
    expect(svgOf(icon)).toHaveAttribute("width", "16");
  });

  it("treats a missing isOpen as closed and honours a size", () => {
    const icon = iconOf(render(<NodeIcon name="src" relativePath="src" isDirectory size={15} />));
    expect(icon).not.toHaveClass("open");
    expect(svgOf(icon)).toHaveAttribute("height", "15");
  });

  it.each([
    ["Dockerfile", "file-kind-docker", siDocker.path],
    ["foo.ignore", "file-kind-git", siGit.path],
    ["Button.tsx", "file-kind-tsx", siReact.path],
  ])("fills the brand mark of %s from the logo's path data in the text colour", async (name, kindClass, path) => {
    const icon = iconOf(render(<NodeIcon name={name} relativePath={`src/${name}`} isDirectory={false} />));
    expect(icon.className).toBe(`node-icon file-icon ${kindClass}`);
    // The mark's box from the start; its path data once the marks have arrived.
    expect(svgOf(icon)).toHaveAttribute("viewBox", "0 0 24 24");
    expect(svgOf(icon)).toHaveAttribute("fill", "currentColor");
    expect(svgOf(icon)).toHaveAttribute("width", "15");
    await waitFor(() => expect(icon.querySelector("path")).toHaveAttribute("d", path));
  });

  it("draws the Git wordmark for .gitignore, unlike the diamond of other ignore files", () => {
    const icon = iconOf(render(<NodeIcon name=".gitignore" relativePath=".gitignore" isDirectory={false} size={16} />));
    expect(icon).toHaveClass("file-kind-git");
    expect(icon.querySelector("text")).toHaveTextContent("git");
    expect(icon.querySelector("path")).toBeNull();
    expect(svgOf(icon)).toHaveAttribute("width", "16");
  });

  it.each([
    ["notes.txt", "file-kind-text", "lucide-file-text"],
    ["run.bat", "file-kind-shell", "lucide-terminal"],
    ["README", "file-kind-default", "lucide-file"],
  ])("strokes the outline icon of %s", (name, kindClass, drawing) => {
    const icon = iconOf(render(<NodeIcon name={name} relativePath={name} isDirectory={false} />));
    expect(icon).toHaveClass(kindClass);
    expect(svgOf(icon)).toHaveClass(drawing);
    expect(svgOf(icon)).toHaveAttribute("stroke", "currentColor");
    expect(svgOf(icon)).toHaveAttribute("stroke-width", "2");
  });

  it("is hidden from assistive technology", () => {
    const { container } = render(
      <>
        <NodeIcon name="a.ts" relativePath="a.ts" isDirectory={false} />
        <NodeIcon name="src" relativePath="src" isDirectory />
      </>,
    );
    for (const icon of container.children) expect(icon).toHaveAttribute("aria-hidden", "true");
    expect(container.querySelectorAll("svg[aria-hidden='true']")).toHaveLength(2);
  });
});
