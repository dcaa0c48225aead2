// The prompt draft in its editable element: path tokens, where a token goes, and the draft as the
// plain text that Copy Prompt puts on the clipboard. DOM only, no React, so that each step can be
// tested on a bare element.
import type { SelectedPath } from "../shared/types";
import { writePathDragData } from "./pathDragData";
import type { DraftPart } from "./promptDraftStore";

export const PATH_TOKEN_CLASS = "prompt-path-token";

/** The token's visible text: the name, or the path's last piece when the name is blank. */
export function pathTokenLabel(path: SelectedPath): string {
  if (/\S/.test(path.name)) return path.name;
  const pieces = path.relativePath.split("/").filter((piece) => piece !== "");
  return pieces.at(-1) ?? path.relativePath;
}

/** How a token reads in the copied prompt. */
export function pathTokenReference(relativePath: string): string {
  return `[[file:${relativePath}]]`;
}

/** An inline, non-editable, draggable element standing for one path. */
export function createPathToken(doc: Document, path: SelectedPath): HTMLSpanElement {
  const token = doc.createElement("span");
  token.className = PATH_TOKEN_CLASS;
  token.setAttribute("contenteditable", "false");
  token.draggable = true;
  token.dataset.relativePath = path.relativePath;
  token.dataset.name = path.name;
  token.dataset.absolutePath = path.absolutePath;
  token.dataset.isDirectory = String(path.isDirectory);
  token.title = path.relativePath;
  token.textContent = pathTokenLabel(path);
  token.addEventListener("dragstart", (event) => {
    if (event.dataTransfer) writePathDragData(event.dataTransfer, path);
  });
  return token;
}

export function countPathTokens(editor: HTMLElement): number {
  return editor.querySelectorAll(`.${PATH_TOKEN_CLASS}`).length;
}

/** True when the range's common ancestor is the editor or inside it. */
export function rangeLiesWithin(editor: HTMLElement, range: Range): boolean {
  return editor.contains(range.commonAncestorContainer);
}

function endOfContent(editor: HTMLElement): Range {
  const range = editor.ownerDocument.createRange();
  range.selectNodeContents(editor);
  range.collapse(false);
  return range;
}

/** Where a token goes: the live selection in the editor, else the saved caret, else the end. */
export function resolveInsertRange(editor: HTMLElement, savedCaret: Range | null): Range {
  const selection = editor.ownerDocument.getSelection();
  if (selection && selection.rangeCount > 0) {
    const live = selection.getRangeAt(0);
    if (rangeLiesWithin(editor, live)) return live.cloneRange();
  }
  if (savedCaret && rangeLiesWithin(editor, savedCaret)) return savedCaret.cloneRange();
  return endOfContent(editor);
}

interface CaretPosition {
  readonly offsetNode: Node;
  readonly offset: number;
}

/** The engines' two ways of naming the caret under a point; a document may have either or none. */
interface CaretLookup {
  caretRangeFromPoint?: (x: number, y: number) => Range | null;
  caretPositionFromPoint?: (x: number, y: number) => CaretPosition | null;
}

/** The range under the pointer of a drop, or the end of the draft when the document cannot tell. */
export function rangeFromDropPoint(editor: HTMLElement, event: { clientX: number; clientY: number }): Range {
  const doc = editor.ownerDocument as Document & CaretLookup;
  if (typeof doc.caretRangeFromPoint === "function") {
    const range = doc.caretRangeFromPoint(event.clientX, event.clientY);
    if (range && rangeLiesWithin(editor, range)) return range;
  } else if (typeof doc.caretPositionFromPoint === "function") {
    const position = doc.caretPositionFromPoint(event.clientX, event.clientY);
    if (position && editor.contains(position.offsetNode)) {
      const range = doc.createRange();
      range.setStart(position.offsetNode, position.offset);
      range.collapse(true);
      return range;
    }
  }
  return endOfContent(editor);
}

/**
 * Replaces the range's contents with the path's token between spaces (a leading space only when
 * the draft already holds something) and answers the collapsed range just after the trailing space.
 */
export function placePathToken(editor: HTMLElement, path: SelectedPath, range: Range): Range {
  const doc = editor.ownerDocument;
  range.deleteContents();
  // At either end of a text node the token goes beside it rather than splitting off an empty one.
  const at = range.startContainer;
  if (at instanceof Text && at.parentNode) {
    if (range.startOffset === at.length) range.setStartAfter(at);
    else if (range.startOffset === 0) range.setStartBefore(at);
    range.collapse(true);
  }
  const holdsSomething = /\S/.test(editor.textContent ?? "") || countPathTokens(editor) > 0;
  const trailing = doc.createTextNode(" ");
  const pieces = doc.createDocumentFragment();
  if (holdsSomething) pieces.append(doc.createTextNode(" "));
  pieces.append(createPathToken(doc, path), trailing);
  range.insertNode(pieces);
  const caret = doc.createRange();
  caret.setStart(trailing, trailing.length);
  caret.collapse(true);
  return caret;
}

const BLOCKS = new Set(["DIV", "P"]);

function appendPieces(node: Node, pieces: string[]): void {
  if (node.nodeType === Node.TEXT_NODE) {
    pieces.push(node.textContent ?? "");
    return;
  }
  if (!(node instanceof Element)) return;
  const relativePath = node instanceof HTMLElement ? node.dataset.relativePath : undefined;
  if (relativePath) {
    pieces.push(pathTokenReference(relativePath));
  } else if (node.tagName === "BR") {
    pieces.push("\n");
  } else if (BLOCKS.has(node.tagName)) {
    const last = pieces.at(-1);
    if (last !== undefined && !last.endsWith("\n")) pieces.push("\n");
    node.childNodes.forEach((child) => appendPieces(child, pieces));
    pieces.push("\n");
  } else {
    node.childNodes.forEach((child) => appendPieces(child, pieces));
  }
}

/** The draft as plain text: tokens as file references, blocks and breaks as line feeds, tidied. */
export function serializePrompt(editor: HTMLElement): string {
  const pieces: string[] = [];
  editor.childNodes.forEach((child) => appendPieces(child, pieces));
  return pieces
    .join("")
    .replaceAll("\u00a0", " ")
    .replace(/[ \t]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

function appendParts(node: Node, parts: DraftPart[]): void {
  const text = (piece: string) => {
    const last = parts.at(-1);
    if (typeof last === "string") parts[parts.length - 1] = last + piece;
    else parts.push(piece);
  };
  if (node.nodeType === Node.TEXT_NODE) {
    if (node.textContent) text(node.textContent);
    return;
  }
  if (!(node instanceof HTMLElement)) return;
  const { relativePath, name, absolutePath, isDirectory } = node.dataset;
  if (relativePath) {
    parts.push({ name: name ?? "", relativePath, absolutePath: absolutePath ?? "", isDirectory: isDirectory === "true" });
  } else if (node.tagName === "BR") {
    text("\n");
  } else if (BLOCKS.has(node.tagName)) {
    const last = parts.at(-1);
    if (last !== undefined && !(typeof last === "string" && last.endsWith("\n"))) text("\n");
    // A block's last line break only holds an empty line open; the block's own break stands for it.
    const children = [...node.childNodes];
    if (children.at(-1)?.nodeName === "BR") children.pop();
    children.forEach((child) => appendParts(child, parts));
    text("\n");
  } else {
    node.childNodes.forEach((child) => appendParts(child, parts));
  }
}

/** The draft as it stands, text as typed (not tidied) and tokens as their paths, for storing. */
export function draftParts(editor: HTMLElement): DraftPart[] {
  const parts: DraftPart[] = [];
  editor.childNodes.forEach((child) => appendParts(child, parts));
  return parts;
}

/** Replaces the editor's content with a stored draft: text with line breaks, and tokens. */
export function fillDraft(editor: HTMLElement, parts: readonly DraftPart[]): void {
  const doc = editor.ownerDocument;
  const nodes: Node[] = [];
  for (const part of parts) {
    if (typeof part !== "string") {
      nodes.push(createPathToken(doc, part));
      continue;
    }
    part.split("\n").forEach((line, i) => {
      if (i > 0) nodes.push(doc.createElement("br"));
      if (line !== "") nodes.push(doc.createTextNode(line));
    });
  }
  editor.replaceChildren(...nodes);
}
