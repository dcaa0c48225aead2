// Reads the tree answer in the compact form the host sends the window: a header, the entries'
// name lengths and child counts as 32-bit numbers, and the text of the root and every name, the
// entries depth-first; then the folders that could not be read, each with the system's reason;
// then the names that are not valid UTF-8, as UTF-16 code units with a lone surrogate for each
// stray byte (see treeOps' hasInvalidName). The ProjectNode records are built in slices, each a
// few milliseconds long, so that the page keeps painting and answering input while a large tree
// arrives; the entries of a folder share one record of where they are.
import { type FolderPlace, ScannedNode } from "../shared/scannedNode";
import type { ProjectNode } from "../shared/types";

const MAGIC = 0x54525354; // "TSRT" read as a little-endian number
const VERSION = 2;
const HEADER_WORDS = 7;
const FILE = 0xffffffff;

/** Bytes of the names' text decoded at a time, as the entries come to them. */
const TEXT_PIECE_BYTES = 1 << 20;

/** A tree with more entries than this is refused with a message instead of freezing the page. */
export const MAX_TREE_ENTRIES = 5_000_000;

export const tooLargeMessage = (entries: number): string =>
  `This project has too many entries to show (${entries.toLocaleString("en-US")}).`;

/** Lets the page run between slices; resolves when the builder may go on. */
export type YieldToPage = () => Promise<void>;

export interface DecodeOptions {
  /** Milliseconds one slice may take. */
  readonly sliceMs?: number;
  readonly yieldToPage?: YieldToPage;
  readonly now?: () => number;
  /** Checked between slices; when it answers true the decode stops with `DecodeCancelled`. */
  readonly isCancelled?: () => boolean;
  /** Bytes of the names' text decoded at a time (1 MiB). */
  readonly textPieceBytes?: number;
}

/** The answer holds more entries than the page can show. */
export class TreeTooLarge extends Error {
  constructor(entries: number) {
    super(tooLargeMessage(entries));
  }
}

export class DecodeCancelled extends Error {
  constructor() {
    super("The tree was no longer wanted.");
  }
}

/** A macrotask turn without the 4 ms clamp of nested timers. */
export function yieldThroughMessage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * A breather for work done in slices: null (go on) until `sliceMs` have passed since the slice
 * began, then a turn of the page, after which the work goes on, or stops with `DecodeCancelled`
 * when `isCancelled` answers true.
 */
export function sliceBreather(options: DecodeOptions = {}): () => Promise<void> | null {
  const { sliceMs = 8, yieldToPage = yieldThroughMessage, now = () => performance.now(), isCancelled } = options;
  let sliceStart = now();
  return () => {
    if (now() - sliceStart <= sliceMs) return null;
    return yieldToPage().then(() => {
      if (isCancelled?.()) throw new DecodeCancelled();
      sliceStart = now();
    });
  };
}

interface Frame {
  readonly children: ProjectNode[];
  readonly place: FolderPlace;
  remaining: number;
}

function malformed(): TypeError {
  return new TypeError("read_project_tree answered with a malformed compact tree.");
}

/**
 * The reasons of the folders that could not be read, by entry index, into `reasons`; the section
 * starts at `start`. Answers where the section ends, padding included.
 */
function unreadableFolders(
  buffer: ArrayBuffer,
  start: number,
  count: number,
  decoder: TextDecoder,
  reasons: Map<number, string>,
): number {
  if (count === 0) return start;
  if (start + count * 8 > buffer.byteLength) throw malformed();
  const pairs = new Uint32Array(buffer, start, count * 2);
  let at = start + count * 8;
  for (let k = 0; k < count; k++) {
    const length = pairs[2 * k + 1] as number;
    if (at + length > buffer.byteLength) throw malformed();
    reasons.set(pairs[2 * k] as number, decoder.decode(new Uint8Array(buffer, at, length)));
    at += length;
  }
  return Math.ceil(at / 4) * 4;
}

/**
 * The names that are not valid UTF-8, by entry index: (entry index, length in code units) pairs
 * from `start`, then the names' UTF-16 code units. Answers where the section ends.
 */
function invalidNames(buffer: ArrayBuffer, start: number, count: number, names: Map<number, string>): number {
  if (count === 0) return start;
  if (start + count * 8 > buffer.byteLength) throw malformed();
  const pairs = new Uint32Array(buffer, start, count * 2);
  let at = start + count * 8;
  for (let k = 0; k < count; k++) {
    const units = pairs[2 * k + 1] as number;
    if (at + units * 2 > buffer.byteLength) throw malformed();
    // Code unit by code unit: a text decoder would turn the lone surrogates into U+FFFD.
    names.set(pairs[2 * k] as number, String.fromCharCode(...new Uint16Array(buffer.slice(at, at + units * 2))));
    at += units * 2;
  }
  return at;
}

/** The project's top-level nodes from the compact answer. */
export async function decodeCompactTree(buffer: ArrayBuffer, options: DecodeOptions = {}): Promise<ProjectNode[]> {
  const { sliceMs = 8, yieldToPage = yieldThroughMessage, now = () => performance.now(), isCancelled } = options;
  const textPieceBytes = Math.max(1, options.textPieceBytes ?? TEXT_PIECE_BYTES);
  if (buffer.byteLength < HEADER_WORDS * 4 || buffer.byteLength % 4 !== 0) throw malformed();
  const header = new Uint32Array(buffer, 0, HEADER_WORDS);
  const [magic, version, count, rootUnits, textBytes, unreadableCount, invalidNameCount] = header as unknown as [
    number,
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  if (magic !== MAGIC || version !== VERSION) throw malformed();
  if (count > MAX_TREE_ENTRIES) throw new TreeTooLarge(count);
  const textStart = (HEADER_WORDS + 2 * count) * 4;
  if (textStart + textBytes > buffer.byteLength) throw malformed();
  const nameUnits = new Uint32Array(buffer, HEADER_WORDS * 4, count);
  const childCounts = new Uint32Array(buffer, (HEADER_WORDS + count) * 4, count);
  const decoder = new TextDecoder("utf-8", { fatal: true });
  const readErrors = new Map<number, string>();
  const namesStart = unreadableFolders(buffer, textStart + Math.ceil(textBytes / 4) * 4, unreadableCount, decoder, readErrors);
  const otherNames = new Map<number, string>();
  invalidNames(buffer, namesStart, invalidNameCount, otherNames);

  // The text is decoded a piece at a time as the names need it: decoding a large tree's text at
  // once would hold the page up for as long as the rest of a slice may take many times over.
  const textDecoder = new TextDecoder("utf-8", { fatal: true });
  let decodedBytes = 0;
  let text = ""; // decoded, not yet taken from `at` on
  let at = 0;
  const decodeMore = (): boolean => {
    if (decodedBytes >= textBytes) return false;
    const end = Math.min(decodedBytes + textPieceBytes, textBytes);
    const piece = textDecoder.decode(new Uint8Array(buffer, textStart + decodedBytes, end - decodedBytes), {
      stream: end < textBytes,
    });
    text = text.slice(at) + piece;
    at = 0;
    decodedBytes = end;
    return true;
  };
  const take = (units: number): string => {
    while (at + units > text.length) if (!decodeMore()) throw malformed();
    const taken = text.slice(at, at + units);
    at += units;
    return taken;
  };

  const root = take(rootUnits);
  const rootPrefix = root.endsWith("/") ? root : `${root}/`;
  const top: ProjectNode[] = [];
  const frames: Frame[] = [{ children: top, place: { rootPrefix, pathPrefix: "" }, remaining: Infinity }];
  let sliceStart = now();
  for (let i = 0; i < count; i++) {
    if ((i & 1023) === 1023 && now() - sliceStart > sliceMs) {
      await yieldToPage();
      if (isCancelled?.()) throw new DecodeCancelled();
      sliceStart = now();
    }
    const frame = frames[frames.length - 1];
    if (frame === undefined) throw malformed();
    const name = otherNames.get(i) ?? take(nameUnits[i] as number);
    const children = childCounts[i] as number;
    if (children === FILE) {
      frame.children.push(new ScannedNode(frame.place, name));
    } else {
      const list: ProjectNode[] = [];
      const node = new ScannedNode(frame.place, name, list, readErrors.get(i));
      frame.children.push(node);
      if (children > 0) {
        frames.push({ children: list, place: { rootPrefix, pathPrefix: `${node.relativePath}/` }, remaining: children });
      }
    }
    frame.remaining--;
    // Close every folder whose last entry this was.
    while (frames.length > 1 && frames[frames.length - 1]?.remaining === 0) frames.pop();
  }
  while (decodeMore());
  if (frames.length !== 1 || at !== text.length) throw malformed();
  return top;
}
