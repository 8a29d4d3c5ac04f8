// The material editor's parameter dialogs of the two materials.
#pragma once

#include <hostsdk.h>

#include "plugin/rollout_param_dlg.h"

class KeloCarPaintMtlParamDlg : public RolloutParamDlg<5> {
 public:
  KeloCarPaintMtlParamDlg(MtlBase* material, HWND editor, IMtlParams* imp);
};

class FlakesMtlParamDlg : public RolloutParamDlg<3> {
 public:
  FlakesMtlParamDlg(MtlBase* material, HWND editor, IMtlParams* imp);
};
