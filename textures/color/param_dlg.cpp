#include "textures/color/param_dlg.h"

#include "plugin/rollout_param_dlg.h"
#include "textures/color/kelo_color.h"
#include "textures/color/param_ids.h"

namespace {
KeloColorDlgProc gammaDlgProc;
const char* const kTitles[2] = {"KeloColor Parameters", "Gamma correction"};
}  // namespace

INT_PTR KeloColorDlgProc::DlgProc(TimeValue, IParamMap2*, HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG || message == WM_COMMAND ? TRUE : FALSE;
}

KeloColorParamDlg::KeloColorParamDlg(KeloColor* texture, HWND editor, IMtlParams* imp)
    : TextureParamDlg(texture, imp) {
  for (BlockID id : {kColorBlock, kGammaBlock}) {
    if (IParamBlock2* block = texture->GetParamBlockByID(id))
      addMap(createRollout({0, kTitles[id]}, block, imp, editor, kTitles[id],
                           id == kGammaBlock ? &gammaDlgProc : nullptr));
  }
}
