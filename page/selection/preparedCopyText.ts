// The text Copy Paths puts on the clipboard, made ahead of the click. Formatting 100,000 paths
// takes a good part of a copy's time, so once the selection and the format have stayed the same
// for a moment the text is made a piece at a time, one piece per task, and the click finds it
// ready. A click before it is done finishes the pieces still to make at once. A selection that only
// adds paths at the end of the one made (a tick, a group added) keeps the pieces made so far.
import type { SelectedPath } from "../shared/types";
import { formatPathLines, joinPathLines, type CopyFormat } from "./copyFormats";

/** What making the text in the background needs of the window; a parameter so that tests can drive it. */
export interface CopyTextScheduler {
  setTimeout(callback: () => void, ms: number): number;
  clearTimeout(handle: number): void;
}

/** How long the selection and format stay the same before the text is made. */
export const SETTLE_MS = 250;
/** Paths formatted per task: a few ms of work. */
export const PIECE_PATHS = 10_000;

export class PreparedCopyText {
  readonly #scheduler: CopyTextScheduler;
  readonly #piecePaths: number;
  #paths: readonly SelectedPath[] = [];
  #format: CopyFormat | string = "";
  #pieces: string[] = [];
  #done = 0; // paths formatted so far
  #timer: number | null = null;

  constructor(scheduler: CopyTextScheduler, piecePaths = PIECE_PATHS) {
    this.#scheduler = scheduler;
    this.#piecePaths = piecePaths;
  }

  /**
   * Makes the text of `paths` in `format` in the background once they have stayed the same for
   * SETTLE_MS (each call with another list or format starts the wait again), and lets go of the
   * text of any other.
   */
  prepare(paths: readonly SelectedPath[], format: CopyFormat | string): void {
    if (this.#holds(paths, format)) return;
    this.#adopt(paths, format);
    if (this.#done < paths.length) this.#schedule(SETTLE_MS);
  }

  /** The text of `paths` in `format`: the one made ahead when it is theirs, finished now if need be. */
  textOf(paths: readonly SelectedPath[], format: CopyFormat | string): string {
    if (!this.#holds(paths, format)) this.#adopt(paths, format);
    this.#cancel();
    while (this.#step());
    return joinPathLines(this.#pieces, this.#format);
  }

  /** Stops the background work and lets go of the text. */
  dispose(): void {
    this.#start([], "");
  }

  #holds(paths: readonly SelectedPath[], format: CopyFormat | string): boolean {
    return paths === this.#paths && format === this.#format;
  }

  /** Takes `paths` in `format` on, keeping the pieces made when they only add paths at the end. */
  #adopt(paths: readonly SelectedPath[], format: CopyFormat | string): void {
    if (format !== this.#format || !this.#extends(paths)) {
      this.#start(paths, format);
      return;
    }
    this.#cancel();
    this.#paths = paths;
  }

  /** True when `paths` begins with the very entries formatted so far. */
  #extends(paths: readonly SelectedPath[]): boolean {
    if (paths.length < this.#done) return false;
    for (let index = 0; index < this.#done; index++) if (paths[index] !== this.#paths[index]) return false;
    return true;
  }

  #start(paths: readonly SelectedPath[], format: CopyFormat | string): void {
    this.#cancel();
    this.#paths = paths;
    this.#format = format;
    this.#pieces = [];
    this.#done = 0;
  }

  #cancel(): void {
    if (this.#timer !== null) this.#scheduler.clearTimeout(this.#timer);
    this.#timer = null;
  }

  #schedule(ms: number): void {
    this.#timer = this.#scheduler.setTimeout(() => {
      this.#timer = null;
      if (this.#step()) this.#schedule(0);
    }, ms);
  }

  /** Formats the next piece; true while more remain. */
  #step(): boolean {
    if (this.#done >= this.#paths.length) return false;
    const piece = this.#paths.slice(this.#done, this.#done + this.#piecePaths).map((path) => path.relativePath);
    this.#pieces.push(formatPathLines(piece, this.#format));
    this.#done += piece.length;
    return this.#done < this.#paths.length;
  }
}
