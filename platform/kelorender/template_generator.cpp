// The roll-out template generator: one column of labelled controls per parameter of a map.
#include "kelorender/template_generator.h"

#include "kelorender_control.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// The template handed out: the dialog header first, so the header's address identifies the whole.
struct GeneratedTemplate {
  DLGTEMPLATE header{};
  KeloRenderControl::TemplateContents contents;
};

// Holds every template handed out and not yet released, keyed by the header address the caller
// holds; the lock guards the map across threads.
struct Templates {
  std::mutex lock;
  std::map<const DLGTEMPLATE*, std::unique_ptr<GeneratedTemplate>> live;
};

Templates& templates() {
  static Templates instance;
  return instance;
}

constexpr short kRowHeight = 12;
constexpr short kMargin = 4;

// Returns null when the block or its descriptor is missing. Otherwise it makes one control per
// parameter whose UI is on mapId, then the extra controls, and keeps them all registered until
// ReleaseDlgTemplate.
DLGTEMPLATE* generate(MapID mapId, IParamBlock2* block, const char* caption, int width,
                      const TemplateExtraControl* extra, int extraCount) {
  if (block == nullptr || block->GetDesc() == nullptr) return nullptr;
  auto generated = std::make_unique<GeneratedTemplate>();
  KeloRenderControl::TemplateContents& contents = generated->contents;
  contents.caption = caption ? caption : "";
  contents.width = width;
  contents.mapId = mapId;
  const ParamBlockDesc2& desc = *block->GetDesc();
  short y = kMargin;
  // Controls go one per row, down the roll-out.
  auto place = [&](KeloRenderControl::TemplateControl control) {
    control.x = kMargin;
    control.y = y;
    // Each control spans the width less a margin on each side, so width 217 gives 209; a width of
    // 8 or less gives zero-width controls.
    control.cx = static_cast<short>(width > 2 * kMargin ? width - 2 * kMargin : 0);
    control.cy = kRowHeight;
    contents.controls.push_back(std::move(control));
    // Each row advances y by 16: the first control sits at 4 and the second at 20.
    y = static_cast<short>(y + kRowHeight + kMargin);
  };
  for (int i = 0; i < desc.Count(); ++i) {
    const ParamDef& def = desc.GetParamDefByIndex(i);
    // Parameters without a UI or on another map are skipped; the overloads without a map pass map
    // 0.
    if (!def.hasUI || def.ui.mapId != mapId) continue;
    KeloRenderControl::TemplateControl control;
    control.paramId = def.id;
    control.controlType = def.ui.controlType;
    control.controlIds = def.ui.controlIds;
    control.itemStrings = def.ui.itemStrings;
    control.label = def.internalName;
    place(std::move(control));
  }
  for (int i = 0; extra && i < extraCount; ++i) {
    KeloRenderControl::TemplateControl control;
    // Extra controls get type -1 and no parameter id here, and they land below every parameter row
    // because they are placed last.
    control.controlType = -1;
    control.controlIds = {extra[i].controlId};
    control.label = extra[i].label ? extra[i].label : "";
    place(std::move(control));
  }
  generated->header.cdit = static_cast<WORD>(contents.controls.size());
  generated->header.cx = static_cast<short>(width);
  // The height is the y after the last row, trailing margin included; with no controls it is 4.
  generated->header.cy = y;
  DLGTEMPLATE* header = &generated->header;
  Templates& all = templates();
  std::lock_guard<std::mutex> guard(all.lock);
  // The heap object never moves, so the returned header stays valid until it is released.
  all.live.emplace(header, std::move(generated));
  return header;
}

}  // namespace

DLGTEMPLATE* Pb2TemplateGenerator::GenerateTemplate(MapID mapId, IParamBlock2* block, const char* caption, int width) {
  return generate(mapId, block, caption, width, nullptr, 0);
}

DLGTEMPLATE* Pb2TemplateGenerator::GenerateTemplate(IParamBlock2* block, const char* caption, int width) {
  return generate(0, block, caption, width, nullptr, 0);
}

DLGTEMPLATE* Pb2TemplateGenerator::GenerateTemplateEx(IParamBlock2* block, const char* caption, int width,
                                                      const TemplateExtraControl* extraControls, int extraCount) {
  return generate(0, block, caption, width, extraControls, extraCount);
}

// Erasing frees the template; an unknown or already released pointer changes nothing.
void Pb2TemplateGenerator::ReleaseDlgTemplate(DLGTEMPLATE* dialogTemplate) {
  Templates& all = templates();
  std::lock_guard<std::mutex> guard(all.lock);
  all.live.erase(dialogTemplate);
}

namespace KeloRenderControl {

// Copies the contents out under the lock, so the caller's copy outlives a later release; gives
// false for a released or unknown template.
bool GetTemplateContents(const DLGTEMPLATE* dialogTemplate, TemplateContents& contents) {
  Templates& all = templates();
  std::lock_guard<std::mutex> guard(all.lock);
  auto it = all.live.find(dialogTemplate);
  if (it == all.live.end()) return false;
  contents = it->second->contents;
  return true;
}

int LiveTemplates() {
  Templates& all = templates();
  std::lock_guard<std::mutex> guard(all.lock);
  return static_cast<int>(all.live.size());
}

}  // namespace KeloRenderControl
