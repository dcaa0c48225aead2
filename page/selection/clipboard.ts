// The page's one clipboard writer.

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
