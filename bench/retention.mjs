// The measuring half of bench/retention: talks to the page through the web inspector's socket
// (the HTTP server's page target), reopens the project by launching the executable again with
// the folder, forces full collections and reads a heap snapshot.
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import WebSocket from "../e2e/node_modules/ws/index.js";
import { treePss } from "./pss.mjs";

const [port, app, dataDir, project, pidText, opensText, snapshotText] = process.argv.slice(2);
const opens = Number(opensText);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * The inspector's page target, once its HTTP server lists the page (connecting before that can
 * take the web process down); commands go to it wrapped in the target domain's messages.
 */
async function connect() {
  const listed = async () => (await fetch(`http://127.0.0.1:${port}/`)).text();
  for (let attempt = 0; !(await listed().catch(() => "")).includes("tessarel://"); attempt++) {
    if (attempt >= 600) throw new Error("the inspector never listed the page");
    await sleep(100);
  }
  const socket = new WebSocket(`ws://127.0.0.1:${port}/socket/1/1/WebPage`);
  await new Promise((resolve, reject) => { socket.once("open", resolve); socket.once("error", reject); });
  return socket;
}
const socket = await connect();
let target = null;
let lastId = 0;
const waiting = new Map();
const targetFound = new Promise((resolve) => {
  socket.on("message", (data) => {
    const message = JSON.parse(data.toString());
    if (message.method === "Target.targetCreated" && message.params.targetInfo.type === "page") {
      target ??= message.params.targetInfo.targetId;
      resolve();
    } else if (message.method === "Target.dispatchMessageFromTarget") {
      const inner = JSON.parse(message.params.message);
      waiting.get(inner.id)?.(inner);
      waiting.delete(inner.id);
    }
  });
});
await targetFound;
const send = (method, params = {}) => {
  const id = ++lastId;
  const message = JSON.stringify({ id, method, params });
  socket.send(JSON.stringify({ id, method: "Target.sendMessageToTarget", params: { targetId: target, message } }));
  return new Promise((resolve) => waiting.set(id, resolve));
};
const evaluate = async (expression) => {
  const answer = await send("Runtime.evaluate", { expression, returnByValue: true });
  if (answer.error || answer.result?.wasThrown) throw new Error(`page: ${JSON.stringify(answer.error ?? answer.result)}`);
  return answer.result.result.value;
};
const waitFor = async (what, expression) => {
  const deadline = Date.now() + 600_000;
  while (!(await evaluate(expression))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(250);
  }
};
const pss = async (label) => {
  const byName = await treePss(Number(pidText));
  const total = Object.values(byName).reduce((a, b) => a + b, 0);
  const parts = Object.entries(byName).map(([name, kib]) => `${name} ${(kib / 1024).toFixed(0)} MB`).join(", ");
  console.log(`PSS ${label}: ${parts}; total ${(total / 1024).toFixed(0)} MB`);
};

// The tree list's props, found on its element's React properties; the mark is a property of the
// shown top-level list, a string so that the snapshot has an edge named after it.
const TREE_PROPS = `(() => {
  const element = document.querySelector(".tree-list");
  if (!element) return null;
  let fiber = element[Object.keys(element).find((key) => key.startsWith("__reactFiber$"))];
  while (fiber && !fiber.memoizedProps?.nodes) fiber = fiber.return;
  return fiber?.memoizedProps ?? null;
})()`;
// The workspace's state: the first hook of the component above the list whose state has a tree.
const STATE = `(() => {
  const element = document.querySelector(".tree-list");
  let fiber = element && element[Object.keys(element).find((key) => key.startsWith("__reactFiber$"))];
  while (fiber && !Array.isArray(fiber.memoizedState?.memoizedState?.tree)) fiber = fiber.return;
  return fiber?.memoizedState.memoizedState ?? null;
})()`;
const SHOWN = `!!document.querySelector(".tree-row") && !document.querySelector(".scan-status")`;
const MARK = "__benchRetentionMark";

await waitFor("the first tree", SHOWN);
await sleep(1000);
await pss("after the first open");
// Both the scanned tree and the list shown (a copy when the hidden filter dropped entries).
await evaluate(`void (${STATE}.tree.${MARK} = "mark-" + Math.random(), ${TREE_PROPS}.nodes.${MARK} = "mark-" + Math.random())`);
for (let open = 0; open < opens; open++) {
  spawn(app, [`--data-dir=${dataDir}`, project], { stdio: "ignore" });
  await waitFor("the project opened again", `(() => { const props = ${TREE_PROPS}; return !!props && !props.nodes.${MARK} && ${SHOWN}; })()`);
  await sleep(1000);
}
await pss(`after ${opens + 1} opens, 1 s later`);
await sleep(10_000);
await pss(`after ${opens + 1} opens, 11 s later`);
await send("Heap.enable");
for (let round = 0; round < 3; round++) {
  await send("Heap.gc");
  await sleep(500);
}
await sleep(5000);
await pss("after three forced full collections and 5 s");

if (snapshotText !== "no") {
  const { snapshotData } = (await send("Heap.snapshot")).result;
  // RETENTION_SNAPSHOT=FILE keeps the snapshot for a closer look.
  if (process.env.RETENTION_SNAPSHOT) writeFileSync(process.env.RETENTION_SNAPSHOT, snapshotData);
  const snap = JSON.parse(snapshotData);
  const { nodes, edges, nodeClassNames, edgeTypes, edgeNames } = snap;
  const classOf = new Map();
  for (let i = 0; i < nodes.length; i += 4) classOf.set(nodes[i], nodeClassNames[nodes[i + 2]]);
  const out = new Map();
  const marked = [];
  for (let i = 0; i < edges.length; i += 4) {
    const [from, to, type, data] = [edges[i], edges[i + 1], edges[i + 2], edges[i + 3]];
    if (!out.has(from)) out.set(from, []);
    out.get(from).push([to, type, data]);
    if (edgeTypes[type] === "Property" && edgeNames[data] === MARK) marked.push(from);
  }
  console.log(`heap snapshot: ${(snapshotData.length / 1e6).toFixed(1)} MB, ${nodes.length / 4} cells`);
  if (marked.length === 0) console.log("the first tree is gone from the heap: nothing holds it");
  for (const held of marked) {
    // The shortest chain from the roots. The snapshot lists the values of weak maps as roots too;
    // those do not hold anything by themselves, so arrays straight under the root are skipped.
    const parent = new Map([[0, null]]);
    const queue = [0];
    for (let at = 0; at < queue.length && !parent.has(held); at++) {
      const from = queue[at];
      for (const [to, type, data] of out.get(from) ?? []) {
        if (parent.has(to) || (from === 0 && classOf.get(to) === "Array")) continue;
        parent.set(to, [from, type, data]);
        queue.push(to);
      }
    }
    if (!parent.has(held)) {
      console.log("the first tree is STILL HELD, straight from the roots (a weak map's value, or the stack)");
      continue;
    }
    console.log("the first tree is STILL HELD, by:");
    const chain = [];
    for (let cell = held; parent.get(cell); cell = parent.get(cell)[0]) {
      const [from, type, data] = parent.get(cell);
      const kind = edgeTypes[type];
      const label = kind === "Index" ? `[${data}]` : kind === "Property" || kind === "Variable" ? `${kind.toLowerCase()} ${edgeNames[data]}` : "internal";
      chain.push(`  ${classOf.get(from)} --${label}--> ${classOf.get(cell)}`);
    }
    console.log(chain.reverse().join("\n"));
  }
}
socket.close();
