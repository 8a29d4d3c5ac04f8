/*
 * Checks that the entry points answer the one IES class with its fixed names, ids and version. It
 * also checks that the parameter block's controls are numbered 100 to 125 in roll-out order, with
 * the exclude button at 126. Finally it checks that the built plugin defines only DllMain and the
 * four Lib functions as dynamic symbols.
 */
#include "plugin/exports.h"

#include <gtest/gtest.h>

#include <vector>

#include "lights/ies/ies_params.h"
#include "lights/ies/kelo_ies.h"
#include "lights/ies/param_ids.h"
#include "plugin/exports_test_support.h"

namespace {

TEST(Exports, AnswerTheLibrarysClass) {
  EXPECT_STREQ(LibDescription(), "Kelo IES light");
  EXPECT_EQ(LibNumberClasses(), 1);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  EXPECT_EQ(LibClassDesc(0), &iesClassDesc);
  // One past the end and a negative index both give null.
  for (int outside : {1, -1}) EXPECT_EQ(LibClassDesc(outside), nullptr) << outside;
  EXPECT_STREQ(iesClassDesc.ClassName(), "KeloIES");
  EXPECT_STREQ(iesClassDesc.Category(), "Kelo");
  EXPECT_EQ(iesClassDesc.SuperClassID(), SClass_ID(0x30));
  EXPECT_EQ(iesClassDesc.ClassID(), Class_ID(0x2eaf2f07, 0x7ec44f31));
}

// The roll-out's controls take the library's ids 100 to 125 in roll-out order, the "Exclude..." button 126.
TEST(Exports, ControlsTakeTheLibrarysIdsInRolloutOrder) {
  const ParamID order[] = {pb_enabled,      pb_targeted,        pb_ies_file,          pb_rotation_x,
                           pb_rotation_y,   pb_rotation_z,      pb_cutoff,            pb_shadow_bias,
                           pb_cast_shadows, pb_affect_diffuse,  pb_affect_specular,   pb_use_light_shape,
                           pb_shape_subdivs, pb_color_mode,     pb_color,             pb_color_temperature,
                           pb_power,        pb_area_speculars};
  ASSERT_TRUE(iesParams.IsValid()) << iesParams.Error();
  EXPECT_EQ(iesParams.Count(), 19);
  // The block's nineteenth parameter, target distance, has no controls and so is absent from the
  // order.
  EXPECT_FALSE(iesParams.GetParamDef(pb_target_distance)->hasUI);
  std::vector<int> ids;
  for (ParamID id : order)
    for (int control : iesParams.GetParamDef(id)->ui.controlIds) ids.push_back(control);
  // 18 parameters give 26 ids, because some parameters own more than one control.
  ASSERT_EQ(ids.size(), 26u);
  // Each id must be 100 plus its position, so a control moved or added shifts every later id.
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int(100 + i)) << i;
  EXPECT_EQ(iesExcludeButtonId, 126);
}

TEST(Exports, PluginExportsOnlyTheEntryPoints) {
  const std::vector<std::string> expected = {"DllMain", "LibClassDesc", "LibDescription", "LibNumberClasses",
                                             "LibVersion"};
  EXPECT_EQ(exportsTest::definedDynamicSymbols(KELOIES_PATH), expected);
}

}  // namespace
