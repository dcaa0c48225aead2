// A file's preview read started on the first press of what may become a double click: by the time
// the second click asks for the preview, the host has read the file and its answer is on its way.
// Only the newest read is kept, for a short time and for one use; any change reported on disk drops it.
import type { FilePreview } from "../shared/types";

/** How long a read started ahead stands in for a new one: more than the slowest double click. */
export const READ_AHEAD_FRESH_MS = 1000;

/** A read handed over: under way, or already answered (`file`), so that it can be shown in the same task. */
export interface TakenRead {
  readonly read: Promise<FilePreview>;
  readonly file: FilePreview | null;
}

export interface ReadAhead {
  /** Starts reading `relativePath` of the project at `root`, in place of any read kept so far. */
  start(root: string, relativePath: string): void;
  /** The kept read of exactly this file, if it is fresh; it is then no longer kept. */
  take(root: string, relativePath: string): TakenRead | null;
  /** Forgets the kept read (the disk changed, or another project opened). */
  clear(): void;
}

interface Kept {
  readonly root: string;
  readonly relativePath: string;
  readonly startedAt: number;
  readonly read: Promise<FilePreview>;
  /** The answer, once it has come. */
  file: FilePreview | null;
}

export function createReadAhead(
  read: (root: string, relativePath: string) => Promise<FilePreview>,
  now: () => number = () => performance.now(),
): ReadAhead {
  let kept: Kept | null = null;
  return {
    start(root, relativePath) {
      const started = read(root, relativePath);
      const entry: Kept = { root, relativePath, startedAt: now(), read: started, file: null };
      // Nobody may ever take it: its failure is met again by the read that replaces it.
      started.then((file) => void (entry.file = file), () => {});
      kept = entry;
    },
    take(root, relativePath) {
      const found = kept;
      kept = null;
      if (found === null || found.root !== root || found.relativePath !== relativePath) return null;
      return now() - found.startedAt <= READ_AHEAD_FRESH_MS ? { read: found.read, file: found.file } : null;
    },
    clear() {
      kept = null;
    },
  };
}
