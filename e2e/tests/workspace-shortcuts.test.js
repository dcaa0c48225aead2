// The keyboard shortcuts pressed as real keys on the real window (through X, the window and the
// web view, so that nothing on the way keeps a chord for itself), and the page zoom kept across
// a restart.
import assert from "node:assert/strict";
import { test } from "node:test";
import { makeTemp, removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll } from "../lib/wait.js";
import { focus, keys, type } from "../lib/x11.js";
import { chooseInPicker, click, clipboardText, css, pageShows, projectOpened, workspaceMounted } from "../lib/workspace.js";

const FOCUS = `
  const active = document.activeElement;
  if (!active || active === document.body) return "body";
  return active.getAttribute("aria-label") ?? active.className;
`;
const focused = (app) => app.script(FOCUS);

test("open, search, copy, prompt and settings by their shortcuts", async (t) => {
  const root = await makeProject({ src: { "app.ts": "x\n" }, "README.md": "r\n" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await focus(app.mainWindow);
    await chooseInPicker(app, () => keys("ctrl+o"), root);
    await pageShows(app, "the project", projectOpened(root));

    await click(app, css('.tree-row .path-checkbox[title="Select README.md"]'));
    await focus(app.mainWindow);
    await keys("ctrl+shift+c");
    await poll("the paths on the clipboard", async () =>
      (await clipboardText().catch(() => "")) === "Relevant project paths:\n- README.md");

    await keys("slash");
    await poll("the search box to take the focus", async () => (await focused(app)) === "Find paths or groups");
    await type("app");
    await pageShows(app, "the search results", (s) => s.results.includes("src/app.ts"));
    await keys("Escape");
    await pageShows(app, "the cleared search", (s) => s.list === "Project tree");
    assert.equal(await focused(app), "Find paths or groups");
    await keys("Escape");
    await poll("the focus in the tree", async () =>
      app.script("return document.querySelector('.tree-list').contains(document.activeElement)"));
    await keys("ctrl+f");
    await poll("the search box to take the focus again", async () => (await focused(app)) === "Find paths or groups");

    // Ctrl+J marks the rows in view; a row's mark, typed for real, moves the focus to the row.
    await keys("ctrl+j");
    const hint = await poll("the jump hints", () =>
      app.script(`return document.querySelector('.tree-row:has(.tree-node-main[title="README.md"]) .jump-hint')?.textContent`));
    await keys(hint);
    await poll("the focus on the row jumped to", () =>
      app.script("return document.activeElement?.querySelector('.tree-node-main')?.title === 'README.md'"));
    assert.equal(await app.script("return document.querySelectorAll('.jump-hint').length"), 0);

    await keys("ctrl+shift+p");
    await pageShows(app, "the prompt's answer", (s) => s.prompt.status === "Prompt is empty");

    await keys("ctrl+comma");
    const page = await pageShows(app, "the settings", (s) => s.settings !== null && s.settings.panel.includes("Keyboard shortcuts"));
    assert.match(page.settings.panel, /Jump to a row in view \| Ctrl\+J/);
    await keys("Escape");
    await pageShows(app, "the settings closed", (s) => s.settings === null);
  });
});

test("Ctrl+=, Ctrl+- and Ctrl+0 zoom the whole page, and the zoom is kept across a restart", async (t) => {
  const dataDir = await makeTemp("data");
  t.after(() => removeTemp(dataDir));
  // The page's width in CSS pixels shrinks as the zoom grows; the window keeps its size.
  const zoomOf = async (app, base) => base / (await app.script("return window.innerWidth"));
  const zoomed = (app, base, level) =>
    poll(`a zoom of ${level}`, async () => Math.abs((await zoomOf(app, base)) - level) < 0.02);
  let base;
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    base = await app.script("return window.innerWidth");
    await focus(app.mainWindow);
    await keys("ctrl+equal", "ctrl+equal");
    await zoomed(app, base, 1.25);
  }, { dataDir });
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await zoomed(app, base, 1.25);
    await focus(app.mainWindow);
    await keys("ctrl+minus", "ctrl+minus", "ctrl+minus");
    await zoomed(app, base, 0.9);
    await keys("ctrl+0");
    await zoomed(app, base, 1);
  }, { dataDir });
});
