// Whether the window is maximised, kept current: maximising or restoring resizes the page, so
// each resize asks the host again.
import { useEffect, useState } from "react";
import { isWindowMaximized } from "../shared/host";

export function useWindowMaximized(isNativeRuntime: boolean): boolean {
  const [isMaximized, setMaximized] = useState(false);
  useEffect(() => {
    if (!isNativeRuntime) return undefined;
    let isLive = true;
    const refresh = () => {
      isWindowMaximized().then(
        (maximized) => {
          if (isLive) setMaximized(maximized);
        },
        (failure: unknown) => console.error("Could not ask whether the window is maximized:", failure),
      );
    };
    refresh();
    window.addEventListener("resize", refresh);
    return () => {
      isLive = false;
      window.removeEventListener("resize", refresh);
    };
  }, [isNativeRuntime]);
  return isMaximized;
}
