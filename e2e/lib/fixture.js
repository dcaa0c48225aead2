// Small project folders on disk for the tests, described as nested objects: a string is a
// file's content, an object a folder.
import { mkdir, realpath, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { makeTemp } from "./app.js";

async function write(dir, spec) {
  for (const [name, content] of Object.entries(spec)) {
    const path = join(dir, name);
    if (typeof content === "string") {
      await writeFile(path, content);
    } else {
      await mkdir(path);
      await write(path, content);
    }
  }
}

/** Creates a project folder from `spec` and returns its canonical absolute path. */
export async function makeProject(spec) {
  const root = await realpath(await makeTemp("project"));
  await write(root, spec);
  return root;
}
