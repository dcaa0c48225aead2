// The menus of the page's <select> controls are drawn by GTK, outside the page: in the real window
// they must follow the page's dark look (a dark menu with readable text), in both appearances.
import assert from "node:assert/strict";
import { test } from "node:test";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";
import { boxColours, captureWindow, contrast, luminance } from "../lib/screen.js";
import { buttonText, click, css, labelled, openProject, pageShows, realClick, workspaceMounted } from "../lib/workspace.js";
import { poll } from "../lib/wait.js";
import { keys, newWindow, windowGone } from "../lib/x11.js";

test("the <select> menus are dark with readable text, flat and glass", async (t) => {
  const root = await makeProject({ "a.txt": "" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    await workspaceMounted(app);
    await openProject(app, root);
    const seen = [];
    for (const appearance of ["flat", "glass"]) {
      if (appearance === "glass") {
        await click(app, labelled("Open settings"));
        await click(app, buttonText("Glass"));
        await pageShows(app, "glass mode", (s) => s.appearance === "glass");
        await click(app, labelled("Close settings"));
      }
      // The format menu: five rows, so that its own background (not the chosen row's) fills most of it.
      for (const select of [".copy-controls select"]) {
        await realClick(app, css(select));
        const menu = await newWindow(app.pid, [app.mainWindow], `the menu of ${select}`);
        // Mapped is not yet painted: wait until the menu shows more than one colour.
        const colours = await poll(`the menu of ${select} painted`, async () => {
          const image = await captureWindow(menu);
          const found = boxColours(image, { x: 0, y: 0, width: image.width, height: image.height });
          return found.text.join() !== found.background.join() ? found : undefined;
        });
        seen.push({ appearance, select, ...colours, ratio: contrast(colours.text, colours.background) });
        await keys("Escape");
        await windowGone(app.pid, menu, `the menu of ${select} to close`);
      }
    }
    for (const menu of seen) {
      assert.ok(luminance(menu.background) < 0.05, `a dark menu: ${JSON.stringify(menu)}`);
      assert.ok(menu.ratio >= 4.5, `readable text: ${JSON.stringify(menu)}`);
    }
  });
});
