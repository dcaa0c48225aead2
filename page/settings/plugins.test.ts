import Ajv2020 from "ajv/dist/2020";
import { describe, expect, it } from "vitest";
import { memoryStorage, throwingStorage } from "../shared/memoryStorage";
import {
  builtinPlugins,
  defaultPluginSettings,
  isPluginEnabled,
  loadPluginSettings,
  normalizePluginSettings,
  PLUGIN_SETTINGS_KEY,
  pluginManifestSchema,
  pluginSchemaVersion,
  savePluginSettings,
  setPluginEnabled,
} from "./plugins";

const validate = new Ajv2020({ strict: true, allErrors: true }).compile(pluginManifestSchema);
const sorvane = builtinPlugins[0] as (typeof builtinPlugins)[number];

type SchemaNode = { type?: string; additionalProperties?: boolean; required?: string[]; properties?: Record<string, SchemaNode>; items?: SchemaNode };

function objectNodes(node: SchemaNode, at = "manifest"): [string, SchemaNode][] {
  const nested = Object.entries(node.properties ?? {}).flatMap(([key, child]) => objectNodes(child, `${at}.${key}`));
  const items = node.items ? objectNodes(node.items, `${at}[]`) : [];
  return [...(node.type === "object" ? [[at, node] as [string, SchemaNode]] : []), ...nested, ...items];
}

describe("pluginManifestSchema", () => {
  it("opens with the header members in order", () => {
    expect(Object.keys(pluginManifestSchema)).toEqual([
      "$schema",
      "$id",
      "title",
      "type",
      "additionalProperties",
      "required",
      "properties",
    ]);
    expect(pluginManifestSchema.$schema).toBe("https://json-schema.org/draft/2020-12/schema");
    expect(new URL(pluginManifestSchema.$id).pathname).toBe("/schemas/plugin-manifest-v0.json");
    expect(pluginManifestSchema.title).toBe("Tessarel Plugin Manifest v0");
    expect(pluginManifestSchema.required).toEqual([
      "schemaVersion",
      "id",
      "displayName",
      "version",
      "description",
      "capabilities",
      "runtime",
      "input",
      "output",
      "safety",
    ]);
  });

  it("closes every object and requires each of its properties", () => {
    const objects = objectNodes(pluginManifestSchema as unknown as SchemaNode);
    expect(objects.map(([at]) => at)).toEqual([
      "manifest",
      "manifest.runtime",
      "manifest.input",
      "manifest.output",
      "manifest.safety",
    ]);
    for (const [, node] of objects) {
      expect(node.additionalProperties).toBe(false);
      expect(node.required).toEqual(Object.keys(node.properties ?? {}));
    }
  });

  it("names its version tag first among the allowed schema versions", () => {
    expect(pluginSchemaVersion).toBe("tessarel.plugin/v0");
  });

  it("accepts every built-in manifest", () => {
    for (const plugin of builtinPlugins) expect(validate(plugin), JSON.stringify(validate.errors)).toBe(true);
  });

  it.each([
    ["an extra top-level property", { ...sorvane, homepage: "x" }],
    ["an extra nested property", { ...sorvane, safety: { ...sorvane.safety, sandboxed: true } }],
    ["a wrong schema version", { ...sorvane, schemaVersion: "tessarel.plugin/v1" }],
    ["a wrong capability", { ...sorvane, capabilities: ["selection.everything"] }],
    ["a wrong runtime kind", { ...sorvane, runtime: { ...sorvane.runtime, kind: "wasm" } }],
    ["a wrong directory behaviour", { ...sorvane, input: { ...sorvane.input, selectedDirectoryBehavior: "flat" } }],
    ["a missing property", { ...sorvane, output: { kind: "text", primaryEntry: "a.md" } }],
    ["a wrong type", { ...sorvane, safety: { ...sorvane.safety, mayUseNetwork: "no" } }],
  ])("refuses %s", (_, manifest) => {
    expect(validate(manifest)).toBe(false);
  });
});

describe("builtinPlugins", () => {
  it("holds the one built-in manifest with its placeholders stored literally", () => {
    expect(builtinPlugins.map((plugin) => plugin.id)).toEqual(["dev.tessarel.sorvan"]);
    expect(sorvane.runtime.argsTemplate).toEqual(["scope-map", "--task", "{taskJsonPath}", "--result", "{resultJsonPath}"]);
    expect(sorvane.output.expectedFiles).toEqual(["manifest.json", "repo-map.md", "launch-points.md"]);
  });
});

describe("normalizePluginSettings", () => {
  it.each([
    ["ids with repeats and non-text items", { enabledPluginIds: ["b", "a", "a", 3] }, ["a", "b"]],
    ["ids in code-unit order", { enabledPluginIds: ["b", "a", "B", "é", "Z", "ä"] }, ["B", "Z", "a", "b", "ä", "é"]],
    ["ids that are not a list", { enabledPluginIds: "a" }, []],
    ["no ids", {}, []],
    ["null", null, []],
    ["a list", [["a"]], []],
  ])("keeps %s", (_, value, ids) => {
    expect(normalizePluginSettings(value)).toEqual({ enabledPluginIds: ids });
  });
});

describe("loadPluginSettings and savePluginSettings", () => {
  it.each([
    ["no entry", undefined, []],
    ["an empty entry", "", []],
    ["text that is not JSON", "{", []],
    ["a partly valid record", '{"enabledPluginIds":["z","dev.tessarel.sorvan",null],"x":1}', ["dev.tessarel.sorvan", "z"]],
  ])("reads %s", (_, text, ids) => {
    const storage = memoryStorage(text === undefined ? {} : { [PLUGIN_SETTINGS_KEY]: text });
    expect(loadPluginSettings(storage)).toEqual({ enabledPluginIds: ids });
  });

  it("writes the normalised record and keeps ids the registry lacks", () => {
    const storage = memoryStorage();
    savePluginSettings({ enabledPluginIds: ["unknown.plugin", "dev.tessarel.sorvan", "unknown.plugin"] }, storage);
    expect(storage.entries.get(PLUGIN_SETTINGS_KEY)).toBe('{"enabledPluginIds":["dev.tessarel.sorvan","unknown.plugin"]}');
  });

  it("ignores a storage that throws", () => {
    expect(loadPluginSettings(throwingStorage())).toEqual(defaultPluginSettings);
    expect(() => savePluginSettings(defaultPluginSettings, throwingStorage())).not.toThrow();
  });
});

describe("enabling plugins", () => {
  it("adds and removes ids, sorted, without changing the input", () => {
    const start = { enabledPluginIds: ["m"] };
    const enabled = setPluginEnabled(start, "dev.tessarel.sorvan", true);
    expect(enabled.enabledPluginIds).toEqual(["dev.tessarel.sorvan", "m"]);
    expect(isPluginEnabled(enabled, "dev.tessarel.sorvan")).toBe(true);
    expect(setPluginEnabled(enabled, "dev.tessarel.sorvan", true)).toEqual(enabled);
    expect(setPluginEnabled(enabled, "dev.tessarel.sorvan", false)).toEqual(start);
    expect(setPluginEnabled(start, "absent", false)).toEqual(start);
    expect(start).toEqual({ enabledPluginIds: ["m"] });
    expect(isPluginEnabled(start, "dev.tessarel.sorvan")).toBe(false);
  });
});
