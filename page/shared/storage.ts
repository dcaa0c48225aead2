// The key-value storage behind the page stores. Every store takes one optionally, so tests can
// pass an in-memory one; by default it is the web view's local storage. A storage that is missing,
// refuses access or holds malformed text reads as nothing; a write tells whether it was stored.

export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The web view's local storage, or undefined outside a browser window or when access is refused. */
export function defaultStorage(): StorageLike | undefined {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

/**
 * The parsed JSON value stored under key; undefined when there is no storage, no entry, an empty
 * entry, a refused read or text that is not JSON.
 */
export function readStoredJson(key: string, storage: StorageLike | undefined = defaultStorage()): unknown {
  if (!storage) return undefined;
  try {
    const text = storage.getItem(key);
    if (text === null || text === "") return undefined;
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/**
 * Writes the JSON text of value under key; false when there is no storage or it refused the write
 * (full, or access refused). The page goes on with the value it holds in memory either way.
 */
export function writeStoredJson(
  key: string,
  value: unknown,
  storage: StorageLike | undefined = defaultStorage(),
): boolean {
  if (!storage) return false;
  try {
    storage.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** True for a non-null object that is not an array: the shape of a stored record. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
