// Browsing scopes: saved folders of a project to browse from instead of the project root,
// kept per project root in local storage.
import { isRecord, readStoredJson, writeStoredJson, type StorageLike } from "../shared/storage";
import type { SelectedPath } from "../shared/types";
import { selectionIndexOf } from "./selectionIndex";

export interface BrowsingScope {
  /** The last piece of the relative path when the scope was made. */
  readonly label: string;
  readonly relativePath: string;
}

const SCOPES_KEY_PREFIX = "tessarel:project-scopes:";

/** The storage key of a project's scopes: the root exactly as the workspace holds it. */
export function scopesKey(root: string): string {
  return SCOPES_KEY_PREFIX + root;
}

/** True for an object whose "label" and "relativePath" are text; further members are allowed. */
export function isBrowsingScope(value: unknown): value is BrowsingScope {
  return isRecord(value) && typeof value.label === "string" && typeof value.relativePath === "string";
}

/** The project's saved scopes; malformed elements are dropped and unreadable data gives none. */
export function loadScopes(root: string, storage?: StorageLike): BrowsingScope[] {
  const stored = readStoredJson(scopesKey(root), storage);
  return Array.isArray(stored) ? stored.filter(isBrowsingScope) : [];
}

/** Writes the list under the project's key; a failed write is ignored. */
export function saveScopes(root: string, scopes: readonly BrowsingScope[], storage?: StorageLike): boolean {
  return writeStoredJson(scopesKey(root), scopes, storage);
}

export function scopeFromPath(path: string): BrowsingScope {
  const pieces = path.split("/").filter((piece) => piece !== "");
  return { label: pieces.at(-1) ?? path, relativePath: path };
}

/** The selected folders, in selection order, as scopes; selected files are ignored. */
export function scopesFromSelection(selection: readonly SelectedPath[]): BrowsingScope[] {
  return selectionIndexOf(selection)
    .folders()
    .map((entry) => scopeFromPath(entry.relativePath));
}

/** The saved list followed by each added scope whose path is not yet in it; saved labels stay. */
export function addScopes(saved: readonly BrowsingScope[], added: readonly BrowsingScope[]): BrowsingScope[] {
  const known = new Set(saved.map((scope) => scope.relativePath));
  const result = [...saved];
  for (const scope of added) {
    if (known.has(scope.relativePath)) continue;
    known.add(scope.relativePath);
    result.push(scope);
  }
  return result;
}

/** The saved list without every scope of that relative path. */
export function removeScope(saved: readonly BrowsingScope[], path: string): BrowsingScope[] {
  return saved.filter((scope) => scope.relativePath !== path);
}
