// The drawer that slides in over the right of the main layout to show one project file:
// highlighted or plain, with its notices, and in the editor when the user edits it. The drawer owns
// the draft, the dirty flag and the save flow; the workspace owns which file is shown and loads it.
import { useEffect, useMemo, useRef, useState } from "react";
import { Eye, FileCode, Maximize2, Minimize2, Pencil, RotateCcw, Save, X, type LucideIcon } from "lucide-react";
import type { FilePreview, OpenMode, PreviewState } from "../shared/types";
import { readFilePreview, writeFileText } from "../shell/projectCommands";
import { highlight, keptMarkup, prepareHighlight } from "./highlightClient";
import { HighlightedCode } from "./HighlightedCode";
import type { ArrivingMarkup } from "./markupLines";
import { PlainCode } from "./PlainCode";
import { copyWholeFile, selectWholeView } from "./wholeFileSelection";
import { languageForPath } from "./languages";
import { PreviewNotice } from "./PreviewNotice";
import {
  canEditFile,
  changedOnDiskNotice,
  deletedOnDiskNotice,
  editButtonLabel,
  errorStatusText,
  lineCountOf,
  lineNumberColumns,
  longestLineOf,
  pendingStatusText,
  previewNotices,
  previewStatusText,
  isConflictMessage,
  restoreLineSeparators,
  saveErrorMessage,
  toLfLineBreaks,
  type SaveState,
} from "./previewText";
import { returnFocus } from "../shared/focusReturn";
import { oncePerFrame } from "../shared/oncePerFrame";
import { useLayer } from "../shared/layers";
import { lateModule, useLateModule } from "../shared/lateModule";
import { focusListRow } from "../shared/listFocus";
import type { CodeEditorProps } from "./CodeEditor";
import "../styles/preview.css";

// The editor's module (the text editor and its languages) is fetched the first time a file is edited.
export const codeEditorModule = lateModule(() => import("./CodeEditor"));

/** How long "Saved" stays in the status line. */
const SAVED_STATUS_MS = 1800;
/** The height of one line of the highlighted view: 12 px type at line height 1.36. */
const LINE_HEIGHT_PX = 16.32;
/**
 * Lines coloured ahead of the rest of the file: as many as the window's height holds, and a few more. The first
 * lines are what the first screen waits for, and the first file in a language colours them cold.
 */
export const firstScreenLines = (windowHeight: number) => Math.ceil(windowHeight / LINE_HEIGHT_PX) + 8;

export interface CodePreviewDrawerProps {
  preview: PreviewState | null;
  /** The project root for the save command; empty while no project is open. */
  rootPath: string;
  openMode: OpenMode;
  isExpanded: boolean;
  onToggleExpanded: () => void;
  onPreviewSaved: (file: FilePreview) => void;
  onDirtyChange: (isDirty: boolean) => void;
  onClose: () => void;
  /**
   * Reads the shown file again and shows it in `mode`, dropping the draft; with `askFirst` the
   * workspace asks before unsaved edits are dropped.
   */
  onReload?: (mode: OpenMode, askFirst: boolean) => void;
  /** What the disk did to the file since it was read, when the drawer could not simply follow. */
  diskNotice?: "changed" | "deleted" | null;
  /** Rises each time the file is read again from disk; the drawer then starts afresh. */
  revision?: number;
}

/** Everything that starts afresh when another file, or the same file in another mode, is shown. */
interface EditSession {
  readonly key: string;
  readonly isEditing: boolean;
  readonly draft: string;
  readonly editorRevision: number;
  readonly saveState: SaveState;
  readonly saveMessage: string | null;
  /** A save found the file changed on disk: the file shown is no longer what the disk holds. */
  readonly isConflicted: boolean;
}

const sessionKey = (file: FilePreview | null, openMode: OpenMode, revision = 0) =>
  `${file ? `file:${file.relativePath}` : "none"}|${openMode}|${revision}`;

function freshSession(file: FilePreview | null, openMode: OpenMode, editorRevision: number, revision = 0): EditSession {
  return {
    key: sessionKey(file, openMode, revision),
    isEditing: file !== null && openMode === "edit" && canEditFile(file),
    draft: file?.content ?? "",
    editorRevision: editorRevision + 1,
    saveState: "idle",
    saveMessage: null,
    isConflicted: false,
  };
}

function HeaderButton(props: { label: string; icon: LucideIcon; size?: number; disabled?: boolean; onClick: () => void }) {
  const Icon = props.icon;
  return (
    <button
      type="button"
      className="icon-button"
      title={props.label}
      aria-label={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      <Icon size={props.size ?? 15} aria-hidden="true" />
    </button>
  );
}

/**
 * The editor once its module is here, "Opening editor..." until then. Not a suspense boundary: React would
 * keep its fallback on screen for at least 300 ms even when the module arrives sooner.
 */
function EditorSlot(props: CodeEditorProps) {
  const editor = useLateModule(codeEditorModule);
  const [hasFailed, setHasFailed] = useState(false);
  useEffect(() => {
    if (editor === null) codeEditorModule.load().then(() => setHasFailed(false), () => setHasFailed(true));
  }, [editor]);
  if (editor !== null) return <editor.CodeEditor {...props} />;
  return hasFailed ? (
    <Message text="The editor could not be loaded. Close the file and edit it again." isError />
  ) : (
    <Message text="Opening editor..." />
  );
}

function Message({ text, isError = false }: { text: string; isError?: boolean }) {
  return (
    <div className={isError ? "preview-message error" : "preview-message"} role={isError ? "alert" : undefined}>
      {text}
    </div>
  );
}

export function CodePreviewDrawer(props: CodePreviewDrawerProps) {
  const { preview, openMode, onDirtyChange } = props;
  const file = preview?.status === "ready" ? preview.file : null;
  const shownPath = file?.relativePath ?? preview?.node.relativePath ?? "";

  const revision = props.revision ?? 0;
  const [session, setSession] = useState(() => freshSession(file, openMode, 0, revision));
  // Another file, another open mode, or the file read again from disk: start afresh, during this
  // render so nothing stale shows. A file read again stays in the editor if it was there.
  let current = session;
  if (session.key !== sessionKey(file, openMode, revision)) {
    const sameFile = session.key.split("|")[0] === sessionKey(file, openMode).split("|")[0];
    current = freshSession(file, openMode, session.editorRevision, revision);
    if (sameFile && session.isEditing && canEditFile(file)) current = { ...current, isEditing: true };
    setSession(current);
  }
  const { isEditing, draft, editorRevision, saveState, saveMessage, isConflicted } = current;
  const update = (change: Partial<EditSession>) => setSession((s) => ({ ...s, ...change }));

  // Line breaks of any kind count alike, so undoing every edit of a CR LF file leaves it clean. The
  // file's side is normalized once per file, not on every keystroke.
  const fileText = useMemo(() => (file === null ? null : toLfLineBreaks(file.content)), [file]);
  const isDirty = useMemo(
    () => fileText !== null && isEditing && draft !== file?.content && toLfLineBreaks(draft) !== fileText,
    [file, fileText, isEditing, draft],
  );
  const editable = canEditFile(file);

  // The workspace keeps its own copy of the dirty flag, for its question before another file opens.
  const dirtyChange = useRef(onDirtyChange);
  dirtyChange.current = onDirtyChange;
  useEffect(() => {
    dirtyChange.current(false);
  }, [current.key]);
  useEffect(() => {
    dirtyChange.current(isDirty);
  }, [isDirty]);

  // While the file is read, the highlighter gets ready for its language.
  const readingPath = preview?.status === "loading" && openMode !== "edit" ? preview.node.relativePath : null;
  useEffect(() => {
    if (readingPath !== null) prepareHighlight(languageForPath(readingPath));
  }, [readingPath]);

  // The highlighted view follows the file record; until it arrives, or if it fails, the plain view shows.
  const [highlighted, setHighlighted] = useState<{ file: FilePreview; markup: ArrivingMarkup } | null>(null);
  useEffect(() => {
    if (file === null || isEditing) return undefined;
    // The first screen's lines come first, so that the view is coloured long before the whole file is;
    // the rest follows a run of lines at a time. Runs can come several to a frame, and each would render
    // the drawer: the view takes the lines so far at most once a frame.
    const arrivals = oncePerFrame((markup: ArrivingMarkup) => setHighlighted({ file, markup }));
    highlight(file.content, languageForPath(file.relativePath), arrivals.give, firstScreenLines(window.innerHeight)).then(
      arrivals.give,
      () => {},
    );
    return arrivals.stop;
  }, [file, isEditing]);
  // A file shown again whose markup is kept goes in coloured at once, not plain first and coloured a task later.
  const kept = useMemo(
    () => (file === null ? null : keptMarkup(file.content, languageForPath(file.relativePath))),
    [file],
  );
  const highlightedMarkup = isEditing ? null : highlighted !== null && highlighted.file === file ? highlighted.markup : kept;
  const longestLine = useMemo(() => (fileText === null ? 0 : longestLineOf(fileText)), [fileText]);
  const lineCount = useMemo(() => (fileText === null ? 0 : lineCountOf(fileText)), [fileText]);
  const numberColumns = useMemo(() => (fileText === null ? 4 : lineNumberColumns(fileText)), [fileText]);

  // A save's answer counts only for the session that sent it; the "Saved" timer dies with the drawer.
  const sessionRef = useRef(current.key);
  sessionRef.current = current.key;
  const savedTimer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(savedTimer.current), []);

  // Sends the draft with the version `versionOf` gives for the shown file.
  const sendDraft = (versionOf: (shown: FilePreview) => Promise<string>) => {
    if (file === null || !editable || saveState === "saving") return;
    const sentFrom = current.key;
    const sentDraft = draft;
    const shown = file;
    update({ saveState: "saving", saveMessage: null });
    versionOf(shown)
      .then((expectedVersion) =>
        writeFileText({
          rootPath: props.rootPath,
          relativePath: shown.relativePath,
          content: restoreLineSeparators(sentDraft, shown.lineSeparator),
          expectedVersion,
        }),
      )
      .then(
        (saved) => {
          if (sessionRef.current !== sentFrom) return;
          // Typing that went on during the save stays in the draft (and keeps it dirty) rather than
          // being taken for saved.
          setSession((s) => ({
            ...s,
            draft: s.draft === sentDraft ? saved.content : s.draft,
            saveState: "saved",
            saveMessage: null,
            isConflicted: false,
          }));
          props.onPreviewSaved(saved);
          window.clearTimeout(savedTimer.current);
          savedTimer.current = window.setTimeout(
            () => setSession((s) => (s.saveState === "saved" ? { ...s, saveState: "idle" } : s)),
            SAVED_STATUS_MS,
          );
        },
        (failure: unknown) => {
          if (sessionRef.current !== sentFrom) return;
          const message = saveErrorMessage(failure);
          setSession((s) => ({
            ...s,
            saveState: "error",
            saveMessage: message,
            isConflicted: s.isConflicted || isConflictMessage(message),
          }));
        },
      );
  };

  const save = () => {
    if (isDirty) sendDraft((shown) => Promise.resolve(shown.version));
  };
  // The deliberate way past a conflict: the draft replaces whatever the file now holds.
  const overwrite = () => {
    sendDraft(async (shown) => (await readFilePreview(props.rootPath, shown.relativePath)).version);
  };
  // After a conflict the file shown is stale: whatever would show it again reads it afresh.
  const reload = (mode: OpenMode, askFirst: boolean) => props.onReload?.(mode, askFirst);

  const enterEdit = () => {
    if (file === null || !editable) return;
    update({ isEditing: true, draft: file.content, editorRevision: editorRevision + 1, saveState: "idle", saveMessage: null });
  };
  const revert = () => {
    if (file === null) return;
    if (isConflicted) {
      reload("edit", false);
      return;
    }
    update({ draft: file.content, editorRevision: editorRevision + 1, saveState: "idle", saveMessage: null });
  };
  const returnToPreview = () => {
    if (isDirty) update({ saveState: "error", saveMessage: "Save or revert changes first." });
    else if (isConflicted) reload("preview", false);
    else update({ isEditing: false, saveState: "idle", saveMessage: null });
  };
  const close = () => {
    if (isDirty) update({ saveState: "error", saveMessage: "Save or revert changes before closing." });
    else props.onClose();
  };

  // Escape closes the drawer (guarded like the button) when it is the topmost layer; the editor
  // keeps the Escape it uses itself.
  const isShown = preview !== null;
  useLayer(close, isShown);

  // Opening moves the focus into the drawer; closing gives it back to the file's row.
  const drawerRef = useRef<HTMLElement>(null);
  const shownPathRef = useRef(shownPath);
  shownPathRef.current = shownPath;
  useEffect(() => {
    if (!isShown) return undefined;
    const drawer = drawerRef.current;
    if (drawer !== null && !drawer.contains(document.activeElement)) drawer.focus();
    return () => returnFocus(drawer, () => focusListRow(shownPathRef.current));
  }, [isShown]);

  if (preview === null) return null;

  const statusText =
    preview.status === "loading"
      ? pendingStatusText
      : preview.status === "error"
        ? errorStatusText
        : previewStatusText({ file: preview.file, saveState, saveMessage, isEditing, isDirty });
  const canChange = isDirty && saveState !== "saving";
  const notices = file === null ? [] : previewNotices(file);

  return (
    <aside
      ref={drawerRef}
      className={props.isExpanded ? "code-preview-drawer expanded" : "code-preview-drawer"}
      aria-label="File preview"
      tabIndex={-1}
    >
      <header className="code-preview-header">
        <div className="code-preview-title">
          <FileCode size={16} aria-hidden="true" />
          <div>
            <h2 title={shownPath}>{shownPath}</h2>
            <p>{statusText}</p>
          </div>
        </div>
        <div className="code-preview-actions">
          {file !== null && isEditing && (
            <>
              <HeaderButton label="Save changes" icon={Save} disabled={!canChange} onClick={save} />
              <HeaderButton label="Revert changes" icon={RotateCcw} disabled={!canChange} onClick={revert} />
              <HeaderButton label="Return to preview" icon={Eye} onClick={returnToPreview} />
            </>
          )}
          {file !== null && !isEditing && (
            <HeaderButton label={editButtonLabel(file)} icon={Pencil} disabled={!editable} onClick={enterEdit} />
          )}
          <HeaderButton
            label={props.isExpanded ? "Narrow preview" : "Expand preview"}
            icon={props.isExpanded ? Minimize2 : Maximize2}
            onClick={props.onToggleExpanded}
          />
          <HeaderButton label="Collapse preview" icon={X} size={16} onClick={close} />
        </div>
      </header>
      {/* The keys and the copy come up from the focusable view of the code inside. */}
      {/* eslint-disable-next-line jsx-a11y/no-static-element-interactions */}
      <div
        className="code-preview-body"
        onKeyDown={(event) => {
          if (!isEditing) selectWholeView(event.nativeEvent, event.currentTarget);
        }}
        onCopy={(event) => {
          if (!isEditing && file !== null) copyWholeFile(event.nativeEvent, event.currentTarget, file.content);
        }}
      >
        {preview.status === "loading" && <Message text="Loading file..." />}
        {preview.status === "error" && <Message text={preview.message} isError />}
        {file !== null && (
          <>
            {(notices.length > 0 || isConflicted || props.diskNotice) && (
              <div className="preview-notices">
                {props.diskNotice === "deleted" && <PreviewNotice text={deletedOnDiskNotice} />}
                {props.diskNotice === "changed" && !isConflicted && (
                  <PreviewNotice
                    text={changedOnDiskNotice}
                    actions={[{ label: "Reload", onClick: () => reload(isEditing ? "edit" : "preview", true) }]}
                  />
                )}
                {isConflicted && (
                  <PreviewNotice
                    text={changedOnDiskNotice}
                    actions={[
                      { label: "Reload", onClick: () => reload("edit", true), disabled: saveState === "saving" },
                      { label: "Overwrite", onClick: overwrite, disabled: saveState === "saving" },
                    ]}
                  />
                )}
                {notices.map((notice) => (
                  <PreviewNotice key={notice} text={notice} />
                ))}
              </div>
            )}
            {isEditing ? (
              <EditorSlot
                key={`${file.relativePath}\u0000${editorRevision}`}
                value={draft}
                relativePath={file.relativePath}
                lineSeparator={file.lineSeparator}
                onChange={(text) => update({ draft: text, saveState: "idle", saveMessage: null })}
                onSave={save}
              />
            ) : highlightedMarkup !== null ? (
              <HighlightedCode
                markup={highlightedMarkup}
                longestLine={longestLine}
                numberColumns={numberColumns}
                lineCount={lineCount}
              />
            ) : (
              <PlainCode text={file.content} numberColumns={numberColumns} longestLine={longestLine} />
            )}
          </>
        )}
      </div>
    </aside>
  );
}

export default CodePreviewDrawer;
