// Writes the third-party notices of everything the executable carries: the page's npm packages
// (from the page's lock file, without development-only packages) with their license texts, and
// the header-only C++ libraries compiled in.
//   node generate_notices.mjs PAGE_DIR OUTPUT [NAME=LICENSE_FILE...]
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [pageDir, output, ...compiledIn] = process.argv.slice(2);
if (!pageDir || !output) {
  console.error("usage: generate_notices.mjs PAGE_DIR OUTPUT [NAME=LICENSE_FILE...]");
  process.exit(2);
}

const lock = JSON.parse(readFileSync(join(pageDir, "package-lock.json"), "utf8"));
const LICENSE_FILE = /^(licen[cs]e|copying|notice)(\..*)?$/i;

function licenseTexts(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => LICENSE_FILE.test(name))
    .sort()
    .map((name) => readFileSync(join(dir, name), "utf8").trim());
}

const packages = Object.entries(lock.packages ?? {})
  .filter(([path, entry]) => path.startsWith("node_modules/") && !entry.dev)
  .map(([path, entry]) => ({
    name: entry.name ?? path.slice(path.lastIndexOf("node_modules/") + "node_modules/".length),
    version: entry.version,
    license: entry.license ?? "see the package",
    texts: licenseTexts(join(pageDir, path)),
  }))
  .sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));

const missing = packages.filter((p) => p.texts.length === 0).map((p) => `${p.name}@${p.version}`);
const rule = "-".repeat(78);
let text =
  "Third-party software in Tessarel\n\n" +
  "The page embedded in the tessarel executable includes the following npm packages\n" +
  "(generated from page/package-lock.json):\n\n" +
  packages.map((p) => `  ${p.name} ${p.version} (${p.license})`).join("\n") +
  "\n";
for (const entry of compiledIn) {
  const at = entry.indexOf("=");
  const name = entry.slice(0, at);
  text += `\n${rule}\n${name} (compiled into the executable)\n${rule}\n\n`;
  text += readFileSync(entry.slice(at + 1), "utf8").trim() + "\n";
}
for (const p of packages) {
  text += `\n${rule}\n${p.name} ${p.version} (${p.license})\n${rule}\n\n`;
  text += p.texts.length > 0 ? p.texts.join("\n\n") + "\n" : `Licensed under ${p.license}.\n`;
}
writeFileSync(output, text);
if (missing.length > 0) console.warn(`notices: no license file in ${missing.join(", ")}; named by its license only`);
