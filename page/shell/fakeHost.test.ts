import { describe, expect, it } from "vitest";
import type { FilePreview } from "../shared/types";
import { createFakeHost } from "./fakeHost";

describe("the in-memory host's saves", () => {
  it("answers a version that its next save accepts, and refuses a stale or changed one", async () => {
    const host = createFakeHost();
    host.files.set("/p|a.txt", "one");
    const save = (content: string, expectedVersion: string) =>
      host.invoke("write_file_text", { rootPath: "/p", relativePath: "a.txt", content, expectedVersion }) as Promise<FilePreview>;

    const read = (await host.invoke("read_file_preview", { rootPath: "/p", relativePath: "a.txt" })) as FilePreview;
    const first = await save("two", read.version);
    const second = await save("three", first.version);
    expect([first.content, second.content, host.files.get("/p|a.txt")]).toEqual(["two", "three", "three"]);
    await expect(save("four", first.version)).rejects.toBe("File changed on disk. Reload before saving.");

    host.files.set("/p|a.txt", "THREE"); // changed elsewhere, same size
    await expect(save("four", second.version)).rejects.toBe("File changed on disk. Reload before saving.");
    expect(host.files.get("/p|a.txt")).toBe("THREE");
  });
});
