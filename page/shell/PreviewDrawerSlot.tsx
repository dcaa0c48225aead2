// Where the preview drawer goes in the workspace. Its module is left out of the page's first script: it is
// fetched ahead once the workspace is drawn (warmPreviewWhenIdle.ts), or by the first preview asked for before
// that. A module that has arrived renders in the same commit as the preview that asks for it; under a suspense
// boundary React would hold the drawer back for its fallback's minimum time (300 ms) even then.
import type { CodePreviewDrawerProps } from "../preview/CodePreviewDrawer";
import { lateModule, useLateModule } from "../shared/lateModule";

export const previewDrawerModule = lateModule(() => import("../preview/CodePreviewDrawer"));

/** The drawer once its module is here; nothing stands in its place until then. */
export function PreviewDrawerSlot(props: CodePreviewDrawerProps) {
  const drawer = useLateModule(previewDrawerModule);
  return drawer === null ? null : <drawer.default {...props} />;
}
