// The way to the highlighter: answers matched to their requests, and the page's thread taking over
// where no worker runs. The highlighter itself is a stand-in that names what it was asked.
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HighlightAnswer, HighlightPreparation, HighlightRequest } from "./highlightClient";
import type { ArrivingMarkup, MarkupLines } from "./markupLines";

vi.mock("./highlighter", () => ({
  highlightInParts: (content: string, language: string, count: number, onPart: (part: MarkupLines) => void) => {
    onPart({ open: "<pre><code>", lines: [`page thread, first ${count}: ${language}`], close: "</code></pre>" });
    onPart({ open: "<pre><code>", lines: [content], close: "</code></pre>" });
    return Promise.resolve();
  },
}));

const part = (...lines: string[]): MarkupLines => ({ open: "<pre><code>", lines, close: "</code></pre>" });
const linesOf = (markup: Promise<ArrivingMarkup>) => markup.then((m) => ({ lines: m.lines, complete: m.complete }));

class FakeWorker {
  static made: FakeWorker[] = [];
  readonly posted: HighlightRequest[] = [];
  readonly prepared: string[] = [];
  terminated = false;
  onmessage: ((event: { data: HighlightAnswer }) => void) | null = null;
  onerror: ((event: { preventDefault: () => void }) => void) | null = null;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(message: HighlightRequest | HighlightPreparation) {
    if ("prepare" in message) this.prepared.push(message.prepare);
    else this.posted.push(message);
  }
  terminate() {
    this.terminated = true;
  }
  answer(data: HighlightAnswer) {
    this.onmessage?.({ data });
  }
}

async function freshClient() {
  vi.resetModules();
  return import("./highlightClient");
}

afterEach(() => {
  vi.unstubAllGlobals();
  FakeWorker.made = [];
});

describe("highlight", () => {
  it("sends requests to one worker and matches each answer to its request, in whatever order", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight } = await freshClient();
    const first = highlight("a", "typescript");
    const second = highlight("b", "rust");
    expect(FakeWorker.made).toHaveLength(1);
    const [worker] = FakeWorker.made;
    const [one, two] = worker?.posted ?? [];
    expect([one?.content, one?.language, two?.content, two?.language]).toEqual(["a", "typescript", "b", "rust"]);
    worker?.answer({ id: two?.id ?? -1, error: "SyntaxError: bad pattern" });
    worker?.answer({ id: one?.id ?? -1, part: part("a") });
    worker?.answer({ id: one?.id ?? -1, complete: true });
    await expect(linesOf(first)).resolves.toEqual({ lines: ["a"], complete: true });
    await expect(second).rejects.toThrow("SyntaxError: bad pattern");
  });

  it("hands the markup so far on as each run of lines arrives, then the whole, complete", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight } = await freshClient();
    const seen: { lines: readonly string[]; complete: boolean; run: number }[] = [];
    const whole = highlight("a", "rust", (markup) => seen.push(markup), 5);
    const [worker] = FakeWorker.made;
    const request = worker?.posted[0];
    expect(request?.firstLines).toBe(5);
    worker?.answer({ id: request?.id ?? -1, part: part("1", "2") });
    worker?.answer({ id: request?.id ?? -1, part: part("3") });
    worker?.answer({ id: request?.id ?? -1, complete: true });
    const done = await whole;
    expect(seen.map((markup) => [markup.lines, markup.complete])).toEqual([
      [["1", "2"], false],
      [["1", "2", "3"], false],
    ]);
    expect([done.open, done.lines, done.close, done.complete]).toEqual(["<pre><code>", ["1", "2", "3"], "</code></pre>", true]);
    expect(new Set([...seen.map((markup) => markup.run), done.run]).size).toBe(1);
  });

  it("hands the waiting requests, and every later one, to the page's thread when the worker fails to start", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight } = await freshClient();
    const waiting = highlight("a", "typescript");
    const [worker] = FakeWorker.made;
    worker?.answer({ id: worker.posted[0]?.id ?? -1, part: part("lost with the worker") });
    worker?.onerror?.({ preventDefault: () => {} });
    await expect(linesOf(waiting)).resolves.toEqual({ lines: ["page thread, first 120: typescript", "a"], complete: true });
    expect(worker?.terminated).toBe(true);
    await expect(linesOf(highlight("b", "rust"))).resolves.toEqual({ lines: ["page thread, first 120: rust", "b"], complete: true });
    expect(FakeWorker.made).toHaveLength(1);
  });

  it("readies the worker for a language ahead of the file's text, the same worker then taking the request", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight, prepareHighlight } = await freshClient();
    prepareHighlight("typescript");
    void highlight("a", "typescript");
    expect(FakeWorker.made).toHaveLength(1);
    expect(FakeWorker.made[0]?.prepared).toEqual(["typescript"]);
    expect(FakeWorker.made[0]?.posted.map((request) => request.content)).toEqual(["a"]);
  });

  it("highlights on the page's thread, in the same runs, where there are no workers", async () => {
    vi.stubGlobal("Worker", undefined);
    const { highlight } = await freshClient();
    const seen: (readonly string[])[] = [];
    await expect(linesOf(highlight("x", "json", (markup) => seen.push(markup.lines), 2))).resolves.toEqual({
      lines: ["page thread, first 2: json", "x"],
      complete: true,
    });
    expect(seen).toEqual([["page thread, first 2: json"], ["page thread, first 2: json", "x"]]);
  });

  it("answers the same text in the same language again at once, without asking the worker", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight } = await freshClient();
    const first = highlight("same", "rust");
    const [worker] = FakeWorker.made;
    worker?.answer({ id: worker.posted[0]?.id ?? -1, part: part("markup") });
    worker?.answer({ id: worker.posted[0]?.id ?? -1, complete: true });
    const markup = await first;
    await expect(highlight("same", "rust")).resolves.toBe(markup);
    expect(worker?.posted).toHaveLength(1);
    void highlight("same", "typescript");
    void highlight("other", "rust");
    expect(worker?.posted).toHaveLength(3);
  });
});
