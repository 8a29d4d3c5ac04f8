/*
 * Builds the colour texture's parameter dialog: one roll-out for each of the two blocks the
 * texture returns, each added as a map. The gamma roll-out is driven by one shared
 * KeloColorDlgProc, which fills the mode list when the dialog starts.
 */
#include "textures/color/param_dlg.h"

#include <windows.h>

#include "plugin/rollout_param_dlg.h"
#include "textures/color/gamma_settings.h"
#include "textures/color/kelo_color.h"
#include "textures/color/param_ids.h"

namespace {
KeloColorDlgProc gammaDlgProc;
// Indexed by block id, so kColorBlock (0) and kGammaBlock (1) each pick their own title.
const char* const kTitles[2] = {"KeloColor Parameters", "Gamma correction"};
}  // namespace

INT_PTR KeloColorDlgProc::DlgProc(TimeValue, IParamMap2*, HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The list is emptied first, so a repeated start does not add the modes twice.
    SendDlgItemMessageA(window, kGammaListControl, CB_RESETCONTENT, 0, 0);
    const char* const modes[] = {"None", "Specify", "3dsmax"};
    for (int mode = kGammaNone; mode <= kGammaHost; ++mode) {
      const LRESULT item =
          SendDlgItemMessageA(window, kGammaListControl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(modes[mode]));
      // Each item's data is its mode value (0, 1 or 2), stored at the index that CB_ADDSTRING
      // returned.
      SendDlgItemMessageA(window, kGammaListControl, CB_SETITEMDATA, static_cast<WPARAM>(item), mode);
    }
  }
  return message == WM_INITDIALOG || message == WM_COMMAND ? TRUE : FALSE;
}

KeloColorParamDlg::KeloColorParamDlg(KeloColor* texture, HWND editor, IMtlParams* imp)
    : TextureParamDlg(texture, imp) {
  for (BlockID id : {kColorBlock, kGammaBlock}) {
    // A block the texture does not return gets no roll-out.
    if (IParamBlock2* block = texture->GetParamBlockByID(id))
      addMap(createRollout({0, kTitles[id]}, block, imp, editor, kTitles[id],
                           id == kGammaBlock ? &gammaDlgProc : nullptr));
  }
}
