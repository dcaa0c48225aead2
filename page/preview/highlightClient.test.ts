// The way to the highlighter: answers matched to their requests, and the page's thread taking over
// where no worker runs. The highlighter itself is a stand-in that names what it was asked.
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HighlightAnswer, HighlightRequest } from "./highlightClient";

vi.mock("./highlighter", () => ({
  highlight: (content: string, language: string) => Promise.resolve(`page thread: ${language} ${content}`),
  highlightInParts: (content: string, language: string, count: number, onFirstLines: (html: string) => void) => {
    onFirstLines(`page thread, first ${count}: ${language}`);
    return Promise.resolve(`page thread: ${language} ${content}`);
  },
}));

class FakeWorker {
  static made: FakeWorker[] = [];
  readonly posted: HighlightRequest[] = [];
  terminated = false;
  onmessage: ((event: { data: HighlightAnswer }) => void) | null = null;
  onerror: ((event: { preventDefault: () => void }) => void) | null = null;
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage(request: HighlightRequest) {
    this.posted.push(request);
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
    worker?.answer({ id: one?.id ?? -1, html: "<pre>a</pre>" });
    await expect(first).resolves.toBe("<pre>a</pre>");
    await expect(second).rejects.toThrow("SyntaxError: bad pattern");
  });

  it("hands the waiting requests, and every later one, to the page's thread when the worker fails to start", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight } = await freshClient();
    const waiting = highlight("a", "typescript");
    const [worker] = FakeWorker.made;
    worker?.onerror?.({ preventDefault: () => {} });
    await expect(waiting).resolves.toBe("page thread: typescript a");
    expect(worker?.terminated).toBe(true);
    await expect(highlight("b", "rust")).resolves.toBe("page thread: rust b");
    expect(FakeWorker.made).toHaveLength(1);
  });

  it("highlights on the page's thread where there are no workers", async () => {
    vi.stubGlobal("Worker", undefined);
    const { highlight } = await freshClient();
    await expect(highlight("x", "json")).resolves.toBe("page thread: json x");
  });

  it("hands the first lines' markup over ahead of the whole, from the worker or the page's thread", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight } = await freshClient();
    const firsts: string[] = [];
    const whole = highlight("a", "rust", { count: 5, onMarkup: (html) => firsts.push(html) });
    const [worker] = FakeWorker.made;
    const request = worker?.posted[0];
    expect(request?.firstLines).toBe(5);
    worker?.answer({ id: request?.id ?? -1, html: "first", isFirstLines: true });
    worker?.answer({ id: request?.id ?? -1, html: "whole" });
    await expect(whole).resolves.toBe("whole");
    expect(firsts).toEqual(["first"]);

    vi.stubGlobal("Worker", undefined);
    const { highlight: onPage } = await freshClient();
    await expect(onPage("b", "rust", { count: 2, onMarkup: (html) => firsts.push(html) })).resolves.toBe(
      "page thread: rust b",
    );
    expect(firsts).toEqual(["first", "page thread, first 2: rust"]);
  });

  it("answers the same text in the same language again at once, without asking the worker", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { highlight } = await freshClient();
    const first = highlight("same", "rust");
    const [worker] = FakeWorker.made;
    worker?.answer({ id: worker.posted[0]?.id ?? -1, html: "markup" });
    await expect(first).resolves.toBe("markup");
    await expect(highlight("same", "rust")).resolves.toBe("markup");
    expect(worker?.posted).toHaveLength(1);
    void highlight("same", "typescript");
    void highlight("other", "rust");
    expect(worker?.posted).toHaveLength(3);
  });
});
