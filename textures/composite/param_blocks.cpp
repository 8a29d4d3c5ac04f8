// The library's class descriptor and its parameter-block descriptor, built at load in this order. The block is
// reference 0, the one reference the texture has.
#include "textures/composite/class_desc.h"
#include "textures/composite/param_ids.h"

KeloCompTexClassDesc keloCompTexClassDesc;

namespace {
ParamBlockDesc2 compTexParams(
    0, "SkeletonTexmap parameters", 0, &keloCompTexClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,  // reference number
    IDD_PARAMETERS, IDS_PARAMETERS, 0, 0, nullptr,
    pb_sourceA, "sourceA", TYPE_TEXMAP, 0, IDS_SOURCE_A,
      p_subtexno, 0,
      p_ui, TYPE_TEXMAPBUTTON, IDC_SOURCE_A,
      p_end,
    pb_sourceB, "sourceB", TYPE_TEXMAP, 0, IDS_SOURCE_B,
      p_subtexno, 1,
      p_ui, TYPE_TEXMAPBUTTON, IDC_SOURCE_B,
      p_end,
    pb_operator, "operator", TYPE_INT, 0, IDS_OPERATOR,
      p_default, 0,
      p_ui, TYPE_INTLISTBOX, IDC_OPERATOR, 7, IDS_ADD, IDS_SUBTRACT, IDS_DIFFERENCE, IDS_MULTIPLY, IDS_DIVIDE,
        IDS_MINIMUM, IDS_MAXIMUM,
      p_end,
    p_end);
}  // namespace
