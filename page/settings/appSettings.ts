// The page's settings record and its store in local storage.
import { isRecord, readStoredJson, writeStoredJson, type StorageLike } from "../shared/storage";

export type AppearanceMode = "flat" | "glass";

export interface AppSettings {
  readonly reopenLastProject: boolean;
  /** Root of the last project opened through the folder picker; never the empty string. */
  readonly lastProjectRoot: string | null;
  readonly appearanceMode: AppearanceMode;
  /** In a Git work tree the tree leaves out what Git ignores; off, the fixed folder names hold everywhere. */
  readonly followGitignore: boolean;
}

/** Which ignore rules the host's tree scan applies. */
export type IgnoreRules = "git" | "names";

export const APP_SETTINGS_KEY = "tessarel:app-settings:v0";

export const defaultAppSettings: AppSettings = {
  reopenLastProject: true,
  lastProjectRoot: null,
  appearanceMode: "flat",
  followGitignore: true,
};

export function isAppearanceMode(value: unknown): value is AppearanceMode {
  return value === "flat" || value === "glass";
}

const rootOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** Repairs a stored value field by field; anything that is not an object gives the defaults. */
export function normalizeAppSettings(value: unknown): AppSettings {
  if (!isRecord(value)) return defaultAppSettings;
  return {
    reopenLastProject:
      typeof value.reopenLastProject === "boolean" ? value.reopenLastProject : defaultAppSettings.reopenLastProject,
    lastProjectRoot: rootOrNull(value.lastProjectRoot),
    appearanceMode: isAppearanceMode(value.appearanceMode) ? value.appearanceMode : defaultAppSettings.appearanceMode,
    followGitignore:
      typeof value.followGitignore === "boolean" ? value.followGitignore : defaultAppSettings.followGitignore,
  };
}

/** The stored settings, or the defaults when they are missing or unreadable. */
export function loadAppSettings(storage?: StorageLike): AppSettings {
  return normalizeAppSettings(readStoredJson(APP_SETTINGS_KEY, storage));
}

/** Writes the normalised record; a failed write is ignored. */
export function saveAppSettings(settings: AppSettings, storage?: StorageLike): boolean {
  return writeStoredJson(APP_SETTINGS_KEY, normalizeAppSettings(settings), storage);
}

export function withReopenLastProject(settings: AppSettings, reopenLastProject: boolean): AppSettings {
  return { ...settings, reopenLastProject };
}

export function withFollowGitignore(settings: AppSettings, followGitignore: boolean): AppSettings {
  return { ...settings, followGitignore };
}

export function ignoreRulesOf(settings: AppSettings): IgnoreRules {
  return settings.followGitignore ? "git" : "names";
}

export function withAppearanceMode(settings: AppSettings, appearanceMode: AppearanceMode): AppSettings {
  return { ...settings, appearanceMode };
}

/** Records the root; an empty or absent root records none. */
export function withLastProjectRoot(settings: AppSettings, root: string | null | undefined): AppSettings {
  return { ...settings, lastProjectRoot: rootOrNull(root) };
}

export function withoutLastProjectRoot(settings: AppSettings): AppSettings {
  return { ...settings, lastProjectRoot: null };
}
