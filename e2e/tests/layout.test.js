// The workspace at every window size people use, in both appearances: the primary controls are inside the
// window, on top (not covered or clipped), and reachable by scrolling one region at most; the tree gets the
// most room, the search box stays readable, and the selection list shows several rows with the copy actions
// in view at the common sizes. Each size leaves a screenshot to look at.
import assert from "node:assert/strict";
import { test } from "node:test";
import { withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll } from "../lib/wait.js";
import {
  buttonText,
  click,
  css,
  labelled,
  openProject,
  pageShows,
  typeInto,
  workspaceMounted,
  xdotool,
} from "../lib/workspace.js";

const FILES = Array.from({ length: 12 }, (_, i) => `module-${String(i).padStart(2, "0")}.ts`);
const PROJECT = { src: Object.fromEntries(FILES.map((name) => [name, ""])), "README.md": "" };

const SIZES = [
  [760, 520],
  [800, 600],
  [900, 600],
  [1100, 720],
  [1366, 768],
  [1920, 1080],
];
/** Sizes at which Copy Paths and Copy Prompt are in view without scrolling anything. */
const COPY_IN_VIEW = new Set(["1100x720", "800x600", "1366x768", "1920x1080"]);

const PRIMARY = {
  open: ".app-titlebar .primary-button",
  settings: '[aria-label="Open settings"]',
  search: ".search-box input",
  scope: '[aria-label="Browsing scope"]',
  copyPaths: ".copy-controls .primary-button",
  copyPrompt: ".prompt-actions .primary-button",
};

// For each control: its box; whether it lies in the window and is the element hit at its centre; and, after
// bringing it into view, how many regions had to scroll. Then the panels' sizes and the selection's rows.
const MEASURE = `
  const primary = arguments[0];
  const inWindow = (r) => r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
  const onTop = (el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit !== null && (hit === el || el.contains(hit) || hit.contains(el) && hit.tagName === "LABEL");
  };
  const scrollers = () => [...document.querySelectorAll("*")].filter((e) => e.scrollTop > 0 || e.scrollLeft > 0);
  const controls = {};
  for (const [name, selector] of Object.entries(primary)) {
    const el = document.querySelector(selector);
    if (!el) { controls[name] = null; continue; }
    const r = el.getBoundingClientRect();
    const before = { box: [r.left, r.top, r.width, r.height].map(Math.round), inView: inWindow(r) && onTop(el) };
    for (const s of scrollers()) { s.scrollTop = 0; s.scrollLeft = 0; }
    el.scrollIntoView({ block: "nearest", inline: "nearest" });
    const scrolled = scrollers().length;
    const after = el.getBoundingClientRect();
    controls[name] = { ...before, reachable: inWindow(after) && onTop(el), scrolled };
    for (const s of scrollers()) { s.scrollTop = 0; s.scrollLeft = 0; }
  }
  const area = (sel) => { const r = document.querySelector(sel)?.getBoundingClientRect(); return r ? r.width * r.height : 0; };
  const list = document.querySelector(".selected-list")?.getBoundingClientRect();
  const rows = [...document.querySelectorAll(".selected-item")].filter((row) => {
    const r = row.getBoundingClientRect();
    return list && r.top >= list.top - 0.5 && r.bottom <= list.bottom + 0.5 && r.height > 0;
  }).length;
  return { controls, treeArea: area(".tree-panel"), sideArea: area(".selected-panel"), rows,
    searchWidth: Math.round(document.querySelector(".search-box input").getBoundingClientRect().width) };
`;

async function resize(app, width, height) {
  await xdotool("windowsize", "--sync", app.mainWindow, width, height);
  await poll(`the page at ${width}x${height}`, async () =>
    (await app.script("return [innerWidth, innerHeight]")).join("x") === `${width}x${height}`,
  );
  // Two frames, so that layout and the lists' rows follow the new size.
  await app.script("return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
}

/** Checks every size and returns what failed, so that one run shows every size's faults and screenshots. */
async function checkSizes(app, appearance) {
  const faults = [];
  const check = (ok, what) => {
    if (!ok) faults.push(`${appearance} ${what}`);
  };
  for (const [width, height] of SIZES) {
    const size = `${width}x${height}`;
    await resize(app, width, height);
    await app.screenshot(`layout-${appearance}-${size}`);
    const m = await app.script(MEASURE, PRIMARY);
    for (const [name, control] of Object.entries(m.controls)) {
      check(control, `${size}: ${name} is there`);
      if (!control) continue;
      check(control.reachable, `${size}: ${name} can be brought into view (${JSON.stringify(control)})`);
      check(control.scrolled <= 1, `${size}: ${name} needs one scrolled region at most (${control.scrolled})`);
    }
    for (const name of ["open", "settings", "search"]) check(m.controls[name].inView, `${size}: ${name} in view`);
    if (COPY_IN_VIEW.has(size)) {
      check(m.controls.copyPaths.inView, `${size}: Copy Paths in view ${JSON.stringify(m.controls.copyPaths)}`);
      check(m.controls.copyPrompt.inView, `${size}: Copy Prompt in view ${JSON.stringify(m.controls.copyPrompt)}`);
    }
    check(m.searchWidth >= 160, `${size}: the search box is ${m.searchWidth} px wide`);
    check(m.treeArea > m.sideArea, `${size}: the tree has the most room (${m.treeArea} against ${m.sideArea})`);
    if (size === "1100x720") check(m.rows >= 5, `${size}: the selection list shows ${m.rows} whole rows`);
  }
  return faults;
}

test("the workspace at every window size, flat and glass", async (t) => {
  const root = await makeProject(PROJECT);
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await openProject(app, root);
    await typeInto(app, css(".search-box input"), "module-");
    for (const name of FILES.slice(0, 8)) await click(app, css(`.search-result-row[title="src/${name}"]`));
    await pageShows(app, "eight ticked", (s) => s.selection.length === 8);
    await typeInto(app, css(".search-box input"), "");

    const faults = await checkSizes(app, "flat");
    await click(app, labelled("Open settings"));
    await click(app, buttonText("Glass"));
    await pageShows(app, "glass mode", (s) => s.appearance === "glass");
    await click(app, labelled("Close settings"));
    faults.push(...(await checkSizes(app, "glass")));
    assert.deepEqual(faults, []);
  });
});
