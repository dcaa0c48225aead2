// The page's own title bar: brand, project summary, Open and Settings, and inside the desktop host
// the window controls, dragging by the bar and double-click maximising on the brand block.
import type { MouseEvent } from "react";
import { Copy, FolderOpen, Minus, Settings, Square, X } from "lucide-react";
import { ariaKeyShortcuts, withShortcut } from "../shared/shortcuts";
import { useWindowMaximized } from "./useWindowMaximized";
import { windowActions } from "./windowActions";

export interface TitleBarProps {
  projectName: string | null;
  projectPath: string | null;
  isLoading: boolean;
  isNativeRuntime: boolean;
  onOpenProject: () => void;
  onOpenSettings: () => void;
  /** The Close control; by default the window closes at once. */
  onClose?: () => void;
}

/** True when the target is, or lies inside, a control that must not start a window drag. */
export function isInteractiveTarget(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("button, input, select, textarea, a") !== null;
}

/** A press that may start moving the window: primary button, first press, not on a control. */
export function startsWindowDrag(event: Pick<MouseEvent, "button" | "detail" | "target">): boolean {
  return event.button === 0 && event.detail <= 1 && !isInteractiveTarget(event.target);
}

/** The window controls; the second one restores a maximised window and says so. */
function windowControls(isMaximized: boolean) {
  return [
    { label: "Minimize", icon: <Minus size={14} aria-hidden="true" />, run: windowActions.minimize, className: "" },
    isMaximized
      ? { label: "Restore", icon: <Copy size={12} aria-hidden="true" />, run: windowActions.toggleMaximize, className: "" }
      : { label: "Maximize", icon: <Square size={12} aria-hidden="true" />, run: windowActions.toggleMaximize, className: "" },
    { label: "Close", icon: <X size={15} aria-hidden="true" />, run: windowActions.close, className: " close" },
  ] as const;
}

export function TitleBar({
  projectName,
  projectPath,
  isLoading,
  isNativeRuntime,
  onOpenProject,
  onOpenSettings,
  onClose = windowActions.close,
}: TitleBarProps) {
  const onMouseDown = (event: MouseEvent<HTMLElement>) => {
    if (isNativeRuntime && startsWindowDrag(event)) windowActions.startDragging();
  };
  const onBrandDoubleClick = () => {
    if (isNativeRuntime) windowActions.toggleMaximize();
  };
  const isMaximized = useWindowMaximized(isNativeRuntime);
  const shownName = projectName ?? (isNativeRuntime ? "No project" : "Browser preview");

  return (
    // Pressing on the bar moves the window: a pointer gesture with no keyboard counterpart to give
    // (the window manager's own keys move the window).
    // eslint-disable-next-line jsx-a11y/no-static-element-interactions
    <header className="app-titlebar" onMouseDown={onMouseDown}>
      <div className="brand" onDoubleClick={onBrandDoubleClick}>
        <span className="window-icon" aria-hidden="true" />
        <span className="brand-name">Tessarel</span>
        <span className="tagline">Path operations</span>
      </div>
      <div className="toolbar-actions">
        <div className="project-summary" title={projectPath ?? undefined}>
          <span className="muted">Project</span>
          <span className="project-name">{shownName}</span>
        </div>
        <button
          type="button"
          className="primary-button"
          title={isNativeRuntime ? withShortcut("Open project", "openProject") : "Use the standalone app to open folders"}
          aria-keyshortcuts={isNativeRuntime ? ariaKeyShortcuts("openProject") : undefined}
          disabled={isLoading}
          onClick={onOpenProject}
        >
          <FolderOpen size={16} aria-hidden="true" />
          {isLoading ? "Opening..." : "Open"}
        </button>
        <button
          type="button"
          className="toolbar-icon-button titlebar-icon-button"
          aria-label="Open settings"
          aria-keyshortcuts={ariaKeyShortcuts("openSettings")}
          title={withShortcut("Settings", "openSettings")}
          data-settings-button=""
          onClick={onOpenSettings}
        >
          <Settings size={16} aria-hidden="true" />
        </button>
        {isNativeRuntime && (
          <div className="window-controls" role="group" aria-label="Window controls">
            {windowControls(isMaximized).map((control, index) => (
              <button
                key={index}
                type="button"
                className={`window-control${control.className}`}
                aria-label={control.label}
                title={control.label === "Close" ? withShortcut("Close", "closeWindow") : control.label}
                onClick={control.label === "Close" ? onClose : control.run}
              >
                {control.icon}
              </button>
            ))}
          </div>
        )}
      </div>
    </header>
  );
}
