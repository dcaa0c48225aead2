import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { FirstShownMark } from "./shell/FirstShownMark";
import { Workspace } from "./shell/Workspace";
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
