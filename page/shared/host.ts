// The page's only door to the desktop host. Commands and window operations travel as one
// message {command, args} to the script message handler "tessarel"; the handler's reply
// resolves with the command's JSON result or rejects with an Error whose message is the
// host's bare message text. A large result (a big project's tree) comes as a handle instead,
// {"$tessarelAnswer": url}, and its JSON is fetched from the app origin: turning tens of MB
// into script objects inside the reply would freeze the window for seconds. An answer in bytes
// (the compact tree) comes as {"$tessarelBytes": url, "size": bytes} and resolves as an
// ArrayBuffer, fetched in pieces one after the other.

interface ReplyingMessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface HostWindow {
  webkit?: { messageHandlers?: { tessarel?: ReplyingMessageHandler } };
}

function bridge(): ReplyingMessageHandler | undefined {
  return (globalThis as unknown as HostWindow).webkit?.messageHandlers?.tessarel;
}

/** True exactly when the page runs inside the host's web view. */
export const isNativeRuntime: boolean = bridge() !== undefined;

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return String(error);
}

interface AnswerHandle {
  $tessarelAnswer: string;
}

function isAnswerHandle(value: unknown): value is AnswerHandle {
  return (
    typeof value === "object" &&
    value !== null &&
    Object.keys(value).length === 1 &&
    typeof (value as Partial<AnswerHandle>).$tessarelAnswer === "string"
  );
}

interface BytesHandle {
  $tessarelBytes: string;
  size: number;
}

function isBytesHandle(value: unknown): value is BytesHandle {
  if (typeof value !== "object" || value === null || Object.keys(value).length !== 2) return false;
  const { $tessarelBytes, size } = value as Partial<BytesHandle>;
  return typeof $tessarelBytes === "string" && Number.isSafeInteger(size) && (size as number) >= 0;
}

/**
 * Bytes of an answer fetched at a time. The web view hands a response's body to the page in
 * small pieces and takes in all that have arrived in one go: a body of tens of MB at once holds
 * the page up for hundreds of milliseconds at a time, a piece this size for a few.
 */
export const ANSWER_PIECE_BYTES = 256 * 1024;

const answerGone = () => new Error("The host's answer is no longer available.");

/** The answer in bytes, each piece asked for once the one before has arrived. */
async function fetchBytes({ $tessarelBytes: url, size }: BytesHandle): Promise<ArrayBuffer> {
  const whole = new Uint8Array(size);
  let from = 0;
  do {
    const to = Math.min(size, from + ANSWER_PIECE_BYTES);
    const response = await fetch(`${url}?from=${from}&to=${to}`, { cache: "no-store" });
    if (!response.ok) throw answerGone();
    const piece = await response.arrayBuffer();
    if (piece.byteLength !== to - from) throw new Error("The host's answer arrived incomplete.");
    whole.set(new Uint8Array(piece), from);
    from = to;
  } while (from < size);
  return whole.buffer;
}

async function fetchAnswer(handle: AnswerHandle | BytesHandle): Promise<unknown> {
  if (isBytesHandle(handle)) return fetchBytes(handle);
  const response = await fetch(handle.$tessarelAnswer);
  if (!response.ok) throw answerGone();
  return (await response.json()) as unknown;
}

/**
 * The host refuses a message whose strings and keys add up to more than this many UTF-16 code
 * units (the largest file text the editor can save, 256 KB, plus room for paths and the command),
 * counted the same way as here.
 */
export const MAX_MESSAGE_CODE_UNITS = 256 * 1024 + 64 * 1024;

export const MESSAGE_TOO_LARGE =
  "The message to the host is too large; the largest file text the editor can save is 256 KB.";

/**
 * The message as a plain JSON value the web view can always pass. A value it cannot pass (a
 * function, a symbol, a getter that throws, a BigInt) would leave the reply unsettled for ever;
 * here it becomes a clear message instead, as does a message the host would refuse for its size.
 */
function plainMessage(command: string, args: Record<string, unknown>): unknown {
  let units = 0;
  let text: string;
  try {
    text = JSON.stringify({ command, args }, (key: string, value: unknown) => {
      const kind = typeof value;
      if (kind === "function" || kind === "symbol") {
        throw new TypeError(`"${key}" is a ${kind}`);
      }
      units += key.length + 4 + (kind === "string" ? (value as string).length + 2 : 8);
      if (units > MAX_MESSAGE_CODE_UNITS) throw MESSAGE_TOO_LARGE;
      return value;
    });
  } catch (error) {
    if (error === MESSAGE_TOO_LARGE) throw error;
    throw `The arguments of ${command} cannot be sent to the host: ${messageOf(error)}.`;
  }
  return JSON.parse(text) as unknown;
}

/** Calls a host command; rejects with the host's message string. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = bridge();
  if (!handler) throw "The desktop host is not available.";
  const message = plainMessage(command, args);
  try {
    const answer = await handler.postMessage(message);
    return (isAnswerHandle(answer) || isBytesHandle(answer) ? await fetchAnswer(answer) : answer) as T;
  } catch (error) {
    throw messageOf(error);
  }
}

/** Window operations of the page's own title bar; the host refuses anything outside its grant. */
export type WindowOperation =
  | "start_dragging"
  | "minimize"
  | "maximize"
  | "unmaximize"
  | "close"
  | "is_maximized"
  | "take_open_request";

export function windowOperation<T = null>(operation: WindowOperation): Promise<T> {
  return invoke<T>(`window:${operation}`);
}

export const startDragging = () => windowOperation("start_dragging");
export const minimizeWindow = () => windowOperation("minimize");
export const maximizeWindow = () => windowOperation("maximize");
export const unmaximizeWindow = () => windowOperation("unmaximize");
export const closeWindow = () => windowOperation("close");
export async function isWindowMaximized(): Promise<boolean> {
  const maximized = await windowOperation<unknown>("is_maximized");
  if (typeof maximized !== "boolean") throw "The host's answer to is_maximized is not a boolean.";
  return maximized;
}

/**
 * The folder that a launch of the application asked to open (`tessarel FOLDER`, also from a
 * second launch while this window runs), or null; taking it clears it.
 */
export async function takeOpenRequest(): Promise<string | null> {
  const folder = await windowOperation<unknown>("take_open_request");
  if (folder !== null && typeof folder !== "string") throw "The host's answer to take_open_request is not a folder.";
  return folder;
}

/**
 * Notices the host posts to the page, the one way the host speaks without being asked:
 * - `open-requested` carries no data (the page asks the host for the folder);
 * - `tree-event` carries one JSON text about the open project's changes on disk, which the
 *   listener parses and checks itself (shared/hostEvents.ts).
 */
export type HostEvent = "open-requested" | "tree-event";

/**
 * Calls `listener` on each notice `name` with the data it carries (null for none); returns the
 * function that stops listening.
 */
export function onHostEvent(name: HostEvent, listener: (data: unknown) => void): () => void {
  const type = `tessarel:${name}`;
  const receive = (event: Event) => listener(event instanceof CustomEvent ? (event.detail as unknown) : null);
  window.addEventListener(type, receive);
  return () => window.removeEventListener(type, receive);
}

/**
 * Requests the host makes of the page. The host calls `globalThis.tessarelPage.<name>` and checks
 * the answer; a page without an answer has no say.
 * - `closeRequested`: the window is about to close. "close" lets it close now; "asking" holds it
 *   while the page asks the user, and the page then closes it with `closeWindow` if the user agrees.
 */
export interface HostRequests {
  closeRequested(): "close" | "asking";
}

/** Answers the host's requests with `requests` until the returned function is called. */
export function answerHostRequests(requests: HostRequests): () => void {
  const target = globalThis as unknown as { tessarelPage?: HostRequests };
  target.tessarelPage = requests;
  return () => {
    if (target.tessarelPage === requests) delete target.tessarelPage;
  };
}
