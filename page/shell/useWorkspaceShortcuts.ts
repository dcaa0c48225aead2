// The workspace's own shortcuts (the table is in shared/shortcuts.ts): open a project, copy the
// ticked paths, open the settings and refresh the tree. The search box and the prompt composer
// take theirs themselves.
import { useShortcut } from "../shared/useShortcut";
import type { WorkspaceActions } from "./useWorkspace";

export interface WorkspaceShortcutState {
  isNativeRuntime: boolean;
  isLoading: boolean;
}

export function useWorkspaceShortcuts(
  actions: Pick<WorkspaceActions, "openProject" | "copyPaths" | "openSettings" | "refreshProject">,
  { isNativeRuntime, isLoading }: WorkspaceShortcutState,
): void {
  useShortcut("openProject", () => void actions.openProject(), isNativeRuntime && !isLoading);
  useShortcut("copyPaths", () => void actions.copyPaths());
  useShortcut("openSettings", actions.openSettings);
  useShortcut("refresh", () => void actions.refreshProject());
}
