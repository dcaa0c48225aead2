// The text Copy Paths puts on the clipboard, made ahead of the click. Formatting 100,000 paths
// takes a good part of a copy's time, so once the selection and the format have stayed the same
// for a moment the text is made a piece at a time, one piece per task, and the click finds it
// ready. A click before it is done finishes the pieces still to make at once. A selection that only
// adds paths at the end of the one made (a tick, a group added) keeps the pieces made so far.
// Where the host takes the clipboard text as UTF-8 bytes, the pieces are encoded as they are made
// (utf8Form). Once the last piece is made, one more task joins them, so the click finds the whole.
import type { SelectedPath } from "../shared/types";
import { formatPathLines, joinPathLines, layoutLines, type CopyFormat } from "./copyFormats";

/** The form the text is kept and handed over in: each piece's text made into a T, and the joined whole. */
export interface CopyTextForm<T> {
  piece(lines: string): T;
  join(pieces: readonly T[], format: CopyFormat | string): T;
}

/** The text as a string. */
export const textForm: CopyTextForm<string> = { piece: (lines) => lines, join: joinPathLines };

const encoder = new TextEncoder();
const LINE_FEED = 0x0a;

/** The text as its UTF-8 bytes: the same bytes as encoding the string of textForm. */
export const utf8Form: CopyTextForm<Uint8Array> = {
  piece: (lines) => encoder.encode(lines),
  join(pieces, format) {
    const { head, tail } = layoutLines(format);
    const parts = [...head.map((line) => encoder.encode(line)), ...pieces, ...tail.map((line) => encoder.encode(line))];
    let size = Math.max(0, parts.length - 1);
    for (const part of parts) size += part.byteLength;
    const whole = new Uint8Array(size);
    let at = 0;
    parts.forEach((part, index) => {
      if (index > 0) whole[at++] = LINE_FEED;
      whole.set(part, at);
      at += part.byteLength;
    });
    return whole;
  },
};

/** What making the text in the background needs of the window; a parameter so that tests can drive it. */
export interface CopyTextScheduler {
  setTimeout(callback: () => void, ms: number): number;
  clearTimeout(handle: number): void;
}

/** How long the selection and format stay the same before the text is made. */
export const SETTLE_MS = 250;
/** Paths formatted per task: a few ms of work. */
export const PIECE_PATHS = 10_000;

export class PreparedCopyText<T = string> {
  readonly #scheduler: CopyTextScheduler;
  readonly #piecePaths: number;
  readonly #form: CopyTextForm<T>;
  #paths: readonly SelectedPath[] = [];
  #format: CopyFormat | string = "";
  #pieces: T[] = [];
  #joined: T | null = null; // the pieces joined, once all are made in the background
  #done = 0; // paths formatted so far
  #timer: number | null = null;

  constructor(scheduler: CopyTextScheduler, form: CopyTextForm<T>, piecePaths = PIECE_PATHS) {
    this.#scheduler = scheduler;
    this.#form = form;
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

  /**
   * The text of `paths` in `format`: the one made ahead when it is theirs, finished now if need be.
   * It is kept, so the same text is not made again for another copy; callers must not change it.
   */
  textOf(paths: readonly SelectedPath[], format: CopyFormat | string): T {
    if (!this.#holds(paths, format)) this.#adopt(paths, format);
    this.#cancel();
    if (this.#joined !== null) return this.#joined;
    while (this.#step());
    this.#joined = this.#form.join(this.#pieces, this.#format);
    return this.#joined;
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
    this.#joined = null;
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
    this.#joined = null;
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
      else this.#timer = this.#scheduler.setTimeout(() => this.#join(), 0);
    }, ms);
  }

  #join(): void {
    this.#timer = null;
    this.#joined = this.#form.join(this.#pieces, this.#format);
  }

  /** Formats the next piece; true while more remain. */
  #step(): boolean {
    if (this.#done >= this.#paths.length) return false;
    const piece = this.#paths.slice(this.#done, this.#done + this.#piecePaths).map((path) => path.relativePath);
    this.#pieces.push(this.#form.piece(formatPathLines(piece, this.#format)));
    this.#done += piece.length;
    return this.#done < this.#paths.length;
  }
}
