import { describe, expect, it } from "vitest";
import type { FilePreview } from "../shared/types";
import { createReadAhead, READ_AHEAD_FRESH_MS, type ReadAhead } from "./readAhead";

function setUp() {
  let clock = 0;
  const reads: string[] = [];
  const readAhead = createReadAhead(
    (root, relativePath) => {
      reads.push(`${root}|${relativePath}`);
      return Promise.resolve({ relativePath, content: `read ${reads.length}` } as FilePreview);
    },
    () => clock,
  );
  return { readAhead, reads, advance: (ms: number) => void (clock += ms) };
}

describe("createReadAhead", () => {
  it.each<[string, (ahead: ReadAhead, advance: (ms: number) => void) => void, string, string, string | null]>([
    ["the file pressed, at once", () => {}, "/p", "a.ts", "read 1"],
    ["the file pressed, as late as it stays fresh", (_, advance) => advance(READ_AHEAD_FRESH_MS), "/p", "a.ts", "read 1"],
    ["too late: read again", (_, advance) => advance(READ_AHEAD_FRESH_MS + 1), "/p", "a.ts", null],
    ["another file", () => {}, "/p", "b.ts", null],
    ["the same path in another project", () => {}, "/q", "a.ts", null],
    ["after a change on disk", (ahead) => ahead.clear(), "/p", "a.ts", null],
    ["another press replaces the first", (ahead) => ahead.start("/p", "b.ts"), "/p", "a.ts", null],
    ["the newest press", (ahead) => ahead.start("/p", "b.ts"), "/p", "b.ts", "read 2"],
  ])("%s", async (_, between, root, relativePath, expected) => {
    const { readAhead, advance } = setUp();
    readAhead.start("/p", "a.ts");
    between(readAhead, advance);
    const taken = readAhead.take(root, relativePath);
    expect(taken === null ? null : (await taken.read).content).toBe(expected);
  });

  it("hands over the answer itself once it has come", async () => {
    const { readAhead } = setUp();
    readAhead.start("/p", "a.ts");
    readAhead.start("/p", "b.ts");
    await Promise.resolve();
    expect(readAhead.take("/p", "b.ts")?.file?.content).toBe("read 2");
    const late = setUp();
    late.readAhead.start("/p", "a.ts");
    expect(late.readAhead.take("/p", "a.ts")?.file).toBeNull();
  });

  it("hands a read over once", () => {
    const { readAhead, reads } = setUp();
    readAhead.start("/p", "a.ts");
    expect(readAhead.take("/p", "a.ts")).not.toBeNull();
    expect(readAhead.take("/p", "a.ts")).toBeNull();
    expect(reads).toEqual(["/p|a.ts"]);
  });

  it("keeps a failed read that nobody takes from being reported as unhandled", async () => {
    const readAhead = createReadAhead(() => Promise.reject(new Error("gone")), () => 0);
    readAhead.start("/p", "a.ts");
    readAhead.clear();
    // An unhandled rejection fails the run; give it the chance to surface.
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
});
