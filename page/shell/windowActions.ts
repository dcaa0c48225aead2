// The title bar's window actions. A refused or failed window operation leaves the window as it
// was: it is logged to the console and nothing is shown to the user.
import {
  closeWindow,
  isWindowMaximized,
  maximizeWindow,
  minimizeWindow,
  startDragging,
  unmaximizeWindow,
} from "../shared/host";

function logFailure(operation: string) {
  return (error: unknown) => {
    console.error(`Window operation ${operation} failed:`, error);
  };
}

/** Restores a maximised window, maximises any other. */
async function toggleMaximize(): Promise<void> {
  if (await isWindowMaximized()) await unmaximizeWindow();
  else await maximizeWindow();
}

export const windowActions = {
  minimize: (): void => void minimizeWindow().catch(logFailure("minimize")),
  toggleMaximize: (): void => void toggleMaximize().catch(logFailure("toggle maximize")),
  close: (): void => void closeWindow().catch(logFailure("close")),
  startDragging: (): void => void startDragging().catch(logFailure("start dragging")),
};
