// The drawings of the file kind icons: brand marks filled from their logo's path data and
// outline icons, all on a 24 by 24 grid in the current text colour. Until the marks' path data
// has arrived, a mark is an empty square of its size.
import type { ReactNode } from "react";
import { File, FileCog, FileText, ScrollText, Settings, Terminal, type LucideIcon } from "lucide-react";
import { lateModule, useLateModule } from "../shared/lateModule";
import type { FileIconName, MarkIconName, OutlineIconName } from "./fileKinds";

/** The marks' path data, fetched apart from the page's first script. */
export const brandMarks = lateModule(() => import("./brandMarks"));

const OUTLINE_ICONS: Record<OutlineIconName, LucideIcon> = {
  scroll: ScrollText,
  gear: Settings,
  "file-gear": FileCog,
  "file-text": FileText,
  terminal: Terminal,
  file: File,
};

function Mark({ size, children }: { size: number; children?: ReactNode }) {
  return (
    <svg
      viewBox="0 0 24 24"
      width={size}
      height={size}
      fill="currentColor"
      className="brand-mark"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

/** The icon of a file kind at size CSS pixels. */
export function FileIcon({ icon, size }: { icon: FileIconName; size: number }) {
  if (icon === "git-wordmark") {
    return (
      <Mark size={size}>
        <text x="12" y="17" textAnchor="middle" fontFamily="sans-serif" fontSize="15" fontWeight="700">
          git
        </text>
      </Mark>
    );
  }
  if (icon in OUTLINE_ICONS) {
    const Outline = OUTLINE_ICONS[icon as OutlineIconName];
    return <Outline size={size} strokeWidth={2} aria-hidden="true" focusable="false" />;
  }
  return <BrandMark icon={icon as Exclude<MarkIconName, "git-wordmark">} size={size} />;
}

function BrandMark({ icon, size }: { icon: Exclude<MarkIconName, "git-wordmark">; size: number }) {
  const marks = useLateModule(brandMarks);
  return <Mark size={size}>{marks !== null && <path d={marks.MARK_PATHS[icon]} />}</Mark>;
}
