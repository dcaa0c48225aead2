// Accessibility of the real window: axe-core (injected through WebDriver) finds no violation of
// its default rules in any main state of the workspace, in both looks; every control the Tab key
// reaches shows the focus ring with enough contrast; the desktop's accessibility tree gives each
// tree row its name, level, expanded state and tick state.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll, run } from "../lib/wait.js";
import {
  buttonText,
  click,
  css,
  labelled,
  openProject,
  pageShows,
  rightClick,
  typeInto,
  workspaceMounted,
} from "../lib/workspace.js";

const ACCESSIBLE_TREE = fileURLToPath(new URL("../lib/accessible_tree.py", import.meta.url));
const axeSource = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// Runs axe on the whole document; answers the violations, each with the nodes it names.
const RUN_AXE = `
  const done = arguments[arguments.length - 1];
  axe.run(document, { resultTypes: ["violations"] }).then(
    (results) => done(results.violations.map((v) => ({
      id: v.id,
      help: v.help,
      nodes: v.nodes.map((n) => n.target.join(" ") + ": " + n.failureSummary.replace(/\\s+/g, " ")),
    }))),
    (error) => done([{ id: "axe failed", help: String(error), nodes: [] }]));
`;

async function noViolations(app, state) {
  if (!(await app.script("return typeof window.axe === 'object'"))) await app.script(axeSource);
  // Colours are judged as they end up, not halfway through a drawer's fade (a caret's endless
  // blink aside).
  await app.script(`for (const a of document.getAnimations()) {
    if (a.effect?.getTiming().iterations !== Infinity) a.finish();
  }`);
  const violations = await app.asyncScript(RUN_AXE);
  assert.deepEqual(violations, [], `axe violations in ${state}:\n${JSON.stringify(violations, null, 1)}`);
}

// Colours read from computed styles, laid over each other, and the contrast between two of them
// (relative luminance as the accessibility guidelines define it).
const COLOUR_MATH = `
  const rgba = (text) => (text.match(/[\\d.]+/g) ?? []).map(Number);
  const over = (top, base) => {
    const a = top[3] ?? 1;
    return [0, 1, 2].map((i) => top[i] * a + base[i] * (1 - a));
  };
  const luminance = ([r, g, b]) => {
    const c = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * c(r) + 0.7152 * c(g) + 0.0722 * c(b);
  };
  const contrast = (x, y) => {
    const [hi, lo] = [luminance(x), luminance(y)].sort((p, q) => q - p);
    return (hi + 0.05) / (lo + 0.05);
  };
`;

// The focused element's ring: its outline, and the contrast of the outline's colour against the
// background behind the element (the colours of its ancestors laid over the window's dark base).
const FOCUS_RING = `
  const el = document.activeElement;
  if (!el || el === document.body) return { name: "body" };
  const ringOf = el.closest(".cm-editor") ?? el;
  const style = getComputedStyle(ringOf);
${COLOUR_MATH}
  let layers = [];
  for (let e = ringOf.parentElement; e; e = e.parentElement) layers.push(rgba(getComputedStyle(e).backgroundColor));
  let behind = [6, 8, 8];
  for (const layer of layers.reverse()) if (layer.length) behind = over(layer, behind);
  const own = rgba(style.backgroundColor);
  const ring = rgba(style.outlineColor);
  // An inset ring lies on the element's own background, an outside one on what is behind it.
  const under = parseFloat(style.outlineOffset) < 0 && own.length ? over(own, behind) : behind;
  return {
    name: el.getAttribute("aria-label") || el.textContent.trim().slice(0, 30) || el.className,
    style: style.outlineStyle,
    width: parseFloat(style.outlineWidth),
    contrast: Math.round(contrast(ring.slice(0, 3), under) * 10) / 10,
  };
`;

// Jump mode's hints: the contrast of each hint's face against what lies behind the row (as the
// focus ring's is judged) and of its text against its face.
const HINT_CONTRAST = `
${COLOUR_MATH}
  return [...document.querySelectorAll(".jump-hint")].map((hint) => {
    const layers = [];
    for (let e = hint.parentElement; e; e = e.parentElement) layers.push(rgba(getComputedStyle(e).backgroundColor));
    let behind = [6, 8, 8];
    for (const layer of layers.reverse()) if (layer.length) behind = over(layer, behind);
    const face = over(rgba(getComputedStyle(hint).backgroundColor), behind);
    const text = over(rgba(getComputedStyle(hint).color), face);
    return { hint: hint.textContent, edge: Math.round(contrast(face, behind) * 10) / 10, text: Math.round(contrast(text, face) * 10) / 10 };
  });
`;

/**
 * Tabs through the page (from its start, or inside an open dialog from where the focus is),
 * checking the ring on each control until the focus comes round.
 */
async function focusRingsVisible(app, state) {
  await app.script("if (!document.querySelector('[aria-modal=true]')) { document.activeElement?.blur(); window.focus(); }");
  const seen = [];
  for (let i = 0; i < 80; i += 1) {
    await app.driver.actions().sendKeys(Key.TAB).perform();
    const ring = await app.script(FOCUS_RING);
    if (seen.length > 0 && ring.name === seen[0].name) break;
    seen.push(ring);
  }
  assert.ok(seen.length > 3, `Tab reaches the controls in ${state}: ${JSON.stringify(seen)}`);
  const faint = seen.filter((r) => r.name === "body" || r.style === "none" || r.width < 2 || r.contrast < 3);
  assert.deepEqual(faint, [], `controls without a visible focus ring in ${state}`);
}

async function setAppearance(app, mode) {
  const wasOpen = (await app.script("return document.querySelector('.settings-dialog') !== null"));
  if (!wasOpen) await click(app, labelled("Open settings"));
  await click(app, buttonText(mode === "glass" ? "Glass" : "Flat"));
  await pageShows(app, `the ${mode} look`, (s) => s.appearance === mode);
  if (!wasOpen) {
    await click(app, labelled("Close settings"));
    await pageShows(app, "the settings closed", (s) => s.settings === null);
  }
}

const row = (path) => css(`.tree-node-main[title=${JSON.stringify(path)}]`);
const tickBox = (path) => css(`.tree-row:has(.tree-node-main[title=${JSON.stringify(path)}]) .path-checkbox`);

async function settingsStates(app, look) {
  await click(app, labelled("Open settings"));
  await pageShows(app, "the settings", (s) => s.settings?.tab === "General");
  await noViolations(app, `the settings' General tab (${look})`);
  await focusRingsVisible(app, `the settings (${look})`);
  await click(app, css(".settings-tab:nth-child(2)"));
  await pageShows(app, "the Plugins tab", (s) => s.settings?.tab === "Plugins");
  await noViolations(app, `the settings' Plugins tab (${look})`);
  await click(app, labelled("Close settings"));
  await pageShows(app, "the settings closed", (s) => s.settings === null);
}

async function projectStates(app, root, look) {
  await noViolations(app, `the open project (${look})`);
  await focusRingsVisible(app, `the open project (${look})`);

  await typeInto(app, labelled("Find paths or groups"), "a");
  await pageShows(app, "the search results", (s) => s.results.length > 0 && s.groupResults.length > 0);
  await noViolations(app, `the search results (${look})`);
  await app.driver.findElement(labelled("Find paths or groups")).clear();
  await typeInto(app, labelled("Find paths or groups"), "x");
  await app.driver.findElement(labelled("Find paths or groups")).sendKeys(Key.BACK_SPACE);
  await pageShows(app, "the tree again", (s) => s.list === "Project tree");

  // Jump mode, started in the search box: its hints over the rows, then Escape.
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys("j").keyUp(Key.CONTROL).perform();
  const hints = await poll("the jump hints", async () => {
    const shown = await app.script(HINT_CONTRAST);
    return shown.length === (await app.script("return document.querySelectorAll('.tree-row').length")) ? shown : undefined;
  });
  const faint = hints.filter((hint) => hint.edge < 3 || hint.text < 4.5);
  assert.deepEqual(faint, [], `jump hints that do not stand out (${look}): ${JSON.stringify(hints)}`);
  await noViolations(app, `jump mode (${look})`);
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await poll("the hints gone", async () => (await app.script("return document.querySelectorAll('.jump-hint').length")) === 0);

  await rightClick(app, row("src/app.ts"));
  await pageShows(app, "the context menu", (s) => s.menu !== null);
  await noViolations(app, `the context menu (${look})`);
  await click(app, buttonText("Open file"));
  await poll("the highlighted preview", () =>
    app.script("return document.querySelector('.code-preview-drawer .preview-code') !== null"));
  await noViolations(app, `the preview (${look})`);
  await click(app, labelled("Edit file"));
  await pageShows(app, "the editor", (s) => s.preview?.editing === true);
  await noViolations(app, `the editor (${look})`);
  await click(app, labelled("Collapse preview"));
  await pageShows(app, "the drawer closed", (s) => s.preview === null);

  await settingsStates(app, look);
}

test("no axe violations in the main states of the workspace, in both looks; the focus ring shows everywhere", async (t) => {
  const root = await makeProject({
    src: { "app.ts": "export const answer = 42;\n", "data.json": "{\"a\": 1}\n" },
    "README.md": "# Read me\n",
  });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await noViolations(app, "the start screen (flat)");
    await settingsStates(app, "flat, no project");
    await setAppearance(app, "glass");
    await noViolations(app, "the start screen (glass)");
    await setAppearance(app, "flat");

    await openProject(app, root);
    await click(app, row("src"));
    await pageShows(app, "the open folder", (s) => s.rows.includes("src/app.ts"));
    // A saved group: the ticked files under a name.
    await click(app, tickBox("README.md"));
    await click(app, tickBox("src/app.ts"));
    await typeInto(app, labelled("Path group name"), "Core");
    await click(app, labelled("Save selected paths as group"));
    await pageShows(app, "the saved group", (s) => s.groups.some((g) => g.startsWith("Core")));

    await projectStates(app, root, "flat");
    await setAppearance(app, "glass");
    await projectStates(app, root, "glass");
  });
});

// What a screen reader reads: the rows of the tree as AT-SPI, the desktop's accessibility
// interface, gives them (read with pyatspi from the Debian package).
async function accessibleRows(app) {
  const out = await run("/usr/bin/python3", [ACCESSIBLE_TREE, String(app.pid), "tree item"], { timeout: 60_000 });
  const answer = JSON.parse(out);
  assert.ok(answer.application, "the application is on the accessibility bus");
  return answer.found.map((item) => ({
    name: item.name,
    level: Number(item.attributes.level),
    expanded: item.expandable ? item.expanded : null,
    ticked: item.selected || item.checked,
  }));
}

test("a screen reader hears every tree row's name, level, expanded state and tick state", async (t) => {
  const root = await makeProject({
    src: { "app.ts": "a\n", lib: { "deep.ts": "d\n" } },
    docs: { "guide.md": "g\n" },
    "README.md": "r\n",
  });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await openProject(app, root);
    await click(app, row("src"));
    await pageShows(app, "src open", (s) => s.rows.includes("src/lib"));
    await click(app, row("src/lib"));
    await pageShows(app, "src/lib open", (s) => s.rows.includes("src/lib/deep.ts"));
    await click(app, tickBox("src/app.ts"));
    await click(app, tickBox("docs"));
    await pageShows(app, "the ticks", (s) => s.selection.length === 2);

    const expected = [
      { name: "docs", level: 1, expanded: false, ticked: true },
      { name: "src", level: 1, expanded: true, ticked: false },
      { name: "lib", level: 2, expanded: true, ticked: false },
      { name: "deep.ts", level: 3, expanded: null, ticked: false },
      { name: "app.ts", level: 2, expanded: null, ticked: true },
      { name: "README.md", level: 1, expanded: null, ticked: false },
    ];
    // The accessibility tree follows the page a moment later.
    let heard;
    await poll("the rows on the accessibility bus", async () => {
      heard = await accessibleRows(app);
      return heard.length === expected.length && heard.every((r, i) => r.name.startsWith(expected[i].name))
        ? heard : undefined;
    }, { timeout: 20_000 }).catch((error) => {
      error.message += `\nheard: ${JSON.stringify(heard)}`;
      throw error;
    });
    assert.deepEqual(heard.map((r, i) => ({ ...r, name: expected[i].name })), expected);
  });
});
