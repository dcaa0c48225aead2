// The prompt draft kept per project, so that it survives a restart: the draft's text and path
// tokens in order, under the project's own key beside its path groups.
import type { SelectedPath } from "../shared/types";
import { readStoredJson, writeStoredJson, type StorageLike } from "../shared/storage";
import { isStoredPath } from "./pathGroups";

/** A piece of the draft: text (line breaks as "\n") or a path token. */
export type DraftPart = string | SelectedPath;

const PROMPT_DRAFT_KEY_PREFIX = "tessarel:prompt-draft:";

/** The storage key of a project's draft: the root exactly as the workspace holds it. */
export function promptDraftKey(root: string): string {
  return PROMPT_DRAFT_KEY_PREFIX + root;
}

function normalizePart(value: unknown): DraftPart | undefined {
  if (typeof value === "string") return value === "" ? undefined : value;
  if (!isStoredPath(value)) return undefined;
  const { name, relativePath, absolutePath, isDirectory } = value;
  return relativePath === "" ? undefined : { name, relativePath, absolutePath, isDirectory };
}

/** The project's draft; malformed pieces are dropped and unreadable data gives an empty draft. */
export function loadPromptDraft(root: string, storage?: StorageLike): DraftPart[] {
  const stored = readStoredJson(promptDraftKey(root), storage);
  if (!Array.isArray(stored)) return [];
  return stored.map(normalizePart).filter((part) => part !== undefined);
}

/** Writes the whole draft under the project's key; a failed write is ignored. */
export function savePromptDraft(root: string, parts: readonly DraftPart[], storage?: StorageLike): void {
  writeStoredJson(promptDraftKey(root), parts, storage);
}
