#include "vectordispl/param_blocks.h"

#include "plugin/control_ids.h"
#include "vectordispl/class_descs.h"
#include "vectordispl/param_ids.h"

// Every float of a declaration is written as a float literal: the declaration is read as a variable argument list.
// Each block is reference 0 of its owner, the one reference the owner has.

ParamBlockDesc2& vectorDisplBakeParamBlockDesc() {
  // The block numbers its controls itself, from 100.
  static ParamBlockDesc2 desc{
    0, "KeloVectorDisplBake Parameters", 0, &vectorDisplBakeClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,
    0, 0, 0, 0, nullptr,
    pb_target_geometry, "target_geometry", TYPE_INODE, 0, 0,
      p_ui, TYPE_PICKNODEBUTTON, 100,
      p_end,
    pb_map_channel, "map_channel", TYPE_INT, 0, 0,
      p_default, 1, p_range, 0, 100,
      p_ui, TYPE_SPINNER, EDITTYPE_INT, 101, 102, 1.0f,
      p_end,
    pb_displacement_amount, "displacement_amount", TYPE_WORLD, 0, 0,
      p_default, 1.0f, p_range, -1e6f, 1e6f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 103, 104, 1.0f,
      p_end,
    pb_displacement_shift, "displacement_shift", TYPE_WORLD, 0, 0,
      p_default, -0.5f, p_range, -1e6f, 1e6f,
      p_ui, TYPE_SPINNER, EDITTYPE_UNIVERSE, 105, 106, 1.0f,
      p_end,
    p_end};
  return desc;
}

ParamBlockDesc2& normalMapParamBlockDesc() {
  // A braced list evaluates left to right, so the library's control ids follow the declaration order.
  static ParamBlockDesc2 desc{
    0, "KeloNormalMap Parameters", 0, &normalMapClassDesc, P_AUTO_CONSTRUCT + P_AUTO_UI,
    0,
    0, 0, 0, 0, nullptr,
    pb_normal_map, "normal_map", TYPE_TEXMAP, 0, 0,
      p_subtexno, 0,
      p_ui, TYPE_TEXMAPBUTTON, takeControlId(),
      p_end,
    pb_normal_map_channel, "map_channel", TYPE_INT, 0, 0,
      p_default, 1, p_range, 0, 100,
      p_ui, TYPE_SPINNER, EDITTYPE_INT, takeControlId(), takeControlId(), 1.0f,
      p_end,
    p_end};
  return desc;
}
