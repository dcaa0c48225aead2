// The Path Groups section of the selection panel: save the selection under a name, add a saved
// group back to the selection, remove a group.
import { useState, type FormEvent } from "react";
import { BookmarkPlus, Layers, X } from "lucide-react";
import type { PathGroup } from "./pathGroups";

export interface PathGroupsSectionProps {
  pathGroups: readonly PathGroup[];
  /** The message about the last group saved or added here. */
  status?: string | null;
  canSavePathGroup: boolean;
  onSavePathGroup: (name: string) => void;
  onApplyPathGroup: (group: PathGroup) => void;
  onRemovePathGroup: (id: string) => void;
}

function countText(count: number, singular: string, plural: string): string {
  return `${count} ${count === 1 ? singular : plural}`;
}

function PathGroupItem({
  group,
  onApplyPathGroup,
  onRemovePathGroup,
}: { group: PathGroup } & Pick<PathGroupsSectionProps, "onApplyPathGroup" | "onRemovePathGroup">) {
  const applyLabel = `Add ${group.name} group to selection`;
  return (
    <div className="path-group-item" role="listitem">
      <button
        type="button"
        className="path-group-button"
        title={applyLabel}
        onClick={() => onApplyPathGroup(group)}
      >
        <Layers size={15} aria-hidden="true" />
        {/* The name is the text shown, "API routes 3 paths"; the tooltip says what a press does. */}
        <span className="path-group-text">
          <strong>{group.name}</strong>{" "}
          <small>{countText(group.paths.length, "path", "paths")}</small>
        </span>
      </button>
      <button
        type="button"
        className="icon-button remove-button"
        title="Remove path group"
        aria-label={`Remove ${group.name} path group`}
        onClick={() => onRemovePathGroup(group.id)}
      >
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}

export function PathGroupsSection(props: PathGroupsSectionProps) {
  const { pathGroups, canSavePathGroup, onSavePathGroup } = props;
  const [name, setName] = useState("");
  const trimmed = name.trim();

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (!canSavePathGroup || trimmed === "") return;
    onSavePathGroup(trimmed);
    setName("");
  };

  return (
    <section className="path-groups-panel">
      <div className="path-groups-heading">
        <h3>Path Groups</h3>
        <span>{countText(pathGroups.length, "group", "groups")}</span>
      </div>
      <form className="path-group-form" onSubmit={onSubmit}>
        <input
          type="text"
          placeholder="Group name"
          aria-label="Path group name"
          value={name}
          disabled={!canSavePathGroup}
          autoComplete="off"
          onChange={(event) => setName(event.target.value)}
        />
        <button
          type="submit"
          className="toolbar-icon-button path-group-save-button"
          title="Save selected paths as group"
          aria-label="Save selected paths as group"
          disabled={!canSavePathGroup || trimmed === ""}
        >
          <BookmarkPlus size={16} aria-hidden="true" />
        </button>
      </form>
      <div className="path-group-status" role="status" aria-live="polite">
        {props.status}
      </div>
      {pathGroups.length === 0 ? (
        <div className="path-group-list">
          <div className="inline-empty compact">No path groups saved.</div>
        </div>
      ) : (
        <div className="path-group-list" role="list" aria-label="Saved path groups">
          {pathGroups.map((group, index) => (
            <PathGroupItem
              key={`${index}:${group.id}`}
              group={group}
              onApplyPathGroup={props.onApplyPathGroup}
              onRemovePathGroup={props.onRemovePathGroup}
            />
          ))}
        </div>
      )}
    </section>
  );
}
