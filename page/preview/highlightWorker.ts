// The highlighter's own thread: tokenizing a large file takes seconds, which on the page's thread
// would freeze the window. Each message is one request; its markup goes back as runs of lines, short
// enough that the page takes each one in a moment, then a last answer says it is complete.
import { highlightInParts, prepareLanguage } from "./highlighter";
import type { HighlightAnswer, HighlightPreparation, HighlightRequest } from "./highlightClient";
import { runsOf } from "./markupLines";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<HighlightRequest | HighlightPreparation>) => void) | null;
  postMessage: (answer: HighlightAnswer) => void;
};

/** Lines in one answer: the page copies and keeps each answer in one task. */
const LINES_PER_ANSWER = 200;

/** The newest request received: an older one still colouring gives way to it. */
let newest = 0;

scope.onmessage = ({ data }) => {
  if ("prepare" in data) {
    // Its failure, if any, is met again and answered by the request that follows.
    prepareLanguage(data.prepare, data.sample).catch(() => {});
    return;
  }
  const { id, content, language, firstLines } = data;
  newest = Math.max(newest, id);
  highlightInParts(
    content,
    language,
    firstLines,
    ({ open, lines, close }) => {
      for (const run of runsOf(lines, LINES_PER_ANSWER)) scope.postMessage({ id, part: { open, lines: run, close } });
    },
    () => newest > id,
  ).then(
    () => scope.postMessage({ id, complete: true }),
    (failure: unknown) => scope.postMessage({ id, error: String(failure) }),
  );
};
