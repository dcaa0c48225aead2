import { describe, expect, it } from "vitest";
import { ariaKeyShortcuts, isTextTarget, pageShortcutFor, SHORTCUTS, shortcutKeys, withShortcut, type KeyPress } from "./shortcuts";

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code: "",
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...mods,
});

describe("pageShortcutFor", () => {
  const body = document.body;
  const input = document.createElement("input");
  const checkbox = Object.assign(document.createElement("input"), { type: "checkbox" });
  const editor = document.createElement("div");
  editor.setAttribute("contenteditable", "true");
  const inEditor = document.createElement("span");
  editor.append(inEditor);

  it.each([
    ["Ctrl+O", press("o", { ctrlKey: true }), body, "openProject"],
    ["Ctrl+O with Caps Lock", press("O", { ctrlKey: true }), body, "openProject"],
    ["Ctrl+O on a Cyrillic layout", press("щ", { ctrlKey: true, code: "KeyO" }), body, "openProject"],
    ["Ctrl+O in a text field", press("o", { ctrlKey: true }), input, "openProject"],
    ["Ctrl+Shift+O", press("O", { ctrlKey: true, shiftKey: true }), body, null],
    ["Ctrl+Alt+O", press("o", { ctrlKey: true, altKey: true }), body, null],
    ["plain o", press("o"), body, null],
    ["Ctrl+F", press("f", { ctrlKey: true }), input, "search"],
    ["/ outside text", press("/"), body, "search"],
    ["/ on a checkbox", press("/"), checkbox, "search"],
    ["/ typed with Shift (German layout)", press("/", { shiftKey: true, code: "Digit7" }), body, "search"],
    ["/ in a text field", press("/"), input, null],
    ["/ in an editor", press("/"), inEditor, null],
    ["Ctrl+/", press("/", { ctrlKey: true }), body, null],
    ["Ctrl+Shift+C", press("C", { ctrlKey: true, shiftKey: true }), inEditor, "copyPaths"],
    ["Ctrl+C is left to copying text", press("c", { ctrlKey: true }), body, null],
    ["Ctrl+Shift+P", press("P", { ctrlKey: true, shiftKey: true }), body, "copyPrompt"],
    ["Ctrl+,", press(",", { ctrlKey: true }), body, "openSettings"],
    ["F5", press("F5"), body, "refresh"],
    ["Ctrl+R", press("r", { ctrlKey: true }), body, "refresh"],
    ["Escape belongs to the search box", press("Escape"), input, null],
    ["Ctrl+J belongs to the search box and the lists", press("j", { ctrlKey: true }), input, null],
    ["Ctrl+Q belongs to the window", press("q", { ctrlKey: true }), body, null],
    ["Ctrl+= belongs to the window", press("=", { ctrlKey: true }), body, null],
  ] as const)("%s", (_name, key, target, expected) => {
    expect(pageShortcutFor(key, target)).toBe(expected);
  });
});

describe("the shortcut table", () => {
  it("gives no two actions the same chord", () => {
    const chords = SHORTCUTS.flatMap((shortcut) =>
      shortcut.chords.map((chord) => `${chord.ctrl ? "C-" : ""}${chord.shift ? "S-" : ""}${chord.key}`),
    );
    expect(new Set(chords).size).toBe(chords.length);
  });

  it("reads as tooltips, lists and aria-keyshortcuts values", () => {
    expect(shortcutKeys("search")).toBe("Ctrl+F or /");
    expect(withShortcut("Copy paths", "copyPaths")).toBe("Copy paths (Ctrl+Shift+C)");
    expect(ariaKeyShortcuts("search")).toBe("Control+F /");
    expect(ariaKeyShortcuts("copyPrompt")).toBe("Control+Shift+P");
  });
});

describe("isTextTarget", () => {
  it("tells text fields and editors from other controls", () => {
    const select = document.createElement("select");
    const area = document.createElement("textarea");
    const off = document.createElement("div");
    off.setAttribute("contenteditable", "false");
    expect([select, area, off, document.createElement("button"), null].map(isTextTarget)).toEqual([
      true,
      true,
      false,
      false,
      false,
    ]);
  });
});
