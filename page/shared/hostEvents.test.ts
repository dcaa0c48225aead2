import { describe, expect, it } from "vitest";
import { parseHostEvent } from "./hostEvents";

const changed = (listings: unknown[], root = "/p") =>
  JSON.stringify({ type: "treeChanged", root, listings, modified: ["src/a.c"], manyModified: false });

const listing = (relativePath: string, names: string, counts: unknown[], readErrors: unknown[] = []) => ({
  relativePath,
  names,
  counts,
  readErrors,
});

describe("parseHostEvent", () => {
  it("spells out a compact listing's nodes depth-first with their paths", () => {
    // src holds lib/ (a.c and the empty deep/), old/ (not entered), b.txt and locked/ (unreadable).
    const event = parseHostEvent(
      changed([
        listing("", "", []),
        listing("src", "lib/a.c/deep/old/b.txt/locked", [2, -1, 0, -2, -1, 0], [[5, "Permission denied"]]),
      ]),
    );
    expect(event).toEqual({
      type: "treeChanged",
      root: "/p",
      modified: ["src/a.c"],
      manyModified: false,
      listings: [
        { relativePath: "", nodes: [] },
        {
          relativePath: "src",
          nodes: [
            {
              name: "lib",
              absolutePath: "/p/src/lib",
              relativePath: "src/lib",
              isDirectory: true,
              children: [
                { name: "a.c", absolutePath: "/p/src/lib/a.c", relativePath: "src/lib/a.c", isDirectory: false },
                { name: "deep", absolutePath: "/p/src/lib/deep", relativePath: "src/lib/deep", isDirectory: true, children: [] },
              ],
            },
            { name: "old", absolutePath: "/p/src/old", relativePath: "src/old", isDirectory: true },
            { name: "b.txt", absolutePath: "/p/src/b.txt", relativePath: "src/b.txt", isDirectory: false },
            {
              name: "locked",
              absolutePath: "/p/src/locked",
              relativePath: "src/locked",
              isDirectory: true,
              children: [],
              readError: "Permission denied",
            },
          ],
        },
      ],
    });
  });

  it("derives paths at the root, under a root ending in a separator, and keeps odd names whole", () => {
    const event = parseHostEvent(changed([listing("", "x\udc80/sub", [-1, 0]), listing("sub", "q", [-1])], "/"));
    expect(event?.type === "treeChanged" && event.listings).toEqual([
      {
        relativePath: "",
        nodes: [
          { name: "x\udc80", absolutePath: "/x\udc80", relativePath: "x\udc80", isDirectory: false },
          {
            name: "sub",
            absolutePath: "/sub",
            relativePath: "sub",
            isDirectory: true,
            children: [],
          },
        ],
      },
      { relativePath: "sub", nodes: [{ name: "q", absolutePath: "/sub/q", relativePath: "sub/q", isDirectory: false }] },
    ]);
  });

  it.each([
    ["more names than counts", listing("", "a/b", [-1])],
    ["fewer names than counts", listing("", "a", [-1, -1])],
    ["names with no counts", listing("", "a", [])],
    ["an empty name", listing("", "a//b", [-1, -1, -1])],
    ["a folder claiming more entries than follow", listing("", "d/a", [2, -1])],
    ["a count that is no number", listing("", "a", ["1"])],
    ["a count below the folder marks", listing("", "a", [-3])],
    ["a fractional count", listing("", "d/a", [0.5, -1])],
    ["a reason for a file", listing("", "a", [-1], [[0, "Permission denied"]])],
    ["a reason for no entry", listing("", "d", [0], [[4, "Permission denied"]])],
    ["a reason that is no pair", listing("", "d", [0], [[0]])],
    ["no relative path", { names: "a", counts: [-1], readErrors: [] }],
    ["listing nodes in the long form", { relativePath: "", nodes: [] }],
  ])("drops an event with %s", (_, bad) => {
    expect(parseHostEvent(changed([listing("", "fine", [-1]), bad]))).toBeNull();
  });

  it("reads the notices and drops what is not an event", () => {
    expect(parseHostEvent(JSON.stringify({ type: "liveUpdatesStopped", root: "/p" }))).toEqual({
      type: "liveUpdatesStopped",
      root: "/p",
    });
    expect(parseHostEvent(JSON.stringify({ type: "projectGone", root: "/p" }))).toEqual({ type: "projectGone", root: "/p" });
    for (const bad of [null, 7, "{", JSON.stringify({ type: "treeChanged", root: "/p", listings: [] }), JSON.stringify({ type: "other", root: "/p" })]) {
      expect(parseHostEvent(bad)).toBeNull();
    }
  });
});
