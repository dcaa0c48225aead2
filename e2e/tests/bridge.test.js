// Host commands through the page's bridge: answers, failure messages, and bad messages that
// must be refused without hurting the host.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";
import { removeTemp, withApp } from "../lib/app.js";
import { makeProject } from "../lib/fixture.js";

const file = (root, relativePath) => ({
  name: relativePath.split("/").pop(),
  absolutePath: join(root, relativePath),
  relativePath,
  isDirectory: false,
});
const folder = (root, relativePath, children) => ({ ...file(root, relativePath), isDirectory: true, children });

test("read_project_tree answers the project's tree, folders first", async (t) => {
  const root = await makeProject({
    "README.md": "# demo\n",
    src: { "main.ts": "export {};\n", lib: { "b.ts": "", "A.ts": "" } },
    docs: { "guide.md": "" },
    "a.txt": "",
  });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    const answer = await app.invoke("read_project_tree", { rootPath: root });
    assert.deepEqual(answer, {
      ok: [
        folder(root, "docs", [file(root, "docs/guide.md")]),
        folder(root, "src", [
          folder(root, "src/lib", [file(root, "src/lib/A.ts"), file(root, "src/lib/b.ts")]),
          file(root, "src/main.ts"),
        ]),
        file(root, "a.txt"),
        file(root, "README.md"),
      ],
    });
    const extraKey = await app.invoke("read_project_tree", { rootPath: root, unknownKey: 1 });
    assert.deepEqual(extraKey, answer, "a key the command does not know is ignored");
  });
});

test("a failing command rejects with the bare message", async (t) => {
  await withApp(t, async (app) => {
    assert.deepEqual(await app.invoke("read_project_tree", { rootPath: "/no/such/tessarel-folder" }), {
      error: "Project folder does not exist.",
      isError: true,
    });
  });
});

test("unknown commands and refused window operations reject and change nothing", async (t) => {
  await withApp(t, async (app) => {
    const before = await app.script("return [window.outerWidth, window.outerHeight, document.title]");
    const refused = [
      ["no_such_command", /./],
      ["Read_Project_Tree", /./],
      ["window:set_size", /not allowed/],
      ["window:set_decorations", /not allowed/],
      ["window:hide", /not allowed/],
      ["window:set_title", /not allowed/],
      ["window:open_dialog", /not allowed/],
    ];
    for (const [command, message] of refused) {
      const answer = await app.invoke(command, { width: 10, height: 10, decorations: true, title: "x" });
      assert.equal(typeof answer.error, "string", `${command} rejects: ${JSON.stringify(answer)}`);
      assert.match(answer.error, message, command);
    }
    assert.deepEqual(await app.script("return [window.outerWidth, window.outerHeight, document.title]"), before);
    assert.deepEqual(await app.windowOperation("is_visible"), { ok: true });
  });
});

test("malformed messages are refused with a message and the host carries on", async (t) => {
  const root = await makeProject({ "only.txt": "" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    const malformed = [
      "read_project_tree",
      42,
      null,
      [],
      {},
      { command: 7, args: {} },
      { command: "read_project_tree" },
      { command: "read_project_tree", args: [] },
      { command: "read_project_tree", args: "rootPath" },
      { command: "read_project_tree", args: { root_path: root } },
      { command: "read_project_tree", args: { rootPath: 7 } },
      { command: "read_project_tree", args: { rootPath: null } },
      { command: "read_file_preview", args: { rootPath: root } },
      { command: "write_file_text", args: { rootPath: root, relativePath: "only.txt", content: 1, expectedVersion: "" } },
    ];
    for (const message of malformed) {
      const answer = await app.post(message);
      assert.equal(answer.isError, true, `${JSON.stringify(message)}: the host refuses it: ${JSON.stringify(answer)}`);
      assert.notEqual(answer.error.trim(), "", `${JSON.stringify(message)} gets a message`);
    }
    const after = await app.invoke("read_project_tree", { rootPath: root });
    assert.deepEqual(after, { ok: [{ name: "only.txt", absolutePath: join(root, "only.txt"), relativePath: "only.txt", isDirectory: false }] });
  });
});

test("commands run side by side and each gets its own answer", async (t) => {
  const roots = await Promise.all(["a", "b", "c", "d", "e", "f"].map((name) => makeProject({ [`${name}.txt`]: "" })));
  t.after(() => Promise.all(roots.map(removeTemp)));
  await withApp(t, async (app) => {
    const answers = await app.asyncScript(`
      const [roots, done] = arguments;
      const bridge = window.webkit.messageHandlers.tessarel;
      Promise.all(roots.map((rootPath) => bridge.postMessage({ command: "read_project_tree", args: { rootPath } })
        .then((tree) => tree.map((node) => node.relativePath), (e) => "error: " + e.message)))
        .then(done);
    `, roots);
    assert.deepEqual(answers, ["a", "b", "c", "d", "e", "f"].map((name) => [`${name}.txt`]));
  });
});

test("frames of another origin never reach the bridge", async (t) => {
  const root = await makeProject({ "secret.txt": "" });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    // A data: frame has an origin of its own; if it loads, it reports what the bridge told it.
    const answer = await app.asyncScript(`
      const [rootPath, done] = arguments;
      const probe = "<script>const b = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessarel;" +
        "if (!b) parent.postMessage({ noBridge: true }, '*'); else b.postMessage({ command: 'read_project_tree', args: { rootPath: " +
        JSON.stringify(rootPath) + " } }).then((v) => parent.postMessage({ ok: v }, '*'), (e) => parent.postMessage({ error: e.message }, '*'));<\/script>";
      window.addEventListener("message", (event) => done({ loaded: true, ...event.data }), { once: true });
      const frame = document.createElement("iframe");
      frame.src = "data:text/html," + encodeURIComponent(probe);
      document.body.append(frame);
      setTimeout(() => done({ loaded: false }), 3000);
    `, root);
    assert.ok(!answer.ok, `a frame of another origin read the project: ${JSON.stringify(answer)}`);
  });
});

test("the page can ask for the tree in the compact form, follow a scan and stop it", async (t) => {
  const root = await makeProject({ "b.txt": "", src: { "é😀.ts": "" } });
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    const handle = await app.invoke("read_project_tree", { rootPath: root, answerForm: "compact" });
    assert.deepEqual(Object.keys(handle.ok ?? {}).sort(), ["$tessarelBytes", "size"]);
    // A query that is not a range is refused and leaves the answer; then two pieces, the second
    // reaching the end, after which the answer is gone.
    const { words, refused } = await app.asyncScript(
      `const [url, size, done] = arguments;
       const status = (address) => fetch(address).then((r) => r.status, () => "refused");
       const piece = (from, to) => fetch(url + "?from=" + from + "&to=" + to).then((r) => r.arrayBuffer());
       (async () => {
         const refused = [await status(url + "?from=0"), await status(url + "?from=0&to=x")];
         const whole = new Uint8Array(size);
         whole.set(new Uint8Array(await piece(0, 10)), 0);
         whole.set(new Uint8Array(await piece(10, size)), 10);
         refused.push(await status(url + "?from=0&to=10"), await status(url));
         return { words: [...new Uint32Array(whole.buffer, 0, 11)], refused };
       })().then(done, (e) => done({ words: String(e) }));`,
      handle.ok.$tessarelBytes,
      handle.ok.size,
    );
    // Header (magic, version, 3 entries, the root's length), then name lengths in UTF-16 units
    // and child counts: src (1 entry), é😀.ts, b.txt.
    assert.deepEqual(words.slice(0, 4), [0x54525354, 2, 3, root.length]);
    assert.deepEqual(words.slice(7, 11), [3, 6, 5, 1]);
    assert.deepEqual(refused, ["refused", "refused", "refused", "refused"]);

    assert.deepEqual(await app.invoke("read_scan_progress", { scanId: "s1" }), { ok: null });
    assert.deepEqual(await app.invoke("cancel_scan", { scanId: "s1" }), { ok: null });
    assert.deepEqual(await app.invoke("read_project_tree", { rootPath: root, scanId: "s1" }), {
      error: "The scan was cancelled.",
      isError: true,
    });
    const again = await app.invoke("read_project_tree", { rootPath: root, scanId: "s1" });
    assert.equal(again.ok?.length, 2, "a cancel stops one scan only");
  });
});

test("a scan cancelled while it runs answers its read once, and the next read is whole", async (t) => {
  // Enough folders that the walk is usually still going when the cancel arrives.
  const spec = {};
  for (let i = 0; i < 25; i++) {
    const sub = {};
    for (let j = 0; j < 25; j++) sub[`d${j}`] = { "a.txt": "", "b.txt": "" };
    spec[`top${i}`] = sub;
  }
  const root = await makeProject(spec);
  t.after(() => removeTemp(root));
  await withApp(t, async (app) => {
    // Both messages go out in one task. A reply let go unanswered would resolve with undefined.
    const replies = await app.asyncScript(
      `const [rootPath, done] = arguments;
       const bridge = window.webkit.messageHandlers.tessarel;
       const seen = [];
       const note = (name) => [(value) => seen.push([name, "ok", Array.isArray(value) ? value.length : value]),
                               (error) => seen.push([name, "error", error.message])];
       const read = bridge.postMessage({ command: "read_project_tree", args: { rootPath, scanId: "busy" } });
       const cancel = bridge.postMessage({ command: "cancel_scan", args: { scanId: "busy" } });
       Promise.allSettled([read.then(...note("read")), cancel.then(...note("cancel"))])
         .then(() => done(seen));`,
      root,
    );
    const read = replies.filter(([name]) => name === "read");
    assert.ok(
      (read[0][1] === "error" && read[0][2] === "The scan was cancelled.") || (read[0][1] === "ok" && read[0][2] === 25),
      `the read answers the cancel message, or its whole tree if it ended first: ${JSON.stringify(read[0])}`,
    );
    assert.deepEqual(replies.filter(([name]) => name === "cancel"), [["cancel", "ok", null]]);
    const again = await app.invoke("read_project_tree", { rootPath: root, scanId: "next" });
    assert.equal(again.ok?.length, 25);
  });
});
