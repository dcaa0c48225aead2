// The drawer's way to the highlighter. Requests go to a worker, so that tokenizing a large file
// never holds up the page; where no worker can run (or it fails to start), the highlighter runs
// on the page's thread instead, with the same results.
import type { HighlightLanguage } from "./languages";

export interface HighlightRequest {
  readonly id: number;
  readonly content: string;
  readonly language: HighlightLanguage;
  /** With this, the markup of the file's first lines is answered first, on its own. */
  readonly firstLines?: number;
}

export type HighlightAnswer =
  | { readonly id: number; readonly html: string; readonly isFirstLines?: true }
  | { readonly id: number; readonly error: string };

/** Asks for the markup of a file's first lines ahead of the whole, to show the first screen coloured. */
export interface FirstLines {
  readonly count: number;
  readonly onMarkup: (html: string) => void;
}

interface Pending {
  readonly request: HighlightRequest;
  readonly first: FirstLines | undefined;
  readonly resolve: (html: string) => void;
  readonly reject: (failure: unknown) => void;
}

/** The worker; null once it is known that none can run here. */
let worker: Worker | null | undefined;
const pending = new Map<number, Pending>();
let lastId = 0;

function onPageThread(content: string, language: HighlightLanguage, first: FirstLines | undefined): Promise<string> {
  return import("./highlighter").then((module) =>
    first
      ? module.highlightInParts(content, language, first.count, first.onMarkup)
      : module.highlight(content, language),
  );
}

/** A worker that cannot start hands its unanswered requests to the page's thread, once. */
function giveUpWorker(failed: Worker): void {
  failed.terminate();
  worker = null;
  const waiting = [...pending.values()];
  pending.clear();
  for (const { request, first, resolve, reject } of waiting) {
    onPageThread(request.content, request.language, first).then(resolve, reject);
  }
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
    if ("html" in data && data.isFirstLines) {
      waiting.first?.onMarkup(data.html);
      return;
    }
    pending.delete(data.id);
    if ("html" in data) waiting.resolve(data.html);
    else waiting.reject(new Error(data.error));
  };
  started.onerror = (event) => {
    event.preventDefault();
    giveUpWorker(started);
  };
  return started;
}

/** The last markup made: the drawer asks again for the same file when it leaves the editor. */
let lastMarkup: { readonly content: string; readonly language: HighlightLanguage; readonly html: string } | undefined;

function remembered(content: string, language: HighlightLanguage, markup: Promise<string>): Promise<string> {
  return markup.then((html) => {
    lastMarkup = { content, language, html };
    return html;
  });
}

/**
 * The file's text as highlighted markup (see the highlighter); rejects when highlighting fails. With first, a
 * file longer than its count of lines has their markup handed to its onMarkup before the whole arrives. The
 * same text in the same language as the last answer gets that answer again at once.
 */
export function highlight(content: string, language: HighlightLanguage, first?: FirstLines): Promise<string> {
  if (lastMarkup && lastMarkup.language === language && lastMarkup.content === content) {
    return Promise.resolve(lastMarkup.html);
  }
  return remembered(content, language, request(content, language, first));
}

function request(content: string, language: HighlightLanguage, first?: FirstLines): Promise<string> {
  if (worker === undefined) worker = startWorker();
  const current = worker;
  if (current === null) return onPageThread(content, language, first);
  return new Promise<string>((resolve, reject) => {
    lastId += 1;
    const request: HighlightRequest = { id: lastId, content, language, firstLines: first?.count };
    pending.set(request.id, { request, first, resolve, reject });
    current.postMessage(request);
  });
}
