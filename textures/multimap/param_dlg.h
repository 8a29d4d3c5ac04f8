// The multi-sub texture's parameter dialog: one roll-out on the library's dialog, bound to the block.
#pragma once

#include <hostsdk.h>

#include "plugin/texture_param_dlg.h"

class KeloMultiMap;

class KeloMultiSubTexParamDlg : public TextureParamDlg {
 public:
  KeloMultiSubTexParamDlg(KeloMultiMap* texture, HWND editor, IMtlParams* imp);
};
