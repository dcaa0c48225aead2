import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { afterPageLoad } from "./shared/lateModule";
import { FirstShownMark } from "./shell/FirstShownMark";
import { Workspace } from "./shell/Workspace";
import { brandMarks } from "./tree/fileIcons";
import "./styles/app.css";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <Workspace />
      <FirstShownMark />
    </StrictMode>,
  );
}

// What the first screen does not draw is fetched once the page has loaded, ahead of its first use.
afterPageLoad(() => {
  brandMarks.load().catch(() => undefined);
});
