// The page as the window shows it: served from the assets inside the executable, under the
// app's own origin, and never anywhere else.
import assert from "node:assert/strict";
import { chmod, copyFile } from "node:fs/promises";
import { createServer } from "node:http";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { executable, launchApp, makeTemp, removeTemp, withApp } from "../lib/app.js";
import { poll } from "../lib/wait.js";
import { windowGeometry, windowName } from "../lib/x11.js";

const APP_ORIGIN = "tessarel://app";

// Fetches `path` from the page's origin: {status, type, text}.
const FETCH = `
  const [path, done] = arguments;
  fetch(path).then(
    async (r) => done({ status: r.status, type: r.headers.get("content-type"), text: await r.text() }),
    (e) => done({ error: String(e) }));
`;

// Waits until the workspace has rendered into #root (React renders after the load event).
const mounted = (app) =>
  poll("the workspace to mount", () =>
    app.script(`
      const root = document.getElementById("root");
      if (!root || root.childElementCount === 0) return null;
      return { title: document.title, bridge: typeof window.webkit?.messageHandlers?.tessarel?.postMessage === "function" };
    `));

test("the main window shows the embedded page on the app origin", async (t) => {
  await withApp(t, async (app) => {
    assert.ok(app.startUrl.startsWith(`${APP_ORIGIN}/`), `start URL ${app.startUrl}`);
    assert.deepEqual(await mounted(app), { title: "Tessarel", bridge: true });
    assert.equal(await app.script("return window.isSecureContext"), true);

    assert.equal(await windowName(app.mainWindow), "Tessarel");
    const { width, height } = await windowGeometry(app.mainWindow);
    assert.deepEqual({ width, height }, { width: 1100, height: 720 });
  });
});

test("the executable and its window module, copied to an empty folder, show the embedded page", async (t) => {
  const folder = await makeTemp("copy");
  t.after(() => removeTemp(folder));
  const binary = join(folder, "tessarel");
  await copyFile(executable(), binary);
  await chmod(binary, 0o755);
  // The window module sits beside the executable in a build; the page's files are inside the executable.
  await copyFile(join(dirname(executable()), "tessarel-window.so"), join(folder, "tessarel-window.so"));
  await withApp(t, async (app) => {
    assert.equal(app.startUrl, `${APP_ORIGIN}/index.html`);
    assert.deepEqual(await mounted(app), { title: "Tessarel", bridge: true });
    const styled = await app.script("return getComputedStyle(document.body).margin");
    assert.equal(styled, "0px", "the stylesheet applies");
  }, { start: (options) => launchApp({ ...options, binary }) });
});

test("every path of the app origin answers a stored file or the entry document", async (t) => {
  await withApp(t, async (app) => {
    const entry = await app.asyncScript(FETCH, "/index.html");
    assert.equal(entry.status, 200);
    assert.match(entry.type, /^text\/html/);
    assert.match(entry.text, /<title>Tessarel<\/title>/);
    assert.match(entry.text, /<div id="root">/);

    for (const path of ["/", "/index", "/assets/missing-0123abcd.js", "/no/such/page?x=1#y"]) {
      const answer = await app.asyncScript(FETCH, path);
      assert.deepEqual(answer, entry, `${path} answers the entry document`);
    }

    const assets = await app.script(`return {
      script: document.querySelector('script[type="module"]')?.getAttribute("src"),
      style: document.querySelector('link[rel="stylesheet"]')?.getAttribute("href") }`);
    for (const [path, type] of [[assets.script, /^text\/javascript/], [assets.style, /^text\/css/]]) {
      assert.match(path, /^\/assets\//);
      const answer = await app.asyncScript(FETCH, path);
      assert.equal(answer.status, 200, path);
      assert.match(answer.type, type, path);
      assert.notEqual(answer.text, entry.text, `${path} is its own file`);
      assert.ok(answer.text.length > 0, `${path} is not empty`);
    }
  });
});

test("navigating to the origin's root shows the workspace again", async (t) => {
  await withApp(t, async (app) => {
    await app.script("localStorage.setItem('e2e-marker', 'kept'); window.__e2eOld = true;");
    await app.driver.get(`${APP_ORIGIN}/`);
    await poll("the reloaded page", () => app.script("return document.readyState === 'complete' && !window.__e2eOld"));
    assert.deepEqual(await mounted(app), { title: "Tessarel", bridge: true });
    assert.equal(await app.script("return localStorage.getItem('e2e-marker')"), "kept");
  });
});

// A local web server that counts the requests it receives; the refused navigations must not
// reach it.
async function countingServer() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.end("<title>elsewhere</title>");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => server.close() };
}

test("the web view refuses to leave the app origin", async (t) => {
  const server = await countingServer();
  t.after(server.close);
  await withApp(t, async (app) => {
    const attempts = {
      "location.href": `location.href = arguments[0] + "by-location";`,
      "window.open": `window.__opened = window.open(arguments[0] + "by-open");`,
      "a frame": `
        const frame = document.createElement("iframe");
        frame.src = arguments[0] + "by-frame";
        document.body.append(frame);`,
      "a link with a target": `
        const a = document.createElement("a");
        a.href = arguments[0] + "by-link"; a.target = "_blank"; a.id = "e2e-link"; a.textContent = "away";
        document.body.append(a); a.click();`,
    };
    await app.script("window.__e2eMarker = 'still here'");
    for (const [way, source] of Object.entries(attempts)) {
      await app.script(source, server.url);
      // Nothing to wait for when the navigation is refused: watch for a while that it stays so.
      const left = await poll(
        "the navigation to be refused",
        async () => server.requests.length > 0 || (await app.driver.getCurrentUrl()) !== app.startUrl,
        { timeout: 1500 },
      ).catch(() => false);
      assert.equal(left, false, `${way}: the web view left the app origin (requests: ${server.requests})`);
      assert.equal(await app.script("return window.__e2eMarker"), "still here", way);
    }
    assert.deepEqual(await app.driver.getAllWindowHandles().then((h) => h.length), 1);
  });
});
