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

  describe("an answer in bytes", () => {
    const url = "tessarel://app/.answers/2e";
    // Serves ranges of `bytes` as the host does, one request at a time; `spoil` changes the
    // answer to the request it is given.
    function servePieces(bytes: Uint8Array, spoil: (from: number, response: Response) => Response = (_, r) => r) {
      const asked: [number, number][] = [];
      let open = 0;
      let mostOpen = 0;
      const fetchPiece = vi.fn(async (address: string) => {
        const match = /^(.*)\?from=(\d+)&to=(\d+)$/.exec(address);
        if (match?.[1] !== url) return new Response("", { status: 404 });
        const [from, to] = [Number(match[2]), Number(match[3])];
        asked.push([from, to]);
        mostOpen = Math.max(mostOpen, ++open);
        await Promise.resolve();
        open--;
        return spoil(from, new Response(bytes.slice(from, to), { status: 200 }));
      });
      vi.stubGlobal("fetch", fetchPiece);
      return { asked, mostOpen: () => mostOpen };
    }
    const bytesOf = (size: number) => Uint8Array.from({ length: size }, (_, i) => (i * 7 + (i >> 8)) & 0xff);

    it("arrives whole, fetched piece by piece in order, one piece at a time", async () => {
      const { host } = await loadHost(() => Promise.resolve(null));
      const piece = host.ANSWER_PIECE_BYTES;
      for (const size of [0, 5, piece, 2 * piece + 3]) {
        const bytes = bytesOf(size);
        const served = servePieces(bytes);
        const { host: inHost } = await loadHost(() => Promise.resolve({ $tessarelBytes: url, size }));
        const answer = await inHost.invoke<ArrayBuffer>("read_project_tree", { rootPath: "/p" });
        expect(answer).toBeInstanceOf(ArrayBuffer);
        expect(new Uint8Array(answer)).toEqual(bytes);
        const expected: [number, number][] = [];
        for (let from = 0; from < size || expected.length === 0; from += piece) {
          expected.push([from, Math.min(size, from + piece)]);
        }
        expect(served.asked, `size ${size}`).toEqual(expected);
        expect(served.mostOpen()).toBe(1);
      }
    });

    it("rejects with a clear message when a piece is gone or short", async () => {
      const size = 300_000;
      const cases: [string, (from: number, response: Response) => Response, string][] = [
        ["gone", (from, r) => (from > 0 ? new Response("", { status: 404 }) : r), "The host's answer is no longer available."],
        ["short", (from, r) => (from > 0 ? new Response(new Uint8Array(3), { status: 200 }) : r), "The host's answer arrived incomplete."],
      ];
      for (const [name, spoil, message] of cases) {
        servePieces(bytesOf(size), spoil);
        const { host } = await loadHost(() => Promise.resolve({ $tessarelBytes: url, size }));
        await expect(host.invoke("read_project_tree", { rootPath: "/p" }), name).rejects.toBe(message);
      }
    });

    it("is a plain result when the handle's size is missing or not a size", async () => {
      for (const size of [undefined, -1, 1.5, "12"]) {
        const result = { $tessarelBytes: url, size };
        const { host } = await loadHost(() => Promise.resolve(result));
        await expect(host.invoke("read_project_tree", { rootPath: "/p" })).resolves.toEqual(result);
      }
    });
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
