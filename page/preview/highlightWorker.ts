// The highlighter's own thread: tokenizing a large file takes seconds, which on the page's thread
// would freeze the window. Each message is one request, answered with its id, in order.
import { highlight } from "./highlighter";
import type { HighlightAnswer, HighlightRequest } from "./highlightClient";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<HighlightRequest>) => void) | null;
  postMessage: (answer: HighlightAnswer) => void;
};

scope.onmessage = ({ data: { id, content, language } }) => {
  highlight(content, language).then(
    (html) => scope.postMessage({ id, html }),
    (failure: unknown) => scope.postMessage({ id, error: String(failure) }),
  );
};
