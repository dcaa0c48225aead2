import { describe, expect, it } from "vitest";
import { memoryStorage, throwingStorage } from "../shared/memoryStorage";
import type { SelectedPath } from "../shared/types";
import {
  applyPathGroup,
  countMissingPaths,
  dedupePaths,
  isStoredPath,
  loadPathGroups,
  makeGroupId,
  normalizeGroupName,
  normalizePathGroup,
  removePathGroup,
  savePathGroups,
  searchPathGroups,
  uniqueGroupId,
  upsertPathGroup,
  type PathGroup,
} from "./pathGroups";

const root = "C:\\work\\app";
const key = "tessarel:path-groups:C:\\work\\app";
const T1 = Date.UTC(2025, 0, 31, 9, 15, 2, 347);
const T2 = Date.UTC(2025, 1, 1, 0, 0, 0, 5);
const at = (time: number) => () => time;

const entry = (relativePath: string, isDirectory = false): SelectedPath => ({
  name: relativePath.split("/").at(-1) ?? relativePath,
  relativePath,
  absolutePath: `/p/${relativePath}`,
  isDirectory,
});

const group = (id: string, name: string, paths: string[], aliases: string[] = []): PathGroup => ({
  id,
  name,
  aliases,
  paths: paths.map((path) => entry(path)),
  createdAt: "",
  updatedAt: "",
});

const relativePaths = (paths: readonly SelectedPath[]) => paths.map((path) => path.relativePath);

describe("names and ids", () => {
  it.each([
    ["  Api    routes ", "Api routes"],
    ["\tone\n\ntwo\u00a0three\u2003", "one two three"],
    ["   ", ""],
  ])("normalizeGroupName(%j) is %j", (name, expected) => {
    expect(normalizeGroupName(name)).toBe(expected);
  });

  it.each([
    ["Api routes", "path-group:api-routes"],
    ["api-routes", "path-group:api-routes"],
    ["--Café  & Co!--", "path-group:caf-co"],
    ["v2 API_v3", "path-group:v2-api-v3"],
    ["???", `path-group:${T1}`],
    ["Über", "path-group:ber"],
  ])("makeGroupId(%j) is %j", (name, expected) => {
    expect(makeGroupId(name, at(T1))).toBe(expected);
  });

  it("finds the first free numbered id", () => {
    const groups = [group("path-group:a", "a", ["x"]), group("path-group:a-2", "a 2", ["x"])];
    expect(uniqueGroupId(groups, "path-group:b")).toBe("path-group:b");
    expect(uniqueGroupId(groups, "path-group:a")).toBe("path-group:a-3");
    expect(uniqueGroupId([groups[0] as PathGroup], "path-group:a")).toBe("path-group:a-2");
  });
});

describe("dedupePaths and isStoredPath", () => {
  it("keeps the first entry of each relative path", () => {
    const first = entry("a");
    const result = dedupePaths([first, entry("b"), { ...entry("a"), name: "second" }]);
    expect(result).toEqual([first, entry("b")]);
  });

  it.each([
    [entry("a"), true],
    [{ ...entry("a"), extra: 1 }, true],
    [{ ...entry("a"), isDirectory: "false" }, false],
    [{ name: "a", relativePath: "a", isDirectory: false }, false],
    [{ ...entry("a"), absolutePath: null }, false],
    [null, false],
    ["a", false],
  ])("isStoredPath(%j) is %s", (value, expected) => {
    expect(isStoredPath(value)).toBe(expected);
  });
});

describe("upsertPathGroup", () => {
  it("adds a new group with a normalised name, slug id, no aliases and both times", () => {
    const groups = upsertPathGroup([], "  Api    routes ", [entry("src/a.ts"), entry("src/a.ts"), entry("b")], at(T1));
    expect(groups).toEqual([
      {
        id: "path-group:api-routes",
        name: "Api routes",
        aliases: [],
        paths: [entry("src/a.ts"), entry("b")],
        createdAt: "2025-01-31T09:15:02.347Z",
        updatedAt: "2025-01-31T09:15:02.347Z",
      },
    ]);
  });

  it("replaces a group of the same name in any case in its place, keeping id, aliases and creation time", () => {
    const original = upsertPathGroup([group("path-group:first", "first", ["x"])], "Api routes", [entry("a")], at(T1));
    const withAlias = original.map((g) => (g.name === "Api routes" ? { ...g, aliases: ["endpoints"] } : g));
    const replaced = upsertPathGroup(withAlias, "API   Routes", [entry("c"), entry("d")], at(T2));
    expect(replaced.map((g) => g.name)).toEqual(["first", "API Routes"]);
    expect(replaced[1]).toEqual({
      id: "path-group:api-routes",
      name: "API Routes",
      aliases: ["endpoints"],
      paths: [entry("c"), entry("d")],
      createdAt: "2025-01-31T09:15:02.347Z",
      updatedAt: "2025-02-01T00:00:00.005Z",
    });
  });

  it("keeps an empty creation time of a stored group it replaces", () => {
    const replaced = upsertPathGroup([group("path-group:x", "x", ["a"])], "X", [entry("b")], at(T2));
    expect(replaced[0]?.createdAt).toBe("");
    expect(replaced[0]?.updatedAt).toBe("2025-02-01T00:00:00.005Z");
  });

  it("gives names with the same slug numbered ids", () => {
    let groups = upsertPathGroup([], "api routes", [entry("a")], at(T1));
    groups = upsertPathGroup(groups, "api-routes", [entry("a")], at(T1));
    groups = upsertPathGroup(groups, "API_routes", [entry("a")], at(T1));
    expect(groups.map((g) => g.id)).toEqual(["path-group:api-routes", "path-group:api-routes-2", "path-group:api-routes-3"]);
  });

  it("names a group without ASCII letters or digits by the time", () => {
    expect(upsertPathGroup([], "???", [entry("a")], at(T1))[0]?.id).toBe(`path-group:${T1}`);
  });

  it.each([
    ["a blank name", "   ", [entry("a")]],
    ["no paths", "name", []],
  ])("leaves the list as it was for %s", (_, name, paths) => {
    const groups = [group("path-group:x", "x", ["a"])];
    expect(upsertPathGroup(groups, name, paths, at(T1))).toEqual(groups);
  });

  it("does not change its input list", () => {
    const groups = [group("path-group:x", "x", ["a"])];
    const copy = structuredClone(groups);
    upsertPathGroup(groups, "x", [entry("b")], at(T1));
    upsertPathGroup(groups, "y", [entry("b")], at(T1));
    expect(groups).toEqual(copy);
  });
});

describe("removePathGroup and applyPathGroup", () => {
  it("removes every group of the id", () => {
    const groups = [group("a", "A", ["x"]), group("b", "B", ["x"]), group("a", "A2", ["x"])];
    expect(removePathGroup(groups, "a").map((g) => g.name)).toEqual(["B"]);
  });

  it("appends only the group's paths that are not listed, in the group's order", () => {
    const stored = { ...entry("gone/file.ts"), absolutePath: "/old/gone/file.ts" };
    const g = { ...group("g", "G", ["b", "a", "b"]), paths: [entry("b"), entry("a"), stored, entry("a")] };
    const selection = [entry("a"), entry("z")];
    expect(applyPathGroup(selection, g)).toEqual([entry("a"), entry("z"), entry("b"), stored]);
    expect(relativePaths(selection)).toEqual(["a", "z"]);
  });

  it("leaves a selection that lists every path as it was", () => {
    const selection = [entry("a"), entry("b")];
    expect(applyPathGroup(selection, group("g", "G", ["b", "a"]))).toEqual(selection);
  });
});

describe("searchPathGroups", () => {
  const groups = [
    group("1", "Api routes", ["src/api/users.ts", "src/api/posts.ts", "README.md"]),
    group("2", "Styles", ["src/theme.css"], ["look and feel"]),
    group("3", "Docs", ["docs/guide.md"]),
  ];
  const summary = (text: string, present?: Set<string>) =>
    searchPathGroups(groups, text, present).map((m) => [m.group.id, m.matchingPathCount, m.missingPathCount]);

  it.each([
    ["  API ", [["1", 2, 0]]],
    ["src", [["1", 2, 0], ["2", 1, 0]]],
    ["readme.MD", [["1", 1, 0]]],
    ["FEEL", [["2", 0, 0]]],
    ["guide.md", [["3", 1, 0]]],
    ["nothing", []],
    ["   ", []],
  ])("%j matches %j", (text, expected) => {
    expect(summary(text)).toEqual(expected);
  });

  it("does not count a match on a path's name alone", () => {
    const odd = { ...group("4", "Odd", []), paths: [{ ...entry("lib/x.ts"), name: "Special" }] };
    expect(searchPathGroups([odd], "special")).toEqual([{ group: odd, matchingPathCount: 0, missingPathCount: 0 }]);
  });

  it("counts missing paths against the present tree", () => {
    const present = new Set(["src/api/users.ts", "README.md", "src"]);
    expect(summary("api", present)).toEqual([["1", 2, 1]]);
    expect(countMissingPaths(groups[2] as PathGroup, present)).toBe(1);
    expect(countMissingPaths(groups[2] as PathGroup, new Set())).toBe(0);
  });
});

describe("normalizePathGroup", () => {
  const stored = {
    id: " keep me ",
    name: "  My   group ",
    aliases: ["one", "  ", 3, "two"],
    paths: [entry("a"), { name: "bad" }, entry("b"), { ...entry("a"), name: "dup" }],
    createdAt: "2025-01-31T09:15:02.347Z",
    updatedAt: 12,
    extra: true,
  };

  it("repairs a stored group field by field", () => {
    expect(normalizePathGroup(stored)).toEqual({
      id: " keep me ",
      name: "My group",
      aliases: ["one", "two"],
      paths: [entry("a"), entry("b")],
      createdAt: "2025-01-31T09:15:02.347Z",
      updatedAt: "",
    });
  });

  it.each([
    ["a blank id", { id: "   " }, "path-group:my-group"],
    ["a missing id", { id: undefined }, "path-group:my-group"],
    ["a numeric id", { id: 5 }, "path-group:my-group"],
  ])("makes an id from the name for %s", (_, change, id) => {
    expect(normalizePathGroup({ ...stored, ...change })?.id).toBe(id);
  });

  it.each([
    ["null", null],
    ["an array", [stored]],
    ["a blank name", { ...stored, name: " \t " }],
    ["a non-text name", { ...stored, name: 7 }],
    ["no valid path", { ...stored, paths: [{ name: "bad" }] }],
    ["paths that are not a list", { ...stored, paths: "a" }],
  ])("rejects %s", (_, value) => {
    expect(normalizePathGroup(value)).toBeUndefined();
  });

  it.each([
    ["name", { name: 7 }],
    ["relativePath", { relativePath: ["a"] }],
    ["absolutePath", { absolutePath: null }],
    ["isDirectory", { isDirectory: "false" }],
  ])("drops a stored path whose %s has the wrong type, so that a search over the group cannot throw", (_, change) => {
    const loaded = loadPathGroups(
      root,
      memoryStorage({ [key]: JSON.stringify([{ ...stored, paths: [{ ...entry("a"), ...change }, entry("b")] }]) }),
    );
    expect(loaded.map((g) => g.paths)).toEqual([[entry("b")]]);
    expect(searchPathGroups(loaded, "b").map((m) => m.group.name)).toEqual(["My group"]);
  });

  it("gives no aliases when they are not a list", () => {
    expect(normalizePathGroup({ ...stored, aliases: "one" })?.aliases).toEqual([]);
  });
});

describe("loadPathGroups and savePathGroups", () => {
  it.each([
    ["no entry", undefined],
    ["an empty entry", ""],
    ["text that is not JSON", "[{"],
    ["an object", '{"id":"x"}'],
  ])("reads %s as no groups", (_, text) => {
    expect(loadPathGroups(root, memoryStorage(text === undefined ? {} : { [key]: text }))).toEqual([]);
  });

  it("keeps the valid groups of a partly valid list and writes the repaired list back", () => {
    const good = group("path-group:good", "Good", ["a"]);
    const storage = memoryStorage({ [key]: JSON.stringify([good, { name: "", paths: [entry("b")] }, 4, { ...good, id: "other", name: " Also  good" }]) });
    const loaded = loadPathGroups(root, storage);
    expect(loaded.map((g) => `${g.id}:${g.name}`)).toEqual(["path-group:good:Good", "other:Also good"]);
    savePathGroups(root, loaded, storage);
    expect(JSON.parse(storage.entries.get(key) ?? "")).toEqual(loaded);
  });

  it("writes the fields in record order", () => {
    const storage = memoryStorage();
    savePathGroups(root, upsertPathGroup([], "G", [entry("a")], at(T1)), storage);
    expect(Object.keys(JSON.parse(storage.entries.get(key) ?? "")[0])).toEqual([
      "id",
      "name",
      "aliases",
      "paths",
      "createdAt",
      "updatedAt",
    ]);
  });

  it("overwrites an entry that is not JSON at the next save", () => {
    const storage = memoryStorage({ [key]: "garbage" });
    const groups = upsertPathGroup(loadPathGroups(root, storage), "G", [entry("a")], at(T1));
    savePathGroups(root, groups, storage);
    expect(loadPathGroups(root, storage)).toEqual(groups);
  });

  it("keeps each spelling of a root apart", () => {
    const storage = memoryStorage();
    savePathGroups(root, [group("x", "X", ["a"])], storage);
    expect(loadPathGroups("c:\\work\\app", storage)).toEqual([]);
    expect(loadPathGroups("C:/work/app", storage)).toEqual([]);
  });

  it("ignores a storage that throws", () => {
    expect(loadPathGroups(root, throwingStorage())).toEqual([]);
    expect(() => savePathGroups(root, [group("x", "X", ["a"])], throwingStorage())).not.toThrow();
  });
});
