// The highlighter's own thread: tokenizing a large file takes seconds, which on the page's thread
// would freeze the window. Each message is one request, answered with its id, in order.
import { highlight, highlightInParts } from "./highlighter";
import type { HighlightAnswer, HighlightRequest } from "./highlightClient";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<HighlightRequest>) => void) | null;
  postMessage: (answer: HighlightAnswer) => void;
};

/** The newest request received: one that names its first lines gives way to any newer one. */
let newest = 0;

// A request that names its first lines gets their markup as an answer of its own before the whole.
scope.onmessage = ({ data: { id, content, language, firstLines } }) => {
  newest = Math.max(newest, id);
  const whole =
    firstLines === undefined
      ? highlight(content, language)
      : highlightInParts(
          content,
          language,
          firstLines,
          (html) => scope.postMessage({ id, html, isFirstLines: true }),
          () => newest > id,
        );
  whole.then(
    (html) => scope.postMessage({ id, html }),
    (failure: unknown) => scope.postMessage({ id, error: String(failure) }),
  );
};
