// The page's clipboard writers.

/**
 * Writes text to the system clipboard. Uses the asynchronous clipboard when the web view offers
 * it (its failure is this call's failure); otherwise copies from an off-screen text area.
 */
export async function writeClipboardText(text: string): Promise<void> {
  const clipboard = globalThis.navigator?.clipboard;
  if (typeof clipboard?.writeText === "function") {
    await clipboard.writeText(text);
    return;
  }
  copyWithTextArea(text);
}

interface HostClipboardWindow {
  tessarelWriteClipboard?: (bytes: Uint8Array) => Promise<void>;
}

/** The host's clipboard function, which the application offers its page; undefined elsewhere. */
function hostClipboard(): ((bytes: Uint8Array) => Promise<void>) | undefined {
  const write = (globalThis as unknown as HostClipboardWindow).tessarelWriteClipboard;
  return typeof write === "function" ? write : undefined;
}

/** True when the host takes clipboard text as UTF-8 bytes (writeClipboardUtf8). */
export const hasHostClipboard = (): boolean => hostClipboard() !== undefined;

/**
 * Has the desktop host put the text whose UTF-8 bytes are `bytes` on the system clipboard; resolves
 * once the host owns the clipboard with it, rejects with the host's reason when it refuses. The web
 * view's own clipboard write of a large text takes hundreds of milliseconds of the page's thread,
 * most of it converting the page's string and copying it between processes; the host takes bytes
 * made ahead with one copy.
 */
export async function writeClipboardUtf8(bytes: Uint8Array): Promise<void> {
  const write = hostClipboard();
  if (!write) throw new Error("The desktop host's clipboard is not available.");
  await write(bytes);
}

function copyWithTextArea(text: string): void {
  const area = document.createElement("textarea");
  area.value = text;
  area.readOnly = true;
  area.style.position = "fixed";
  area.style.left = "-9999px";
  area.style.top = "0";
  document.body.append(area);
  try {
    area.select();
    if (!document.execCommand("copy")) throw new Error("Clipboard copy was rejected.");
  } finally {
    area.remove();
  }
}
