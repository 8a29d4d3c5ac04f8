// Records of the renderer's host plug-in, for tests and tools. Plug-in code never includes this header.
#pragma once

#include "host/paramblock_desc.h"
#include "kelorender/render_driver.h"
#include "win/dialog.h"

#include <string>
#include <vector>

namespace KeloRenderControl {

// How often initPBlockDesc ran for a descriptor.
int InitPBlockDescCalls(const ParamBlockDesc2* desc);

// One control of a generated template.
struct TemplateControl {
  ParamID paramId = -1;      // -1 for an extra control
  int controlType = 0;       // ControlType2 of a parameter; for extra controls -1 (button)
  std::vector<int> controlIds;
  std::vector<int> itemStrings;  // list boxes
  std::string label;
  short x = 0, y = 0, cx = 0, cy = 0;
};

struct TemplateContents {
  std::string caption;
  int width = 0;
  MapID mapId = 0;
  std::vector<TemplateControl> controls;
};

// The contents of a template that GenerateTemplate made and that is not yet released; false for
// any other pointer.
bool GetTemplateContents(const DLGTEMPLATE* dialogTemplate, TemplateContents& contents);
int LiveTemplates();

}  // namespace KeloRenderControl
