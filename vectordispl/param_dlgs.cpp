/*
 * Builds a material's parameter dialog as one rollout over its first parameter block, with a
 * shared passive dialog procedure.
 */
#include "vectordispl/param_dlgs.h"

#include "plugin/rollout_param_dlg.h"

namespace {
PassiveRolloutDlgProc passiveProc;
}

SingleRolloutParamDlg::SingleRolloutParamDlg(MtlBase* thing, HWND editor, IMtlParams* imp, const char* title)
    : TextureParamDlg(thing, imp) {
  addMap(createRollout(Rollout{0, title}, thing->GetParamBlock(0), imp, editor, title, &passiveProc));
}
