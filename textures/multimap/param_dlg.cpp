/*
 * Adds one parameter map to the inherited texture dialog: the texture's block 0, shown as the
 * IDD_MULTI_SUB_TEX roll-out in the standard category.
 */
#include "textures/multimap/param_dlg.h"

#include "plugin/module.h"
#include "textures/multimap/kelo_multi_map.h"

KeloMultiSubTexParamDlg::KeloMultiSubTexParamDlg(KeloMultiMap* texture, HWND editor, IMtlParams* imp)
    : TextureParamDlg(texture, imp) {
  addMap(CreateMParamMap2(0, texture->GetParamBlock(0), imp, hInstance, editor, nullptr, nullptr,
                          MAKEINTRESOURCEA(IDD_MULTI_SUB_TEX), "KeloMultiSubTex Parameters", 0, nullptr, nullptr,
                          ROLLUP_CAT_STANDARD));
}
