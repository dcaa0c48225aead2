import { Search } from "lucide-react";

export interface SearchBoxProps {
  value: string;
  onChange: (text: string) => void;
  disabled: boolean;
}

/** The explorer's search field; every edit reports the whole text at once. */
export function SearchBox({ value, onChange, disabled }: SearchBoxProps) {
  return (
    <label className="search-box">
      <Search size={16} aria-hidden="true" />
      <input
        type="text"
        placeholder="Find paths or groups"
        value={value}
        disabled={disabled}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  );
}
