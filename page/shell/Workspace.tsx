import { isNativeRuntime } from "../shared/host";

/** The workspace root. For now it only tells whether it runs inside the desktop host. */
export function Workspace() {
  return (
    <main className="app-shell" data-runtime={isNativeRuntime ? "native" : "browser"}>
      <h1>Tessarel</h1>
      <p className="runtime-label">{isNativeRuntime ? "Desktop host" : "Browser preview"}</p>
    </main>
  );
}
