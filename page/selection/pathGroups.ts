// Path groups: named sets of selected paths saved per project root, with the rules for their
// names and ids, saving by name, applying to the selection and searching.
import { isRecord, readStoredJson, writeStoredJson, type StorageLike } from "../shared/storage";
import type { SelectedPath } from "../shared/types";
import { appendSelected } from "../tree/selectionIndex";

export interface PathGroup {
  readonly id: string;
  readonly name: string;
  /** Further names the search matches; kept as stored, never made by the page. */
  readonly aliases: readonly string[];
  readonly paths: readonly SelectedPath[];
  /** ISO 8601 UTC with milliseconds and Z, or "" when storage held none. */
  readonly createdAt: string;
  readonly updatedAt: string;
}

export interface PathGroupMatch {
  readonly group: PathGroup;
  readonly matchingPathCount: number;
  readonly missingPathCount: number;
}

/** Milliseconds since 1970-01-01 00:00 UTC; passed explicitly by tests. */
export type Clock = () => number;

const PATH_GROUPS_KEY_PREFIX = "tessarel:path-groups:";
const ID_PREFIX = "path-group:";

/** The storage key of a project's groups: the root exactly as the workspace holds it. */
export function pathGroupsKey(root: string): string {
  return PATH_GROUPS_KEY_PREFIX + root;
}

/** Trims the name and turns every inner run of white space into one space. */
export function normalizeGroupName(name: string): string {
  return name.trim().replace(/\s+/g, " ");
}

/** "path-group:" and the name's ASCII slug, or the current time when the name has no ASCII letter or digit. */
export function makeGroupId(name: string, now: Clock = Date.now): string {
  const slug = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "");
  return ID_PREFIX + (slug === "" ? String(now()) : slug);
}

/** The id itself when no group has it, else the first free one of id-2, id-3, ... */
export function uniqueGroupId(groups: readonly PathGroup[], id: string): string {
  const taken = new Set(groups.map((group) => group.id));
  if (!taken.has(id)) return id;
  let suffix = 2;
  while (taken.has(`${id}-${suffix}`)) suffix += 1;
  return `${id}-${suffix}`;
}

/** The paths without entries whose relative path an earlier entry has. */
export function dedupePaths(paths: readonly SelectedPath[]): SelectedPath[] {
  const seen = new Set<string>();
  return paths.filter((path) => {
    if (seen.has(path.relativePath)) return false;
    seen.add(path.relativePath);
    return true;
  });
}

/** True for a stored path entry with text name and paths and a boolean isDirectory. */
export function isStoredPath(value: unknown): value is SelectedPath {
  return (
    isRecord(value) &&
    typeof value.name === "string" &&
    typeof value.relativePath === "string" &&
    typeof value.absolutePath === "string" &&
    typeof value.isDirectory === "boolean"
  );
}

const hasNonBlank = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";
const textOrEmpty = (value: unknown): string => (typeof value === "string" ? value : "");

/** Repairs one stored group field by field; undefined when it has no name or no valid path. */
export function normalizePathGroup(value: unknown): PathGroup | undefined {
  if (!isRecord(value)) return undefined;
  const name = typeof value.name === "string" ? normalizeGroupName(value.name) : "";
  const validPaths = Array.isArray(value.paths) ? value.paths.filter(isStoredPath) : [];
  if (name === "" || validPaths.length === 0) return undefined;
  return {
    id: hasNonBlank(value.id) ? value.id : makeGroupId(name),
    name,
    aliases: Array.isArray(value.aliases) ? value.aliases.filter(hasNonBlank) : [],
    paths: dedupePaths(validPaths),
    createdAt: textOrEmpty(value.createdAt),
    updatedAt: textOrEmpty(value.updatedAt),
  };
}

/** The project's groups; malformed groups are dropped and unreadable data gives none. */
export function loadPathGroups(root: string, storage?: StorageLike): PathGroup[] {
  const stored = readStoredJson(pathGroupsKey(root), storage);
  if (!Array.isArray(stored)) return [];
  return stored.map(normalizePathGroup).filter((group) => group !== undefined);
}

/** Writes the whole list under the project's key; false when the storage refused it. */
export function savePathGroups(root: string, groups: readonly PathGroup[], storage?: StorageLike): boolean {
  return writeStoredJson(pathGroupsKey(root), groups, storage);
}

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/**
 * Saves the paths under the name: replaces, in its place, the first group of the same name in any
 * letter case (keeping its id, aliases and creation time), or appends a new group.
 */
export function upsertPathGroup(
  groups: readonly PathGroup[],
  name: string,
  paths: readonly SelectedPath[],
  now: Clock = Date.now,
): PathGroup[] {
  const groupName = normalizeGroupName(name);
  const groupPaths = dedupePaths(paths);
  if (groupName === "" || groupPaths.length === 0) return [...groups];
  const time = now();
  const stamp = new Date(time).toISOString();
  const index = groups.findIndex((group) => sameName(normalizeGroupName(group.name), groupName));
  const found = groups[index];
  const saved: PathGroup = {
    id: found ? found.id : uniqueGroupId(groups, makeGroupId(groupName, () => time)),
    name: groupName,
    aliases: found ? found.aliases : [],
    paths: groupPaths,
    createdAt: found ? found.createdAt : stamp,
    updatedAt: stamp,
  };
  return found ? groups.map((group, at) => (at === index ? saved : group)) : [...groups, saved];
}

/** The groups whose id differs from id. */
export function removePathGroup(groups: readonly PathGroup[], id: string): PathGroup[] {
  return groups.filter((group) => group.id !== id);
}

/** The selection followed by the group's stored paths that it does not list yet. */
export function applyPathGroup(selection: readonly SelectedPath[], group: PathGroup): readonly SelectedPath[] {
  return appendSelected(selection, group.paths);
}

/** How many of the group's paths the present set lacks; 0 when there is no tree (an empty set). */
export function countMissingPaths(group: PathGroup, present: ReadonlySet<string>): number {
  if (present.size === 0) return 0;
  return group.paths.filter((path) => !present.has(path.relativePath)).length;
}

function candidates(group: PathGroup): string[] {
  return [group.name, ...group.aliases, ...group.paths.flatMap((path) => [path.name, path.relativePath])];
}

/**
 * The groups, in list order, whose name, an alias, or a path's name or relative path contains
 * the trimmed search text in any letter case, with their matching and missing path counts.
 */
export function searchPathGroups(
  groups: readonly PathGroup[],
  text: string,
  present: ReadonlySet<string> = new Set(),
): PathGroupMatch[] {
  const query = text.trim().toLowerCase();
  if (query === "") return [];
  const contains = (candidate: string) => candidate.toLowerCase().includes(query);
  return groups
    .filter((group) => candidates(group).some(contains))
    .map((group) => ({
      group,
      matchingPathCount: group.paths.filter((path) => contains(path.relativePath)).length,
      missingPathCount: countMissingPaths(group, present),
    }));
}
