// The main job done with the keyboard alone, in the real window: open a project through Ctrl+O and
// the folder picker, move to a nested file, tick it and a folder, copy (read back from the X
// clipboard), preview with Enter, close with Escape, and check where the focus is at each step.
// No pointer event reaches the page: a listener counts them, and the count must stay 0. The key
// presses from the search box to a row and from a row to Copy Paths are counted and reported, and
// so are those of a jump from the search box to a row that the tree's own keys reach only slowly.
// A second test jumps in the tallest list a screen shows (a 2160 px window at the smallest zoom),
// where the rows in view are more than letters and digits can mark, with real keys through X.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll } from "../lib/wait.js";
import { focus, keys } from "../lib/x11.js";
import { chooseInPicker, clipboardText, pageShows, projectOpened, workspaceMounted, xdotool } from "../lib/workspace.js";

const PROJECT = {
  docs: { "guide.md": "# Guide\n" },
  src: { lib: { "deep.ts": "export const deep = 1;\n" }, "app.ts": "", "data.ts": "", "dev.ts": "" },
  "README.md": "# Readme\n",
};

// Where the focus is, as a short record: the row's path and role, or the control's name.
const FOCUS = `
  const active = document.activeElement;
  if (active === null || active === document.body) return { where: "body" };
  const row = active.closest('[role="treeitem"], [role="option"]');
  if (row) return { where: row.getAttribute("role"), path: (row.querySelector(".tree-node-main") ?? row).getAttribute("title"),
    expanded: row.getAttribute("aria-expanded"), selected: row.getAttribute("aria-selected") };
  if (active.closest(".code-preview-drawer")) return { where: "drawer" };
  if (active.closest('[role="menu"]')) return { where: "menu", item: active.textContent };
  if (active.closest('[role="dialog"]')) return { where: "dialog" };
  return { where: active.tagName.toLowerCase(), name: active.getAttribute("aria-label") ?? active.textContent.trim() };
`;

// Records every pointer press, release, wheel turn and pointer click the page receives. (Moves are
// left out: the X server reports the pointer crossing into the window as the picker closes. A
// click made by a key has detail 0, and a menu opened by Shift+F10 arrives as a contextmenu
// event, which is the key's, not a pointer's.)
const COUNT_POINTER = `
  window.__pointerEvents = [];
  for (const type of ["pointerdown", "pointerup", "mousedown", "mouseup", "wheel", "click", "dblclick"]) {
    window.addEventListener(type, (event) => {
      if ((type === "click" || type === "dblclick") && event.detail === 0) return;
      window.__pointerEvents.push(event.type);
    }, true);
  }
`;

const focusOf = (app) => app.script(FOCUS);
const press = (app, ...keys) => app.driver.actions().sendKeys(...keys).perform();
const chord = (app, modifiers, key) => {
  let actions = app.driver.actions();
  for (const modifier of modifiers) actions = actions.keyDown(modifier);
  actions = actions.sendKeys(key);
  for (const modifier of [...modifiers].reverse()) actions = actions.keyUp(modifier);
  return actions.perform();
};

/** Waits until the focus is where `predicate` wants it; returns that focus record. */
async function focusIs(app, what, predicate) {
  let last;
  try {
    return await poll(`the focus on ${what}`, async () => {
      last = await focusOf(app);
      return predicate(last) ? last : undefined;
    });
  } catch (error) {
    error.message += `\nfocus: ${JSON.stringify(last)}`;
    throw error;
  }
}

/** Presses `key` until the focus is on what `predicate` accepts; returns the number of presses. */
async function pressUntil(app, key, what, predicate, limit = 40) {
  for (let presses = 1; presses <= limit; presses += 1) {
    await press(app, key);
    if (predicate(await focusOf(app))) return presses;
  }
  throw new Error(`${what} not reached in ${limit} presses; focus: ${JSON.stringify(await focusOf(app))}`);
}

const onRow = (path) => (focus) => focus.where === "treeitem" && focus.path === path;

// The jump hint shown beside the tree row of a path, or null.
const HINT_OF = `
  const row = [...document.querySelectorAll(".tree-row")].find((r) => r.querySelector(".tree-node-main")?.title === arguments[0]);
  return row?.querySelector(".jump-hint")?.textContent ?? null;
`;

test("the main job by keyboard only", async (t) => {
  const root = await makeProject(PROJECT);
  t.after(() => removeTemp(root));

  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await app.script(COUNT_POINTER);

    // Ctrl+O opens the picker; the picker itself takes the path by keys.
    await chooseInPicker(app, () => chord(app, [Key.CONTROL], "o"), root);
    let page = await pageShows(app, "the project", projectOpened(root));
    assert.deepEqual(page.rows, ["docs", "src", "README.md"]);
    // The tree takes the focus that the picker left nowhere.
    await focusIs(app, "the first row", onRow("docs"));

    // To the nested file: type-ahead, open src, into it, open lib, into it; Space ticks.
    await press(app, "s", Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    await focusIs(app, "src/lib", onRow("src/lib"));
    await press(app, Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    await focusIs(app, "the nested file", onRow("src/lib/deep.ts"));
    await press(app, Key.SPACE);
    // Up to docs by Home, and tick the folder.
    await press(app, Key.HOME, Key.SPACE);
    page = await pageShows(app, "the file and the folder ticked", (s) => s.selection.length === 2);
    assert.deepEqual(page.selection, ["src/lib/deep.ts", "docs"]);
    assert.deepEqual(await focusOf(app), { where: "treeitem", path: "docs", expanded: "false", selected: "true" });

    // From the row to Copy Paths by Tab, then Enter copies.
    const toCopy = await pressUntil(app, Key.TAB, "Copy Paths", (f) => f.where === "button" && f.name === "Copy Paths");
    t.diagnostic(`key presses from a tree row to Copy Paths: ${toCopy} (Tab)`);
    assert.ok(toCopy <= 3, `${toCopy} Tab presses from a row to Copy Paths`);
    await press(app, Key.ENTER);
    await pageShows(app, "the copy", (s) => s.status === "Copied 2 paths");
    assert.equal(await clipboardText(), ["Relevant project paths:", "- src/lib/deep.ts", "- docs"].join("\n"));

    // Back to the tree: Ctrl+F to the search box, Down to the row the tree last had focused.
    await chord(app, [Key.CONTROL], "f");
    await focusIs(app, "the search box", (f) => f.where === "input");
    const toRow = await pressUntil(app, Key.ARROW_DOWN, "a row", (f) => f.where === "treeitem");
    t.diagnostic(`key presses from the search box to the tree's focused row: ${toRow} (Down)`);
    await focusIs(app, "docs again", onRow("docs"));

    // Type-ahead to the nested file (the "s" typed at the start is no part of this prefix, however
    // soon after it these letters come). Enter previews it (moving the focus into the drawer);
    // Escape closes the drawer and gives the focus back to the file's row.
    await press(app, "deep");
    await focusIs(app, "the nested file", onRow("src/lib/deep.ts"));
    await press(app, Key.ENTER);
    await pageShows(app, "the preview", (s) => s.preview?.path === "src/lib/deep.ts");
    await focusIs(app, "the drawer", (f) => f.where === "drawer");
    await press(app, Key.ESCAPE);
    await pageShows(app, "the drawer closed", (s) => s.preview === null);
    await focusIs(app, "the file's row", onRow("src/lib/deep.ts"));

    // The row's menu by Shift+F10: its first item holds the focus, Escape gives it back.
    await chord(app, [Key.SHIFT], Key.F10);
    await focusIs(app, "the menu", (f) => f.where === "menu" && f.item === "Copy relative path");
    await press(app, Key.ESCAPE);
    await pageShows(app, "the menu closed", (s) => s.menu === null);
    await focusIs(app, "the file's row after the menu", onRow("src/lib/deep.ts"));

    // The menu's Open file previews too; Escape then closes the drawer alone.
    await chord(app, [Key.SHIFT], Key.F10);
    await focusIs(app, "the menu again", (f) => f.where === "menu");
    await press(app, Key.ARROW_DOWN, Key.ENTER);
    await pageShows(app, "the preview from the menu", (s) => s.menu === null && s.preview?.path === "src/lib/deep.ts");
    await focusIs(app, "the drawer", (f) => f.where === "drawer");
    await press(app, Key.ESCAPE);
    await focusIs(app, "the file's row after the drawer", onRow("src/lib/deep.ts"));

    // Any row in view in two presses from the search box. dev.ts shares its initial with data.ts,
    // which type-ahead reaches first, and is neither a neighbour of the focused row nor the first
    // or last row: Down and the tree's keys need three presses or more. Ctrl+J marks the rows,
    // the mark's key moves the focus.
    page = await pageShows(app, "the rows", (s) => s.rows.length === 8);
    assert.deepEqual(page.rows.map((row) => row.replace(" [x]", "")), [
      "docs",
      "src",
      "src/lib",
      "src/lib/deep.ts",
      "src/app.ts",
      "src/data.ts",
      "src/dev.ts",
      "README.md",
    ]);
    await chord(app, [Key.CONTROL], "f");
    await focusIs(app, "the search box before the jump", (f) => f.where === "input");
    let toJump = 0;
    await chord(app, [Key.CONTROL], "j");
    toJump += 1;
    const hint = await poll("the jump hints", () => app.script(HINT_OF, "src/dev.ts"));
    assert.match(hint, /^[a-z0-9]$/, "a plain key with few rows in view");
    await press(app, hint);
    toJump += 1;
    await focusIs(app, "the row jumped to", onRow("src/dev.ts"));
    t.diagnostic(`key presses from the search box to a row sharing its initial with a nearer row: ${toJump} (Ctrl+J, ${hint})`);
    assert.ok(toJump <= 2, `${toJump} key presses from the search box to a row in view`);
    assert.equal(await app.script("return document.querySelectorAll('.jump-hint').length"), 0, "the hints gone");
    assert.deepEqual(await focusOf(app), { where: "treeitem", path: "src/dev.ts", expanded: null, selected: "false" });

    assert.deepEqual(await app.script("return window.__pointerEvents"), [], "no pointer event reached the page");
  });
});

// The tree's rows in view (their middle inside the list), top to bottom: path and mark.
const ROWS_IN_VIEW = `
  const list = document.querySelector(".tree-list").getBoundingClientRect();
  return [...document.querySelectorAll(".tree-list [data-index]")]
    .map((row) => ({ row, box: row.getBoundingClientRect() }))
    .filter(({ box }) => box.height > 0 && (box.top + box.bottom) / 2 >= list.top && (box.top + box.bottom) / 2 <= list.bottom)
    .sort((a, b) => a.box.top - b.box.top)
    .map(({ row }) => ({ path: row.querySelector(".tree-node-main")?.title, mark: row.querySelector(".jump-hint")?.textContent ?? null }));
`;

/** The presses (xdotool names) that type a mark as shown: "a", "⇧A", "Alt+a", "Alt+⇧A", "F1", "⇧F1", "␣a". */
function pressesOf(mark) {
  const presses = [];
  let rest = mark;
  if (rest.startsWith("␣")) {
    presses.push("space");
    rest = rest.slice(1);
  }
  const [, alt, shift, key] = /^(Alt\+)?(⇧)?(.+)$/.exec(rest);
  presses.push([alt && "alt", shift && "shift", /^[A-Z]$/.test(key) ? key.toLowerCase() : key].filter(Boolean).join("+"));
  return presses;
}

test("every row in view of the tallest list gets a mark, and a mark of one press reaches its row", async (t) => {
  const files = Object.fromEntries(Array.from({ length: 220 }, (_, place) => [`file-${String(place).padStart(3, "0")}.txt`, ""]));
  const root = await makeProject(files);
  t.after(() => removeTemp(root));

  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await focus(app.mainWindow);
    await chooseInPicker(app, () => keys("ctrl+o"), root);
    await pageShows(app, "the project", projectOpened(root));

    // A window as tall as a 2160 px screen, and the page zoomed out to its smallest (one half).
    await xdotool("windowsize", "--sync", app.mainWindow, 1600, 2160);
    await poll("the page 2160 px tall", async () => (await app.script("return innerHeight")) === 2160);
    await focus(app.mainWindow);
    await keys("ctrl+minus", "ctrl+minus", "ctrl+minus", "ctrl+minus", "ctrl+minus", "ctrl+minus");
    await poll("the smallest zoom", async () => (await app.script("return innerHeight")) === 4320);
    // The list has followed the zoom once two reads a frame apart agree.
    const settled = await poll("the list to fill the window", async () => {
      const before = (await app.script(ROWS_IN_VIEW)).length;
      await app.script("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
      const after = (await app.script(ROWS_IN_VIEW)).length;
      return before === after && after > 62 ? after : undefined;
    });

    await keys("ctrl+f");
    await poll("the search box", () => app.script("return document.activeElement?.matches('.search-box input')"));
    await keys("ctrl+j");
    const rows = await poll("a mark on every row in view", async () => {
      const shown = await app.script(ROWS_IN_VIEW);
      return shown.length > 0 && shown.every((row) => row.mark !== null) ? shown : undefined;
    });
    const onePress = rows.filter((row) => !row.mark.startsWith("␣")).length;
    t.diagnostic(`rows in view at zoom 0.5 in a 1600x2160 window: ${rows.length}; marked with one press: ${onePress}`);
    assert.equal(rows.length, settled, "the marks are on the rows in view");
    assert.equal(new Set(rows.map((row) => row.mark)).size, rows.length, "one mark a row");
    assert.deepEqual(rows.slice(0, 62).map((row) => row.mark.length), Array(62).fill(0).map((_, place) => (place < 36 ? 1 : 2)));
    assert.equal(onePress, Math.min(rows.length, 147), "the rows past 147 only are marked with two presses");
    await keys("Escape");
    await poll("the marks gone", async () => (await app.script("return document.querySelectorAll('.jump-hint').length")) === 0);

    // From the search box: Ctrl+J, then the mark of a row past the 62nd (Alt and a letter), of a
    // row marked by a function key, of one marked by Alt, Shift and a letter, and of the last row
    // in view.
    const marked = (mark) => rows.find((row) => row.mark === mark);
    for (const target of [rows[62], marked("F5"), marked("Alt+⇧A"), rows.at(-1)]) {
      await keys("ctrl+f");
      await poll("the search box", () => app.script("return document.activeElement?.matches('.search-box input')"));
      await keys("ctrl+j");
      const mark = await poll("the marks", () => app.script(HINT_OF, target.path));
      assert.equal(mark, target.mark, "the marks are the same each time for the same rows");
      const presses = pressesOf(mark);
      await keys(...presses);
      await poll(`the focus on ${target.path}`, () =>
        app.script("return document.activeElement?.closest('[role=\"treeitem\"]')?.querySelector('.tree-node-main')?.title === arguments[0]", target.path));
      const total = 1 + presses.length;
      t.diagnostic(`key presses from the search box to ${target.path}: ${total} (Ctrl+J, ${mark})`);
      if (!mark.startsWith("␣")) assert.ok(total <= 2, `${total} key presses to ${target.path}`);
      assert.equal(await app.script("return document.querySelectorAll('.jump-hint').length"), 0, "the marks gone");
    }
  });
});
