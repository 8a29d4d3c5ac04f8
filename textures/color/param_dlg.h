// The colour texture's parameter dialog: a generated roll-out for each of its two blocks, the gamma one with a
// dialog procedure of its own.
#pragma once

#include <hostsdk.h>

#include "plugin/texture_param_dlg.h"

class KeloColor;

// The gamma roll-out's procedure: at the dialog's start it fills the mode list with "None", "Specify" and "3dsmax"
// (item data 0, 1, 2); it answers the start and the commands, and nothing else.
class KeloColorDlgProc : public ParamMap2UserDlgProc {
 public:
  INT_PTR DlgProc(TimeValue t, IParamMap2* map, HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

class KeloColorParamDlg : public TextureParamDlg {
 public:
  KeloColorParamDlg(KeloColor* texture, HWND editor, IMtlParams* imp);
};
