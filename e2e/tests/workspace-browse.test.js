// One working session in the real window, on one project: the tree and the hidden toggle, browsing
// scopes, search with path and group results, ticking and copying in every format (read back from
// the X clipboard), the node context menu, the look in both modes at two widths, and the window
// controls, which end the session by closing the window.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { exited, removeTemp, spawnApp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll, run, within } from "../lib/wait.js";
import { focus, keys, windowGeometry, windowState } from "../lib/x11.js";
import {
  buttonText,
  choose,
  click,
  clipboardText,
  css,
  doubleClick,
  realClick,
  find,
  labelled,
  openProject,
  pageShows,
  rightClick,
  screenPoint,
  snapshot,
  stored,
  scopesKey,
  typeInto,
  watchText,
  workspaceMounted,
  xdotool,
} from "../lib/workspace.js";

const PROJECT = {
  ".github": { workflows: { "ci.yml": "" } },
  ".env": "",
  docs: { "R&D <notes>.md": "", "guide.md": "" },
  src: { "app.ts": "", "it's \"quoted\".ts": "", util: { "strings.ts": "" } },
  "with `tick` and space.txt": "",
  "README.md": "",
};

const SPECIAL = ["docs/R&D <notes>.md", `src/it's "quoted".ts`, "with `tick` and space.txt", "src"];

// What Copy Paths puts on the clipboard for SPECIAL, per format.
const COPIED = {
  agent_context: ["Relevant project paths:", ...SPECIAL.map((p) => `- ${p}`)].join("\n"),
  raw: SPECIAL.join("\n"),
  markdown_bullets: SPECIAL.map((p) => `- ${p}`).join("\n"),
  backticks: SPECIAL.map((p) => `\`${p}\``).join("\n"),
  xml_agent_block: [
    "<project_paths>",
    "  <path>docs/R&amp;D &lt;notes&gt;.md</path>",
    "  <path>src/it&apos;s &quot;quoted&quot;.ts</path>",
    "  <path>with `tick` and space.txt</path>",
    "  <path>src</path>",
    "</project_paths>",
  ].join("\n"),
};

const row = (path) => css(`.tree-node-main[title=${JSON.stringify(path)}]`);
const result = (path) => css(`.search-result-row[title=${JSON.stringify(path)}]`);
const tick = (path) => css(`.tree-row .path-checkbox[title=${JSON.stringify(`Select ${path}`)}]`);
const search = css('.search-box input[placeholder="Find paths or groups"]');
const hiddenToggle = css(".explorer-actions .toolbar-icon-button");
const scopeSelect = labelled("Browsing scope");

/** Polls the X clipboard until it holds `expected`; on timeout compares with what it held. */
async function clipboardHolds(expected) {
  let last;
  await poll("the clipboard text", async () => (last = await clipboardText()) === expected, { timeout: 5000 }).catch(() => {
    assert.equal(last, expected);
  });
}

// Makes clipboard writes fail (and undo that): the web view's as a denied permission would, and
// the host's by handing it bytes that are not UTF-8, which it refuses.
const REFUSE_CLIPBOARD = `Object.defineProperty(navigator.clipboard, "writeText", {
  configurable: true, value: () => Promise.reject(new DOMException("Write permission denied.", "NotAllowedError")) });
  window.__hostClipboard ??= window.tessarelWriteClipboard;
  window.tessarelWriteClipboard = () => window.__hostClipboard(new Uint8Array([0x61, 0xff]));`;
const ALLOW_CLIPBOARD = `delete navigator.clipboard.writeText;
  if (window.__hostClipboard) window.tessarelWriteClipboard = window.__hostClipboard;`;

// The host clipboard function's answer to `bytes` (an array of numbers, or another value as it is):
// "ok" or the message it rejects with.
const HOST_CLIPBOARD = `
  const [value, done] = arguments;
  const bytes = Array.isArray(value) ? new Uint8Array(value) : value;
  window.tessarelWriteClipboard(bytes).then(() => done("ok"), (error) => done(String(error.message ?? error)));`;

const stateIs = (app, what, predicate) =>
  poll(what, async () => predicate(await windowState(app.mainWindow)), { timeout: 10_000 });

test("a working session: browse, scope, search, tick, copy, context menu, look and window controls", async (t) => {
  const root = await makeProject(PROJECT);
  t.after(() => removeTemp(root));

  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await openProject(app, root);

    await t.test("the tree shows folders first, hides dot entries until asked, and expands by the folder's name", async () => {
      let page = await snapshot(app);
      assert.deepEqual(page.rows, ["docs", "src", "README.md", "with `tick` and space.txt"]);
      assert.equal(page.meta, "4 root items");
      assert.deepEqual(page.hiddenToggle, { label: "Show hidden files", pressed: "false", active: false });

      await click(app, hiddenToggle);
      page = await pageShows(app, "the hidden entries", (s) => s.rows.length === 6);
      assert.deepEqual(page.rows, [".github", "docs", "src", ".env", "README.md", "with `tick` and space.txt"]);
      assert.deepEqual(page.hiddenToggle, { label: "Hide hidden files", pressed: "true", active: true });
      assert.equal(page.meta, "6 root items");

      // A single click on a folder's name expands it and never selects it; again, it collapses.
      await click(app, row("src"));
      page = await pageShows(app, "src expanded", (s) => s.rows.includes("src/app.ts"));
      assert.deepEqual(page.rows, [".github", "docs", "src", "src/util", "src/app.ts", `src/it's "quoted".ts`, ".env", "README.md", "with `tick` and space.txt"]);
      assert.deepEqual(page.selection, []);
      // The logo marks come in a module of their own, after the page has loaded: a TypeScript
      // file's row draws its mark's path.
      const markPath = `return document.querySelector('.tree-node-main[title="src/app.ts"] .brand-mark path')?.getAttribute("d") ?? null`;
      await poll("the TypeScript mark in the row of src/app.ts", async () => /^M[\d.]/.test((await app.script(markPath)) ?? ""), { timeout: 30_000 });
      await click(app, row("src"));
      await pageShows(app, "src collapsed", (s) => !s.rows.includes("src/app.ts"));

      await click(app, hiddenToggle);
      await pageShows(app, "the dot entries hidden again", (s) => s.rows.length === 4 && s.hiddenToggle.pressed === "false");
    });

    await t.test("a selected folder becomes a scope, narrows tree and search, and is removed again", async () => {
      await click(app, tick("src"));
      await click(app, labelled("Add selected folder as scope"));
      let page = await pageShows(app, "the src scope", (s) => s.heading === "src");
      assert.deepEqual(
        { heading: page.heading, tooltip: page.headingTooltip, meta: page.meta, options: page.scopeOptions, rows: page.rows },
        { heading: "src", tooltip: "src", meta: "3 scope items", options: ["Project root", "src=src"], rows: ["src/util", "src/app.ts", `src/it's "quoted".ts`] },
      );
      assert.deepEqual(await stored(app, scopesKey(root)), [{ label: "src", relativePath: "src" }]);

      // Search covers the scope's subtree only: "a" would also find two files at the root.
      await typeInto(app, search, "a");
      page = await pageShows(app, "results inside the scope", (s) => s.list === "Search results");
      assert.deepEqual(page.results, ["src/app.ts"]);
      await typeInto(app, search, "");

      // The project root in the select returns the view without removing the scope.
      await choose(app, scopeSelect, "");
      page = await pageShows(app, "the project root", (s) => s.meta === "4 root items");
      assert.deepEqual(page.scopeOptions, ["Project root", "src=src"]);
      await choose(app, scopeSelect, "src");
      await pageShows(app, "the src scope again", (s) => s.heading === "src");

      await click(app, labelled("Remove active scope"));
      page = await pageShows(app, "the scope removed", (s) => s.scopeOptions.length === 1);
      assert.deepEqual([page.scope, page.heading, page.meta], ["", page.projectName, "4 root items"]);
      assert.deepEqual(await stored(app, scopesKey(root)), []);
      assert.deepEqual(page.selection, ["src"], "the selection is not touched by scopes");

      // A hidden folder as the active scope: hiding dot entries returns the view to the root and
      // the scope comes back in the select, not active, once they are shown again.
      await click(app, labelled("Clear selection"));
      await click(app, hiddenToggle);
      await click(app, tick(".github"));
      await click(app, labelled("Add selected folder as scope"));
      await pageShows(app, "the .github scope", (s) => s.heading === ".github" && s.meta === "1 scope items");
      await click(app, hiddenToggle);
      page = await pageShows(app, "the root again", (s) => s.meta === "4 root items");
      assert.deepEqual(page.scopeOptions, ["Project root"]);
      assert.deepEqual(page.selection, [".github"], "a hidden selected path stays selected");
      await click(app, hiddenToggle);
      page = await pageShows(app, "the .github scope offered", (s) => s.scopeOptions.length === 2);
      assert.deepEqual([page.scope, page.scopeOptions[1]], ["", ".github=.github"]);
      await choose(app, scopeSelect, ".github");
      await pageShows(app, "the .github scope chosen", (s) => s.heading === ".github");
      await click(app, labelled("Remove active scope"));
      await pageShows(app, "no scopes", (s) => s.scopeOptions.length === 1);
      await click(app, hiddenToggle);
      await click(app, labelled("Clear selection"));
      await pageShows(app, "an empty selection", (s) => s.selection.length === 0 && s.hiddenToggle.pressed === "false");
    });

    await t.test("search shows matching path groups above matching paths", async () => {
      await click(app, row("docs"));
      await click(app, tick("docs/guide.md"));
      await click(app, tick("README.md"));
      await typeInto(app, css('[aria-label="Path group name"]'), "Docs bundle" + Key.ENTER);
      await pageShows(app, "the group saved", (s) => s.groupStatus === "Saved Docs bundle group");
      await click(app, labelled("Clear selection"));

      await typeInto(app, search, "GUIDE");
      let page = await pageShows(app, "the search view", (s) => s.list === "Search results");
      assert.deepEqual(
        { kicker: page.kicker, groups: page.groupResults, results: page.results },
        { kicker: "2 matches", groups: ["Docs bundle | 2 paths, 1 path match"], results: ["docs/guide.md"] },
      );

      // A group result adds its paths; a folder result is selected by a click, not expanded.
      await click(app, css(".path-group-result-row"));
      page = await pageShows(app, "the group applied", (s) => s.treeStatus === "Added Docs bundle group");
      assert.deepEqual(page.selection, ["docs/guide.md", "README.md"]);
      assert.deepEqual(page.results, ["docs/guide.md [x]"]);
      await typeInto(app, search, "src");
      await pageShows(app, "src results", (s) => s.results.includes("src"));
      await click(app, result("src"));
      page = await pageShows(app, "src selected", (s) => s.results.includes("src [x]"));
      assert.deepEqual(page.selection, ["docs/guide.md", "README.md", "src"]);

      await typeInto(app, search, "no such thing");
      page = await pageShows(app, "no matches", (s) => s.kicker === "0 matches");
      assert.equal(page.inlineEmpty, "No matches found.");
      await typeInto(app, search, "   ");
      page = await pageShows(app, "blanks only: the tree", (s) => s.list === "Project tree");
      await typeInto(app, search, "");
      await click(app, labelled("Clear selection"));
      await click(app, row("docs"));
      await pageShows(app, "docs collapsed", (s) => !s.rows.includes("docs/guide.md") && s.selection.length === 0);
    });

    await t.test("ticked paths are copied in each of the five formats", async () => {
      await click(app, row("docs"));
      await click(app, row("src"));
      for (const path of SPECIAL) await click(app, tick(path));
      let page = await pageShows(app, "four selected paths", (s) => s.selection.length === 4);
      assert.deepEqual(page.selection, SPECIAL);
      assert.deepEqual([page.selectionCount, page.status, page.format], ["4 paths", "Ready to copy", "agent_context"]);

      for (const [format, expected] of Object.entries(COPIED)) {
        await choose(app, css(".copy-controls select"), format);
        // The success message clears itself after 2.5 s: each copy is watched from a status
        // that is not the one it reports, and kept however late the page is looked at.
        await pageShows(app, "the status to clear", (s) => s.status === "Ready to copy");
        const status = await watchText(app, ".copy-status");
        await click(app, buttonText("Copy Paths"));
        await clipboardHolds(expected);
        await status.seen("Copied 4 paths", `the ${format} copy reported`);
      }
      await pageShows(app, "the status to clear", (s) => s.status === "Ready to copy");

      // A refused clipboard leaves the clipboard, the selection and the format as they were.
      await app.script(REFUSE_CLIPBOARD);
      await choose(app, css(".copy-controls select"), "raw");
      await click(app, buttonText("Copy Paths"));
      page = await pageShows(app, "the refusal", (s) => s.status === "Could not copy paths");
      assert.deepEqual([page.selection, page.format], [SPECIAL, "raw"]);
      assert.equal(await clipboardText(), COPIED.xml_agent_block);
      await app.script(ALLOW_CLIPBOARD);
      // The host takes only UTF-8 bytes, and says why it refuses; the clipboard stays as it was.
      for (const [value, answer] of [
        ["a string", "The clipboard takes the text's UTF-8 bytes in a Uint8Array."],
        [[0x61, 0x00], "The text for the clipboard contains a NUL character."],
        [[0x61, 0xce, 0xb1, 0xce], "The text for the clipboard is not valid UTF-8 (at byte 3)."],
      ]) {
        assert.equal(await app.asyncScript(HOST_CLIPBOARD, value), answer, JSON.stringify(value));
      }
      assert.equal(await clipboardText(), COPIED.xml_agent_block);
      assert.equal(await app.asyncScript(HOST_CLIPBOARD, [...new TextEncoder().encode("αβ/😀\r\n")]), "ok");
      assert.equal(await clipboardText(), "αβ/😀\r\n");

      // Ticking a path again removes it; a double click on a selected file moves it to the end.
      await click(app, tick("src"));
      await doubleClick(app, row("docs/R&D <notes>.md"));
      page = await pageShows(app, "the file moved to the end", (s) => s.selection.at(-1) === "docs/R&D <notes>.md");
      assert.deepEqual(page.selection, [`src/it's "quoted".ts`, "with `tick` and space.txt", "docs/R&D <notes>.md"]);
      // The double click also shows the file in the preview drawer, over the selection panel; Escape closes it.
      await pageShows(app, "the file previewed", (s) => s.preview?.path === "docs/R&D <notes>.md" && !s.preview.editing);
      // The drawer hears Escape from the effects that also give it the focus, which can run a
      // while after it shows on a loaded machine.
      await poll("the drawer focused", () => app.script("return document.querySelector('.code-preview-drawer')?.contains(document.activeElement) === true"));
      await keys("Escape");
      await pageShows(app, "the drawer closed", (s) => s.preview === null);
      await click(app, labelled("Remove with `tick` and space.txt"));
      page = await pageShows(app, "the path removed", (s) => s.selection.length === 2);
      assert.equal(page.selectionCount, "2 paths");
      await click(app, labelled("Clear selection"));
      page = await pageShows(app, "the cleared selection", (s) => s.selection.length === 0);
      assert.deepEqual([page.selectionCount, page.status], ["0 paths", "Select paths to copy"]);
    });

    await t.test("the context menu copies a path, opens a folder or file, edits a file and closes", async () => {
      await rightClick(app, row("README.md"));
      let page = await pageShows(app, "the file's menu", (s) => s.menu !== null);
      assert.deepEqual(page.menu, {
        label: "README.md actions",
        focused: true,
        items: ["Copy relative path", "Open file", "Edit file"],
      });
      assert.deepEqual(page.selection, [], "a right click selects nothing");
      const treeStatus = await watchText(app, ".tree-status");
      await click(app, buttonText("Copy relative path"));
      await clipboardHolds("README.md");
      await treeStatus.seen("Copied relative path", "the copy status");
      page = await pageShows(app, "the menu closed", (s) => s.menu === null);
      await app.script(REFUSE_CLIPBOARD);
      await rightClick(app, row("docs"));
      await click(app, buttonText("Copy relative path"));
      await pageShows(app, "the refusal", (s) => s.treeStatus === "Could not copy path" && s.menu === null);
      await app.script(ALLOW_CLIPBOARD);
      assert.equal(await clipboardText(), "README.md");

      await rightClick(app, row("src/util"));
      page = await pageShows(app, "the folder's menu", (s) => s.menu?.label === "src/util actions");
      assert.deepEqual(page.menu.items, ["Copy relative path", "Open folder", "Edit file (disabled)"]);
      await click(app, buttonText("Open folder"));
      page = await pageShows(app, "src/util open", (s) => s.rows.includes("src/util/strings.ts") && s.menu === null);
      // Opening an open folder keeps it open.
      await rightClick(app, row("src/util"));
      await click(app, buttonText("Open folder"));
      await pageShows(app, "src/util still open", (s) => s.menu === null && s.rows.includes("src/util/strings.ts"));

      // Open file and Edit file open the file, which selects it.
      await rightClick(app, row("src/app.ts"));
      await click(app, buttonText("Open file"));
      await pageShows(app, "src/app.ts selected and previewed", (s) => s.menu === null && s.selection.includes("src/app.ts")
        && s.preview?.path === "src/app.ts" && !s.preview.editing);
      await rightClick(app, row("src/util/strings.ts"));
      await click(app, buttonText("Edit file"));
      page = await pageShows(app, "strings.ts selected and in the editor", (s) => s.menu === null && s.selection.length === 2
        && s.preview?.path === "src/util/strings.ts" && s.preview.editing);
      assert.deepEqual(page.selection, ["src/app.ts", "src/util/strings.ts"]);
      await keys("Escape");
      await pageShows(app, "the drawer closed", (s) => s.preview === null);

      // Escape, a press outside, and another window taking the focus close it without an action.
      await rightClick(app, row("README.md"));
      await pageShows(app, "the menu", (s) => s.menu !== null);
      await (await find(app, css(".node-context-menu"))).sendKeys("\uE00C");
      await pageShows(app, "closed by Escape", (s) => s.menu === null);
      await rightClick(app, row("README.md"));
      await pageShows(app, "the menu", (s) => s.menu !== null);
      const [x, y] = await screenPoint(app, css(".workspace-header"));
      await xdotool("mousemove", "--sync", x, y);
      await xdotool("click", "1");
      await pageShows(app, "closed by a press outside", (s) => s.menu === null);
      await rightClick(app, row("README.md"));
      await pageShows(app, "the menu", (s) => s.menu !== null);
      const other = await otherWindowFocused(app);
      try {
        page = await pageShows(app, "closed by the window losing focus", (s) => s.menu === null);
      } finally {
        other.kill();
      }
      assert.deepEqual(page.selection, ["src/app.ts", "src/util/strings.ts"]);
      await click(app, labelled("Clear selection"));
    });

    await t.test("the prompt composer takes clicked and dragged paths and copies the draft", async () => {
      const editor = css(".prompt-editor");
      let page = await snapshot(app);
      assert.deepEqual(page.prompt, { count: "0 file refs", status: "Ready to draft", tokens: [], text: "", empty: true, dragActive: false });
      await click(app, buttonText("Copy Prompt"));
      await pageShows(app, "an empty draft refused", (s) => s.prompt.status === "Prompt is empty");

      await click(app, tick("README.md"));
      await click(app, tick("src/app.ts"));
      await (await find(app, editor)).sendKeys("Fix");
      await pageShows(app, "typing resets the status", (s) => s.prompt.status === "Ready to draft");
      await click(app, labelled("Insert src/app.ts into prompt"));
      page = await pageShows(app, "the clicked path's token", (s) => s.prompt.count === "1 file ref");
      assert.deepEqual(page.prompt.text, "Fix app.ts ");
      // The caret stays behind the token, so typing goes on after it.
      await (await find(app, editor)).sendKeys("and");

      // A real drag of a selection row onto the editor, below the text, puts its path at the end.
      const [fromX, fromY] = await screenPoint(app, css(`.selected-item[draggable] .selected-path-button span[title="README.md"]`));
      const [toX, toY] = await screenPoint(app, editor);
      await xdotool("mousemove", "--sync", fromX, fromY);
      await xdotool("mousedown", "1");
      for (let step = 1; step <= 8; step++) {
        await xdotool("mousemove", "--sync", Math.round(fromX + ((toX - fromX) * step) / 8), Math.round(fromY + ((toY - fromY) * step) / 8));
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      await pageShows(app, "the editor ready for the drop", (s) => s.prompt.dragActive);
      await xdotool("mouseup", "1");
      page = await pageShows(app, "the dropped path's token", (s) => s.prompt.count === "2 file refs" && !s.prompt.dragActive);
      assert.deepEqual([page.prompt.tokens, page.prompt.count], [["src/app.ts", "README.md"], "2 file refs"]);
      assert.deepEqual(page.selection, ["README.md", "src/app.ts"], "dragging copies, the selection stays");

      const promptStatus = await watchText(app, ".prompt-actions .copy-status");
      await click(app, buttonText("Copy Prompt"));
      await clipboardHolds("Fix [[file:src/app.ts]] and [[file:README.md]]");
      await promptStatus.seen("Copied prompt", "the copy reported");

      // Backspace takes the trailing space, then the whole token, and the count follows at once.
      await (await find(app, editor)).sendKeys(Key.END, Key.BACK_SPACE, Key.BACK_SPACE);
      page = await pageShows(app, "the token deleted", (s) => s.prompt.count === "1 file ref");
      assert.deepEqual([page.prompt.count, page.prompt.status], ["1 file ref", "Ready to draft"]);

      await app.script(REFUSE_CLIPBOARD);
      await click(app, buttonText("Copy Prompt"));
      page = await pageShows(app, "the refusal", (s) => s.prompt.status === "Could not copy prompt");
      assert.deepEqual(page.prompt.tokens, ["src/app.ts"]);
      await app.script(ALLOW_CLIPBOARD);
      assert.equal(await clipboardText(), "Fix [[file:src/app.ts]] and [[file:README.md]]");
      await click(app, labelled("Clear selection"));
      await pageShows(app, "the selection cleared, the draft kept", (s) => s.selection.length === 0 && s.prompt.tokens.length === 1);
    });

    await t.test("the look in flat and glass mode at 1100 and 800 pixels wide", async () => {
      await click(app, tick("README.md"));
      await click(app, tick("src/app.ts"));
      const side = () =>
        app.script(`const tree = document.querySelector(".tree-panel").getBoundingClientRect();
          const panel = document.querySelector(".selected-panel").getBoundingClientRect();
          return { width: innerWidth, besideTree: panel.left >= tree.right, belowTree: panel.top >= tree.bottom, height: Math.round(panel.height) };`);
      await app.screenshot("workspace-flat-1100x720");
      assert.deepEqual({ ...(await side()), height: undefined }, { width: 1100, besideTree: true, belowTree: false, height: undefined });

      await click(app, labelled("Open settings"));
      await click(app, buttonText("Glass"));
      await pageShows(app, "glass mode", (s) => s.appearance === "glass" && s.settings?.pill === "Glass");
      await app.screenshot("workspace-glass-settings-1100x720");
      await click(app, labelled("Close settings"));
      await pageShows(app, "the dialog closed", (s) => s.settings === null);
      await app.screenshot("workspace-glass-1100x720");

      await resize(app, 800, 720);
      assert.deepEqual({ ...(await side()), height: undefined }, { width: 800, besideTree: true, belowTree: false, height: undefined });
      await app.screenshot("workspace-glass-800x720");
      await click(app, labelled("Open settings"));
      await click(app, buttonText("Flat"));
      await pageShows(app, "flat mode", (s) => s.appearance === "flat");
      await app.screenshot("workspace-flat-settings-800x720");
      await click(app, labelled("Close settings"));
      await app.screenshot("workspace-flat-800x720");
      await resize(app, 1100, 720);
      await click(app, labelled("Clear selection"));
    });

    await t.test("the title bar's window controls, double click on the brand and dragging by the bar", async () => {
      const start = await windowGeometry(app.mainWindow);
      await click(app, labelled("Maximize"));
      await stateIs(app, "maximised by the button", (s) => s.maximized);
      // While maximized the same button offers to restore, once the page has heard of the change.
      await poll("the button to offer Restore", async () => (await app.driver.findElements(labelled("Restore"))).length === 1);
      await click(app, labelled("Restore"));
      await stateIs(app, "restored by the same button", (s) => !s.maximized);

      await doubleClick(app, css(".brand"));
      await stateIs(app, "maximised by a double click on the brand", (s) => s.maximized);
      await doubleClick(app, css(".brand"));
      await stateIs(app, "restored by another", (s) => !s.maximized);
      assert.deepEqual(await windowGeometry(app.mainWindow), start);

      // A double click elsewhere on the bar does nothing to the window.
      await doubleClick(app, css(".project-summary"));
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal((await windowState(app.mainWindow)).maximized, false);

      // Dragging the bar by the brand block moves the window; a press on a control does not.
      const moved = await dragWindowBy(app, css(".brand"), 90, 60, start);
      assert.deepEqual([moved.x - start.x, moved.y - start.y], [90, 60]);
      await dragBy(app, labelled("Open settings"), 90, 60);
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.deepEqual(await windowGeometry(app.mainWindow), moved);

      await realClick(app, labelled("Minimize"));
      await stateIs(app, "minimised", (s) => s.hidden && s.iconic);
      await run("xdotool", ["windowactivate", "--sync", app.mainWindow]);
      await stateIs(app, "shown again", (s) => !s.hidden);

      const ended = exited(app.child);
      // A real click: the window goes away with the page, so a WebDriver click may never be answered.
      await realClick(app, labelled("Close"));
      assert.deepEqual(await within("the application to end", ended, 15_000), { code: 0, signal: null });
    });
  }, { start: spawnApp });
});

// Counts the host's answers to the page's requests to move the window with the pointer.
const COUNT_MOVE_ANSWERS = `
  if (window.__moveAnswers === undefined) {
    const handler = window.webkit.messageHandlers.tessarel;
    const post = handler.postMessage.bind(handler);
    handler.postMessage = (message) => {
      const reply = post(message);
      (window.__posted ??= []).push(message?.command);
      if (message?.command === "window:start_dragging") reply.then(() => (window.__moveAnswers += 1), () => {});
      return reply;
    };
  }
  window.__moveAnswers = 0;
  window.__posted = [];
`;

/**
 * Drags the window by the element to (dx, dy) from the window's geometry `from`, and answers its
 * geometry then. The press stays down until the page has asked the host to start the move and the
 * window has followed the pointer: the window manager takes the pointer over at a moment of its
 * own, so the pointer is moved to the target again until the window is there.
 */
async function dragWindowBy(app, locator, dx, dy, from) {
  await app.script(COUNT_MOVE_ANSWERS);
  const [x, y] = await screenPoint(app, locator);
  await xdotool("mousemove", "--sync", x, y);
  await xdotool("mousedown", "1");
  try {
    await poll("the host to start moving the window", () => app.script("return window.__moveAnswers > 0")).catch(async (error) => {
      const posted = await app.script("return window.__posted");
      error.message += `; the page asked the host for ${JSON.stringify(posted)} since the press at ${x},${y}`;
      throw error;
    });
    return await poll("the window to follow the pointer", async () => {
      await xdotool("mousemove", "--sync", x + dx - 1, y + dy);
      await xdotool("mousemove", "--sync", x + dx, y + dy);
      const now = await windowGeometry(app.mainWindow);
      return now.x - from.x === dx && now.y - from.y === dy ? now : undefined;
    });
  } finally {
    await xdotool("mouseup", "1");
  }
}

/** Presses the primary button on the element, moves by (dx, dy) in steps and releases. */
async function dragBy(app, locator, dx, dy) {
  const [x, y] = await screenPoint(app, locator);
  await xdotool("mousemove", "--sync", x, y);
  await xdotool("mousedown", "1");
  for (const step of [1 / 3, 2 / 3, 1]) {
    await xdotool("mousemove", "--sync", Math.round(x + dx * step), Math.round(y + dy * step));
  }
  await xdotool("mouseup", "1");
}

/** Resizes the main window and waits until the page has the new width. */
async function resize(app, width, height) {
  await xdotool("windowsize", "--sync", app.mainWindow, width, height);
  await poll(`the page at ${width} px`, async () => (await app.script("return innerWidth")) === width);
}

/** Opens a small window of another program and gives it the focus; kill() ends it. */
async function otherWindowFocused(app) {
  const { spawn } = await import("node:child_process");
  const child = spawn("xmessage", ["-geometry", "+0+0", "another window"], { stdio: "ignore" });
  const id = await poll("the other window", async () => {
    const out = await run("xdotool", ["search", "--onlyvisible", "--classname", "xmessage"]).catch(() => "");
    return out.split(/\s+/).find(Boolean);
  });
  await focus(id);
  return { kill: () => child.kill() };
}
