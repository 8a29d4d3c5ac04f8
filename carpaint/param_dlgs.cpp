/*
 * Gives each material's editor dialog its title and its rollouts. Each rollout pairs a parameter
 * map id with the title shown above that map.
 */
#include "carpaint/param_dlgs.h"

#include "carpaint/param_ids.h"

namespace {
// Five entries to match RolloutParamDlg<5>; the flakes list below has three for
// RolloutParamDlg<3>.
const Rollout kCarPaintRollouts[] = {
    {kBaseLayerMap, "Base layer parameters"},
    {kFlakeLayerMap, "Flake layer parameters"},
    {kCoatLayerMap, "Coat layer parameters"},
    {kOptionsMap, "Options"},
    {kTexturesMap, "Maps"},
};
const Rollout kFlakesRollouts[] = {
    {kFlakeLayerMap, "Flakes parameters"},
    {kOptionsMap, "Options"},
    {kTexturesMap, "Maps"},
};
}  // namespace

KeloCarPaintMtlParamDlg::KeloCarPaintMtlParamDlg(MtlBase* material, HWND editor, IMtlParams* imp)
    : RolloutParamDlg(material, editor, imp, "KeloCarPaintMtl Parameters", kCarPaintRollouts) {}

FlakesMtlParamDlg::FlakesMtlParamDlg(MtlBase* material, HWND editor, IMtlParams* imp)
    : RolloutParamDlg(material, editor, imp, "KeloFlakesMtl Parameters", kFlakesRollouts) {}
