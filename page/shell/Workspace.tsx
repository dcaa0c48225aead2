// The root of the workspace page: lays out the title bar, the tree panel, the selection panel and
// the floating regions (the preview drawer among them), handing each the workspace's values and actions.
import { useEffect, useRef } from "react";
import { ExplorerToolbar } from "../tree/ExplorerToolbar";
import { NodeContextMenu } from "../tree/NodeContextMenu";
import { TreeList } from "../tree/TreeList";
import { warmTreeAfterNextFrame } from "../tree/warmTree";
import { PromptComposer } from "../selection/PromptComposer";
import { SelectionPanel } from "../selection/SelectionPanel";
import { builtinPlugins } from "../settings/plugins";
import { SettingsDialog } from "../settings/SettingsDialog";
import { TitleBar } from "./TitleBar";
import { FIRST_LEVELS, useWorkspace } from "./useWorkspace";
import { useWorkspaceShortcuts } from "./useWorkspaceShortcuts";
import { PreviewDrawerSlot } from "./PreviewDrawerSlot";
import { warmPreviewAfterNextFrame } from "./warmPreviewWhenIdle";
import {
  canAddScope,
  canRefresh,
  canRemoveScope,
  canSavePathGroup,
  hasProject,
  showsFirstLevels,
  statusAt,
} from "./workspaceState";

export function Workspace() {
  const { state, view, actions } = useWorkspace();
  const isProjectOpen = hasProject(state);
  // The closures made in this render read no more of the state than this: a closure that a child
  // keeps holds what the render's closures read, and the whole state would hold a project tree
  // that may have been replaced since.
  const { projectRoot } = state;
  useWorkspaceShortcuts(actions, state);
  // The preview gets ready once the workspace is drawn, so that the first file shown, however soon, need not wait
  // for the highlighter's worker to start.
  useEffect(() => warmPreviewAfterNextFrame(window), []);
  // Before the first project opens (the folder picker may be open), the tree gets ready for its
  // first rows once the workspace is drawn.
  const treePanel = useRef<HTMLElement | null>(null);
  useEffect(() => (isProjectOpen ? undefined : warmTreeAfterNextFrame(window, () => treePanel.current)), [isProjectOpen]);

  return (
    <div className="app-shell" data-appearance={state.appSettings.appearanceMode}>
      <TitleBar
        projectName={view.projectName}
        projectPath={state.projectRoot}
        isLoading={state.isLoading && state.scan === null}
        isNativeRuntime={state.isNativeRuntime}
        onOpenProject={actions.openProject}
        onOpenSettings={actions.openSettings}
        onClose={actions.closeWindow}
      />
      <main className="main-layout">
        <section className="tree-panel" ref={treePanel}>
          <div className="workspace-header">
            <div className="workspace-title">
              <span className="workspace-eyebrow">Explorer</span>
              <h1 title={view.header.tooltip}>{view.header.title}</h1>
            </div>
            <span className="workspace-meta">{view.header.meta}</span>
          </div>
          <ExplorerToolbar
            searchQuery={state.searchQuery}
            searchDisabled={!isProjectOpen || (state.isLoading && !showsFirstLevels(state))}
            showHidden={state.showHidden}
            scopes={view.availableScopes}
            activeScopePath={state.activeScopePath}
            canAddScope={canAddScope(state)}
            canRemoveScope={canRemoveScope(state)}
            canRefresh={canRefresh(state)}
            isRefreshing={state.isRefreshing}
            onSearchChange={actions.changeSearch}
            onToggleHidden={actions.toggleHidden}
            onScopeChange={actions.changeScope}
            onAddScope={actions.addScope}
            onRemoveScope={actions.removeScope}
            onRefresh={actions.refreshProject}
          />
          {state.noticeMessage !== null && (
            <div className="notice-banner" role="status">
              {state.noticeMessage}
            </div>
          )}
          {state.errorMessage !== null && (
            <div className="notice-banner error" role="alert">
              {state.errorMessage}
            </div>
          )}
          <TreeList
            nodes={view.shownNodes}
            searchResults={view.searchResults}
            pathGroupResults={view.pathGroupResults}
            hasProject={isProjectOpen}
            canOpenProject={state.isNativeRuntime}
            isLoading={state.isLoading}
            showsFirstLevels={showsFirstLevels(state)}
            unlistedDepth={showsFirstLevels(state) ? FIRST_LEVELS - 1 : undefined}
            scanEntries={state.scan?.entries ?? null}
            onCancelScan={state.scan !== null ? actions.cancelScan : undefined}
            query={state.searchQuery}
            expandedPaths={state.expandedPaths}
            selectedPaths={state.selectedPaths}
            onToggleExpand={actions.toggleExpand}
            onToggleSelect={actions.toggleSelect}
            onApplyPathGroup={actions.applyFoundPathGroup}
            onPreviewFile={(node, tick) => void actions.previewFile(node, "preview", tick)}
            onOpenContextMenu={actions.openContextMenu}
            onReadAhead={actions.readAheadForPreview}
            onOpenProject={actions.openProject}
          />
          {/* What the tree's own actions did (a path copied from its menu, a group added from the search). */}
          <div className="tree-status" role="status" aria-live="polite">
            {statusAt(state, "tree")}
          </div>
        </section>
        <SelectionPanel
          paths={state.selectedPaths}
          pathGroups={state.pathGroups}
          format={state.format}
          copyStatus={statusAt(state, "copyPaths")}
          pathGroupStatus={statusAt(state, "pathGroups")}
          canSavePathGroup={canSavePathGroup(state)}
          onFormatChange={actions.changeFormat}
          onCopy={actions.copyPaths}
          onSavePathGroup={actions.savePathGroup}
          onApplyPathGroup={actions.applyPathGroup}
          onRemovePathGroup={actions.removePathGroup}
          onRemove={actions.removeSelected}
          onClear={actions.clearSelection}
          renderComposer={(insertRequest) => (
            <PromptComposer insertRequest={insertRequest} projectRoot={projectRoot} />
          )}
        />
        {state.preview !== null && (
          <PreviewDrawerSlot
            preview={state.preview}
            rootPath={state.projectRoot ?? ""}
            openMode={state.openMode}
            isExpanded={state.isPreviewExpanded}
            onToggleExpanded={actions.togglePreviewExpanded}
            onPreviewSaved={actions.savePreview}
            onDirtyChange={actions.changeDirty}
            onClose={actions.closePreview}
            diskNotice={state.previewDiskNotice}
            revision={state.previewRevision}
            onReload={actions.reloadPreview}
          />
        )}
        {state.isSettingsOpen && (
          <SettingsDialog
            appSettings={state.appSettings}
            plugins={builtinPlugins}
            pluginSettings={state.pluginSettings}
            onRestoreLastProjectChange={actions.changeReopenLastProject}
            onAppearanceModeChange={actions.changeAppearanceMode}
            onFollowGitignoreChange={actions.changeFollowGitignore}
            onPluginEnabledChange={actions.changePluginEnabled}
            onClose={actions.closeSettings}
            returnFocusTo={() => document.querySelector<HTMLElement>("[data-settings-button]")}
          />
        )}
        {state.contextMenu !== null && (
          <NodeContextMenu
            node={state.contextMenu.node}
            x={state.contextMenu.x}
            y={state.contextMenu.y}
            onCopyRelativePath={actions.copyRelativePath}
            onOpen={actions.openNode}
            onEdit={actions.editNode}
            onClose={actions.closeContextMenu}
          />
        )}
      </main>
    </div>
  );
}
