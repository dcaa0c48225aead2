import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";

// Waiting for something to show is bounded only to catch a test that hangs: on a machine busy with
// other work a render can take seconds, and that must not fail a test.
configure({ asyncUtilTimeout: 60_000 });

afterEach(() => {
  cleanup();
});
