// One notice bar above the drawer's view: a sentence, and the actions that answer it.
export interface NoticeAction {
  readonly label: string;
  readonly onClick: () => void;
  readonly disabled?: boolean;
}

export function PreviewNotice({ text, actions = [] }: { text: string; actions?: readonly NoticeAction[] }) {
  if (actions.length === 0) return <div className="preview-notice">{text}</div>;
  return (
    <div className="preview-notice with-actions" role="alert">
      <span>{text}</span>
      <span className="preview-notice-actions">
        {actions.map((action) => (
          <button
            key={action.label}
            type="button"
            className="preview-notice-action"
            disabled={action.disabled}
            onClick={action.onClick}
          >
            {action.label}
          </button>
        ))}
      </span>
    </div>
  );
}
