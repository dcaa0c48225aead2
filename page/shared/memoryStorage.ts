// In-memory stand-ins for local storage, for tests of the page stores.
import type { StorageLike } from "./storage";

/** A storage backed by a Map; `entries` shows what was written. */
export function memoryStorage(initial: Record<string, string> = {}): StorageLike & {
  entries: Map<string, string>;
} {
  const entries = new Map(Object.entries(initial));
  return {
    entries,
    getItem: (key) => entries.get(key) ?? null,
    setItem: (key, value) => {
      entries.set(key, value);
    },
  };
}

/** A storage whose every read and write throws, like a refused or full local storage. */
export function throwingStorage(): StorageLike {
  return {
    getItem: () => {
      throw new Error("storage refused");
    },
    setItem: () => {
      throw new Error("storage refused");
    },
  };
}
