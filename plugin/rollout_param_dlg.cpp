/*
 * Builds a material-editor roll-out from a generated dialog template: the template is made from
 * the roll-out's parameter map at a fixed width, passed to the host to create the map with the
 * given dialog procedure, then released before the map is returned.
 */
#include "plugin/rollout_param_dlg.h"

#include <kelorender.h>

#include "plugin/module.h"

namespace {
constexpr int kRolloutWidth = 217;
constexpr int kRolloutCategory = 4000;
}  // namespace

IParamMap2* createRollout(const Rollout& rollout, IParamBlock2* pblock, IMtlParams* imp, HWND editor,
                          const char* caption, ParamMap2UserDlgProc* dialogProc) {
  DLGTEMPLATE* dialogTemplate = Pb2TemplateGenerator::GenerateTemplate(rollout.map, pblock, caption, kRolloutWidth);
  IParamMap2* map = CreateMParamMap2(rollout.map, pblock, imp, hInstance, editor, nullptr, nullptr, dialogTemplate,
                                     rollout.title, 0, dialogProc, nullptr, kRolloutCategory);
  Pb2TemplateGenerator::ReleaseDlgTemplate(dialogTemplate);
  return map;
}
