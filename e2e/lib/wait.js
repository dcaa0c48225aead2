// Polling with a deadline, and child processes with a time limit: the only ways the tests wait.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";

const execFileAsync = promisify(execFile);

/**
 * Calls `probe` until it returns a value other than undefined, null or false, and returns that
 * value. Throws, naming `what`, when `timeout` ms pass first; the last probe error is the cause.
 */
export async function poll(what, probe, { timeout = 30_000, interval = 50 } = {}) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== null && value !== false) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() >= deadline) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}`, { cause: lastError });
    }
    await sleep(interval);
  }
}

/** Runs a program to its end and returns its standard output; rejects on failure or timeout. */
export async function run(file, args, { timeout = 10_000, env } = {}) {
  const { stdout } = await execFileAsync(file, args, {
    timeout,
    env: env ?? process.env,
    maxBuffer: 16 * 1024 * 1024,
  });
  return stdout;
}

/** Resolves with `promise`'s value, or rejects naming `what` after `timeout` ms. */
export async function within(what, promise, timeout) {
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${timeout} ms waiting for ${what}`)), timeout);
  });
  try {
    return await Promise.race([promise, expired]);
  } finally {
    clearTimeout(timer);
  }
}
