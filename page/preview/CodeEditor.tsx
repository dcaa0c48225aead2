// The editing surface of the preview drawer: a code editor over one text file, split into lines only at
// the file's own separator. It reports every change of the document as LF-joined text and the save key as
// a request to save; the draft, the dirty flag and saving itself belong to the drawer. The file's language
// support is loaded after the editor opens and switched in when it arrives.
import { useLayoutEffect, useRef } from "react";
import { Compartment, EditorState, type Extension } from "@codemirror/state";
import { EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers } from "@codemirror/view";
import { minimalSetup } from "codemirror";
import type { LineSeparator } from "../shared/types";
import { loadEditorLanguage } from "./editorLanguage";
import { editorHighlighting } from "./editorHighlight";
import { editorTheme } from "./editorTheme";
import { restoreLineSeparators } from "./previewText";

export interface CodeEditorProps {
  /** The initial document; read only when an editor instance is made. */
  value: string;
  /** The file's project-relative path; chooses the language support. */
  relativePath: string;
  /** The file's line separator; the only sequence that breaks the document into lines. */
  lineSeparator: LineSeparator;
  /** Called after every change of the document with the whole text, lines joined by LF. */
  onChange: (text: string) => void;
  /** Called when the save key is pressed. */
  onSave: () => void;
}

interface EditorCallbacks {
  onChange: (text: string) => void;
  onSave: () => void;
}

/** The extensions of one editor instance; earlier ones take precedence where they bind the same key. */
function codeEditorExtensions(
  language: Compartment,
  lineSeparator: LineSeparator,
  callbacks: { readonly current: EditorCallbacks },
  relativePath: string,
): Extension[] {
  return [
    EditorState.lineSeparator.of(lineSeparator),
    // The editable text is named by its file for assistive technology.
    EditorView.contentAttributes.of({ "aria-label": `Edit ${relativePath}` }),
    editorTheme,
    editorHighlighting,
    keymap.of([
      {
        key: "Mod-s",
        run: () => {
          callbacks.current.onSave();
          return true;
        },
        preventDefault: true,
      },
    ]),
    minimalSetup,
    lineNumbers(),
    highlightActiveLine(),
    highlightActiveLineGutter(),
    EditorView.updateListener.of((update) => {
      // Text.toString joins lines with LF whatever the state's own separator.
      if (update.docChanged) callbacks.current.onChange(update.state.doc.toString());
    }),
    language.of([]),
    EditorState.allowMultipleSelections.of(false),
    // Pasted or dropped text gets the file's separator at each of its line breaks, so that text copied
    // from elsewhere keeps its lines. Text put in by other means (a lone LF in a CR LF file) is left alone.
    EditorView.clipboardInputFilter.of((text, state) => restoreLineSeparators(text, state.lineBreak)),
  ];
}

/** The text editor. A new instance, holding the focus, is made for each path and separator. */
export function CodeEditor({ value, relativePath, lineSeparator, onChange, onSave }: CodeEditorProps) {
  const surfaceRef = useRef<HTMLDivElement>(null);
  const initialValue = useRef(value);
  const callbacks = useRef<EditorCallbacks>({ onChange, onSave });

  // Runs before the instance effect below, so a new instance starts from the latest value.
  useLayoutEffect(() => {
    initialValue.current = value;
    callbacks.current = { onChange, onSave };
  });

  useLayoutEffect(() => {
    const surface = surfaceRef.current;
    if (!surface) return;
    const language = new Compartment();
    const view = new EditorView({
      parent: surface,
      state: EditorState.create({
        doc: initialValue.current,
        extensions: codeEditorExtensions(language, lineSeparator, callbacks, relativePath),
      }),
    });
    view.focus();
    // The language arrives as its own chunk; until then, and for good if it cannot load, the text is plain.
    let isMounted = true;
    loadEditorLanguage(relativePath).then(
      (support) => {
        if (isMounted && support) view.dispatch({ effects: language.reconfigure(support) });
      },
      (error: unknown) => console.error("Could not load the editor's language support.", error),
    );
    return () => {
      isMounted = false;
      view.destroy();
    };
  }, [relativePath, lineSeparator]);

  return <div ref={surfaceRef} className="code-edit-surface" />;
}

export default CodeEditor;
