// The window's close, guarded by the question about unsaved file edits. Every way of closing the
// window (the title bar's Close, the window manager, Ctrl+Q) ends here: the title bar calls
// `requestClose`, the host asks `closeRequested` before it lets the window close.
import { MESSAGES } from "./workspaceState";

export interface CloseGuardDeps {
  hasUnsavedEdits(): boolean;
  /** Asks the user; true means go ahead. */
  confirm(question: string): boolean;
  /** Closes the window without asking again. */
  closeWindow(): void;
  /** Runs `task` after the current host request has been answered. */
  later(task: () => void): void;
}

export interface CloseGuard {
  /** The title bar's Close: asks when edits would be lost, then closes. */
  requestClose(): void;
  /** The host's question before the window closes: "close" now, or "asking" the user first. */
  closeRequested(): "close" | "asking";
}

export function createCloseGuard(deps: CloseGuardDeps): CloseGuard {
  // Once the user agreed, the window goes; a request that arrives meanwhile does not ask again.
  let hasAgreed = false;
  let isAsking = false;

  const ask = (): boolean => {
    if (hasAgreed || !deps.hasUnsavedEdits()) return true;
    isAsking = true;
    try {
      hasAgreed = deps.confirm(MESSAGES.discardEdits);
    } finally {
      isAsking = false;
    }
    return hasAgreed;
  };

  return {
    requestClose() {
      if (isAsking || !ask()) return;
      hasAgreed = true;
      deps.closeWindow();
    },
    closeRequested() {
      if (hasAgreed || !deps.hasUnsavedEdits()) return "close";
      if (!isAsking) {
        isAsking = true;
        // The host waits for this answer; the question comes once it has it.
        deps.later(() => {
          isAsking = false;
          if (ask()) deps.closeWindow();
        });
      }
      return "asking";
    },
  };
}
