/*
 * Typed tests run one set of checks against both flake materials, comparing each with the class
 * descriptor, parameter block descriptor, texture slot names and roll-outs that its Expected
 * specialisation lists. The fixture attaches the plugin module, makes a fresh material and reads
 * its block 0, which every test then uses. MaterialInternals reaches the material's validity
 * intervals, built flag, flake maps and map size, so tests can set up and inspect state the public
 * interface hides. HostControl and KeloRenderControl record host and renderer calls that tests
 * clear and read back, and a KeloCore log collects renderer messages. Scene and chunk tests write
 * real files or buffers and load them back.
 */
#include "carpaint/flake_material.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>
#include <host/chunk_file.h>
#include <host/class_directory.h>
#include <host/scene_file.h>
#include <kelorender_control.h>
#include <win/resource_table.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "carpaint/class_descs.h"
#include "carpaint/flakes_mtl.h"
#include "carpaint/kelo_car_paint_mtl.h"
#include "carpaint/param_blocks.h"
#include "carpaint/test_material_internals.h"
#include "plugin/module.h"

namespace {

// What each material answers on its own.
template <class M>
struct Expected;

// The car paint material has twelve texture slots and five roll-outs, with map ids 0 to 4.
template <>
struct Expected<KeloCarPaintMtl> {
  static ClassDesc2& classDesc() { return carPaintClassDesc; }
  static ParamBlockDesc2& params() { return carPaintParamBlockDesc(); }
  // The order must follow the material's kTexmapSlots, because the tests compare entry i with
  // SubAnimName(i + 1) and GetSubTexmapSlotName(i). The strings are compared exactly, so each one
  // must match the material's spelling character for character.
  static std::vector<std::string> slotNames() {
    return {"base_color_texture",    "base_reflection_texture",  "basee_glossiness_texture",
            "flake_color_texture",   "flake_glossiness_texture", "flake_orientation_texture",
            "coat_color_texture",    "coat_strength_texture",    "coat_bump_texture",
            "coat_glossiness_texture", "environment_override_texture", "base_bump_texture"};
  }
  // Pairs of map id and title, in the order the dialog opens its roll-outs.
  static std::vector<std::pair<MapID, std::string>> rollouts() {
    return {{0, "Base layer parameters"}, {1, "Flake layer parameters"}, {2, "Coat layer parameters"},
            {3, "Options"}, {4, "Maps"}};
  }
};

// The flakes material keeps only the flake and environment slots, and has no roll-outs with map
// ids 0 or 2.
template <>
struct Expected<FlakesMtl> {
  static ClassDesc2& classDesc() { return flakesClassDesc; }
  static ParamBlockDesc2& params() { return flakesParamBlockDesc(); }
  static std::vector<std::string> slotNames() {
    return {"flake_color_texture", "flake_glossiness_texture", "flake_orientation_texture",
            "environment_override_texture"};
  }
  static std::vector<std::pair<MapID, std::string>> rollouts() {
    return {{1, "Flakes parameters"}, {3, "Options"}, {4, "Maps"}};
  }
};

// Deleter for unique_ptr, so host objects are released through their own DeleteThis and not
// through delete.
struct DeleteThis {
  void operator()(Animatable* object) const { object->DeleteThis(); }
};

template <class M>
class FlakeMaterialTest : public testing::Test {
 protected:
  using Internals = MaterialInternals<M>;

  void SetUp() override {
    // DllMain with DLL_PROCESS_ATTACH runs before each material is made, so module setup such as
    // hInstance, which the dialog test compares, is in place. ModuleOfAddress finds the module
    // that holds carPaintClassDesc.
    DllMain(ModuleOfAddress(&carPaintClassDesc), DLL_PROCESS_ATTACH, nullptr);
    material.reset(new M());
    block = material->GetParamBlock(0);
    // A null block stops the test here, because every test reads or writes it.
    ASSERT_NE(block, nullptr);
  }

  std::unique_ptr<M, DeleteThis> material;
  // Not owned: it belongs to the material and is valid only while material lives.
  IParamBlock2* block = nullptr;
};

using Materials = testing::Types<KeloCarPaintMtl, FlakesMtl>;
TYPED_TEST_SUITE(FlakeMaterialTest, Materials);

// Every value of two blocks of one descriptor is the same.
void expectSameValues(IParamBlock2* a, IParamBlock2* b) {
  // ASSERT_EQ in a void helper returns only from the helper, and the test goes on.
  ParamBlockDesc2* desc = a->GetDesc();
  ASSERT_EQ(desc, b->GetDesc());
  for (int i = 0; i < desc->Count(); ++i) {
    const ParamDef& def = desc->GetParamDefByIndex(i);
    SCOPED_TRACE(def.internalName);
    // Each declared type maps to one of four storage kinds, and any other kind fails, so a new
    // parameter type in a descriptor is noticed here. Texmap entries compare pointers, so two
    // blocks are equal only when they hold the same texture objects.
    switch (StorageOf(def.type)) {
      case ParamStorage::Float: EXPECT_EQ(a->GetFloat(def.id), b->GetFloat(def.id)); break;
      case ParamStorage::Int: EXPECT_EQ(a->GetInt(def.id), b->GetInt(def.id)); break;
      case ParamStorage::Point3: EXPECT_EQ(a->GetColor(def.id), b->GetColor(def.id)); break;
      case ParamStorage::Texmap: EXPECT_EQ(a->GetTexmap(def.id), b->GetTexmap(def.id)); break;
      default: FAIL() << "a parameter type the materials do not declare";
    }
  }
}

// Values unlike the defaults, for one parameter of each kind.
void changeSomeValues(IParamBlock2* block) {
  // All four ids exist in both descriptors: a Point3, a Float and two Int parameters, each set at
  // time 0. No Texmap parameter is touched.
  block->SetValue(pb_flake_color, 0, Color(0.9f, 0.1f, 0.2f));
  block->SetValue(pb_flake_glossiness, 0, 0.25f);
  block->SetValue(pb_flake_seed, 0, 77);
  block->SetValue(pb_double_sided, 0, 0);
}

TYPED_TEST(FlakeMaterialTest, AnswersAsItsClass) {
  ClassDesc2& desc = Expected<TypeParam>::classDesc();
  // The material must report its descriptor's class id, the material superclass and the
  // descriptor's class name, and its block must use this class's block descriptor.
  EXPECT_EQ(this->material->ClassID(), desc.ClassID());
  EXPECT_EQ(this->material->SuperClassID(), MATERIAL_CLASS_ID);
  MSTR name;
  this->material->GetClassName(name);
  EXPECT_EQ(name, desc.ClassName());
  EXPECT_EQ(this->block->GetDesc(), &Expected<TypeParam>::params());
}

// The block is the only reference and sub-animatable 0; the texture slots follow it.
TYPED_TEST(FlakeMaterialTest, BlockAndSlotsAreTheSubAnimatables) {
  TypeParam& m = *this->material;
  const std::vector<std::string> names = Expected<TypeParam>::slotNames();
  const int slots = static_cast<int>(names.size());
  // With twelve slots, NumSubs is 13. Sub 0 is the block, which is also reference 0, and subs 1 to
  // 12 are the textures. The textures map to reference -1 because they are held inside the block
  // and not as references.
  EXPECT_EQ(m.NumRefs(), 1);
  EXPECT_EQ(m.GetReference(0), this->block);
  EXPECT_EQ(m.NumParamBlocks(), 1);
  EXPECT_EQ(m.GetParamBlockByID(0), this->block);
  EXPECT_EQ(m.GetParamBlockByID(1), nullptr);
  EXPECT_EQ(m.NumSubTexmaps(), slots);
  EXPECT_EQ(m.NumSubs(), slots + 1);
  EXPECT_EQ(m.SubAnim(0), this->block);
  EXPECT_EQ(m.SubAnimName(0), "Params");
  EXPECT_EQ(m.SubNumToRefNum(0), 0);
  for (int i = 0; i < slots; ++i) {
    EXPECT_EQ(m.SubAnimName(i + 1), names[static_cast<size_t>(i)]);
    EXPECT_EQ(m.GetSubTexmapSlotName(i), names[static_cast<size_t>(i)]);
    EXPECT_EQ(m.SubNumToRefNum(i + 1), -1);
  }
  for (int outside : {-1, slots, slots + 5}) {
    EXPECT_EQ(m.GetSubTexmapSlotName(outside), "???");
    EXPECT_EQ(m.GetSubTexmap(outside), nullptr);
  }
}

TYPED_TEST(FlakeMaterialTest, SubTexturesLiveInTheBlock) {
  TypeParam& m = *this->material;
  const int slots = m.NumSubTexmaps();
  for (int i = 0; i < slots; ++i) {
    const TexmapSlot& slot = TypeParam::kTexmapSlots[i];
    // The texmap parameter of slot i must have sub-texture number i, so the block's numbering
    // agrees with the material's slot index.
    EXPECT_EQ(this->block->GetDesc()->GetParamDef(slot.texmap)->subTexNo, i);
    auto* texture = new CountingTexmap;
    m.SetSubTexmap(i, texture);
    EXPECT_EQ(m.GetSubTexmap(i), texture);
    EXPECT_EQ(m.SubAnim(i + 1), texture);
    // Setting slot i is seen three ways: through GetSubTexmap, through sub-animatable i + 1, and
    // through the block parameter itself.
    EXPECT_EQ(this->block->GetTexmap(slot.texmap), texture);
  }
  // Indices outside the table change nothing.
  auto* stray = new CountingTexmap;
  // Both indices lie just outside the table, and neither may land in a slot. The test deletes the
  // stray texture itself because no slot refers to it.
  m.SetSubTexmap(-1, stray);
  m.SetSubTexmap(slots, stray);
  for (int i = 0; i < slots; ++i) EXPECT_NE(m.GetSubTexmap(i), stray);
  delete stray;
}

// Storing a target as another reference (sub-animatable 1 or higher) must leave the block in place.
TYPED_TEST(FlakeMaterialTest, SettingAnotherReferenceKeepsTheBlock) {
  TypeParam& m = *this->material;
  CountingTexmap texture;
  // Indices 1 and 2 lie past the single reference and -1 lies before it, and none of them may
  // replace or drop the block.
  for (int i : {1, 2, -1}) {
    m.SetReference(i, &texture);
    EXPECT_EQ(m.GetReference(0), this->block);
    EXPECT_EQ(m.GetParamBlock(0), this->block);
    EXPECT_EQ(m.SubAnim(0), this->block);
  }
}

TYPED_TEST(FlakeMaterialTest, FlakeMapParametersEmptyBothIntervals) {
  using Internals = typename TestFixture::Internals;
  TypeParam& m = *this->material;
  // Each case gives a parameter id, whether it feeds the flake maps, and a setter with a value for
  // it. Seed, density, size, map size and filtering feed the maps. Colour, glossiness and subdivs
  // do not.
  const struct {
    ParamID id;
    bool flakeMaps;
    void (*change)(IParamBlock2*, ParamID);
  } cases[] = {
      {pb_flake_seed, true, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, 5); }},
      {pb_flake_density, true, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, 1.5f); }},
      {pb_flake_size, true, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, 0.75f); }},
      {pb_flake_map_size, true, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, 512); }},
      {pb_flake_filtering, true, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, 0); }},
      {pb_flake_color, false, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, Color(1.0f, 0.0f, 0.0f)); }},
      {pb_flake_glossiness, false, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, 0.5f); }},
      {pb_subdivs, false, [](IParamBlock2* b, ParamID id) { b->SetValue(id, 0, 16); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Interval valid = FOREVER;
    // Updating with a FOREVER interval first makes both validities non-empty, so the later checks
    // show that the change itself emptied them.
    m.Update(0, valid);
    ASSERT_FALSE(Internals::validity(m).Empty());
    ASSERT_FALSE(Internals::flakeMapValidity(m).Empty());
    // Setting the built flag to 1 lets the second Update show whether it clears the flag.
    Internals::builtFlag(m) = 1;
    // Earlier host calls are dropped so that only the change's own InvalidateUI calls are counted.
    HostControl::ClearRecords();

    c.change(this->block, c.id);
    EXPECT_TRUE(Internals::validity(m).Empty());
    EXPECT_EQ(Internals::flakeMapValidity(m).Empty(), c.flakeMaps);
    const auto invalidated = HostControl::InvalidateUICalls();
    // Each change makes exactly one call. It names this class's descriptors and the changed id,
    // with tab index -1, which refers to the whole parameter and not one tab entry.
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_EQ(invalidated[0].classDesc, &Expected<TypeParam>::classDesc());
    EXPECT_EQ(invalidated[0].blockDesc, &Expected<TypeParam>::params());
    EXPECT_EQ(invalidated[0].id, c.id);
    EXPECT_EQ(invalidated[0].tabIndex, -1);

    // Only a lapsed flake-map validity has the maps built again.
    m.Update(0, valid);
    // For a flake-map parameter, the second Update finds flakeMapValidity empty and resets the
    // built flag to 0. Any other parameter leaves the flag at 1.
    EXPECT_EQ(Internals::builtFlag(m), c.flakeMaps ? 0 : 1);
  }
}

TYPED_TEST(FlakeMaterialTest, ParameterDialogShowsTheRollouts) {
  TypeParam& m = *this->material;
  HostControl::ClearRecords();
  // The material's address, cast to HWND, is only a distinct value to compare with each roll-out's
  // parent.
  HWND editor = reinterpret_cast<HWND>(&m);
  IMtlParams editorParams;
  ParamDlg* dialog = m.CreateParamDlg(editor, &editorParams);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->ClassID(), m.ClassID());
  EXPECT_EQ(dialog->GetThing(), &m);
  // Making the dialog must leave no renderer templates live.
  EXPECT_EQ(KeloRenderControl::LiveTemplates(), 0);

  const auto expected = Expected<TypeParam>::rollouts();
  auto rollouts = HostControl::Rollouts();
  ASSERT_EQ(rollouts.size(), expected.size());
  for (size_t i = 0; i < rollouts.size(); ++i) {
    SCOPED_TRACE(expected[i].second);
    // Each roll-out opens with the shared block, the editor's params, the module instance and the
    // editor as parent. Every one has a template, flags 0, no dialog proc of its own and category
    // 4000.
    EXPECT_TRUE(rollouts[i].open);
    EXPECT_EQ(rollouts[i].mapId, expected[i].first);
    EXPECT_EQ(rollouts[i].title, expected[i].second);
    EXPECT_EQ(rollouts[i].block, this->block);
    EXPECT_EQ(rollouts[i].materialParams, &editorParams);
    EXPECT_EQ(rollouts[i].instance, hInstance);
    EXPECT_EQ(rollouts[i].parent, editor);
    EXPECT_TRUE(rollouts[i].hadTemplate);
    EXPECT_EQ(rollouts[i].rollupFlags, 0u);
    EXPECT_EQ(rollouts[i].dialogProc, nullptr);
    EXPECT_EQ(rollouts[i].category, 4000);
  }

  // A texture change refreshes its button on the open texture roll-out.
  auto* texture = new CountingTexmap;
  m.SetSubTexmap(0, texture);
  rollouts = HostControl::Rollouts();
  // Setting slot 0 makes the last roll-out, Maps, record one invalidation: slot 0's texmap
  // parameter at tab index 0.
  const std::vector<std::pair<ParamID, int>> refreshed = {{TypeParam::kTexmapSlots[0].texmap, 0}};
  EXPECT_EQ(rollouts.back().invalidated, refreshed);

  // The dialog moves to another material's block, and closes every roll-out when deleted.
  std::unique_ptr<TypeParam, DeleteThis> other(new TypeParam());
  // SetThing must rebind every roll-out to the other material's block. The later DeleteThis must
  // close them all, and this is checked while other still exists.
  dialog->SetThing(other.get());
  EXPECT_EQ(dialog->GetThing(), other.get());
  for (const auto& rollout : HostControl::Rollouts()) EXPECT_EQ(rollout.block, other->GetParamBlock(0));
  dialog->DeleteThis();
  for (const auto& rollout : HostControl::Rollouts()) EXPECT_FALSE(rollout.open);
}

// The descriptor is handed to the renderer before the first block of its class, never again.
TYPED_TEST(FlakeMaterialTest, DescriptorGoesToTheRendererOnce) {
  // The fixture has already made one material, so making a second one must not hand the descriptor
  // to the renderer again. The count over both stays 1.
  std::unique_ptr<TypeParam, DeleteThis> second(new TypeParam());
  EXPECT_EQ(KeloRenderControl::InitPBlockDescCalls(&Expected<TypeParam>::params()), 1);
}

TYPED_TEST(FlakeMaterialTest, CloneCopiesBlockAndBaseData) {
  using Internals = typename TestFixture::Internals;
  TypeParam& m = *this->material;
  changeSomeValues(this->block);
  m.SetName("bonnet");
  Interval valid = FOREVER;
  m.Update(0, valid);
  // The original has current validities and the built flag at 1. The copy must start with both
  // validities empty and the flag at 0, so it builds its own maps instead of taking the original's
  // state.
  Internals::builtFlag(m) = 1;

  RemapDir remap;
  // A Clone result that is not of this material type casts to null and fails the ASSERT that
  // follows.
  std::unique_ptr<TypeParam, DeleteThis> copy(dynamic_cast<TypeParam*>(m.Clone(remap)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "bonnet");
  IParamBlock2* copiedBlock = copy->GetParamBlock(0);
  ASSERT_NE(copiedBlock, nullptr);
  EXPECT_NE(copiedBlock, this->block);
  expectSameValues(this->block, copiedBlock);
  EXPECT_TRUE(Internals::validity(*copy).Empty());
  EXPECT_TRUE(Internals::flakeMapValidity(*copy).Empty());
  EXPECT_EQ(Internals::builtFlag(*copy), 0);
}

TYPED_TEST(FlakeMaterialTest, ResetRestoresTheDefaults) {
  using Internals = typename TestFixture::Internals;
  TypeParam& m = *this->material;
  // A material made before any change supplies the default values to compare with.
  std::unique_ptr<TypeParam, DeleteThis> fresh(new TypeParam());
  changeSomeValues(this->block);
  Interval valid = FOREVER;
  m.Update(0, valid);
  Internals::builtFlag(m) = 1;

  // Reset restores the defaults in the same block that this->block still points to, and it clears
  // the validities and the built flag.
  m.Reset();
  expectSameValues(this->block, fresh->GetParamBlock(0));
  EXPECT_TRUE(Internals::validity(m).Empty());
  EXPECT_TRUE(Internals::flakeMapValidity(m).Empty());
  EXPECT_EQ(Internals::builtFlag(m), 0);
}

TYPED_TEST(FlakeMaterialTest, InterfaceQueriesAnswerPartsOfTheMaterial) {
  TypeParam& m = *this->material;
  // Each known id must answer the matching base-class pointer of the same object, which can differ
  // in address under multiple inheritance. An id the material does not know must give the same
  // answer as Mtl::GetInterface.
  EXPECT_EQ(m.GetInterface(0x13072005u), static_cast<KUtils::KRenderMtl*>(&m));
  EXPECT_EQ(m.GetInterface(ULONG(I_SUBMAP)), static_cast<ISubMap*>(&m));
  EXPECT_EQ(m.GetInterface(0x2f96f73u), static_cast<Mtl*>(&m));
  EXPECT_EQ(m.GetInterface(0x66b073eau), static_cast<Mtl*>(&m));
  EXPECT_EQ(m.GetInterface(0x12345u), m.Mtl::GetInterface(0x12345u));
}

TYPED_TEST(FlakeMaterialTest, HostColourQueriesAnswerNothingButTheDiffuse) {
  TypeParam& m = *this->material;
  const Color black(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(m.GetAmbient(), black);
  EXPECT_EQ(m.GetSpecular(), black);
  EXPECT_EQ(m.GetShininess(), 0.0f);
  EXPECT_EQ(m.GetShinStr(), 0.0f);
  EXPECT_EQ(m.GetXParency(), 0.0f);
  // Full white and full shininess passed to the host colour setters must change no block
  // parameter, as a comparison with a fresh material shows.
  std::unique_ptr<TypeParam, DeleteThis> fresh(new TypeParam());
  m.SetDiffuse(Color(1.0f, 1.0f, 1.0f), 0);
  m.SetAmbient(Color(1.0f, 1.0f, 1.0f), 0);
  m.SetSpecular(Color(1.0f, 1.0f, 1.0f), 0);
  m.SetShininess(1.0f, 0);
  expectSameValues(this->block, fresh->GetParamBlock(0));
}

// A context that wants no texture evaluation gets the all-zero record, whatever the material holds.
TYPED_TEST(FlakeMaterialTest, ContextWithoutTexturesGetsTheZeroRecord) {
  using Internals = typename TestFixture::Internals;
  TypeParam& m = *this->material;
  std::vector<CountingTexmap*> textures;
  // One counting texture goes in every slot, so any sampling during the record would show up in a
  // counter.
  for (int i = 0; i < m.NumSubTexmaps(); ++i) {
    textures.push_back(new CountingTexmap);
    m.SetSubTexmap(i, textures.back());
  }
  changeSomeValues(this->block);
  Interval valid = FOREVER;
  m.Update(0, valid);

  KUtils::KeloContext rc;
  KUtils::KeloShadeContext sc(rc, nullptr, 0);
  // RC_NO_TEXTURES is set together with RC_REFLECTION. The record must still be the zero record.
  rc.flags = KUtils::RC_NO_TEXTURES | KUtils::RC_REFLECTION;
  const CarPaintShadingParams p = Internals::record(m, rc);
  const KUtils::Color black(0.0f);
  EXPECT_EQ(p.baseColor, black);
  EXPECT_EQ(p.flakeColor, black);
  EXPECT_EQ(p.coatColor, black);
  for (float value : {p.baseReflection, p.baseGlossiness, p.flakeGlossiness, p.flakeOrientation, p.coatStrength,
                      p.cutoffThreshold})
    EXPECT_EQ(value, 0.0f);
  for (int value : {p.subdivs, p.reflectionFlags, p.doubleSided, p.flakeMappingType, p.flakeMapChannel,
                    p.environmentPriority})
    EXPECT_EQ(value, 0);
  // The zero record is not all zeros: it has a flake scale of 0.01 and a coat glossiness of 1.
  EXPECT_EQ(p.flakeScale, 0.01f);
  EXPECT_EQ(p.coatGlossiness, 1.0f);
  EXPECT_EQ(p.environmentOverride, nullptr);
  EXPECT_EQ(p.coatBumpNormal, KUtils::Vector());
  EXPECT_EQ(p.baseBumpNormal, KUtils::Vector());
  EXPECT_EQ(p.coatBumpMode, CarPaintShadingParams::noBump);
  EXPECT_EQ(p.baseBumpMode, CarPaintShadingParams::noBump);
  // An evaluation count of zero on every texture shows that no texture was sampled.
  for (const CountingTexmap* texture : textures) EXPECT_EQ(texture->evaluations, 0);
}

// The maps are built at a frame's begin, and again only after a flake-map parameter changed. A texel the test marks
// in the built maps shows whether they were built again.
TYPED_TEST(FlakeMaterialTest, FlakeMapsAreRebuiltOnlyForTheirParameters) {
  using Internals = typename TestFixture::Internals;
  TypeParam& m = *this->material;
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer(core, 2);
  // 32 is a size the failed-build test shows can be built.
  this->block->SetValue(pb_flake_map_size, 0, 32);
  const struct {
    const char* what;
    void (*change)(IParamBlock2*);
    bool rebuilt;
  } cases[] = {
      {"flake colour", [](IParamBlock2* b) { b->SetValue(pb_flake_color, 0, Color(1.0f, 0.0f, 0.0f)); }, false},
      {"flake glossiness", [](IParamBlock2* b) { b->SetValue(pb_flake_glossiness, 0, 0.2f); }, false},
      {"flake seed", [](IParamBlock2* b) { b->SetValue(pb_flake_seed, 0, 9); }, true},
      {"flake density", [](IParamBlock2* b) { b->SetValue(pb_flake_density, 0, 2.0f); }, true},
  };
  // A rebuild rewrites level 0, so after a rebuild texel (0, 0) no longer carries this alpha.
  const KUtils::AColor marker(0.0f, 0.0f, 0.0f, 0.8f);  // no build writes an alpha between 0 and 1 into level 0
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Interval valid = FOREVER;
    m.Update(0, valid);
    m.frameBegin(0, &renderer);
    KUtils::FlakesMap& maps = Internals::maps(m);
    ASSERT_TRUE(maps.built());
    EXPECT_EQ(Internals::builtFlag(m), 1);
    maps.maps()[0]->setTexel(0, 0, marker);
    // The alpha is read back after writing, so the comparison does not depend on how the map
    // stores 0.8.
    const float markedAlpha = maps.maps()[0]->getTexel(0, 0).a;

    c.change(this->block);
    m.Update(0, valid);
    m.frameBegin(0, &renderer);
    ASSERT_TRUE(maps.built());
    // The alpha differs from the marked value exactly when the maps were built again.
    EXPECT_EQ(maps.maps()[0]->getTexel(0, 0).a != markedAlpha, c.rebuilt);
  }
  // Across all four cases, building the maps must log no warning.
  EXPECT_TRUE(core.getLog()->warnings().empty());
}

// A build that fails tells the log once and leaves no maps; the next frame tries again.
TYPED_TEST(FlakeMaterialTest, FailedFlakeMapBuildWarnsAndLeavesNoMaps) {
  using Internals = typename TestFixture::Internals;
  TypeParam& m = *this->material;
  m.SetName("hood");
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer(core, 2);
  Interval valid = FOREVER;
  m.Update(0, valid);
  // Map size 3 is written after Update, so frameBegin uses it as set here and does not take it
  // from the block.
  Internals::mapSize(m) = 3;  // no cell fits
  m.frameBegin(0, &renderer);
  EXPECT_FALSE(Internals::maps(m).built());
  EXPECT_EQ(Internals::builtFlag(m), 0);
  // The warning names the material and ends with a newline.
  EXPECT_EQ(core.getLog()->warnings(),
            std::vector<std::string>{"Flake maps for material \"hood\" could not be built: it renders without flakes\n"});

  // The next frameBegin tries again at size 32 and builds the maps, and no second warning is
  // added, so the count stays 1.
  Internals::mapSize(m) = 32;
  m.frameBegin(0, &renderer);
  EXPECT_TRUE(Internals::maps(m).built());
  EXPECT_EQ(Internals::builtFlag(m), 1);
  EXPECT_EQ(core.getLog()->warnings().size(), 1u);
}

TYPED_TEST(FlakeMaterialTest, FrameEndTellsTheFlakeMapMemory) {
  using Internals = typename TestFixture::Internals;
  TypeParam& m = *this->material;
  m.SetName("hood");
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer(core, 2);
  // frameEnd with a null renderer must log nothing. With a renderer but no maps built, it logs the
  // line with 0 MB.
  m.frameEnd(nullptr);
  m.frameEnd(&renderer);
  this->block->SetValue(pb_flake_filtering, 0, 1);
  // Filtering with a 512 map size makes the maps take at least one MB, which the ASSERT_GT
  // requires.
  this->block->SetValue(pb_flake_map_size, 0, 512);
  Interval valid = FOREVER;
  m.Update(0, valid);
  m.frameBegin(0, &renderer);
  m.frameEnd(&renderer);

  const KUtils::FlakesMap& maps = Internals::maps(m);
  // Shifting right by 20 converts bytes to whole MB, rounding down: 3.5 MB of maps shows as 3.
  ASSERT_GT(maps.mapMemory() >> 20, 0u);
  const std::string built = "Flake maps for material \"hood\" take " + std::to_string(maps.mapMemory() >> 20) +
                            " MB, memory used for building the maps is " + std::to_string(maps.buildMemory() >> 20) +
                            " MB";
  const std::vector<std::string> expected = {
      "Flake maps for material \"hood\" take 0 MB, memory used for building the maps is 0 MB", built};
  EXPECT_EQ(core.getLog()->lines(), expected);
}

// The scene file: a path under the tests' scratch folder.
std::string scenePath(const std::string& name) {
  // KELO_TEST_TMP, when set, replaces the system temp folder. The folder is created if it is
  // missing.
  const char* tmp = std::getenv("KELO_TEST_TMP");
  const std::filesystem::path folder = tmp ? tmp : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

std::vector<char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The whole file is read as raw bytes. A file that cannot be opened gives an empty vector.
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TYPED_TEST(FlakeMaterialTest, SceneRoundTripThroughAFile) {
  // Registering the class descriptor lets LoadScene make a material of this class from the file.
  ClassDirectory::Instance().Add(&Expected<TypeParam>::classDesc());
  TypeParam& m = *this->material;
  changeSomeValues(this->block);
  m.SetName("door");
  m.SetGBufID(3);
  // Each class gets its own file name, so the two typed runs never share a scene file.
  const std::string path = scenePath(std::string("scene-") + Expected<TypeParam>::classDesc().ClassName());
  std::string error;
  ASSERT_EQ(SaveScene(path, {&m}, &error), IO_OK) << error;

  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(path, roots, &error), IO_OK) << error;
  ASSERT_EQ(roots.size(), 1u);
  auto* loaded = dynamic_cast<TypeParam*>(roots[0].get());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetName(), "door");
  EXPECT_EQ(loaded->GetGBufID(), 3u);
  expectSameValues(this->block, loaded->GetParamBlock(0));

  // A file cut short anywhere fails to load, cleanly.
  const std::vector<char> bytes = fileBytes(path);
  // Every seventh length is tried, starting with the empty file and stopping below the full size.
  // Each must return IO_ERROR and add no root.
  for (size_t keep = 0; keep < bytes.size(); keep += 7) {
    const std::string cut = scenePath("scene-cut");
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(keep));
    std::vector<SceneObject> none;
    EXPECT_EQ(LoadScene(cut, none, &error), IO_ERROR) << keep;
    EXPECT_TRUE(none.empty());
  }
  ClassDirectory::Instance().Remove(&Expected<TypeParam>::classDesc());
}

// The material's own data holds its base data chunk among others it does not know.
TYPED_TEST(FlakeMaterialTest, UnknownChunksAreSkipped) {
  ChunkFileWriter writer;
  // One unknown chunk goes before the material's data and one empty unknown chunk goes after it.
  // Load must skip both and still read the name from the material's own chunk.
  writer.BeginChunk(0x2222);
  ULONG written = 0;
  writer.Write("xyz", 3, &written);
  writer.EndChunk();
  TypeParam& m = *this->material;
  m.SetName("roof");
  ASSERT_EQ(m.Save(&writer), IO_OK);
  writer.BeginChunk(0x4001);
  writer.EndChunk();

  ChunkFileReader reader(writer.Bytes());
  std::unique_ptr<TypeParam, DeleteThis> loaded(new TypeParam());
  EXPECT_EQ(loaded->Load(&reader), IO_OK);
  EXPECT_EQ(loaded->GetName(), "roof");
}

}  // namespace
