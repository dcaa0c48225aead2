import { afterEach, describe, expect, it, vi } from "vitest";

type Reply = (message: { command: string; args: Record<string, unknown> }) => Promise<unknown>;

// Loads a fresh copy of the module with a fake bridge installed (or none), since the module
// decides once, when it loads, whether it runs inside the host.
async function loadHost(reply?: Reply) {
  vi.resetModules();
  const postMessage = vi.fn(reply ?? (() => Promise.resolve(null)));
  if (reply) vi.stubGlobal("webkit", { messageHandlers: { tessarel: { postMessage } } });
  return { host: await import("./host"), postMessage };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("outside the host", () => {
  it("is not native and every call rejects with a message", async () => {
    const { host } = await loadHost();
    expect(host.isNativeRuntime).toBe(false);
    await expect(host.invoke("read_project_tree", { rootPath: "/p" })).rejects.toBe(
      "The desktop host is not available.",
    );
    await expect(host.minimizeWindow()).rejects.toBe("The desktop host is not available.");
  });

  it("treats a webkit object without our handler as a browser", async () => {
    vi.stubGlobal("webkit", { messageHandlers: {} });
    vi.resetModules();
    const host = await import("./host");
    expect(host.isNativeRuntime).toBe(false);
  });
});

describe("inside the host", () => {
  it("posts the command with its arguments and resolves with the JSON result", async () => {
    const tree = [{ name: "src", absolutePath: "/p/src", relativePath: "src", isDirectory: true, children: [] }];
    const { host, postMessage } = await loadHost(() => Promise.resolve(tree));
    expect(host.isNativeRuntime).toBe(true);
    await expect(host.invoke("read_project_tree", { rootPath: "/p" })).resolves.toEqual(tree);
    await expect(host.invoke("select_project_root")).resolves.toEqual(tree);
    expect(postMessage.mock.calls).toEqual([
      [{ command: "read_project_tree", args: { rootPath: "/p" } }],
      [{ command: "select_project_root", args: {} }],
    ]);
  });

  it("rejects with the host's bare message", async () => {
    const { host } = await loadHost(({ command }) =>
      command === "read_project_tree"
        ? Promise.reject(new Error("Project folder does not exist."))
        : Promise.reject("Command nope not found."),
    );
    await expect(host.invoke("read_project_tree", { rootPath: "/gone" })).rejects.toBe(
      "Project folder does not exist.",
    );
    await expect(host.invoke("nope")).rejects.toBe("Command nope not found.");
  });

  it("fetches a large result that the host hands over as a handle", async () => {
    const tree = [{ name: "big", absolutePath: "/p/big", relativePath: "big", isDirectory: true, children: [] }];
    const fetchAnswer = vi.fn((url: string) =>
      Promise.resolve(
        url === "tessarel://app/.answers/1f"
          ? new Response(JSON.stringify(tree), { status: 200 })
          : new Response("", { status: 404 }),
      ),
    );
    vi.stubGlobal("fetch", fetchAnswer);
    const { host } = await loadHost(({ args }) => Promise.resolve({ $tessarelAnswer: args.rootPath }));
    await expect(host.invoke("read_project_tree", { rootPath: "tessarel://app/.answers/1f" })).resolves.toEqual(tree);
    await expect(host.invoke("read_project_tree", { rootPath: "tessarel://app/.answers/gone" })).rejects.toBe(
      "The host's answer is no longer available.",
    );
    expect(fetchAnswer).toHaveBeenCalledTimes(2);
  });

  it("fetches an answer in bytes as an ArrayBuffer", async () => {
    vi.stubGlobal("fetch", vi.fn(() => Promise.resolve(new Response(new Uint8Array([84, 83, 82, 84]), { status: 200 }))));
    const { host } = await loadHost(() => Promise.resolve({ $tessarelBytes: "tessarel://app/.answers/2e" }));
    const answer = await host.invoke<ArrayBuffer>("read_project_tree", { rootPath: "/p" });
    expect([...new Uint8Array(answer)]).toEqual([84, 83, 82, 84]);
  });

  it("takes an object that merely has the handle's key among others as a plain result", async () => {
    const result = { $tessarelAnswer: "x", other: 1 };
    const { host } = await loadHost(() => Promise.resolve(result));
    await expect(host.invoke("read_file_preview")).resolves.toEqual(result);
  });

  it("settles with a clear message when the web view could not pass the arguments", async () => {
    const { host, postMessage } = await loadHost(() => Promise.resolve(null));
    const throwing = Object.defineProperty({}, "content", {
      enumerable: true,
      get() {
        throw new Error("no content");
      },
    });
    const cases: [Record<string, unknown>, string][] = [
      [{ rootPath: () => "/p" }, 'The arguments of write_file_text cannot be sent to the host: "rootPath" is a function.'],
      [{ rootPath: Symbol("p") }, 'The arguments of write_file_text cannot be sent to the host: "rootPath" is a symbol.'],
      [throwing, "The arguments of write_file_text cannot be sent to the host: no content."],
      [{ size: 1n }, "The arguments of write_file_text cannot be sent to the host: "],
    ];
    for (const [args, message] of cases) {
      const settled = await host.invoke("write_file_text", args).then(
        () => "resolved",
        (error: unknown) => error,
      );
      expect(typeof settled === "string" && settled.startsWith(message)).toBe(true);
    }
    expect(postMessage).not.toHaveBeenCalled();
  });

  it("refuses a message larger than the host takes before sending it, and sends the largest save", async () => {
    const { host, postMessage } = await loadHost(() => Promise.resolve(null));
    const largest = { rootPath: "/p", relativePath: "a.txt", content: "\u00e9".repeat(256 * 1024), expectedVersion: "v" };
    await expect(host.invoke("write_file_text", largest)).resolves.toBeNull();
    expect(postMessage).toHaveBeenCalledTimes(1);
    const content = "x".repeat(host.MAX_MESSAGE_CODE_UNITS);
    await expect(host.invoke("write_file_text", { ...largest, content })).rejects.toBe(host.MESSAGE_TOO_LARGE);
    expect(postMessage).toHaveBeenCalledTimes(1);
  });

  it("rejects when posting itself throws", async () => {
    const { host } = await loadHost(() => {
      throw new TypeError("Cannot serialise the message.");
    });
    await expect(host.invoke("write_file_text", { content: "x" })).rejects.toBe("Cannot serialise the message.");
  });

  it("sends window operations as window:<operation> without arguments", async () => {
    const { host, postMessage } = await loadHost(({ command }) =>
      Promise.resolve(command === "window:is_maximized" ? true : null),
    );
    await host.startDragging();
    await host.minimizeWindow();
    await host.maximizeWindow();
    await host.unmaximizeWindow();
    await host.closeWindow();
    await expect(host.isWindowMaximized()).resolves.toBe(true);
    expect(postMessage.mock.calls.map(([message]) => message)).toEqual(
      ["start_dragging", "minimize", "maximize", "unmaximize", "close", "is_maximized"].map((operation) => ({
        command: `window:${operation}`,
        args: {},
      })),
    );
  });

  it("refuses an is_maximized answer that is not a boolean", async () => {
    const { host } = await loadHost(() => Promise.resolve("yes"));
    await expect(host.isWindowMaximized()).rejects.toBe("The host's answer to is_maximized is not a boolean.");
  });

  it("passes a refused window operation's message on", async () => {
    const { host } = await loadHost(() => Promise.reject(new Error("Window operation 'close' is not allowed.")));
    await expect(host.closeWindow()).rejects.toBe("Window operation 'close' is not allowed.");
  });
});
