import { afterEach, describe, expect, it, vi } from "vitest";
import { hasHostClipboard, writeClipboardText, writeClipboardUtf8 } from "./clipboard";

function withClipboard(clipboard: unknown) {
  Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true });
}

function stubCopyCommand(result: boolean | Error) {
  const seen: { value: string; readOnly: boolean; left: string; selected: string }[] = [];
  const execCommand = vi.fn((command: string) => {
    const area = document.querySelector("textarea") as HTMLTextAreaElement;
    seen.push({
      value: area.value,
      readOnly: area.readOnly,
      left: area.style.left,
      selected: area.value.slice(area.selectionStart, area.selectionEnd),
    });
    expect(command).toBe("copy");
    if (result instanceof Error) throw result;
    return result;
  });
  Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
  return { execCommand, seen };
}

afterEach(() => {
  withClipboard(undefined);
  vi.restoreAllMocks();
});

describe("writeClipboardText", () => {
  it("writes through the asynchronous clipboard when there is one", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    withClipboard({ writeText });
    const { execCommand } = stubCopyCommand(true);
    await writeClipboardText("a\nb");
    expect(writeText).toHaveBeenCalledWith("a\nb");
    expect(execCommand).not.toHaveBeenCalled();
  });

  it("fails with the asynchronous clipboard's failure and does not fall back", async () => {
    withClipboard({ writeText: () => Promise.reject(new Error("denied")) });
    const { execCommand } = stubCopyCommand(true);
    await expect(writeClipboardText("x")).rejects.toThrow("denied");
    expect(execCommand).not.toHaveBeenCalled();
  });

  it("copies from a selected, read-only, off-screen text area otherwise and removes it", async () => {
    withClipboard(undefined);
    const { seen } = stubCopyCommand(true);
    await writeClipboardText("src/app.ts");
    expect(seen).toEqual([{ value: "src/app.ts", readOnly: true, left: "-9999px", selected: "src/app.ts" }]);
    expect(document.querySelector("textarea")).toBeNull();
  });

  it.each([
    ["a refused copy command", false, "Clipboard copy was rejected."],
    ["a throwing copy command", new Error("not supported"), "not supported"],
  ])("fails on %s and leaves no text area behind", async (_, result, message) => {
    withClipboard({});
    stubCopyCommand(result);
    await expect(writeClipboardText("x")).rejects.toThrow(message);
    expect(document.querySelector("textarea")).toBeNull();
  });
});

describe("writeClipboardUtf8", () => {
  const host = globalThis as unknown as { tessarelWriteClipboard?: unknown };
  afterEach(() => delete host.tessarelWriteClipboard);

  it("hands the bytes to the host's clipboard function and settles with it", async () => {
    let settle: (failure?: Error) => void = () => {};
    const write = vi.fn(() => new Promise<void>((resolve, reject) => (settle = (failure) => (failure ? reject(failure) : resolve()))));
    host.tessarelWriteClipboard = write;
    expect(hasHostClipboard()).toBe(true);
    const bytes = new TextEncoder().encode("- src/αβ.ts\n- 😀");
    let done = false;
    const written = writeClipboardUtf8(bytes).then(() => (done = true));
    expect(write).toHaveBeenCalledWith(bytes);
    await Promise.resolve();
    expect(done).toBe(false); // not before the host owns the clipboard
    settle();
    await written;
    expect(done).toBe(true);
  });

  it("rejects with the host's reason when it refuses", async () => {
    host.tessarelWriteClipboard = () => Promise.reject(new Error("The text for the clipboard contains a NUL character."));
    await expect(writeClipboardUtf8(new Uint8Array([0x61, 0]))).rejects.toThrow("contains a NUL character");
  });

  it("is not there without the host", async () => {
    expect(hasHostClipboard()).toBe(false);
    await expect(writeClipboardUtf8(new Uint8Array([0x61]))).rejects.toThrow("clipboard is not available");
  });
});
