// The lower part of the selection panel: a draft for an AI agent with inline path tokens, put in
// by clicking a selected path or by dropping a dragged one, and copied as plain text. The draft
// lives in the editable element itself; every change is also stored for the open project, whose
// draft comes back when the project opens again.
import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { Copy } from "lucide-react";
import { ariaKeyShortcuts, withShortcut } from "../shared/shortcuts";
import type { SelectedPath } from "../shared/types";
import { useShortcut } from "../shared/useShortcut";
import { writeClipboardText } from "./clipboard";
import type { InsertRequest } from "./insertRequest";
import { decodePathDragData, PATH_DRAG_TYPE } from "./pathDragData";
import {
  countPathTokens,
  draftParts,
  fillDraft,
  placePathToken,
  rangeFromDropPoint,
  rangeLiesWithin,
  resolveInsertRange,
  serializePrompt,
} from "./promptDraft";
import { loadPromptDraft, savePromptDraft } from "./promptDraftStore";

export interface PromptComposerProps {
  /** The selection panel's latest insert request; each new one puts in one token. */
  insertRequest: InsertRequest | null;
  /** The open project, whose stored draft the composer shows and keeps; none without a project. */
  projectRoot?: string | null;
}

const carriesPath = (event: DragEvent) => Array.from(event.dataTransfer.types).includes(PATH_DRAG_TYPE);

export function PromptComposer({ insertRequest, projectRoot = null }: PromptComposerProps) {
  const editorRef = useRef<HTMLDivElement>(null);
  const savedCaret = useRef<Range | null>(null);
  const handledRequest = useRef<InsertRequest | null>(null);
  const [tokenCount, setTokenCount] = useState(0);
  const [status, setStatus] = useState<string | null>(null);
  const [dragActive, setDragActive] = useState(false);
  // The project whose draft the editor holds.
  const draftRoot = useRef<string | null>(null);

  const storeDraft = useCallback(() => {
    const editor = editorRef.current;
    if (editor && draftRoot.current !== null) savePromptDraft(draftRoot.current, draftParts(editor));
  }, []);

  // Another project: its stored draft replaces the one shown. A draft begun before any project was
  // open stays and becomes the first project's, unless that project has a draft of its own.
  useEffect(() => {
    const editor = editorRef.current;
    const previous = draftRoot.current;
    if (!editor || projectRoot === null || projectRoot === previous) return;
    draftRoot.current = projectRoot;
    const stored = loadPromptDraft(projectRoot);
    if (stored.length > 0) fillDraft(editor, stored);
    else if (previous !== null) editor.replaceChildren();
    else storeDraft();
    savedCaret.current = null;
    setTokenCount(countPathTokens(editor));
    setStatus(null);
  }, [projectRoot, storeDraft]);

  const saveCaret = useCallback(() => {
    const editor = editorRef.current;
    const selection = editor?.ownerDocument.getSelection();
    if (!editor || !selection || selection.rangeCount === 0) return;
    const range = selection.getRangeAt(0);
    if (rangeLiesWithin(editor, range)) savedCaret.current = range.cloneRange();
  }, []);

  const insertPathToken = useCallback((path: SelectedPath, range: Range | null) => {
    const editor = editorRef.current;
    if (!editor) return;
    // Where the token goes is settled before the focus moves: focusing an editable element from
    // outside puts the caret at its start, which would send every token to the top of the draft.
    const target = range ?? resolveInsertRange(editor, savedCaret.current);
    editor.focus();
    const caret = placePathToken(editor, path, target);
    const selection = editor.ownerDocument.getSelection();
    selection?.removeAllRanges();
    selection?.addRange(caret);
    savedCaret.current = caret.cloneRange();
    (caret.startContainer.previousSibling as Element | null)?.scrollIntoView?.({ block: "nearest" });
    setTokenCount(countPathTokens(editor));
    setStatus(null);
    storeDraft();
  }, [storeDraft]);

  useEffect(() => {
    if (!insertRequest || insertRequest === handledRequest.current) return;
    handledRequest.current = insertRequest;
    insertPathToken(insertRequest.path, null);
  }, [insertRequest, insertPathToken]);

  const onInput = () => {
    const editor = editorRef.current;
    if (!editor) return;
    // Deleting everything leaves a lone line break behind; without it the placeholder shows again.
    if (editor.childNodes.length === 1 && editor.firstChild?.nodeName === "BR") editor.replaceChildren();
    saveCaret();
    setTokenCount(countPathTokens(editor));
    setStatus(null);
    storeDraft();
  };

  const onDragOver = (event: DragEvent) => {
    if (!carriesPath(event)) return;
    event.preventDefault();
    if (event.type === "dragover") event.dataTransfer.dropEffect = "copy";
    setDragActive(true);
  };

  const onDragLeave = (event: DragEvent) => {
    const to = event.relatedTarget;
    if (to instanceof Node && editorRef.current?.contains(to)) return;
    setDragActive(false);
  };

  const onDrop = (event: DragEvent) => {
    const editor = editorRef.current;
    const path = decodePathDragData(event.dataTransfer.getData(PATH_DRAG_TYPE));
    setDragActive(false);
    if (!editor || !path) return;
    event.preventDefault();
    insertPathToken(path, rangeFromDropPoint(editor, event));
  };

  const copyPrompt = () => {
    const text = editorRef.current ? serializePrompt(editorRef.current) : "";
    if (text === "") {
      setStatus("Prompt is empty");
      return;
    }
    writeClipboardText(text).then(
      () => setStatus("Copied prompt"),
      (failure: unknown) => {
        console.error("Could not copy the prompt:", failure);
        setStatus("Could not copy prompt");
      },
    );
  };

  useShortcut("copyPrompt", copyPrompt);

  return (
    <section className="prompt-composer">
      <div className="prompt-heading">
        <div>
          <h2>Prompt</h2>
          <p>
            {tokenCount} {tokenCount === 1 ? "file ref" : "file refs"}
          </p>
        </div>
      </div>
      <div className={dragActive ? "prompt-editor-shell drag-active" : "prompt-editor-shell"}>
        <div
          ref={editorRef}
          className="prompt-editor"
          contentEditable
          suppressContentEditableWarning
          role="textbox"
          tabIndex={0}
          aria-multiline="true"
          aria-label="Prompt draft"
          data-placeholder="Draft prompt"
          onInput={onInput}
          onKeyUp={saveCaret}
          onMouseUp={saveCaret}
          onBlur={saveCaret}
          onDragEnter={onDragOver}
          onDragOver={onDragOver}
          onDragLeave={onDragLeave}
          onDrop={onDrop}
        />
      </div>
      <div className="prompt-actions">
        <button
          type="button"
          className="primary-button full-width"
          title={withShortcut("Copy prompt", "copyPrompt")}
          aria-keyshortcuts={ariaKeyShortcuts("copyPrompt")}
          onClick={copyPrompt}
        >
          <Copy size={16} aria-hidden="true" />
          <span>Copy Prompt</span>
        </button>
        <div className="copy-status" role="status" aria-live="polite">
          {status ?? "Ready to draft"}
        </div>
      </div>
    </section>
  );
}
