/*
 * Builds the material editor's single generated roll-out and fills its algorithm combo box when
 * the dialog starts.
 */
#include "fastsss/param_dlg.h"

#include <windows.h>

#include "fastsss/param_ids.h"

namespace {
// One procedure object serves every dialog, and since it has no fields, sharing it is enough.
KeloFastSSSDlgProc dialogProc;
const Rollout kRollouts[] = {{0, "KeloFastSSS Parameters"}};
}  // namespace

INT_PTR KeloFastSSSDlgProc::DlgProc(TimeValue, IParamMap2*, HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG)
    for (const char* name : {"Naive", "Fast"})
      SendDlgItemMessageA(window, kAlgorithmComboControl, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  return 0;
}

KeloFastSSSParamDlg::KeloFastSSSParamDlg(MtlBase* material, HWND editor, IMtlParams* imp)
    : RolloutParamDlg(material, editor, imp, "KeloFastSSS Parameters", kRollouts, &dialogProc) {}
