// A long file's view holds only the lines near the view, so the browser's own Select All would
// take in the rest of the window and only those lines. In the view, Select All selects its code,
// and copying that selection copies the whole file's text.

/** The view's code element inside the drawer's body, if a file is shown in it. */
function codeOf(body: HTMLElement): HTMLElement | null {
  return body.querySelector<HTMLElement>(".preview-code code, .preview-plain-code code");
}

/** Select All (Ctrl+A, or Cmd+A) pressed in the body selects the view's code; answers whether it did. */
export function selectWholeView(event: KeyboardEvent, body: HTMLElement): boolean {
  if (event.key.toLowerCase() !== "a" || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return false;
  const code = codeOf(body);
  const selection = body.ownerDocument.getSelection();
  if (!code || !selection) return false;
  event.preventDefault();
  const range = body.ownerDocument.createRange();
  range.selectNodeContents(code);
  selection.removeAllRanges();
  selection.addRange(range);
  return true;
}

/** A copy of the view's code selected whole puts the file's text on the clipboard; answers whether it did. */
export function copyWholeFile(event: ClipboardEvent, body: HTMLElement, text: string): boolean {
  const code = codeOf(body);
  const selection = body.ownerDocument.getSelection();
  if (!code || !selection || selection.rangeCount !== 1 || !event.clipboardData) return false;
  const range = selection.getRangeAt(0);
  const whole =
    range.startContainer === code &&
    range.startOffset === 0 &&
    range.endContainer === code &&
    range.endOffset === code.childNodes.length;
  if (!whole) return false;
  event.preventDefault();
  event.clipboardData.setData("text/plain", text);
  return true;
}
