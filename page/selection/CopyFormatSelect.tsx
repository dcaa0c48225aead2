import { ChevronDown } from "lucide-react";
import { copyFormats, isCopyFormat, type CopyFormat } from "./copyFormats";

export interface CopyFormatSelectProps {
  value: CopyFormat;
  onChange: (value: CopyFormat) => void;
}

/** The "Format" select of the copy controls, offering the copy formats in their order. */
export function CopyFormatSelect({ value, onChange }: CopyFormatSelectProps) {
  return (
    <label className="field-label">
      <span>Format</span>
      <span className="select-shell">
        <select
          value={value}
          onChange={(event) => {
            if (isCopyFormat(event.target.value)) onChange(event.target.value);
          }}
        >
          {copyFormats.map((format) => (
            <option key={format.value} value={format.value}>
              {format.label}
            </option>
          ))}
        </select>
        <ChevronDown className="select-chevron" size={14} aria-hidden="true" />
      </span>
    </label>
  );
}
