import { describe, expect, it } from "vitest";
import type { ProjectNode } from "../shared/types";
import { generateTree } from "../bench/generateTree";
import { file, folder, plainNode, scanned } from "./treeFixture";
import { mergeTreeChange } from "./treeUpdate";
import {
  collectTreePaths,
  filterHidden,
  findNode,
  isHiddenPath,
  isSearchPrepared,
  prepareHiddenFilter,
  prepareSearch,
  removeSelection,
  matchRangeIn,
  searchTree,
  toggleInSet,
  toggleSelection,
  toSelectedPath,
} from "./treeOps";

const tree: ProjectNode[] = [
  folder(".github", [folder(".github/workflows", [file(".github/workflows/ci.yml")])]),
  folder("src", [
    folder("src/components", [file("src/components/Menu.html"), file("src/components/my file.ts")]),
    folder("src/.cache", [file("src/.cache/x")]),
    file("src/app.ts"),
  ]),
  folder("only-hidden", [file("only-hidden/.keep")]),
  file("config.env.local"),
  file("readme.md"),
  file(".env"),
];

const paths = (nodes: readonly ProjectNode[]) => nodes.map((node) => node.relativePath);
/** The search's matches as a list, best first. */
const search = (nodes: readonly ProjectNode[], query: string) => [...searchTree(nodes, query)];

describe("isHiddenPath", () => {
  it.each([
    [".env", true],
    [".github/workflows/ci.yml", true],
    ["src/.cache/x", true],
    ["src/..", true],
    ["src/app.ts", false],
    ["a.b/c", false],
    ["src/./x", false],
    [".", false],
    ["config.env.local", false],
    ["", false],
  ])("%j is hidden: %s", (path, hidden) => {
    expect(isHiddenPath(path)).toBe(hidden);
  });
});

describe("filterHidden", () => {
  it("returns the very same list when hidden entries are shown", () => {
    expect(filterHidden(tree, true)).toBe(tree);
  });

  it("drops hidden nodes with their subtrees and keeps the order", () => {
    const filtered = filterHidden(tree, false);
    expect(paths(filtered)).toEqual(["src", "only-hidden", "config.env.local", "readme.md"]);
    expect([...collectTreePaths(filtered)]).toEqual([
      "src",
      "src/components",
      "src/components/Menu.html",
      "src/components/my file.ts",
      "src/app.ts",
      "only-hidden",
      "config.env.local",
      "readme.md",
    ]);
  });

  it("keeps a folder whose children are all hidden with an empty list, files without one", () => {
    const filtered = filterHidden(tree, false);
    expect(findNode(filtered, "only-hidden")?.children).toEqual([]);
    expect(findNode(filtered, "readme.md")).not.toHaveProperty("children");
  });

  it("leaves the input untouched and shares every list it keeps whole", () => {
    const before = structuredClone(tree);
    const filtered = filterHidden(tree, false);
    expect(tree).toEqual(before);
    const src = findNode(filtered, "src");
    expect(src).not.toBe(tree[1]); // it lost src/.cache
    expect(findNode(filtered, "src/components")).toBe(findNode(tree, "src/components"));
    expect(findNode(filtered, "src/app.ts")).toBe(findNode(tree, "src/app.ts"));
    expect(filterHidden(tree, false)).toBe(filtered);
  });

  it("worked out ahead in pauses gives what it gives at once, and then answers without walking again", async () => {
    const fresh = structuredClone(tree);
    const big = generateTree(3000);
    for (const input of [fresh, big]) {
      const expected = filterHidden(structuredClone(input), false);
      let pauses = 0;
      await prepareHiddenFilter(input, () => {
        pauses += 1;
        return Promise.resolve();
      });
      expect(pauses).toBeGreaterThan(1);
      // Answered from what was worked out: an entry slipped into the input afterwards is not seen.
      (input as ProjectNode[]).push(file("late.txt"));
      expect(filterHidden(input, false)).toEqual(expected);
    }
  });

  it("stops where a pause fails", async () => {
    const input = generateTree(500);
    let pauses = 0;
    const stopped = prepareHiddenFilter(input, () => (++pauses === 3 ? Promise.reject(new Error("stop")) : null));
    await expect(stopped).rejects.toThrow("stop");
    expect(pauses).toBe(3);
  });

  it("after a change redoes only the changed folders and those above them", () => {
    const filtered = filterHidden(tree, false);
    const changed = mergeTreeChange(tree, [
      { relativePath: "src/components", nodes: [file("src/components/New.ts"), file("src/components/.hidden")] },
    ]);
    const again = filterHidden(changed, false);
    expect(paths(findNode(again, "src/components")?.children ?? [])).toEqual(["src/components/New.ts"]);
    expect(findNode(again, "src")).not.toBe(findNode(filtered, "src"));
    expect(findNode(again, "src/app.ts")).toBe(findNode(filtered, "src/app.ts"));
    expect(findNode(again, "only-hidden")).toBe(findNode(filtered, "only-hidden"));
    expect(paths(again)).toEqual(paths(filtered));
  });

  it("gives the same result for a tree built as a scan's answer is, from each folder's path and names", async () => {
    const big = generateTree(3000);
    // Lists below a hidden folder, as a scope shows them: every entry is hidden through its folder.
    const below = tree[0]?.children ?? [];
    const inHidden = scanned(below, ".github/");
    for (const [plain, made] of [
      [tree, scanned(tree)],
      [big, scanned(big)],
      [below, inHidden],
    ] as const) {
      const expected = filterHidden(plain, false).map(plainNode);
      expect(filterHidden(made, false).map(plainNode)).toEqual(expected);
      const ahead = plain === below ? scanned(below, ".github/") : scanned(plain);
      await prepareHiddenFilter(ahead, () => null);
      expect(filterHidden(ahead, false).map(plainNode)).toEqual(expected);
    }
    expect(filterHidden(inHidden, false)).toEqual([]);
  });

  it("gives a folder without a children list an empty one", () => {
    const bare: ProjectNode = { ...file("lib"), isDirectory: true };
    expect(filterHidden([bare], false)[0]?.children).toEqual([]);
  });
});

describe("findNode", () => {
  it.each([
    ["src/components/Menu.html", "src/components/Menu.html"],
    ["src", "src"],
    ["SRC", undefined],
    ["src/", undefined],
    ["", undefined],
    ["missing", undefined],
    // Same length as a path, other text before or after the name.
    ["src/components/Menu.htm_", undefined],
    ["src/componentX/Menu.html", undefined],
    ["src/.cache/x", "src/.cache/x"],
  ])("%j finds %j, in a tree built as a scan's answer is too", (path, expected) => {
    expect(findNode(tree, path)?.relativePath).toBe(expected);
    expect(findNode(scanned(tree), path)?.relativePath).toBe(expected);
  });

  it("returns the first match in pre-order", () => {
    const first = file("dup");
    const nested = folder("a", [file("dup")]);
    expect(findNode([nested, first], "dup")).toBe(nested.children?.[0]);
  });

  it("finds a hidden path only in the unfiltered tree", () => {
    expect(findNode(tree, ".github/workflows")).toBeDefined();
    expect(findNode(filterHidden(tree, false), ".github/workflows")).toBeUndefined();
  });
});

describe("collectTreePaths", () => {
  it("holds every path at every depth", () => {
    const all = collectTreePaths(tree);
    expect(all.size).toBe(15);
    expect(all.has(".github/workflows/ci.yml")).toBe(true);
    expect(all.has("src/.cache/x")).toBe(true);
  });

  it("is empty for an empty tree", () => {
    expect(collectTreePaths([]).size).toBe(0);
  });
});

describe("searchTree", () => {
  it.each([
    ["   ", []],
    ["", []],
    // The folder named so first, then matches in folders only, shorter paths first, ties in tree order.
    ["SRC", ["src", "src/.cache", "src/app.ts", "src/.cache/x", "src/components", "src/components/Menu.html", "src/components/my file.ts"]],
    ["README.MD", ["readme.md"]],
    ["  readme ", ["readme.md"]],
    ["my file", ["src/components/my file.ts"]],
    ["my  file", []],
    ["src/comp", ["src/components", "src/components/Menu.html", "src/components/my file.ts"]],
    ["workflows", [".github/workflows", ".github/workflows/ci.yml"]],
    ["env", [".env", "config.env.local"]],
    ["nothing-like-this", []],
  ])("%j finds %j", (query, expected) => {
    expect(paths(search(tree, query))).toEqual(expected);
  });

  it("matches by name even when the relative path does not hold it", () => {
    const odd: ProjectNode = { ...file("x/y"), name: "Special" };
    expect(search([odd], "special")).toEqual([odd]);
  });

  it("ranks an exact name, then a name's start, then inside a name, then folders only; shorter paths first", () => {
    const nodes = [
      folder("Documentation", [
        folder("Documentation/process", [
          file("Documentation/process/maintainers.rst"),
          file("Documentation/process/sub-maintainers.txt"),
        ]),
      ]),
      folder("tools", [folder("tools/maintainers", [file("tools/maintainers/x")])]),
      file("MAINTAINERS"),
      file("maintainers.old"),
    ];
    expect(paths(search(nodes, "Maintainers"))).toEqual([
      "MAINTAINERS",
      "tools/maintainers",
      "maintainers.old",
      "Documentation/process/maintainers.rst",
      "Documentation/process/sub-maintainers.txt",
      "tools/maintainers/x",
    ]);
  });

  it("finds exactly what a plain walk over every node finds, ranked, in a large tree and in a folder's list", () => {
    const large = generateTree(5000);
    // A folder two levels down, searched as a scope is: its paths begin with folders the list does not hold.
    const scopeList = large[0]?.children?.find((node) => node.children?.length)?.children ?? [];
    expect(scopeList[0]?.relativePath.split("/").length).toBe(3);
    const folderWord = scopeList[0]?.relativePath.split("-")[0] as string;
    const everyNode = (nodes: readonly ProjectNode[]): ProjectNode[] =>
      nodes.flatMap((node) => [node, ...everyNode(node.children ?? [])]);
    // The same lists built as a scan's answer is, from each folder's path and names.
    const madeLarge = scanned(large);
    const madeScope = madeLarge[0]?.children?.find((node) => node.children?.length)?.children ?? [];
    expect(paths(madeScope)).toEqual(paths(scopeList));
    for (const list of [large, scopeList, madeLarge, madeScope]) {
      const queries = ["e", "Button", "-4", ".ts", "z", "schema-4999", "nothing", folderWord];
      // With a slash: inside folders only, up to a folder's slash, and on into a file's name.
      for (const query of [...queries, "src/", "/.", "-0/", "s/", "/button", "1/index"]) {
        const q = query.toLowerCase();
        const rank = (node: ProjectNode) => {
          const name = node.name.toLowerCase();
          return name === q ? 0 : name.startsWith(q) ? 1 : name.includes(q) ? 2 : 3;
        };
        const expected = everyNode(list)
          .filter((node) => node.name.toLowerCase().includes(q) || node.relativePath.toLowerCase().includes(q))
          .sort((a, b) => rank(a) - rank(b) || a.relativePath.length - b.relativePath.length);
        expect(search(list, query)).toEqual(expected);
      }
    }
  });

  it("finds by path a list whose paths do not follow its names, as by a list whose do", () => {
    // The odd node's path holds "x", its name does not; the folder's child sits under another path.
    const odd: ProjectNode = { ...file("x/y"), name: "Special" };
    const stray: ProjectNode = { ...folder("box", [file("elsewhere/inner")]) };
    expect(paths(search([odd, stray], "x"))).toEqual(["box", "x/y"]);
    expect(paths(search([odd, stray], "elsewhere"))).toEqual(["elsewhere/inner"]);
  });

  it("never matches across two neighbouring nodes", () => {
    expect(search([file("xa"), file("bx")], "ab")).toEqual([]);
    expect(search([file("xa"), file("bx")], "a\0b")).toEqual([]);
  });

  it("finds a node whose name holds a NUL", () => {
    const odd: ProjectNode = { ...file("x/y"), name: "A\0B" };
    expect(search([file("a"), odd], "a\0b")).toEqual([odd]);
  });

  it("lower-cases with the full mapping on both sides", () => {
    const nodes = [file("İstanbul.txt"), file("STRASSE.md"), file("Ωmega")];
    expect(paths(search(nodes, "i̇stanbul"))).toEqual(["İstanbul.txt"]);
    expect(paths(search(nodes, "ωMEGA"))).toEqual(["Ωmega"]);
  });

  it("searches only what the filtered tree shows", () => {
    const filtered = filterHidden(tree, false);
    expect(search(filtered, "github")).toEqual([]);
    expect(search(filtered, "cache")).toEqual([]);
  });

  it("returns the tree's own nodes, each once, read by place in the order they are listed", () => {
    const results = searchTree(tree, "s");
    const listed = [...results];
    expect(listed.length).toBe(results.length);
    expect(new Set(listed).size).toBe(results.length);
    expect(Array.from({ length: results.length }, (_, i) => results.rowAt(i))).toEqual(listed);
    expect(results.rowAt(0)).toBe(findNode(tree, "src"));
    expect([results.rowAt(-1), results.rowAt(results.length)]).toEqual([undefined, undefined]);
  });

  it("keeps each result list's own matches while later searches run", () => {
    const large = generateTree(2000);
    const queries = ["e", "button", "src/", "-1", "s"];
    const expected = queries.map((query) => search(large, query));
    const results = queries.map((query) => searchTree(large, query));
    expect(results.map((listed) => [...listed])).toEqual(expected);
    expect(results.map((listed) => listed.rowAt(listed.length - 1))).toEqual(expected.map((listed) => listed.at(-1)));
  });

  it("sees a new tree list, not an older one's names", () => {
    const first = [file("alpha")];
    expect(paths(search(first, "alpha"))).toEqual(["alpha"]);
    expect(paths(search([file("beta")], "alpha"))).toEqual([]);
  });
});

describe("matchRangeIn", () => {
  it.each([
    ["src/components/Menu.html", "menu", { start: 15, end: 19 }],
    // The name's match is marked, not the folder's.
    ["menu/Menu.html", "MENU", { start: 5, end: 9 }],
    ["src/components/Menu.html", "src/comp", { start: 0, end: 8 }],
    ["src/components/Menu.html", "  html ", { start: 20, end: 24 }],
    ["src/app.ts", "nothing", null],
    ["src/app.ts", "  ", null],
    // Lower-casing changes the length: no place can be given.
    ["İstanbul.txt", "txt", null],
  ])("%j with %j marks %j", (path, query, expected) => {
    expect(matchRangeIn(path, query)).toEqual(expected);
  });
});

describe("prepareSearch", () => {
  const queries = ["e", "Button", "src/", "/.", "schema-4999", "nothing"];
  const pausingAfter = (checks: number) => {
    let left = checks;
    return () => (left -= 1) < 0;
  };

  it("derives the search text in slices, resuming where it paused, and then changes no result", () => {
    const large = generateTree(5000);
    const expected = queries.map((query) => search([...large], query));
    let calls = 1;
    while (!prepareSearch(large, pausingAfter(0))) calls += 1;
    expect(calls).toBeGreaterThan(5);
    expect(isSearchPrepared(large)).toBe(true);
    expect(prepareSearch(large, pausingAfter(0))).toBe(true);
    expect(queries.map((query) => search(large, query))).toEqual(expected);
  });

  it("lets a search complete a derivation left half done, with the same results", () => {
    const large = generateTree(5000);
    const expected = queries.map((query) => search([...large], query));
    expect(prepareSearch(large, pausingAfter(2))).toBe(false);
    expect(isSearchPrepared(large)).toBe(false);
    expect(queries.map((query) => search(large, query))).toEqual(expected);
    expect(isSearchPrepared(large)).toBe(true);
  });

  it("is complete at once for an empty or small tree list", () => {
    expect(prepareSearch([], pausingAfter(0))).toBe(true);
    expect(prepareSearch(tree, pausingAfter(0))).toBe(true);
    expect(paths(search(tree, "MENU"))).toEqual(["src/components/Menu.html"]);
  });
});

describe("toggleInSet", () => {
  it("adds an absent value and removes a present one, leaving the input as it was", () => {
    const set = new Set(["a"]);
    expect([...toggleInSet(set, "b")]).toEqual(["a", "b"]);
    expect([...toggleInSet(set, "a")]).toEqual([]);
    expect([...set]).toEqual(["a"]);
  });
});

describe("selection", () => {
  const app = findNode(tree, "src/app.ts") as ProjectNode;
  const src = findNode(tree, "src") as ProjectNode;

  it("copies only the four fields into a SelectedPath", () => {
    expect(toSelectedPath(src)).toEqual({
      name: "src",
      relativePath: "src",
      absolutePath: "/p/src",
      isDirectory: true,
    });
  });

  it("toggles off and on again, moving the path to the end", () => {
    const once = toggleSelection(toggleSelection([], app), src);
    expect(paths(once)).toEqual(["src/app.ts", "src"]);
    const off = toggleSelection(once, app);
    expect(paths(off)).toEqual(["src"]);
    expect(paths(toggleSelection(off, app))).toEqual(["src", "src/app.ts"]);
    expect(paths(once)).toEqual(["src/app.ts", "src"]);
  });

  it("removes every entry of a path and keeps the others in order", () => {
    const selection = [toSelectedPath(app), toSelectedPath(src), toSelectedPath(app)];
    expect(paths(removeSelection(selection, "src/app.ts"))).toEqual(["src"]);
    expect(removeSelection(selection, "other")).toEqual(selection);
    expect(removeSelection(selection, "other")).not.toBe(selection);
  });
});
