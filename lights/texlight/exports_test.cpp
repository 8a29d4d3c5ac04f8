/*
 * Tests the library's exported face. The four entry points answer the single texture-light class
 * and give null for any index beside it. The block's controls take consecutive ids in roll-out
 * order, with the "Exclude..." button right after them. The built library exports no dynamic
 * symbols beyond the entry points and DllMain.
 */
#include "plugin/exports.h"

#include <gtest/gtest.h>

#include <vector>

#include "lights/texlight/kelo_tex_light.h"
#include "lights/texlight/param_ids.h"
#include "lights/texlight/tex_light_params.h"
#include "plugin/exports_test_support.h"

namespace {

TEST(Exports, AnswerTheLibrarysClass) {
  EXPECT_STREQ(LibDescription(), "Kelo texture light");
  EXPECT_EQ(LibNumberClasses(), 1);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  EXPECT_EQ(LibClassDesc(0), &texLightClassDesc);
  // Both neighbours of the only valid index, 0, give null.
  for (int outside : {1, -1}) EXPECT_EQ(LibClassDesc(outside), nullptr) << outside;
  EXPECT_STREQ(texLightClassDesc.ClassName(), "KeloAmbientLight");
  EXPECT_STREQ(texLightClassDesc.Category(), "Kelo");
  EXPECT_EQ(texLightClassDesc.SuperClassID(), SClass_ID(0x30));
  EXPECT_EQ(texLightClassDesc.ClassID(), Class_ID(0x75d0068b, 0x1bc60ebe));
}

// The roll-out's controls take the library's ids 100 to 111 in roll-out order, the "Exclude..." button 112.
TEST(Exports, ControlsTakeTheLibrarysIdsInRolloutOrder) {
  // This is roll-out order, not id order: pb_mode (7) and pb_gi_min_distance (8) come second and
  // third.
  const ParamID order[] = {pb_enabled,   pb_mode,         pb_gi_min_distance,      pb_color,
                           pb_intensity, pb_light_map,    pb_light_map_on,         pb_light_map_multiplier,
                           pb_compensate_exposure};
  ASSERT_TRUE(texLightParams.IsValid()) << texLightParams.Error();
  EXPECT_EQ(texLightParams.Count(), 9);
  std::vector<int> ids;
  for (ParamID id : order)
    for (int control : texLightParams.GetParamDef(id)->ui.controlIds) ids.push_back(control);
  // Nine parameters give twelve controls, so some parameters own more than one id; the assertion
  // stops the id loop from running on a list of the wrong length.
  ASSERT_EQ(ids.size(), 12u);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int(100 + i)) << i;
  EXPECT_EQ(texLightExcludeButtonId, 112);
  EXPECT_EQ(texLightParams.GetParamDef(pb_light_map)->subTexNo, 1);
}

TEST(Exports, PluginExportsOnlyTheEntryPoints) {
  const std::vector<std::string> expected = {"DllMain", "LibClassDesc", "LibDescription", "LibNumberClasses",
                                             "LibVersion"};
  // The lists are compared element by element, so an extra or missing export fails the test.
  EXPECT_EQ(exportsTest::definedDynamicSymbols(KELOTEXLIGHT_PATH), expected);
}

}  // namespace
