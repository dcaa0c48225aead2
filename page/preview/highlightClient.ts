// The drawer's way to the highlighter. Requests go to a worker, so that tokenizing a large file
// never holds up the page; where no worker can run (or it fails to start), the highlighter runs
// on the page's thread instead, with the same results. The markup arrives as runs of lines, so the
// page never takes a whole long file's markup in one task.
import type { HighlightLanguage } from "./languages";
import { withPart, type ArrivingMarkup, type MarkupLines } from "./markupLines";

export interface HighlightRequest {
  readonly id: number;
  readonly content: string;
  readonly language: HighlightLanguage;
  /** The markup of the file's first lines is answered first, on its own. */
  readonly firstLines: number;
}

/** Readies the highlighter for a file in the language whose text is still being read. */
export interface HighlightPreparation {
  readonly prepare: HighlightLanguage;
  /** Text in the language to tokenize once, unless a file in the language has been tokenized already. */
  readonly sample?: string;
}

export type HighlightAnswer =
  | { readonly id: number; readonly part: MarkupLines }
  | { readonly id: number; readonly complete: true }
  | { readonly id: number; readonly error: string };

/** Lines asked for ahead of the rest when the caller names no count. */
const DEFAULT_FIRST_LINES = 120;

interface Pending {
  readonly request: HighlightRequest;
  readonly onMarkup: ((markup: ArrivingMarkup) => void) | undefined;
  soFar: ArrivingMarkup | null;
  readonly resolve: (markup: ArrivingMarkup) => void;
  readonly reject: (failure: unknown) => void;
}

/** The worker; null once it is known that none can run here. */
let worker: Worker | null | undefined;
const pending = new Map<number, Pending>();
let lastId = 0;

function takePart(waiting: Pending, part: MarkupLines): void {
  waiting.soFar = withPart(waiting.soFar, part, waiting.request.id);
  waiting.onMarkup?.(waiting.soFar);
}

function complete(waiting: Pending): ArrivingMarkup {
  const soFar = waiting.soFar ?? { open: "", lines: [], close: "", run: waiting.request.id, complete: false };
  return { ...soFar, complete: true };
}

function onPageThread(waiting: Pending): void {
  const { content, language, firstLines } = waiting.request;
  waiting.soFar = null;
  import("./highlighter")
    .then((module) => module.highlightInParts(content, language, firstLines, (part) => takePart(waiting, part)))
    .then(() => waiting.resolve(complete(waiting)), waiting.reject);
}

/** A worker that cannot start hands its unanswered requests to the page's thread, once. */
function giveUpWorker(failed: Worker): void {
  failed.terminate();
  worker = null;
  const waiting = [...pending.values()];
  pending.clear();
  for (const request of waiting) onPageThread(request);
}

function startWorker(): Worker | null {
  if (typeof Worker === "undefined") return null;
  let started: Worker;
  try {
    started = new Worker(new URL("./highlightWorker.ts", import.meta.url), { type: "module", name: "highlighter" });
  } catch {
    return null;
  }
  started.onmessage = ({ data }: MessageEvent<HighlightAnswer>) => {
    const waiting = pending.get(data.id);
    if (!waiting) return;
    if ("part" in data) {
      takePart(waiting, data.part);
      return;
    }
    pending.delete(data.id);
    if ("complete" in data) waiting.resolve(complete(waiting));
    else waiting.reject(new Error(data.error));
  };
  started.onerror = (event) => {
    event.preventDefault();
    giveUpWorker(started);
  };
  return started;
}

/**
 * Starts the worker and has it make the highlighter and load the theme and the language's grammar, so that a
 * file being read is coloured sooner once its text arrives; with a sample, it also tokenizes the sample once,
 * which builds the grammar's regular expressions that a file's opening needs. Where no worker runs nothing is
 * done ahead: that work would hold up the page's thread.
 */
export function prepareHighlight(language: HighlightLanguage, sample?: string): void {
  if (worker === undefined) worker = startWorker();
  const preparation: HighlightPreparation = sample === undefined ? { prepare: language } : { prepare: language, sample };
  worker?.postMessage(preparation);
}

/** The last markup made: the drawer asks again for the same file when it leaves the editor. */
let lastMarkup: { readonly content: string; readonly language: HighlightLanguage; readonly markup: ArrivingMarkup } | undefined;

/** The last answer, when it was for this text in this language: a file shown again needs no request. */
export function keptMarkup(content: string, language: HighlightLanguage): ArrivingMarkup | null {
  return lastMarkup && lastMarkup.language === language && lastMarkup.content === content ? lastMarkup.markup : null;
}

/**
 * The file's text as highlighted markup (see the highlighter), complete; rejects when highlighting fails. On the
 * way, onMarkup gets the markup so far each time more lines arrive, the file's first firstLines lines first. The
 * same text in the same language as the last answer gets that answer again at once.
 */
export function highlight(
  content: string,
  language: HighlightLanguage,
  onMarkup?: (markup: ArrivingMarkup) => void,
  firstLines = DEFAULT_FIRST_LINES,
): Promise<ArrivingMarkup> {
  const kept = keptMarkup(content, language);
  if (kept) return Promise.resolve(kept);
  return request(content, language, onMarkup, firstLines).then((markup) => {
    lastMarkup = { content, language, markup };
    return markup;
  });
}

function request(
  content: string,
  language: HighlightLanguage,
  onMarkup: ((markup: ArrivingMarkup) => void) | undefined,
  firstLines: number,
): Promise<ArrivingMarkup> {
  if (worker === undefined) worker = startWorker();
  const current = worker;
  return new Promise<ArrivingMarkup>((resolve, reject) => {
    lastId += 1;
    const waiting: Pending = { request: { id: lastId, content, language, firstLines }, onMarkup, soFar: null, resolve, reject };
    if (current === null) {
      onPageThread(waiting);
      return;
    }
    pending.set(waiting.request.id, waiting);
    current.postMessage(waiting.request);
  });
}
