import { describe, expect, it } from "vitest";
import type { ProjectNode } from "../shared/types";
import { plainNode } from "../tree/treeFixture";
import { DecodeCancelled, decodeCompactTree, MAX_TREE_ENTRIES, sliceBreather, tooLargeMessage } from "./compactTree";

// The host's layout, written here from a tree of nodes: header, name lengths in UTF-16 units,
// child counts (0xffffffff for files), then the root and the names as UTF-8, padded to 4 bytes,
// then the unreadable folders' (entry index, reason length) pairs and reasons, padded to 4 bytes,
// then the names with lone surrogates (not valid UTF-8 on disk) as (entry index, length) pairs and
// UTF-16 code units; such a name has length 0 and no text.
function encode(root: string, nodes: readonly ProjectNode[], countOverride?: number): ArrayBuffer {
  const lengths: number[] = [];
  const children: number[] = [];
  const unreadable: [number, Uint8Array][] = [];
  const invalid: [number, string][] = [];
  let text = root;
  const visit = (list: readonly ProjectNode[]) => {
    for (const node of list) {
      if (node.readError !== undefined) unreadable.push([lengths.length, new TextEncoder().encode(node.readError)]);
      const isInvalid = /\p{Surrogate}/u.test(node.name);
      if (isInvalid) invalid.push([lengths.length, node.name]);
      lengths.push(isInvalid ? 0 : node.name.length);
      children.push(node.children ? node.children.length : 0xffffffff);
      if (!isInvalid) text += node.name;
      if (node.children) visit(node.children);
    }
  };
  visit(nodes);
  const bytes = new TextEncoder().encode(text);
  const words = 7 + 2 * lengths.length;
  const textEnd = words * 4 + Math.ceil(bytes.length / 4) * 4;
  const reasonBytes = unreadable.reduce((sum, [, reason]) => sum + reason.length, 0);
  const namesStart = textEnd + unreadable.length * 8 + Math.ceil(reasonBytes / 4) * 4;
  const units = invalid.reduce((sum, [, name]) => sum + name.length, 0);
  const buffer = new ArrayBuffer(namesStart + invalid.length * 8 + Math.ceil((units * 2) / 4) * 4);
  const view = new Uint32Array(buffer, 0, words);
  view.set([0x54525354, 2, countOverride ?? lengths.length, root.length, bytes.length, unreadable.length, invalid.length]);
  view.set(lengths, 7);
  view.set(children, 7 + lengths.length);
  new Uint8Array(buffer, words * 4).set(bytes);
  new Uint32Array(buffer, textEnd, unreadable.length * 2).set(unreadable.flatMap(([index, reason]) => [index, reason.length]));
  let at = textEnd + unreadable.length * 8;
  for (const [, reason] of unreadable) {
    new Uint8Array(buffer, at).set(reason);
    at += reason.length;
  }
  new Uint32Array(buffer, namesStart, invalid.length * 2).set(invalid.flatMap(([index, name]) => [index, name.length]));
  at = namesStart + invalid.length * 8;
  for (const [, name] of invalid) {
    for (let i = 0; i < name.length; i++) new DataView(buffer).setUint16(at + 2 * i, name.charCodeAt(i), true);
    at += 2 * name.length;
  }
  return buffer;
}

const file = (root: string, relativePath: string): ProjectNode => ({
  name: relativePath.split("/").pop() ?? "",
  absolutePath: `${root}/${relativePath}`,
  relativePath,
  isDirectory: false,
});
const folder = (root: string, relativePath: string, children: ProjectNode[]): ProjectNode => ({
  ...file(root, relativePath),
  isDirectory: true,
  children,
});

describe("decodeCompactTree", () => {
  it.each([1, 2, 3, 5, 1 << 20])("reads the names' text %i bytes at a time, characters cut at the pieces' edges", async (piece) => {
    const root = "/p/\u00fc";
    const tree = [
      folder(root, "caf\u00e9", [file(root, "caf\u00e9/\u{1F600}\u03a3.ts"), file(root, "caf\u00e9/x")]),
      file(root, "\u4e2d\u6587-\u{1F680}"),
    ];
    expect((await decodeCompactTree(encode(root, tree), { textPieceBytes: piece })).map(plainNode)).toEqual(tree);
  });

  it("gives the same nodes the JSON answer holds, at every depth, with any characters", async () => {
    const root = "/home/ü/proj";
    const tree = [
      folder(root, "src", [
        folder(root, "src/empty", []),
        folder(root, "src/deep", [folder(root, "src/deep/er", [file(root, "src/deep/er/x😀.ts")])]),
        file(root, "src/main.ts"),
      ]),
      folder(root, ".github", [file(root, ".github/ci.yml")]),
      file(root, "README.md"),
      file(root, "ä b\"c"),
      { ...folder(root, "locked", []), readError: "Permission denied" },
    ];
    expect((await decodeCompactTree(encode(root, tree))).map(plainNode)).toEqual(tree);
    expect(await decodeCompactTree(encode(root, []))).toEqual([]);
  });

  it("keeps names that are not valid UTF-8 apart, with a lone surrogate for each stray byte", async () => {
    const root = "/p";
    // bad<FF>.txt, bad<FE>.txt and a real bad\uFFFD.txt; a folder d<E9> holding a valid name.
    const tree = [
      folder(root, "d\udce9", [file(root, "d\udce9/inner.txt")]),
      { ...folder(root, "x\udcff", []), readError: "Permission denied" },
      file(root, "bad\udcff.txt"),
      file(root, "bad\udcfe.txt"),
      file(root, "bad\ufffd.txt"),
      file(root, "z😀\udcf0"),
    ];
    const nodes = await decodeCompactTree(encode(root, tree));
    expect(nodes.map(plainNode)).toEqual(tree);
    expect(new Set(nodes.map((node) => node.relativePath)).size).toBe(nodes.length);
  });

  it("adds no separator after a root that ends in one", async () => {
    const [node] = await decodeCompactTree(encode("/", [file("", "etc")]));
    expect(node && plainNode(node)).toEqual({ name: "etc", absolutePath: "/etc", relativePath: "etc", isDirectory: false });
  });

  it("builds a large tree in slices, yielding to the page between them, and stops when cancelled", async () => {
    const root = "/p";
    const files = Array.from({ length: 5000 }, (_, i) => file(root, `d/f${i}`));
    const buffer = encode(root, [folder(root, "d", files)]);
    let clock = 0;
    let yields = 0;
    const options = {
      sliceMs: 8,
      now: () => (clock += 5), // every reading of the clock is 5 ms later
      yieldToPage: () => {
        yields++;
        return Promise.resolve();
      },
    };
    const nodes = await decodeCompactTree(buffer, options);
    expect(nodes[0]?.children).toHaveLength(5000);
    expect(yields).toBeGreaterThan(0);
    let checks = 0;
    await expect(decodeCompactTree(buffer, { ...options, isCancelled: () => ++checks > 1 })).rejects.toBeInstanceOf(
      DecodeCancelled,
    );
  });

  it("refuses malformed answers and trees too large to show", async () => {
    const good = encode("/p", [folder("/p", "a", [file("/p", "a/b")])]);
    const wrongMagic = good.slice(0);
    new Uint32Array(wrongMagic)[0] = 0;
    const short = good.slice(0, 20);
    const countTooHigh = encode("/p", [folder("/p", "a", [file("/p", "a/b")])], 3);
    const missingChild = encode("/p", [folder("/p", "a", [file("/p", "a/b")])]);
    new Uint32Array(missingChild)[7 + 2] = 2; // "a" claims two entries
    for (const bad of [wrongMagic, short, countTooHigh, missingChild]) {
      await expect(decodeCompactTree(bad)).rejects.toThrow("malformed compact tree");
    }
    const huge = new ArrayBuffer(28);
    new Uint32Array(huge).set([0x54525354, 2, MAX_TREE_ENTRIES + 1, 0, 0, 0, 0]);
    await expect(decodeCompactTree(huge)).rejects.toThrow(tooLargeMessage(MAX_TREE_ENTRIES + 1));
  });
});

describe("sliceBreather", () => {
  it("goes on until the slice's time is up, then gives the page a turn and starts a new slice, or stops when cancelled", async () => {
    let clock = 0;
    let turns = 0;
    let cancelled = false;
    const breather = sliceBreather({
      sliceMs: 8,
      now: () => clock,
      yieldToPage: async () => {
        turns += 1;
      },
      isCancelled: () => cancelled,
    });
    clock = 8;
    expect(breather()).toBeNull();
    clock = 9;
    await breather();
    expect(turns).toBe(1);
    expect(breather()).toBeNull(); // a new slice began at 9
    clock = 18;
    cancelled = true;
    await expect(breather()).rejects.toBeInstanceOf(DecodeCancelled);
  });
});
