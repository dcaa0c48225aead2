// The drawer's way to the highlighter. Requests go to a worker, so that tokenizing a large file
// never holds up the page; where no worker can run (or it fails to start), the highlighter runs
// on the page's thread instead, with the same results.
import type { HighlightLanguage } from "./languages";

export interface HighlightRequest {
  readonly id: number;
  readonly content: string;
  readonly language: HighlightLanguage;
}

export type HighlightAnswer = { readonly id: number; readonly html: string } | { readonly id: number; readonly error: string };

interface Pending {
  readonly request: HighlightRequest;
  readonly resolve: (html: string) => void;
  readonly reject: (failure: unknown) => void;
}

/** The worker; null once it is known that none can run here. */
let worker: Worker | null | undefined;
const pending = new Map<number, Pending>();
let lastId = 0;

function onPageThread(content: string, language: HighlightLanguage): Promise<string> {
  return import("./highlighter").then((module) => module.highlight(content, language));
}

/** A worker that cannot start hands its unanswered requests to the page's thread, once. */
function giveUpWorker(failed: Worker): void {
  failed.terminate();
  worker = null;
  const waiting = [...pending.values()];
  pending.clear();
  for (const { request, resolve, reject } of waiting) onPageThread(request.content, request.language).then(resolve, reject);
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

/** The file's text as highlighted markup (see the highlighter); rejects when highlighting fails. */
export function highlight(content: string, language: HighlightLanguage): Promise<string> {
  if (worker === undefined) worker = startWorker();
  const current = worker;
  if (current === null) return onPageThread(content, language);
  return new Promise<string>((resolve, reject) => {
    lastId += 1;
    const request: HighlightRequest = { id: lastId, content, language };
    pending.set(request.id, { request, resolve, reject });
    current.postMessage(request);
  });
}
