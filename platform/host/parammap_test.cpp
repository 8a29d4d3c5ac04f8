/*
 * Checks that CreateMParamMap2 registers each open map on its parameter block under its map id and
 * records a roll-out in HostControl. The tests read that roll-out back to see what the host was
 * asked to show, and what it keeps after DestroyMParamMap2 closes it. Each test builds a material
 * with NewTestMtl or a class descriptor, opens maps, drives the map or its block, then inspects
 * the records. Because the fixture wipes HostControl's records around every test, Rollouts()[0] is
 * always the first roll-out opened in the current test.
 */
#include "host/parammap.h"

#include "hostsdk_control.h"
#include "test_classes.h"
#include "win/resource_table.h"
#include "win/resources.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Dialog 130 has the check box of map 4 but not its texture button.
const ResourceTable dialogs({}, {}, {{130, {0, 0, 1, 0, 0, 100, 40}, "MS Shell Dlg", 8, {{"BUTTON", 105, "Switch"}}}});

// HostControl keeps its records across tests, so both SetUp and TearDown clear them; without that,
// index 0 could hold a roll-out left by an earlier test.
class ParamMaps : public ::testing::Test {
 protected:
  void SetUp() override { HostControl::ClearRecords(); }
  void TearDown() override { HostControl::ClearRecords(); }
};

TEST_F(ParamMaps, CreationRecordsTheRollOutAndRegistersTheMap) {
  TestMtlPtr mtl = NewTestMtl();
  IMtlParams editor;
  DLGTEMPLATE dialogTemplate{};
  // A non-zero item count lets the roll-out's copy of the template header be told apart from a
  // zeroed header.
  dialogTemplate.cdit = 3;
  // A made-up handle: the assertions only check that the roll-out carries the same value through.
  auto* instance = reinterpret_cast<HINSTANCE>(0x1000);
  IParamMap2* map = CreateMParamMap2(4, mtl->pblock, &editor, instance, nullptr, nullptr, nullptr, &dialogTemplate,
                                     "Maps", 0, nullptr, nullptr, ROLLUP_CAT_STANDARD);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetParamBlock(), mtl->pblock);
  EXPECT_EQ(mtl->pblock->GetMap(4), map);
  EXPECT_EQ(mtl->pblock->GetMap(0), nullptr);
  // While map id 4 is open on this block, a second map with that id is refused and records
  // nothing.
  EXPECT_EQ(CreateMParamMap2(4, mtl->pblock, &editor, instance, nullptr, nullptr, nullptr, &dialogTemplate, "Again", 0),
            nullptr)
      << "one open map per map id";
  // A null block gives no map, so only one roll-out is counted below.
  EXPECT_EQ(CreateMParamMap2(0, nullptr, &editor, instance, nullptr, nullptr, nullptr, nullptr, "No block", 0), nullptr);

  const auto rollouts = HostControl::Rollouts();
  ASSERT_EQ(rollouts.size(), 1u);
  const HostControl::Rollout& rollout = rollouts[0];
  EXPECT_TRUE(rollout.open);
  EXPECT_EQ(rollout.map, map);
  EXPECT_EQ(rollout.mapId, 4);
  EXPECT_EQ(rollout.block, mtl->pblock);
  EXPECT_EQ(rollout.materialParams, &editor);
  EXPECT_EQ(rollout.instance, instance);
  EXPECT_TRUE(rollout.hadTemplate);
  EXPECT_EQ(rollout.templateHeader.cdit, 3);
  EXPECT_EQ(rollout.title, "Maps");
  EXPECT_EQ(rollout.category, ROLLUP_CAT_STANDARD);

  // One call names a single parameter at time 0; the call with no arguments is recorded with id
  // -1, as the checks after closing show.
  map->Invalidate(kMap, 0);
  map->Invalidate();
  DestroyMParamMap2(map);
  EXPECT_EQ(mtl->pblock->GetMap(4), nullptr);
  // Read after destruction: the record stays in the list, only marked closed, with its
  // invalidation history kept.
  const HostControl::Rollout closed = HostControl::Rollouts()[0];
  EXPECT_FALSE(closed.open);
  ASSERT_EQ(closed.invalidated.size(), 2u);
  EXPECT_EQ(closed.invalidated[0], std::make_pair(static_cast<ParamID>(kMap), 0));
  EXPECT_EQ(closed.invalidated[1].first, -1);
  // Destroying null must simply return.
  DestroyMParamMap2(nullptr);
}

// A roll-out on a dialog resource reads the library's dialog and notes the controls it lacks; a dialog the library
// does not have gives no roll-out.
TEST_F(ParamMaps, RolloutsOnADialogResourceReadTheLibrarysDialog) {
  TestMtlPtr mtl = NewTestMtl();
  HINSTANCE module = dialogs.Module();
  // Dialog 131 is not in the table, so creation fails before any roll-out is recorded.
  EXPECT_EQ(CreateMParamMap2(4, mtl->pblock, nullptr, module, nullptr, nullptr, nullptr, MAKEINTRESOURCEA(131),
                             "Missing", 0),
            nullptr);
  EXPECT_TRUE(HostControl::Rollouts().empty());
  IParamMap2* map = CreateMParamMap2(4, mtl->pblock, nullptr, module, nullptr, nullptr, nullptr,
                                     MAKEINTRESOURCEA(130), "Switches", 0);
  ASSERT_NE(map, nullptr);
  // at() rather than [] so that a missing roll-out fails the test instead of reading past the end.
  const HostControl::Rollout rollout = HostControl::Rollouts().at(0);
  EXPECT_EQ(rollout.dialogResource, 130);
  // The roll-out keeps the dialog found in the module itself, compared by pointer.
  EXPECT_EQ(rollout.dialog, FindDialogResource(module, 130));
  // Only 106 is listed: a control the map expects that the dialog lacks; 105, which the dialog
  // has, is not.
  EXPECT_EQ(rollout.unboundControls, std::vector<int>{106});
  DestroyMParamMap2(map);
}

// The map keeps its id 0 while moving; the old block forgets it, the new one lists it, and the
// roll-out's block follows.
TEST_F(ParamMaps, SetParamBlockMovesTheMapToAnotherBlock) {
  TestMtlPtr first = NewTestMtl();
  TestMtlPtr second = NewTestMtl();
  IMtlParams editor;
  IParamMap2* map =
      CreateMParamMap2(0, first->pblock, &editor, nullptr, nullptr, nullptr, nullptr, nullptr, "Base", 0);
  ASSERT_NE(map, nullptr);
  map->SetParamBlock(second->pblock);
  EXPECT_EQ(map->GetParamBlock(), second->pblock);
  EXPECT_EQ(first->pblock->GetMap(0), nullptr);
  EXPECT_EQ(second->pblock->GetMap(0), map);
  EXPECT_EQ(HostControl::Rollouts()[0].block, second->pblock);
  DestroyMParamMap2(map);
  // Destruction unregisters the map from the block it was moved to, not the one it was created on.
  EXPECT_EQ(second->pblock->GetMap(0), nullptr);
}

// A block whose check box switches a spinner and a list, the spinner disabled when the roll-out opens.
TestClassDesc<TestMtl> switchingMtlDesc("SwitchingMtl", MATERIAL_CLASS_ID, Class_ID(0x7e570001, 9));
// Parameter 0 is a check box on control 100 whose enable list has a count of 3 followed by ids 1,
// 2 and 3; parameter 1 is declared disabled; parameter 3 has no p_ui and so no control.
ParamBlockDesc2 switchingBlockDesc{0, "Switching parameters", 0, &switchingMtlDesc, P_AUTO_CONSTRUCT + P_AUTO_UI, 0,
    0, 0, 0, 0, nullptr,
    0, "on", TYPE_BOOL, 0, 0, p_default, 0, p_ui, TYPE_SINGLECHECKBOX, 100, p_enable_ctrls, 3, 1, 2, 3, p_end,
    1, "level", TYPE_FLOAT, 0, 0, p_ui, TYPE_SPINNER, EDITTYPE_FLOAT, 101, 102, SPIN_AUTOSCALE, p_enabled, FALSE,
        p_end,
    2, "kind", TYPE_INT, 0, 0, p_ui, TYPE_INTLISTBOX, 103, 0, p_end,
    3, "hidden", TYPE_FLOAT, 0, 0, p_end,
    p_end};

TEST_F(ParamMaps, ACheckBoxSwitchesItsControlsWhileTheRollOutIsOpen) {
  // The descriptor is checked first so that a malformed argument list reports Error() instead of
  // failing later in a confusing way.
  ASSERT_TRUE(switchingBlockDesc.IsValid()) << switchingBlockDesc.Error();
  TestMtlPtr mtl(static_cast<TestMtl*>(switchingMtlDesc.Create(FALSE)));
  IParamBlock2* block = mtl->pblock;
  IMtlParams editor;
  IParamMap2* map = CreateMParamMap2(0, block, &editor, nullptr, nullptr, nullptr, nullptr, nullptr, "Switching", 0);
  ASSERT_NE(map, nullptr);
  using Enabled = std::map<ParamID, bool>;
  // The box starts at its default 0, so opening applies only the spinner's declared FALSE and the
  // list has no entry yet.
  EXPECT_EQ(HostControl::Rollouts()[0].enabled, (Enabled{{1, false}})) << "only the declared state, at first";
  // Setting parameter 0 to 1 at time 0 enables 1 and 2; 3, having no control, gets no entry.
  block->SetValue(0, 0, 1);
  EXPECT_EQ(HostControl::Rollouts()[0].enabled, (Enabled{{1, true}, {2, true}}))
      << "a parameter without a control is skipped";
  block->SetValue(0, 0, 0);
  EXPECT_EQ(HostControl::Rollouts()[0].enabled, (Enabled{{1, false}, {2, false}}));
  DestroyMParamMap2(map);
  // After the map is destroyed, changing the box no longer touches the closed record.
  block->SetValue(0, 0, 1);
  EXPECT_EQ(HostControl::Rollouts()[0].enabled, (Enabled{{1, false}, {2, false}}))
      << "a closed roll-out stays as it was";
  // Opened again with the box on (as a loaded object may be), its controls can be edited at once.
  map = CreateMParamMap2(0, block, &editor, nullptr, nullptr, nullptr, nullptr, nullptr, "Switching", 0);
  ASSERT_NE(map, nullptr);
  // Reopening adds a second record; the closed one stays at index 0.
  ASSERT_EQ(HostControl::Rollouts().size(), 2u);
  // With the box already on when the roll-out opens, its state overrides the spinner's declared
  // FALSE.
  EXPECT_EQ(HostControl::Rollouts()[1].enabled, (Enabled{{1, true}, {2, true}}));
  DestroyMParamMap2(map);
}

// The block is destroyed while its map is open; the map and its roll-out must both drop their
// pointer to it.
TEST_F(ParamMaps, AMapOutlivingItsBlockLetsGoOfIt) {
  IMtlParams editor;
  IParamMap2* map;
  {
    TestMtlPtr mtl = NewTestMtl();
    map = CreateMParamMap2(0, mtl->pblock, &editor, nullptr, nullptr, nullptr, nullptr, nullptr, "Base", 0);
    ASSERT_NE(map, nullptr);
  }
  // The map survives the block and can still be destroyed afterwards without touching it.
  EXPECT_EQ(map->GetParamBlock(), nullptr);
  EXPECT_EQ(HostControl::Rollouts()[0].block, nullptr);
  DestroyMParamMap2(map);
}

}  // namespace
