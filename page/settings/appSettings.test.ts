import { describe, expect, it } from "vitest";
import { memoryStorage, throwingStorage } from "../shared/memoryStorage";
import {
  APP_SETTINGS_KEY,
  defaultAppSettings,
  isAppearanceMode,
  loadAppSettings,
  normalizeAppSettings,
  saveAppSettings,
  withAppearanceMode,
  withFollowGitignore,
  withLastProjectRoot,
  withoutLastProjectRoot,
  withReopenLastProject,
  type AppSettings,
} from "./appSettings";

const custom: AppSettings = {
  reopenLastProject: false,
  lastProjectRoot: "/home/me/app",
  appearanceMode: "glass",
  followGitignore: false,
};

describe("normalizeAppSettings", () => {
  it.each([
    ["null", null, defaultAppSettings],
    ["a list", [custom], defaultAppSettings],
    ["a string", "glass", defaultAppSettings],
    ["a valid record", custom, custom],
    ["a bad mode", { ...custom, appearanceMode: "dark" }, { ...custom, appearanceMode: "flat" }],
    ["an empty root", { ...custom, lastProjectRoot: "" }, { ...custom, lastProjectRoot: null }],
    ["a numeric root", { ...custom, lastProjectRoot: 4 }, { ...custom, lastProjectRoot: null }],
    ["a text switch", { ...custom, reopenLastProject: "yes" }, { ...custom, reopenLastProject: true }],
    ["a text Git switch", { ...custom, followGitignore: "no" }, { ...custom, followGitignore: true }],
    ["a record from before the Git switch", { reopenLastProject: false }, { ...defaultAppSettings, reopenLastProject: false }],
    ["extra keys", { ...custom, theme: "x" }, custom],
    ["an empty object", {}, defaultAppSettings],
  ])("repairs %s", (_, value, expected) => {
    expect(normalizeAppSettings(value)).toEqual(expected);
  });
});

describe("loadAppSettings", () => {
  it.each([
    ["no entry", undefined, defaultAppSettings],
    ["an empty entry", "", defaultAppSettings],
    ["text that is not JSON", "{reopen", defaultAppSettings],
    ["a JSON list", "[]", defaultAppSettings],
    ["a partly valid record", '{"reopenLastProject":false,"appearanceMode":"neon"}', { ...defaultAppSettings, reopenLastProject: false }],
  ])("reads %s", (_, text, expected) => {
    const storage = memoryStorage(text === undefined ? {} : { [APP_SETTINGS_KEY]: text });
    expect(loadAppSettings(storage)).toEqual(expected);
  });

  it("gives the defaults when the storage throws", () => {
    expect(loadAppSettings(throwingStorage())).toEqual(defaultAppSettings);
  });
});

describe("saveAppSettings", () => {
  it("writes the normalised record with exactly its four fields in order", () => {
    const storage = memoryStorage();
    saveAppSettings({ ...custom, extra: 1, appearanceMode: "dark" } as unknown as AppSettings, storage);
    expect(storage.entries.get(APP_SETTINGS_KEY)).toBe(
      '{"reopenLastProject":false,"lastProjectRoot":"/home/me/app","appearanceMode":"flat","followGitignore":false}',
    );
    expect(loadAppSettings(storage)).toEqual({ ...custom, appearanceMode: "flat" });
  });

  it("ignores a storage that throws", () => {
    expect(() => saveAppSettings(custom, throwingStorage())).not.toThrow();
  });
});

describe("setters", () => {
  it("return new records and leave their input as it was", () => {
    const before = { ...defaultAppSettings };
    expect(withReopenLastProject(defaultAppSettings, false)).toEqual({ ...before, reopenLastProject: false });
    expect(withAppearanceMode(defaultAppSettings, "glass")).toEqual({ ...before, appearanceMode: "glass" });
    expect(withFollowGitignore(defaultAppSettings, false)).toEqual({ ...before, followGitignore: false });
    expect(withLastProjectRoot(defaultAppSettings, "/p")).toEqual({ ...before, lastProjectRoot: "/p" });
    expect(withoutLastProjectRoot(custom)).toEqual({ ...custom, lastProjectRoot: null });
    expect(defaultAppSettings).toEqual(before);
  });

  it.each([[""], [null], [undefined]])("records no root for %j", (root) => {
    expect(withLastProjectRoot(custom, root).lastProjectRoot).toBeNull();
  });
});

describe("isAppearanceMode", () => {
  it.each([
    ["flat", true],
    ["glass", true],
    ["Glass", false],
    ["dark", false],
    [null, false],
  ])("%j: %s", (value, expected) => {
    expect(isAppearanceMode(value)).toBe(expected);
  });
});
