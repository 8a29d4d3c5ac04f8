// Roll-out layouts generated from a parameter block's user-interface entries.
#pragma once

#include "host/paramblock.h"
#include "win/dialog.h"

// A control a roll-out shows besides the block's parameters (the lights' "Exclude..." button).
struct TemplateExtraControl {
  enum Kind { Button };
  Kind kind = Button;
  int controlId = 0;
  const char* label = "";
};

class Pb2TemplateGenerator {
 public:
  // A dialog template with the controls of every parameter shown on map `mapId`, in declaration
  // order, each with the control ids of its user-interface entry; null without a block. Free it
  // with ReleaseDlgTemplate.
  static DLGTEMPLATE* GenerateTemplate(MapID mapId, IParamBlock2* block, const char* caption, int width);
  // The same for a block with one map (map 0).
  static DLGTEMPLATE* GenerateTemplate(IParamBlock2* block, const char* caption, int width);
  // Map 0 followed by `extraCount` extra controls.
  static DLGTEMPLATE* GenerateTemplateEx(IParamBlock2* block, const char* caption, int width,
                                         const TemplateExtraControl* extraControls, int extraCount);
  static void ReleaseDlgTemplate(DLGTEMPLATE* dialogTemplate);
};
