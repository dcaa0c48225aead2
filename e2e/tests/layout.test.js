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

// Does one action in the page and, as soon as its message shows, measures the message against the
// control that caused it (both brought into view first). Done in one script, so that the message
// is measured before it clears itself whatever the machine's speed.
const ACT_AND_MEASURE = `
  const [action, done] = arguments;
  const acts = {
    copyPaths: [".copy-controls .primary-button", ".copy-controls .copy-status", () =>
      document.querySelector(".copy-controls .primary-button").click()],
    saveGroup: [".path-group-form", ".path-group-status", () =>
      document.querySelector(".path-group-save-button").click()],
    copyRelativePath: [".tree-panel", ".tree-status", () => {
      const row = document.querySelector('.tree-node-main[title="README.md"]');
      const r = row.getBoundingClientRect();
      row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: r.left + 20, clientY: r.top + 5 }));
      const item = () => [...document.querySelectorAll('[role="menuitem"]')].find((i) => i.textContent.includes("Copy relative path"));
      const choose = () => item() ? item().click() : requestAnimationFrame(choose);
      choose();
    }],
  };
  const [controlSelector, statusSelector, act] = acts[action];
  const before = document.querySelector(statusSelector)?.textContent ?? "";
  act();
  const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
  const measure = () => {
    const status = document.querySelector(statusSelector);
    if (!status || status.textContent === "" || status.textContent === before) return requestAnimationFrame(measure);
    status.scrollIntoView({ block: "nearest" });
    const control = document.querySelector(controlSelector);
    done({ text: status.textContent, status: box(status), control: box(control), window: [innerWidth, innerHeight] });
  };
  requestAnimationFrame(measure);
`;

test("a success message shows next to the control that caused it, at the smallest and the default size", async (t) => {
  const root = await makeProject(PROJECT);
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await openProject(app, root);
    await click(app, css('.path-checkbox[title="Select README.md"]'));
    const faults = [];
    for (const [width, height] of [[760, 520], [1100, 720]]) {
      const size = `${width}x${height}`;
      await resize(app, width, height);
      for (const action of ["copyPaths", "saveGroup", "copyRelativePath"]) {
        if (action === "saveGroup") await typeInto(app, css(".path-group-form input"), `Group ${size}`);
        const m = await app.asyncScript(ACT_AND_MEASURE, action);
        const { status: s, control: c } = m;
        const inWindow = s.left >= 0 && s.top >= 0 && s.right <= m.window[0] + 0.5 && s.bottom <= m.window[1] + 0.5;
        const beside = action === "copyRelativePath"
          ? s.left >= c.left && s.right <= c.right && s.top >= c.top && s.bottom <= c.bottom // over the tree's foot
          : s.top >= c.bottom - 0.5 && s.top - c.bottom <= 16 && s.left < c.right && s.right > c.left; // just beneath
        if (!inWindow || !beside) faults.push(`${size} ${action}: ${JSON.stringify(m)}`);
      }
      await app.screenshot(`layout-messages-${size}`);
    }
    assert.deepEqual(faults, []);
  });
});
