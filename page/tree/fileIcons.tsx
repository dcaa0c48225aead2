// The drawings of the file kind icons: brand marks filled from their logo's path data and
// outline icons, all on a 24 by 24 grid in the current text colour.
import type { ReactElement } from "react";
import { File, FileCog, FileText, ScrollText, Settings, Terminal, type LucideIcon } from "lucide-react";
import {
  siAngular,
  siC,
  siCplusplus,
  siCss,
  siDocker,
  siDotnet,
  siGit,
  siGnubash,
  siGo,
  siHtml5,
  siJavascript,
  siJson,
  siKotlin,
  siMarkdown,
  siMdx,
  siNodedotjs,
  siPhp,
  siPython,
  siReact,
  siRuby,
  siRust,
  siSqlite,
  siSvelte,
  siSvg,
  siSwift,
  siToml,
  siTypescript,
  siVite,
  siVuedotjs,
  siXml,
  siYaml,
} from "simple-icons";
import type { FileIconName, MarkIconName, OutlineIconName } from "./fileKinds";

/** Path data of the logo marks; the Git wordmark is drawn as text, having no published path. */
const MARK_PATHS: Record<Exclude<MarkIconName, "git-wordmark">, string> = {
  docker: siDocker.path,
  nodejs: siNodedotjs.path,
  vite: siVite.path,
  bash: siGnubash.path,
  git: siGit.path,
  typescript: siTypescript.path,
  react: siReact.path,
  javascript: siJavascript.path,
  css: siCss.path,
  python: siPython.path,
  rust: siRust.path,
  go: siGo.path,
  ruby: siRuby.path,
  php: siPhp.path,
  swift: siSwift.path,
  kotlin: siKotlin.path,
  c: siC.path,
  cpp: siCplusplus.path,
  dotnet: siDotnet.path,
  json: siJson.path,
  yaml: siYaml.path,
  toml: siToml.path,
  markdown: siMarkdown.path,
  mdx: siMdx.path,
  sqlite: siSqlite.path,
  html5: siHtml5.path,
  xml: siXml.path,
  vue: siVuedotjs.path,
  svelte: siSvelte.path,
  angular: siAngular.path,
  svg: siSvg.path,
};

const OUTLINE_ICONS: Record<OutlineIconName, LucideIcon> = {
  scroll: ScrollText,
  gear: Settings,
  "file-gear": FileCog,
  "file-text": FileText,
  terminal: Terminal,
  file: File,
};

function Mark({ size, children }: { size: number; children: ReactElement }) {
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
  return (
    <Mark size={size}>
      <path d={MARK_PATHS[icon as Exclude<MarkIconName, "git-wordmark">]} />
    </Mark>
  );
}
