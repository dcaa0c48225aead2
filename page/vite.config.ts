import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { precompileGrammars, type GrammarTarget } from "./build/precompileGrammars";

// Grammar patterns are translated at build time for the engine that runs them: the web view's, or Node.js's
// under the test runner (whose RegExp lacks flag groups; the tests load the package's grammar modules as
// they are, and the plugin's own tests compare both).
const grammarTarget: GrammarTarget = process.env.VITEST ? "auto" : "ES2025";

// The build output is embedded into the host executable; its folder is given by the host build
// (TESSAREL_PAGE_OUT_DIR) and defaults to dist/.
export default defineConfig({
  plugins: [react(), precompileGrammars(grammarTarget)],
  clearScreen: false,
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    outDir: process.env.TESSAREL_PAGE_OUT_DIR ?? "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    target: "es2022",
    cssCodeSplit: false,
    // The text editor's chunk (the editor with its language packages, about 700 KB) is the largest;
    // it is fetched from the embedded store only when a file is first edited.
    chunkSizeWarningLimit: 800,
  },
  // The highlighter's worker loads its grammars on demand, which needs a module worker.
  worker: { format: "es", plugins: () => [precompileGrammars(grammarTarget)] },
  test: {
    environment: "jsdom",
    setupFiles: ["./test-setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    // Time limits only catch a test that hangs; none may fail a test because the machine is busy.
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
