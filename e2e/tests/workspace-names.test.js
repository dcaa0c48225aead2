// Names that are not valid UTF-8 in the real window: bad<FF>.txt, bad<FE>.txt and a real
// bad\uFFFD.txt, whose texts are the same after replacement, and a folder d<E9> holding a valid
// name. Each gets its own row, shown with U+FFFD and a mark; only the real file can be ticked or
// previewed, so no row ever acts on another file.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll } from "../lib/wait.js";
import { click, css, doubleClick, openProject, pageShows, rightClick, workspaceMounted } from "../lib/workspace.js";

const MARK = "This name is not valid UTF-8";
const ABOVE = "A folder above has a name that is not valid UTF-8";
const REAL = "bad\uFFFD.txt";
const row = (title) => css(`.tree-node-main[title=${JSON.stringify(title)}]`);
const nth = (title, n) => By.xpath(`(//*[@class="tree-node-main"][@title=${JSON.stringify(title)}])[${n}]`);
const bytesIn = (root, ...names) => Buffer.concat([Buffer.from(root), ...names.flatMap((n) => [Buffer.from("/"), Buffer.from(n)])]);

test("names that are not valid UTF-8 get rows of their own that never act on another file", async (t) => {
  const root = await makeProject({ [REAL]: "the real file\n", "ok.txt": "ok\n" });
  t.after(() => removeTemp(root));
  await writeFile(bytesIn(root, [0x62, 0x61, 0x64, 0xff, 0x2e, 0x74, 0x78, 0x74]), "ff\n"); // bad<FF>.txt
  await writeFile(bytesIn(root, [0x62, 0x61, 0x64, 0xfe, 0x2e, 0x74, 0x78, 0x74]), "fe\n"); // bad<FE>.txt
  await mkdir(bytesIn(root, [0x64, 0xe9])); // d<E9>
  await writeFile(bytesIn(root, [0x64, 0xe9], "inner.txt"), "inner\n");

  await withApp(t, async (app) => {
    await workspaceMounted(app);
    let page = await openProject(app, root);
    const marked = `${REAL}: ${MARK}`;
    // The three bad*.txt sort as one text; their order among themselves is the disk's.
    assert.equal(page.rows[0], `d\uFFFD: ${MARK}`);
    assert.deepEqual([...page.rows.slice(1, 4)].sort(), [REAL, marked, marked].sort());
    assert.equal(page.rows[4], "ok.txt");
    const names = await app.script(`return [...document.querySelectorAll(".tree-row .node-name")].map((n) => n.textContent);`);
    assert.deepEqual(names.slice(1, 4), [REAL, REAL, REAL]);
    // A tick box that cannot be ticked offers no "Select <path>" to the pointer.
    const disabled = await app.script(`return [...document.querySelectorAll(".tree-row")].map((r) => !r.querySelector(".path-checkbox").hasAttribute("title"));`);
    assert.deepEqual(disabled, page.rows.map((r) => r !== REAL && r !== "ok.txt"));

    // The folder opens; its valid child is marked as well, since no path text reaches it.
    await click(app, row(`d\uFFFD: ${MARK}`));
    page = await pageShows(app, "the folder's child", (s) => s.rows.includes(`d\uFFFD/inner.txt: ${ABOVE}`));

    // Double clicks on the marked files and the child tick and preview nothing.
    for (const n of [1, 2]) await doubleClick(app, nth(marked, n));
    await doubleClick(app, row(`d\uFFFD/inner.txt: ${ABOVE}`));
    page = await pageShows(app, "nothing ticked", (s) => s.selection.length === 0 && s.preview === null);

    // The context menu of a marked file offers nothing that reaches a file.
    await rightClick(app, row(marked));
    page = await pageShows(app, "the context menu", (s) => s.menu !== null);
    assert.deepEqual(page.menu.items, ["Copy relative path (disabled)", "Open file (disabled)", "Edit file (disabled)"]);
    await app.script(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));`);
    await pageShows(app, "the menu closed", (s) => s.menu === null);

    // The real file with the same text is ticked and previewed as itself.
    await doubleClick(app, row(REAL));
    page = await pageShows(app, "the real file ticked and previewed", (s) => s.selection.length === 1 && s.preview !== null);
    assert.deepEqual(page.selection, [REAL]);
    const body = await poll("the real file's text", async () => {
      const text = await app.script(`return document.querySelector(".code-preview-body")?.innerText ?? "";`);
      return text.includes("the real file") ? text : undefined;
    }, { timeout: 20_000 });
    assert.ok(!body.includes("ff") && !body.includes("fe"), body);
  });
});
