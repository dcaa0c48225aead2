import { describe, expect, it } from "vitest";
import { memoryStorage, throwingStorage } from "../shared/memoryStorage";
import type { SelectedPath } from "../shared/types";
import {
  addScopes,
  isBrowsingScope,
  loadScopes,
  removeScope,
  saveScopes,
  scopeFromPath,
  scopesFromSelection,
} from "./scopes";

const root = "/home/me/project";
const key = "tessarel:project-scopes:/home/me/project";

const selected = (relativePath: string, isDirectory: boolean): SelectedPath => ({
  name: relativePath.split("/").at(-1) ?? relativePath,
  relativePath,
  absolutePath: `/p/${relativePath}`,
  isDirectory,
});

describe("loadScopes", () => {
  it.each([
    ["no entry", undefined, []],
    ["an empty entry", "", []],
    ["text that is not JSON", "{oops", []],
    ["an object", '{"label":"a","relativePath":"a"}', []],
    ["null", "null", []],
    [
      "an array with malformed elements",
      '[{"label":"src","relativePath":"src"},{"label":1,"relativePath":"x"},null,"docs",[],{"label":"","relativePath":""}]',
      [
        { label: "src", relativePath: "src" },
        { label: "", relativePath: "" },
      ],
    ],
    [
      "duplicates and further members",
      '[{"label":"a","relativePath":"a","pinned":true},{"label":"b","relativePath":"a"}]',
      [
        { label: "a", relativePath: "a", pinned: true },
        { label: "b", relativePath: "a" },
      ],
    ],
  ])("reads %s", (_, stored, expected) => {
    const storage = memoryStorage(stored === undefined ? {} : { [key]: stored });
    expect(loadScopes(root, storage)).toEqual(expected);
  });

  it("reads nothing from a storage that throws", () => {
    expect(loadScopes(root, throwingStorage())).toEqual([]);
  });

  it("keeps each spelling of a root apart", () => {
    const storage = memoryStorage({ [key]: '[{"label":"src","relativePath":"src"}]' });
    expect(loadScopes("/home/me/Project", storage)).toEqual([]);
    expect(loadScopes("/home/me/project/", storage)).toEqual([]);
  });
});

describe("saveScopes", () => {
  it("writes the list back without dropped elements and with further members", () => {
    const storage = memoryStorage({ [key]: '[{"label":"a","relativePath":"a","x":1},7]' });
    saveScopes(root, loadScopes(root, storage), storage);
    expect(storage.entries.get(key)).toBe('[{"label":"a","relativePath":"a","x":1}]');
  });

  it("replaces text that is not JSON with the new list", () => {
    const storage = memoryStorage({ [key]: "not json" });
    saveScopes(root, addScopes(loadScopes(root, storage), [scopeFromPath("src")]), storage);
    expect(loadScopes(root, storage)).toEqual([{ label: "src", relativePath: "src" }]);
  });

  it("ignores a storage that throws", () => {
    expect(() => saveScopes(root, [scopeFromPath("a")], throwingStorage())).not.toThrow();
  });
});

describe("scopeFromPath", () => {
  it.each([
    ["src/components", "components"],
    ["src", "src"],
    ["src/", "src"],
    ["", ""],
    ["/", "/"],
  ])("%j is labelled %j", (path, label) => {
    expect(scopeFromPath(path)).toEqual({ label, relativePath: path });
  });
});

describe("scopesFromSelection", () => {
  it("takes the folders in selection order and ignores files", () => {
    const selection = [selected("b/x", true), selected("a.ts", false), selected("a/x", true)];
    expect(scopesFromSelection(selection)).toEqual([
      { label: "x", relativePath: "b/x" },
      { label: "x", relativePath: "a/x" },
    ]);
    expect(scopesFromSelection([selected("a.ts", false)])).toEqual([]);
  });
});

describe("addScopes and removeScope", () => {
  const saved = [
    { label: "old", relativePath: "src" },
    { label: "docs", relativePath: "docs" },
  ];

  it("appends only new paths, once each, in order, keeping saved labels", () => {
    const added = [scopeFromPath("lib"), scopeFromPath("src"), scopeFromPath("lib"), scopeFromPath("app")];
    expect(addScopes(saved, added).map((scope) => `${scope.label}:${scope.relativePath}`)).toEqual([
      "old:src",
      "docs:docs",
      "lib:lib",
      "app:app",
    ]);
  });

  it("leaves the list as it was when everything is saved already", () => {
    const result = addScopes(saved, [scopeFromPath("docs")]);
    expect(result).toEqual(saved);
    expect(result).not.toBe(saved);
  });

  it("removes every scope of a path", () => {
    const doubled = [...saved, { label: "again", relativePath: "src" }];
    expect(removeScope(doubled, "src")).toEqual([{ label: "docs", relativePath: "docs" }]);
    expect(removeScope(doubled, "none")).toEqual(doubled);
  });
});

describe("isBrowsingScope", () => {
  it.each([
    [{ label: "a", relativePath: "a" }, true],
    [{ label: "a", relativePath: "a", extra: 1 }, true],
    [{ label: "a" }, false],
    [{ label: "a", relativePath: null }, false],
    [null, false],
    ["a", false],
  ])("%j: %s", (value, expected) => {
    expect(isBrowsingScope(value)).toBe(expected);
  });
});
