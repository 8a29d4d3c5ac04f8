/*
 * Checks the parameter-block declaration parser through the ParamBlockDesc2 constructor, which
 * reads the whole argument list. The valid cases read each field back through the lookup methods:
 * the shared testBlockDesc, a single-map block with a list box, list values, node pickers,
 * validators, file buttons and switched controls. The refusal cases each check that the reason
 * text contains a given phrase and that the descriptor keeps no parameters. The last test checks
 * that an owner whose descriptor was refused creates a material with no parameter block.
 */
#include "host/paramblock_desc.h"

#include "test_classes.h"

#include <gtest/gtest.h>

namespace {

// testBlockDesc comes from test_classes.h. Its two maps have ids 0 and 4, and its five parameters
// keep their declaration order, so kSwitch is at index 3 and kMap at index 4.
TEST(ParamBlockDesc2, ReadsHeaderMapsAndEveryEntry) {
  const ParamBlockDesc2& desc = testBlockDesc;
  ASSERT_TRUE(desc.IsValid()) << desc.Error();
  EXPECT_EQ(desc.ID, 0);
  EXPECT_EQ(desc.int_name, "Test parameters");
  EXPECT_EQ(desc.cd, &testMtlDesc);
  EXPECT_EQ(desc.ref_no, 0);
  ASSERT_EQ(desc.NumMaps(), 2);
  EXPECT_EQ(desc.GetMapDesc(0).id, 0);
  EXPECT_EQ(desc.GetMapDesc(0).title, 1);
  EXPECT_EQ(desc.GetMapDesc(1).id, 4);
  EXPECT_EQ(desc.GetMapDesc(1).title, 2);
  ASSERT_EQ(desc.Count(), 5);
  // The constructor registered the descriptor with testMtlDesc.
  EXPECT_EQ(testMtlDesc.GetParamBlockDescByID(0), &desc);

  const ParamDef* color = desc.GetParamDef(kColor);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->internalName, "color");
  EXPECT_EQ(color->type, TYPE_RGBA);
  EXPECT_EQ(color->flags, P_ANIMATABLE);
  // The RGBA default arrives as a colour pointer and is converted to a Point3.
  EXPECT_EQ(color->defaultValue.p, Point3(0.3f, 0.4f, 0.5f));
  EXPECT_EQ(color->ui.controlType, TYPE_COLORSWATCH);
  EXPECT_EQ(color->ui.controlIds, std::vector<int>({100}));

  const ParamDef* amount = desc.GetParamDef(kAmount);
  ASSERT_NE(amount, nullptr);
  EXPECT_FLOAT_EQ(amount->defaultValue.f, 0.5f);
  EXPECT_TRUE(amount->hasRange);
  EXPECT_FLOAT_EQ(amount->rangeLow.f, 0.0f);
  EXPECT_FLOAT_EQ(amount->rangeHigh.f, 1.0f);
  EXPECT_EQ(amount->ui.controlType, TYPE_SPINNER);
  EXPECT_EQ(amount->ui.editType, EDITTYPE_FLOAT);
  EXPECT_EQ(amount->ui.controlIds, std::vector<int>({101, 102}));
  EXPECT_FLOAT_EQ(amount->ui.scale, 0.1f);

  const ParamDef* count = desc.GetParamDef(kCount);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->defaultValue.i, 8);
  EXPECT_EQ(count->rangeLow.i, 1);
  EXPECT_EQ(count->rangeHigh.i, 1000);
  EXPECT_EQ(count->ui.editType, EDITTYPE_INT);

  const ParamDef* on = desc.GetParamDef(kSwitch);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(on->defaultValue.i, 1);
  // Map id 4 can only come from a P_MULTIMAP declaration, which reads a map id per user interface.
  EXPECT_EQ(on->ui.mapId, 4);
  EXPECT_EQ(on->ui.controlIds, std::vector<int>({105}));

  const ParamDef* map = desc.GetParamDef(kMap);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->type, TYPE_TEXMAP);
  EXPECT_EQ(map->subTexNo, 0);
  // A texture parameter cannot take a default, since ParseValue refuses one for texture storage.
  EXPECT_FALSE(map->hasDefault);
  EXPECT_EQ(map->ui.controlType, TYPE_TEXMAPBUTTON);
  EXPECT_EQ(map->ui.controlIds, std::vector<int>({106}));

  EXPECT_EQ(desc.IDtoIndex(kSwitch), 3);
  EXPECT_EQ(desc.IndextoID(4), kMap);
  EXPECT_EQ(desc.IDtoIndex(99), -1);
  EXPECT_EQ(desc.GetParamDef(99), nullptr);
}

TEST(ParamBlockDesc2, ReadsListBoxesAndASingleMapBlock) {
  TestClassDesc<TestMtl> owner("ListOwner", MATERIAL_CLASS_ID, Class_ID(0x7e570002, 1));
  // Read as: ref number 2; no P_MULTIMAP, so no count or map id; template 0, title 3, test and
  // roll-up flags 0, no dialog procedure. Then parameter 7 "mode" with default 1, range 0 to 1,
  // and a list box on control 120 with 2 item strings (6 and 7). Then the two end tags.
  ParamBlockDesc2 desc(1, "single", 0, &owner, P_AUTO_CONSTRUCT | P_AUTO_UI, 2,
                       0, 3, 0, 0, nullptr,
                       7, "mode", TYPE_INT, 0, 0, p_default, 1, p_range, 0, 1,
                           p_ui, TYPE_INTLISTBOX, 120, 2, 6, 7, p_end,
                       p_end);
  ASSERT_TRUE(desc.IsValid()) << desc.Error();
  EXPECT_EQ(desc.ref_no, 2);
  ASSERT_EQ(desc.NumMaps(), 1);
  EXPECT_EQ(desc.GetMapDesc(0).id, 0);
  const ParamDef* mode = desc.GetParamDef(7);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->ui.mapId, 0);
  EXPECT_EQ(mode->ui.controlType, TYPE_INTLISTBOX);
  EXPECT_EQ(mode->ui.controlIds, std::vector<int>({120}));
  EXPECT_EQ(mode->ui.itemStrings, std::vector<int>({6, 7}));
  // No p_vals was given, so no item values are kept.
  EXPECT_TRUE(mode->ui.itemValues.empty());
  EXPECT_EQ(owner.GetParamBlockDesc(0), &desc);
}

struct NamedNodes : PBValidator {
  // Accepts only a node whose name starts with 'c'; here it is only stored, never called.
  BOOL Validate(PB2Value& v) override { return v.node && v.node->GetName()[0] == 'c'; }
};

TEST(ParamBlockDesc2, ReadsListValuesPickersAndValidators) {
  NamedNodes validator;
  // Without P_AUTO_CONSTRUCT the first argument, 101, is the map's dialog template. Parameter 50
  // has three item strings, so p_vals takes exactly three values.
  ParamBlockDesc2 desc(1, "picks", 0, nullptr, P_AUTO_UI, 101, 3, 0, 0, nullptr,
                       50, "mode", TYPE_INT, 0, 0, p_default, 107,
                           p_ui, TYPE_INTLISTBOX, 120, 3, 5, 6, 7, p_vals, 105, 106, 107, p_end,
                       51, "node", TYPE_INODE, 0, 0, p_ui, TYPE_PICKNODEBUTTON, 121, p_validator, &validator, p_end,
                       52, "ev", TYPE_FLOAT, 0, 0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 122, 123, SPIN_AUTOSCALE,
                           p_end,
                       53, "file", TYPE_FILENAME, 0, 0, p_ui, TYPE_FILEOPENBUTTON, 124, p_file_types, 11, p_end,
                       p_end);
  ASSERT_TRUE(desc.IsValid()) << desc.Error();
  EXPECT_EQ(desc.GetMapDesc(0).dialogTemplate, 101);
  EXPECT_EQ(desc.GetParamDef(50)->ui.itemValues, std::vector<int>({105, 106, 107}));
  const ParamDef* node = desc.GetParamDef(51);
  EXPECT_EQ(node->ui.controlType, TYPE_PICKNODEBUTTON);
  EXPECT_EQ(node->ui.controlIds, std::vector<int>({121}));
  EXPECT_EQ(node->validator, &validator);
  EXPECT_EQ(desc.GetParamDef(52)->ui.scale, SPIN_AUTOSCALE);
  const ParamDef* file = desc.GetParamDef(53);
  EXPECT_EQ(file->ui.controlType, TYPE_FILEOPENBUTTON);
  EXPECT_EQ(file->ui.controlIds, std::vector<int>({124}));
  EXPECT_EQ(file->ui.fileTypes, 11);
  EXPECT_EQ(file->ui.initFile, "");
  desc.SetInitFile(53, "/lamps/last.ies");
  desc.SetInitFile(52, "/lamps/last.ies");  // no file button: nothing to open
  // file still points at parameter 53; SetInitFile only changes that definition's fields.
  EXPECT_EQ(file->ui.initFile, "/lamps/last.ies");
  EXPECT_EQ(desc.GetParamDef(52)->ui.initFile, "");

  ParamBlockDesc2 switching(1, "switching", 0, nullptr, P_AUTO_UI, 101, 3, 0, 0, nullptr,
                            60, "on", TYPE_BOOL, 0, 0, p_ui, TYPE_SINGLECHECKBOX, 130, p_enable_ctrls, 2, 61, 7, p_end,
                            61, "level", TYPE_FLOAT, 0, 0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 131, 132,
                                SPIN_AUTOSCALE, p_enabled, FALSE, p_end,
                            p_end);
  ASSERT_TRUE(switching.IsValid()) << switching.Error();
  EXPECT_EQ(switching.GetParamDef(60)->ui.switchedControls, std::vector<ParamID>({61, 7}));
  // Without a p_enabled tag the check box reports enabled.
  EXPECT_TRUE(switching.GetParamDef(60)->ui.enabledAtFirst);
  EXPECT_FALSE(switching.GetParamDef(61)->ui.enabledAtFirst);

  // Flags 0 declare no maps; p_vals comes before any p_ui, so it is refused.
  ParamBlockDesc2 early(1, "x", 0, nullptr, 0, 1, "a", TYPE_INT, 0, 0, p_vals, 1, 2, p_end, p_end);
  EXPECT_FALSE(early.IsValid());
  EXPECT_NE(early.Error().find("list box declared before"), std::string::npos) << early.Error();
  // TYPE_STRING shares string storage with TYPE_FILENAME, but a file button needs TYPE_FILENAME
  // itself.
  ParamBlockDesc2 notAFile(1, "x", 0, nullptr, 0, 1, "a", TYPE_STRING, 0, 0, p_ui, TYPE_FILEOPENBUTTON, 1, p_end,
                           p_end);
  EXPECT_FALSE(notAFile.IsValid()) << "a file button needs a file name";
}

// Each bad declaration is refused with its reason; the descriptor then holds no parameters.
TEST(ParamBlockDesc2, RefusesBadDeclarations) {
  // The descriptors are made in place (they cannot be copied), so each case builds its own.
  auto check = [](const ParamBlockDesc2& desc, const char* reason) {
    // A refusal must also leave no parameters, since Refuse clears them.
    EXPECT_FALSE(desc.IsValid());
    EXPECT_NE(desc.Error().find(reason), std::string::npos) << desc.Error();
    EXPECT_EQ(desc.Count(), 0);
  };
  {
    SCOPED_TRACE("no final end tag");
    // The only p_end closes the parameter, so the next peek runs off the end.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_FLOAT, 0, 0, p_default, 0.5f, p_end);
    check(desc, "end tag missing");
  }
  {
    SCOPED_TRACE("no end tag at all");
    // The tag loop runs out of arguments while looking for the parameter's end tag.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_FLOAT, 0, 0, p_default, 0.5f);
    check(desc, "end tag missing");
  }
  {
    SCOPED_TRACE("an integer literal for a float default");
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_FLOAT, 0, 0, p_default, 1, p_end, p_end);
    check(desc, "written as a float");
  }
  {
    SCOPED_TRACE("an integer literal in a float range");
    // The minimum 0.0f is accepted; the maximum 100 is an integer and is refused.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_FLOAT, 0, 0, p_range, 0.0f, 100, p_end, p_end);
    check(desc, "written as a float");
  }
  {
    SCOPED_TRACE("an integer spinner scale");
    // The final 1 before p_end is the spinner scale, read with real().
    ParamBlockDesc2 desc(0, "x", 0, nullptr, P_AUTO_UI, 0, 0, 0, 0, nullptr,
                         1, "a", TYPE_FLOAT, 0, 0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 1, 2, 1, p_end, p_end);
    check(desc, "written as a float");
  }
  {
    SCOPED_TRACE("arguments after the final end tag");
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_INT, 0, 0, p_end, p_end, 5);
    check(desc, "follow the final end tag");
  }
  {
    SCOPED_TRACE("an unknown tag");
    // An integer of no known tag value in the tag position.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_INT, 0, 0, 0xC0000077u, 1, p_end, p_end);
    check(desc, "unknown tag");
  }
  {
    SCOPED_TRACE("a parameter id declared twice");
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_INT, 0, 0, p_end, 1, "b", TYPE_INT, 0, 0, p_end, p_end);
    check(desc, "declared twice");
  }
  {
    SCOPED_TRACE("a user interface on a map that was not declared");
    // The single map declared has id 0; the interface asks for map 3.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, P_AUTO_UI | P_MULTIMAP, 1, 0, 0, 0, 0, 0, nullptr,
                         1, "a", TYPE_BOOL, 0, 0, p_ui, 3, TYPE_SINGLECHECKBOX, 100, p_end, p_end);
    check(desc, "undeclared map");
  }
  {
    SCOPED_TRACE("a control that does not fit the type");
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_FLOAT, 0, 0, p_ui, TYPE_COLORSWATCH, 100, p_end, p_end);
    check(desc, "does not fit");
  }
  {
    SCOPED_TRACE("an unknown parameter type");
    // 99 is not one of the accepted types.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", 99, 0, 0, p_end, p_end);
    check(desc, "unknown type");
  }
  {
    SCOPED_TRACE("a sub-texture number on a float");
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_FLOAT, 0, 0, p_subtexno, 0, p_end, p_end);
    check(desc, "needs a texture map");
  }
  {
    SCOPED_TRACE("an enabled state without a control");
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_INT, 0, 0, p_enabled, 0, p_end, p_end);
    check(desc, "control declared before");
  }
  {
    SCOPED_TRACE("switched controls on a spinner");
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_INT, 0, 0,
                         p_ui, TYPE_SPINNER, EDITTYPE_INT, 1, 2, SPIN_AUTOSCALE, p_enable_ctrls, 1, 2, p_end, p_end);
    check(desc, "check box declared before");
  }
  {
    SCOPED_TRACE("a negative count of switched controls");
    // The count -1 is refused before any id is read.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_BOOL, 0, 0,
                         p_ui, TYPE_SINGLECHECKBOX, 1, p_enable_ctrls, -1, p_end, p_end);
    check(desc, "switching -1 controls");
  }
  {
    SCOPED_TRACE("a range with its ends swapped");
    // Integer range 5 to 1; the minimum exceeds the maximum.
    ParamBlockDesc2 desc(0, "x", 0, nullptr, 0, 1, "a", TYPE_INT, 0, 0, p_range, 5, 1, p_end, p_end);
    check(desc, "exceeds");
  }
}

TEST(ParamBlockDesc2, ARefusedDescriptorBuildsNoBlock) {
  TestClassDesc<TestMtl> owner("Refused", MATERIAL_CLASS_ID, Class_ID(0x7e570003, 1));
  // The default is an integer literal for a float, so the declaration is refused even though
  // P_AUTO_CONSTRUCT is set.
  ParamBlockDesc2 desc(0, "refused", 0, &owner, P_AUTO_CONSTRUCT, 0, 1, "a", TYPE_FLOAT, 0, 0, p_default, 1, p_end,
                       p_end);
  ASSERT_FALSE(desc.IsValid());
  TestMtlPtr mtl(static_cast<TestMtl*>(owner.Create(FALSE)));
  // The owner still holds the refused descriptor, and the created material gets no parameter
  // block.
  EXPECT_EQ(mtl->pblock, nullptr);
}

}  // namespace
