// The bar above the tree: search box, browsing-scope select, hidden toggle, add and remove scope,
// and Refresh.
import { ChevronDown, Eye, EyeOff, Folder, Minus, Plus, RefreshCw } from "lucide-react";
import type { BrowsingScope } from "./scopes";
import { SearchBox } from "./SearchBox";
import { ariaKeyShortcuts, withShortcut } from "../shared/shortcuts";
import { shortenMiddle } from "../shared/shortenMiddle";

export interface ExplorerToolbarProps {
  searchQuery: string;
  searchDisabled: boolean;
  showHidden: boolean;
  scopes: readonly BrowsingScope[];
  activeScopePath: string;
  canAddScope: boolean;
  canRemoveScope: boolean;
  canRefresh: boolean;
  isRefreshing: boolean;
  onSearchChange: (text: string) => void;
  onToggleHidden: () => void;
  onScopeChange: (relativePath: string) => void;
  onAddScope: () => void;
  onRemoveScope: () => void;
  onRefresh: () => void;
}

/** Scope entries show their relative path, shortened in the middle past this many characters. */
const SCOPE_LABEL_LENGTH = 36;

export function ExplorerToolbar(props: ExplorerToolbarProps) {
  const { searchDisabled, showHidden } = props;
  const hiddenLabel = showHidden ? "Hide hidden files" : "Show hidden files";
  const HiddenIcon = showHidden ? Eye : EyeOff;
  return (
    <div className="explorer-toolbar">
      <SearchBox value={props.searchQuery} onChange={props.onSearchChange} disabled={searchDisabled} />
      <div className="explorer-actions" role="group" aria-label="Explorer controls">
        <label
          className="scope-select-shell"
          title={props.activeScopePath ? `Browse from saved folder: ${props.activeScopePath}` : "Browse from saved folder"}
        >
          <Folder size={15} aria-hidden="true" />
          <select
            aria-label="Browsing scope"
            value={props.activeScopePath}
            disabled={searchDisabled}
            onChange={(event) => props.onScopeChange(event.target.value)}
          >
            <option value="">Project root</option>
            {props.scopes.map((scope, index) => (
              <option key={`${index}:${scope.relativePath}`} value={scope.relativePath} title={scope.relativePath}>
                {shortenMiddle(scope.relativePath, SCOPE_LABEL_LENGTH)}
              </option>
            ))}
          </select>
          <ChevronDown className="select-chevron" size={14} aria-hidden="true" />
        </label>
        <button
          type="button"
          className={showHidden ? "toolbar-icon-button active" : "toolbar-icon-button"}
          aria-pressed={showHidden}
          aria-label={hiddenLabel}
          title={hiddenLabel}
          disabled={searchDisabled}
          onClick={props.onToggleHidden}
        >
          <HiddenIcon size={16} aria-hidden="true" />
          <span className="toolbar-button-label">Hidden</span>
        </button>
        <button
          type="button"
          className="toolbar-icon-button"
          aria-label="Add selected folder as scope"
          title="Add selected folder as scope"
          disabled={!props.canAddScope}
          onClick={props.onAddScope}
        >
          <Plus size={16} aria-hidden="true" />
          <span>Add</span>
        </button>
        <button
          type="button"
          className="toolbar-icon-button"
          aria-label="Remove active scope"
          title="Remove active scope"
          disabled={!props.canRemoveScope}
          onClick={props.onRemoveScope}
        >
          <Minus size={16} aria-hidden="true" />
          <span>Remove</span>
        </button>
        <button
          type="button"
          className={props.isRefreshing ? "toolbar-icon-button refreshing" : "toolbar-icon-button"}
          aria-label="Refresh"
          aria-busy={props.isRefreshing}
          aria-keyshortcuts={ariaKeyShortcuts("refresh")}
          title={withShortcut("Refresh", "refresh")}
          disabled={!props.canRefresh}
          onClick={props.onRefresh}
        >
          <RefreshCw size={16} aria-hidden="true" />
          <span className="toolbar-button-label">Refresh</span>
        </button>
      </div>
    </div>
  );
}
