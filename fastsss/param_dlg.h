// The material editor's parameter dialog: one roll-out generated from the block, whose dialog procedure lists the
// algorithm names in a combo box that no parameter is bound to.
#pragma once

#include <hostsdk.h>

#include "plugin/rollout_param_dlg.h"

// On the dialog's start it adds "Naive" and "Fast" to the combo box; it answers every message with 0.
class KeloFastSSSDlgProc : public ParamMap2UserDlgProc {
 public:
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class KeloFastSSSParamDlg : public RolloutParamDlg<1> {
 public:
  KeloFastSSSParamDlg(MtlBase* material, HWND editor, IMtlParams* imp);
};
