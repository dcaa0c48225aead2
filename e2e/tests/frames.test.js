// Only the app's own page reaches the host: no frame of any origin loads in the window, no
// navigation leaves the page, and nothing but the page gets an answer from the bridge.
import assert from "node:assert/strict";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";

// A probe that, wherever it runs, tells the app page so and tries to read the secret file.
const probeScript = (name, rootPath) => `
  parent.postMessage({ probe: ${JSON.stringify(name)}, ran: true }, "*");
  const bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessarel;
  if (bridge) bridge.postMessage({ command: "read_file_preview", args: { rootPath: ${JSON.stringify(rootPath)}, relativePath: "secret.txt" } })
    .then((v) => parent.postMessage({ probe: ${JSON.stringify(name)}, read: v }, "*"),
          (e) => parent.postMessage({ probe: ${JSON.stringify(name)}, refused: String(e && e.message) }, "*"));
`;

test("no frame of any origin loads, so none reaches the bridge", async (t) => {
  const root = await makeProject({ "secret.txt": "the secret\n" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    const frames = {
      "the app page": { src: await app.script("return location.href") },
      "a sandboxed srcdoc frame": { sandbox: "allow-scripts", srcdoc: `<script>${probeScript("sandboxed", root)}<\/script>` },
      "a srcdoc frame": { srcdoc: `<script>${probeScript("srcdoc", root)}<\/script>` },
      "a data: frame": { src: `data:text/html,${encodeURIComponent(`<script>${probeScript("data", root)}<\/script>`)}` },
      "about:blank": { src: "about:blank" },
    };
    // A frame with an address is refused by the content security policy: the page hears of it as
    // a frame-src violation and the frame shows an empty document. A srcdoc frame is refused by
    // the view and never loads at all, which leaves nothing to wait for but a while.
    const outcome = await app.asyncScript(`
      const [frames, done] = arguments;
      const seen = { violations: [], messages: [], loaded: [] };
      document.addEventListener("securitypolicyviolation", (e) =>
        seen.violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI }));
      window.addEventListener("message", (e) => seen.messages.push(e.data));
      const settled = Object.entries(frames).map(([name, attributes]) => new Promise((settle) => {
        const frame = document.createElement("iframe");
        frame.dataset.probe = name;
        frame.addEventListener("load", () => { seen.loaded.push(name); settle(); }, { once: true });
        if ("srcdoc" in attributes) setTimeout(settle, 3000);
        for (const [key, value] of Object.entries(attributes)) frame.setAttribute(key, value);
        document.body.append(frame);
      }));
      Promise.all(settled).then(() => {
        const documents = [...document.querySelectorAll("iframe[data-probe]")].map((frame) => {
          let body = null;
          try { body = frame.contentDocument && frame.contentDocument.body ? frame.contentDocument.body.innerHTML : null; } catch { body = "(other origin)"; }
          return { name: frame.dataset.probe, body };
        });
        setTimeout(() => done({ ...seen, documents }), 300);
      });
    `, frames);
    t.diagnostic(JSON.stringify(outcome));
    assert.deepEqual(outcome.messages, [], "no frame ran a script");
    for (const { name, body } of outcome.documents) {
      assert.ok(body === null || body === "", `${name} shows nothing: ${body}`);
    }
    const refused = outcome.violations.filter((v) => v.directive === "frame-src").map((v) => v.blocked);
    assert.ok(refused.includes(frames["the app page"].src), "the policy refused the app page in a frame");
    assert.ok(refused.includes("data"), "the policy refused the data: frame");
  });
});

test("no navigation leaves the app's page", async (t) => {
  await withApp(t, async (app) => {
    const page = await app.script("window.__stayed = 'here'; return location.href");
    const stillHere = async (what) => {
      assert.equal(await app.script("return location.href"), page, `${what}: the page stays`);
      assert.equal(await app.script("return window.__stayed"), "here", `${what}: the same document stays`);
    };
    // WebDriver's own navigation: refused, it ends when the page-load wait runs out.
    await app.driver.manage().setTimeouts({ pageLoad: 3000 });
    await app.driver.get("about:blank").catch(() => {});
    await stillHere("opening about:blank from outside");
    // The page's own attempts: a new window is refused at once, a form by the policy.
    const opened = await app.script("const w = window.open('about:blank'); return w === null ? null : typeof w;");
    assert.equal(opened, null, "window.open gives no window");
    const form = await app.asyncScript(`
      const done = arguments[0];
      document.addEventListener("securitypolicyviolation", (e) => done(e.effectiveDirective), { once: true });
      const form = document.createElement("form");
      form.method = "post";
      form.action = location.href;
      form.innerHTML = '<input name="x" value="1">';
      document.body.append(form);
      form.submit();
    `);
    assert.equal(form, "form-action", "the form post is refused");
    for (const url of ["about:blank", "about:srcdoc", "data:text/html,x"]) {
      await app.script(`location.href = ${JSON.stringify(url)}`);
    }
    // Refused navigations leave no trace to wait for: look a few times over a short while.
    for (let i = 0; i < 8; i += 1) {
      await stillHere("the page's own navigations");
      await sleep(200);
    }
    const windows = await app.driver.getAllWindowHandles();
    assert.equal(windows.length, 1, "still one window");
  });
});
