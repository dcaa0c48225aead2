// Plugins: the manifest format as a JSON Schema, the built-in registry of known plugins, and the
// set of enabled plugin ids kept in local storage. Nothing on the page runs a plugin.
import { isRecord, readStoredJson, writeStoredJson, type StorageLike } from "../shared/storage";

export type PluginCapability = "selection.semantic_map" | "selection.context_pack" | "selection.path_suggestions";

export interface PluginManifest {
  readonly schemaVersion: "tessarel.plugin/v0";
  readonly id: string;
  readonly displayName: string;
  readonly version: string;
  readonly description: string;
  readonly capabilities: readonly PluginCapability[];
  readonly runtime: {
    readonly kind: "external-cli";
    readonly command: string;
    /** Arguments; items in braces are placeholders a runner fills in. */
    readonly argsTemplate: readonly string[];
    readonly taskInput: "json-file";
    readonly resultOutput: "json-file";
  };
  readonly input: {
    readonly acceptsFiles: boolean;
    readonly acceptsDirectories: boolean;
    readonly selectedDirectoryBehavior: "recursive" | "path-only";
    readonly promptText: "optional" | "required" | "ignored";
  };
  readonly output: {
    readonly kind: "artifact-pack" | "path-suggestions" | "text";
    readonly primaryEntry: string;
    readonly expectedFiles: readonly string[];
  };
  readonly safety: {
    readonly mayReadFileContents: boolean;
    readonly mayWriteProjectFiles: boolean;
    readonly mayUseNetwork: boolean;
    readonly artifactWritesOnly: boolean;
  };
}

export interface PluginSettings {
  /** No repeats, ascending by UTF-16 code units; ids the registry lacks are kept. */
  readonly enabledPluginIds: readonly string[];
}

const text = { type: "string" } as const;
const flag = { type: "boolean" } as const;
const oneOf = <const T extends readonly [string, ...string[]]>(...values: T) => ({ type: "string", enum: values }) as const;
const listOf = <T extends object>(items: T) => ({ type: "array", items }) as const;

/** A closed object: every listed property required, no others allowed. */
function closedObject<P extends Record<string, object>>(properties: P) {
  return {
    type: "object",
    additionalProperties: false,
    required: Object.keys(properties) as (keyof P & string)[],
    properties,
  } as const;
}

const manifestObject = closedObject({
  schemaVersion: oneOf("tessarel.plugin/v0"),
  id: text,
  displayName: text,
  version: text,
  description: text,
  capabilities: listOf(oneOf("selection.semantic_map", "selection.context_pack", "selection.path_suggestions")),
  runtime: closedObject({
    kind: oneOf("external-cli"),
    command: text,
    argsTemplate: listOf(text),
    taskInput: oneOf("json-file"),
    resultOutput: oneOf("json-file"),
  }),
  input: closedObject({
    acceptsFiles: flag,
    acceptsDirectories: flag,
    selectedDirectoryBehavior: oneOf("recursive", "path-only"),
    promptText: oneOf("optional", "required", "ignored"),
  }),
  output: closedObject({
    kind: oneOf("artifact-pack", "path-suggestions", "text"),
    primaryEntry: text,
    expectedFiles: listOf(text),
  }),
  safety: closedObject({
    mayReadFileContents: flag,
    mayWriteProjectFiles: flag,
    mayUseNetwork: flag,
    artifactWritesOnly: flag,
  }),
});

/** The JSON Schema (draft 2020-12) of the plugin manifest format. */
export const pluginManifestSchema = {
  $schema: "https://json-schema.org/draft/2020-12/schema",
  $id: "https://tessarel.localhost/schemas/plugin-manifest-v0.json",
  title: "Tessarel Plugin Manifest v0",
  ...manifestObject,
} as const;

/** The manifest format's version tag: the first value the schema allows for schemaVersion. */
export const pluginSchemaVersion: string = pluginManifestSchema.properties.schemaVersion.enum[0];

/** The known plugins, in the order the Plugins tab lists them. */
export const builtinPlugins: readonly PluginManifest[] = [
  {
    schemaVersion: "tessarel.plugin/v0",
    id: "dev.tessarel.sorvan",
    displayName: "Sorvane",
    version: "0.1.0",
    description: "Builds a focused semantic context map from the current Tessarel selection.",
    capabilities: ["selection.semantic_map", "selection.context_pack", "selection.path_suggestions"],
    runtime: {
      kind: "external-cli",
      command: "sorvan",
      argsTemplate: ["scope-map", "--task", "{taskJsonPath}", "--result", "{resultJsonPath}"],
      taskInput: "json-file",
      resultOutput: "json-file",
    },
    input: {
      acceptsFiles: true,
      acceptsDirectories: true,
      selectedDirectoryBehavior: "recursive",
      promptText: "optional",
    },
    output: {
      kind: "artifact-pack",
      primaryEntry: "repo-map.md",
      expectedFiles: ["manifest.json", "repo-map.md", "launch-points.md"],
    },
    safety: {
      mayReadFileContents: true,
      mayWriteProjectFiles: false,
      mayUseNetwork: false,
      artifactWritesOnly: true,
    },
  },
];

export const PLUGIN_SETTINGS_KEY = "tessarel:plugin-settings:v0";

export const defaultPluginSettings: PluginSettings = { enabledPluginIds: [] };

/** Orders text by UTF-16 code units, independent of locale. */
const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

const sortedIds = (ids: Iterable<string>): string[] => [...new Set(ids)].sort(byCodeUnits);

/** Keeps the text ids of a stored value, once each and sorted; anything else gives the default. */
export function normalizePluginSettings(value: unknown): PluginSettings {
  if (!isRecord(value) || !Array.isArray(value.enabledPluginIds)) return defaultPluginSettings;
  return {
    enabledPluginIds: sortedIds(value.enabledPluginIds.filter((id): id is string => typeof id === "string")),
  };
}

/** The stored record, or the default when it is missing or unreadable. */
export function loadPluginSettings(storage?: StorageLike): PluginSettings {
  return normalizePluginSettings(readStoredJson(PLUGIN_SETTINGS_KEY, storage));
}

/** Writes the normalised record; a failed write is ignored. */
export function savePluginSettings(settings: PluginSettings, storage?: StorageLike): boolean {
  return writeStoredJson(PLUGIN_SETTINGS_KEY, normalizePluginSettings(settings), storage);
}

export function isPluginEnabled(settings: PluginSettings, id: string): boolean {
  return settings.enabledPluginIds.includes(id);
}

/** A new record with the id added or removed. */
export function setPluginEnabled(settings: PluginSettings, id: string, enabled: boolean): PluginSettings {
  const ids = new Set(settings.enabledPluginIds);
  if (enabled) ids.add(id);
  else ids.delete(id);
  return { enabledPluginIds: sortedIds(ids) };
}
