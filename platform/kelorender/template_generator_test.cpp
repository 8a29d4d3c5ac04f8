/*
 * Generates dialog templates from a test material's parameter block and checks each header's
 * control count and width, the caption, the map id, and each control's parameter, control ids and
 * type. Each case lists, in order, the parameters expected on one map; map 2 expects none.
 * Releasing a template must unregister it. A second test checks the overload without a map and
 * that an extra button is appended last, below the parameters.
 */
#include "kelorender/template_generator.h"

#include "kelorender_control.h"
#include "platform/host/test_classes.h"

#include <gtest/gtest.h>

namespace {

using KeloRenderControl::TemplateContents;

TEST(Pb2TemplateGenerator, ListsTheControlsOfOneMap) {
  TestMtlPtr mtl = NewTestMtl();
  // The live count is taken first, so the final check holds even if other tests left templates
  // registered.
  const int live = KeloRenderControl::LiveTemplates();
  struct Case {
    MapID map;
    std::vector<ParamID> params;
    std::vector<std::vector<int>> ids;
  };
  const Case cases[] = {
      {0, {kColor, kAmount, kCount}, {{100}, {101, 102}, {103, 104}}},
      {4, {kSwitch, kMap}, {{105}, {106}}},
      {2, {}, {}},
  };
  for (const Case& c : cases) {
    DLGTEMPLATE* dialogTemplate = Pb2TemplateGenerator::GenerateTemplate(c.map, mtl->pblock, "Test Parameters", 217);
    ASSERT_NE(dialogTemplate, nullptr);
    // cdit must equal the control count; for map 2 that is zero, yet the template is still
    // non-null.
    EXPECT_EQ(dialogTemplate->cdit, c.params.size());
    EXPECT_EQ(dialogTemplate->cx, 217);
    TemplateContents contents;
    ASSERT_TRUE(KeloRenderControl::GetTemplateContents(dialogTemplate, contents));
    EXPECT_EQ(contents.caption, "Test Parameters");
    EXPECT_EQ(contents.width, 217);
    EXPECT_EQ(contents.mapId, c.map);
    ASSERT_EQ(contents.controls.size(), c.params.size()) << "map " << c.map;
    for (size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(contents.controls[i].paramId, c.params[i]);
      EXPECT_EQ(contents.controls[i].controlIds, c.ids[i]);
      EXPECT_EQ(contents.controls[i].controlType, testBlockDesc.GetParamDef(c.params[i])->ui.controlType);
    }
    Pb2TemplateGenerator::ReleaseDlgTemplate(dialogTemplate);
    // After release, the registry no longer knows the same pointer.
    EXPECT_FALSE(KeloRenderControl::GetTemplateContents(dialogTemplate, contents)) << "released";
  }
  EXPECT_EQ(KeloRenderControl::LiveTemplates(), live);
  EXPECT_EQ(Pb2TemplateGenerator::GenerateTemplate(0, nullptr, "No block", 217), nullptr);
}

TEST(Pb2TemplateGenerator, WithoutAMapIdAndWithExtraControls) {
  TestMtlPtr mtl = NewTestMtl();
  DLGTEMPLATE* plain = Pb2TemplateGenerator::GenerateTemplate(mtl->pblock, "Plain", 108);
  TemplateContents contents;
  ASSERT_TRUE(KeloRenderControl::GetTemplateContents(plain, contents));
  EXPECT_EQ(contents.mapId, 0);
  // The overload without a map passes map 0, so it lists the same three parameters as the map 0
  // case.
  EXPECT_EQ(contents.controls.size(), 3u);
  Pb2TemplateGenerator::ReleaseDlgTemplate(plain);

  const TemplateExtraControl exclude{TemplateExtraControl::Button, 187, "Exclude..."};
  DLGTEMPLATE* extended = Pb2TemplateGenerator::GenerateTemplateEx(mtl->pblock, "Light", 108, &exclude, 1);
  ASSERT_TRUE(KeloRenderControl::GetTemplateContents(extended, contents));
  ASSERT_EQ(contents.controls.size(), 4u);
  // A paramId of -1 marks the extra control, which has no parameter behind it.
  EXPECT_EQ(contents.controls.back().paramId, -1);
  EXPECT_EQ(contents.controls.back().label, "Exclude...");
  EXPECT_EQ(contents.controls.back().controlIds, std::vector<int>({187}));
  EXPECT_GT(contents.controls.back().y, contents.controls.front().y) << "below the parameters";
  Pb2TemplateGenerator::ReleaseDlgTemplate(extended);
}

}  // namespace
