// The preview drawer in the real window: a file shown highlighted, edited in the editor and saved
// back with its own line separators and the version check; the guards against losing edits; a
// capped preview, a binary file, and the wide form.
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { poll } from "../lib/wait.js";
import { keys } from "../lib/x11.js";
import { click, css, doubleClick, find, labelled, openProject, workspaceMounted } from "../lib/workspace.js";

const APP_TS = "export const answer: number = 42;\n// <script>alert(1)</script>\n";
const PROJECT = {
  src: { "app.ts": APP_TS },
  "notes.txt": "one\r\ntwo\r\n",
  "big.log": "line of a long log\n".repeat(16 * 1024),
  "image.bin": "\u0000\u0001\u0002\u0003".repeat(64),
  "README.md": "# Title\n",
};

const row = (path) => css(`.tree-node-main[title=${JSON.stringify(path)}]`);

const DRAWER = `
  const drawer = document.querySelector(".code-preview-drawer");
  if (!drawer) return null;
  const all = (s) => [...drawer.querySelectorAll(s)];
  const code = drawer.querySelector(".preview-code pre");
  return {
    path: drawer.querySelector("h2")?.textContent,
    status: drawer.querySelector(".code-preview-title p")?.textContent,
    expanded: drawer.classList.contains("expanded"),
    width: Math.round(drawer.getBoundingClientRect().width),
    buttons: all(".code-preview-actions button").map((b) => b.title + (b.disabled ? " (disabled)" : "")),
    notices: all(".preview-notice").map((n) => n.textContent),
    message: drawer.querySelector(".preview-message")?.textContent ?? null,
    plain: drawer.querySelector(".preview-plain-code") !== null,
    highlighted: code ? {
      classes: code.className,
      lines: all(".preview-code .line").map((l) => l.textContent),
      coloured: all(".preview-code .line span[style*=color]").length,
      scripts: all(".preview-code script").length,
    } : null,
    editor: drawer.querySelector(".cm-editor") ? {
      focused: drawer.querySelector(".cm-editor").classList.contains("cm-focused"),
      lines: all(".cm-line").map((l) => l.textContent),
    } : null,
  };
`;

/** Waits until the drawer's record (null when there is no drawer) satisfies `predicate`; on timeout shows the last one. */
async function drawerShows(app, what, predicate, timeout = 30_000) {
  let last;
  try {
    const seen = await poll(what, async () => {
      last = await app.script(DRAWER);
      return predicate(last) ? { drawer: last } : undefined;
    }, { timeout });
    return seen.drawer;
  } catch (error) {
    error.message += `\nlast seen: ${JSON.stringify(last, null, 1)}`;
    throw error;
  }
}

const typeInEditor = async (app, ...keys) => (await find(app, css(".cm-content"))).sendKeys(...keys);
const onDisk = (root, path) => readFile(join(root, path), "utf8");

test("the preview drawer shows, edits and saves files, and guards unsaved edits", async (t) => {
  const root = await makeProject(PROJECT);
  t.after(() => removeTemp(root));

  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await openProject(app, root);

    await t.test("a double click shows a file highlighted, its text escaped", async () => {
      await click(app, row("src"));
      await doubleClick(app, row("src/app.ts"));
      const shown = await drawerShows(app, "the highlighted file", (d) => d !== null && d.highlighted !== null);
      assert.deepEqual(
        { path: shown.path, status: shown.status, buttons: shown.buttons, notices: shown.notices, plain: shown.plain },
        { path: "src/app.ts", status: `${APP_TS.length} B`, buttons: ["Edit file", "Expand preview", "Collapse preview"], notices: [], plain: false },
      );
      assert.match(shown.highlighted.classes, /\bgithub-dark-default\b/);
      assert.deepEqual(shown.highlighted.lines, ["export const answer: number = 42;", "// <script>alert(1)</script>", ""]);
      assert.ok(shown.highlighted.coloured > 3, "the tokens are coloured");
      assert.equal(shown.highlighted.scripts, 0);
      await app.screenshot("preview-highlighted");
    });

    await t.test("the editor saves with Ctrl+S, keeps editing, and the next save sends the new version", async () => {
      await click(app, labelled("Edit file"));
      let shown = await drawerShows(app, "the editor", (d) => d.editor?.focused === true);
      assert.deepEqual([shown.status, shown.buttons], ["Editing", ["Save changes (disabled)", "Revert changes (disabled)", "Return to preview", "Expand preview", "Collapse preview"]]);
      await typeInEditor(app, "// top", Key.ENTER);
      shown = await drawerShows(app, "unsaved changes", (d) => d.status === "Unsaved changes");
      assert.ok(shown.buttons.includes("Save changes"));
      await typeInEditor(app, Key.CONTROL, "s", Key.NULL);
      await drawerShows(app, "the save reported", (d) => d.status === "Saved");
      assert.equal(await onDisk(root, "src/app.ts"), `// top\n${APP_TS}`);
      await drawerShows(app, "back to editing", (d) => d.status === "Editing", 5000);

      await typeInEditor(app, "// again", Key.ENTER, Key.CONTROL, "s", Key.NULL);
      await drawerShows(app, "the second save", (d) => d.status === "Saved");
      assert.equal(await onDisk(root, "src/app.ts"), `// top\n// again\n${APP_TS}`);
      await click(app, labelled("Return to preview"));
      await drawerShows(app, "viewing again", (d) => d.editor === null && d.buttons[0] === "Edit file");
    });

    await t.test("a CR LF file keeps CR LF; a file changed on disk is not overwritten", async () => {
      await doubleClick(app, row("notes.txt"));
      await drawerShows(app, "notes.txt", (d) => d?.path === "notes.txt" && d.highlighted !== null);
      await click(app, labelled("Edit file"));
      await drawerShows(app, "the editor", (d) => d.editor?.focused === true);
      await typeInEditor(app, "zero", Key.ENTER, Key.CONTROL, "s", Key.NULL);
      await drawerShows(app, "saved", (d) => d.status === "Saved");
      assert.equal(await onDisk(root, "notes.txt"), "zero\r\none\r\ntwo\r\n");

      // The draft is made first: an editor without one follows the disk by itself, and the change
      // may reach the window at any moment after the write.
      await typeInEditor(app, "mine");
      await drawerShows(app, "the draft", (d) => d.status === "Unsaved changes");
      await writeFile(join(root, "notes.txt"), "changed elsewhere, longer than before\r\n");
      await typeInEditor(app, Key.CONTROL, "s", Key.NULL);
      await drawerShows(app, "the refusal", (d) => d.status === "File changed on disk. Reload before saving.");
      assert.equal(await onDisk(root, "notes.txt"), "changed elsewhere, longer than before\r\n");

      // Escape and the collapse button refuse while the draft differs; Revert drops the draft and,
      // the file having changed, shows it as it is now rather than as it was read.
      await typeInEditor(app, Key.ESCAPE);
      await drawerShows(app, "closing refused", (d) => d.status === "Save or revert changes before closing.");
      await click(app, labelled("Return to preview"));
      await drawerShows(app, "leaving refused", (d) => d.status === "Save or revert changes first.");
      await click(app, labelled("Revert changes"));
      // The file is read again first: until its answer comes, the editor may still show the old text.
      const reread = (d) => d.editor?.lines[0] === "changed elsewhere, longer than before";
      const shown = await drawerShows(app, "reverted", (d) => d.status === "Editing" && reread(d) && d.notices.length === 0);
      assert.deepEqual(shown.editor.lines, ["changed elsewhere, longer than before", ""]);
      await click(app, labelled("Collapse preview"));
      await drawerShows(app, "the drawer gone", (d) => d === null);
    });

    await t.test("another file while edits are unsaved asks first", async () => {
      await doubleClick(app, row("README.md"));
      await drawerShows(app, "README.md", (d) => d?.path === "README.md" && d.buttons[0] === "Edit file");
      await click(app, labelled("Edit file"));
      await drawerShows(app, "the editor", (d) => d.editor?.focused === true);
      await typeInEditor(app, "draft ");
      await drawerShows(app, "unsaved", (d) => d.status === "Unsaved changes");

      await doubleClick(app, row("notes.txt"));
      let alert = await poll("the question", () => app.driver.switchTo().alert().catch(() => undefined));
      assert.equal(await alert.getText(), "Discard unsaved file edits?");
      await alert.dismiss();
      await drawerShows(app, "the draft kept", (d) => d.path === "README.md" && d.status === "Unsaved changes");

      await doubleClick(app, row("notes.txt"));
      alert = await poll("the question again", () => app.driver.switchTo().alert().catch(() => undefined));
      await alert.accept();
      await drawerShows(app, "the other file, viewing", (d) => d.path === "notes.txt" && d.editor === null);
      assert.equal(await onDisk(root, "README.md"), "# Title\n");
    });

    await t.test("a capped preview, a binary file, and the wide form", async () => {
      await doubleClick(app, row("big.log"));
      let shown = await drawerShows(app, "the capped file", (d) => d?.path === "big.log" && d.highlighted !== null, 20_000);
      assert.deepEqual(
        { status: shown.status, notices: shown.notices, edit: shown.buttons[0] },
        {
          status: "304 KB previewed partially",
          notices: ["Preview capped at 256 KB.", "This file can be previewed but not edited."],
          edit: "Truncated previews cannot be edited (disabled)",
        },
      );

      await doubleClick(app, row("image.bin"));
      shown = await drawerShows(app, "the binary file", (d) => d?.path === "image.bin" && d.status === "Preview unavailable");
      assert.deepEqual([shown.message, shown.buttons], ["Binary files cannot be previewed.", ["Expand preview", "Collapse preview"]]);

      const narrow = shown.width;
      await click(app, labelled("Expand preview"));
      shown = await drawerShows(app, "the wide form", (d) => d.expanded && d.width > narrow);
      assert.equal(shown.width, Math.min(940, (await app.script("return document.querySelector('.main-layout').clientWidth")) - 22));
      await app.screenshot("preview-expanded-error");
      await click(app, labelled("Narrow preview"));
      await drawerShows(app, "narrow again", (d) => !d.expanded && d.width === narrow);
      await keys("Escape");
      await drawerShows(app, "closed by Escape", (d) => d === null);
    });
  });
});

// Where each built line's text starts, how wide its number column is, and how wide the widest
// number is in the view's own font.
const NUMBER_COLUMN = `
  const lines = [...document.querySelectorAll(".preview-code .line")];
  const pre = document.querySelector(".preview-code pre");
  const probe = document.createElement("span");
  probe.textContent = arguments[0];
  pre.append(probe);
  const widest = probe.getBoundingClientRect().width;
  probe.remove();
  const textLeft = (line) => {
    const range = document.createRange();
    range.selectNodeContents(line);
    return [...range.getClientRects()].reduce((left, rect) => Math.min(left, rect.left), Infinity);
  };
  return {
    first: lines[0]?.textContent,
    last: lines.at(-1)?.textContent,
    textLefts: [...new Set(lines.map((line) => Math.round(textLeft(line) * 10) / 10))],
    lineLeft: lines[0]?.getBoundingClientRect().left,
    numberWidth: parseFloat(getComputedStyle(lines[0], "::before").width),
    widest,
  };
`;

test("line numbers of a 110,000-line file stay right-aligned in a column as wide as the last one", async (t) => {
  const lineCount = 110_000;
  // Two bytes a line keep the whole file under the preview cap.
  const text = `${"x\n".repeat(lineCount - 1)}E`;
  const root = await makeProject({ "long.txt": text });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await openProject(app, root);
    await doubleClick(app, row("long.txt"));
    await drawerShows(app, "the file highlighted", (d) => d?.highlighted?.lines.length > 0, 90_000);
    // The colours can come while the drawer still slides in: positions count once it is in place.
    await poll("the drawer in place", () =>
      app.script(`return document.querySelector(".code-preview-drawer")?.getAnimations().length === 0;`),
    );
    const top = await app.script(NUMBER_COLUMN, String(lineCount));
    assert.equal(top.first, "x");

    // Scrolled to the end once the whole file's markup has arrived (the first screen comes first).
    let seen;
    const bottom = await poll("the last lines built", async () => {
      await app.script(`const body = document.querySelector(".code-preview-body"); body.scrollTop = body.scrollHeight;`);
      seen = await app.script(NUMBER_COLUMN, String(lineCount));
      return seen.last === "E" ? seen : undefined;
    }, { timeout: 90_000, interval: 500 }).catch((error) => assert.fail(`${error.message}: ${JSON.stringify(seen)}`));
    await app.screenshot("preview-line-numbers-6-digits");

    for (const seen of [top, bottom]) {
      assert.equal(seen.textLefts.length, 1, `every line's text starts at one place: ${JSON.stringify(seen)}`);
      assert.ok(seen.numberWidth >= seen.widest - 0.5, `the column holds "${lineCount}": ${JSON.stringify(seen)}`);
    }
    assert.deepEqual(bottom.textLefts, top.textLefts, "the text does not move sideways as the numbers grow");
  });
});
