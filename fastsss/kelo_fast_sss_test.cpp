/*
 * Tests for the fast subsurface-scattering material: its parameter block is checked row by row
 * against a table, then the library exports, the defaults, how Update turns block values into the
 * renderer's parameters, the viewport colour, the sub-texture slots, the per-render registration
 * of the two maps, the roll-out and the BSDF set-up. Most tests build a fresh material with
 * newMaterial; the BSDF test shades a point of a slab scene and then traces it forward with and
 * without textures.
 */
#include "fastsss/kelo_fast_sss.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>

#include <vector>

#include "fastsss/param_block.h"
#include "fastsss/test_scene.h"
#include "platform/host/param_def_values.h"
#include "platform/host/test_texmap.h"
#include "plugin/exports.h"

namespace {

using fastsss_test::newMaterial;

// One expected parameter, compared field by field with the block's ParamDef at the same index.
// With control set to kNone the row has no roll-out control, and editType and scale are not
// checked.
struct ExpectedParam {
  ParamID id;
  const char* name;
  ParamType2 type;
  bool animatable;
  std::vector<float> defaultValue;  // float, int or colour; empty for a texture map
  std::vector<float> range;         // empty without one
  int control;                      // -1: no roll-out control
  int editType;
  float scale;
  int subTexNo;
};

// The control value of a parameter without a roll-out control; it must differ from every real
// control type, because the test compares hasUI against it.
constexpr int kNone = -1;

// The block in declaration order.
const std::vector<ExpectedParam> kParams = {
    {20, "prepass_rate", TYPE_INT, false, {-1}, {-100, 100}, TYPE_SPINNER, EDITTYPE_INT, 1.0f, -1},
    {27, "interpolation_samples", TYPE_INT, false, {128}, {1, 1000}, TYPE_SPINNER, EDITTYPE_INT, 1.0f, -1},
    {19, "diffuse_roughness", TYPE_FLOAT, false, {0.25f}, {0.0f, 0.999f}, TYPE_SPINNER, EDITTYPE_FLOAT, 0.1f, -1},
    {0, "shallow_radius", TYPE_WORLD, true, {5.0f}, {0.0f, 1e9f}, TYPE_SPINNER, EDITTYPE_UNIVERSE, 0.1f, -1},
    {2, "shallow_color", TYPE_RGBA, false, {0.616f, 0.584f, 0.357f}, {}, TYPE_COLORSWATCH, 0, 0.0f, -1},
    {12, "deep_radius", TYPE_WORLD, true, {10.0f}, {0.0f, 1e9f}, TYPE_SPINNER, EDITTYPE_UNIVERSE, 0.1f, -1},
    {13, "deep_color", TYPE_RGBA, false, {0.8f, 0.0f, 0.0f}, {}, TYPE_COLORSWATCH, 0, 0.0f, -1},
    {21, "backscatter_depth", TYPE_WORLD, false, {0.0f}, {0.0f, 1e6f}, TYPE_SPINNER, EDITTYPE_UNIVERSE, 1.0f, -1},
    {22, "back_radius", TYPE_WORLD, true, {10.0f}, {0.0f, 1e9f}, TYPE_SPINNER, EDITTYPE_UNIVERSE, 0.1f, -1},
    {23, "back_color", TYPE_RGBA, false, {1.0f, 0.0f, 0.0f}, {}, TYPE_COLORSWATCH, 0, 0.0f, -1},
    {11, "color_multiplier", TYPE_FLOAT, false, {1.0f}, {1e-6f, 1e6f}, kNone, 0, 0.0f, -1},
    {14, "deep_filter_multiplier", TYPE_FLOAT, false, {1.0f}, {1e-6f, 1e6f}, kNone, 0, 0.0f, -1},
    {1, "subdivs", TYPE_INT, true, {8}, {1, 1000000}, kNone, 0, 0.0f, -1},
    {7, "bias", TYPE_FLOAT, true, {0.0f}, {-1e9f, 1e9f}, kNone, 0, 0.0f, -1},
    {6, "trace_depth", TYPE_FLOAT, true, {1.0f}, {0.0f, 1e9f}, kNone, 0, 0.0f, -1},
    {8, "shallow_texmap", TYPE_TEXMAP, false, {}, {}, TYPE_TEXMAPBUTTON, 0, 0.0f, 1},
    {9, "shallow_texmap_on", TYPE_BOOL, false, {1}, {}, TYPE_SINGLECHECKBOX, 0, 0.0f, -1},
    {10, "shallow_texmap_multiplier", TYPE_FLOAT, true, {100.0f}, {0.0f, 100.0f}, TYPE_SPINNER, EDITTYPE_FLOAT, 1.0f,
     -1},
    {15, "deep_texmap", TYPE_TEXMAP, false, {}, {}, TYPE_TEXMAPBUTTON, 0, 0.0f, 2},
    {16, "deep_texmap_on", TYPE_BOOL, false, {1}, {}, TYPE_SINGLECHECKBOX, 0, 0.0f, -1},
    {17, "deep_texmap_multiplier", TYPE_FLOAT, true, {100.0f}, {0.0f, 100.0f}, TYPE_SPINNER, EDITTYPE_FLOAT, 1.0f, -1},
    {24, "back_texmap", TYPE_TEXMAP, false, {}, {}, TYPE_TEXMAPBUTTON, 0, 0.0f, 3},
    {25, "back_texmap_on", TYPE_BOOL, false, {1}, {}, TYPE_SINGLECHECKBOX, 0, 0.0f, -1},
    {26, "back_texmap_multiplier", TYPE_FLOAT, true, {100.0f}, {0.0f, 100.0f}, TYPE_SPINNER, EDITTYPE_FLOAT, 1.0f, -1},
    {3, "bump", TYPE_TEXMAP, false, {}, {}, kNone, 0, 0.0f, 0},
    {4, "bump_on", TYPE_BOOL, false, {1}, {}, kNone, 0, 0.0f, -1},
    {5, "bump_multiplier", TYPE_FLOAT, true, {30.0f}, {0.0f, 100.0f}, kNone, 0, 0.0f, -1},
    {18, "algorithm", TYPE_INT, false, {1}, {0, 1}, kNone, 0, 0.0f, -1},
};

// Every parameter in declaration order; the 29 control ids run from 100 to 128, two for a spinner.
TEST(KeloFastSSSBlock, ParametersAsDocumented) {
  // The table is indexed by position, so its order must follow the block's declaration order and
  // not the ids, which are not sequential.
  const ParamBlockDesc2& desc = fastSSSParamBlockDesc();
  ASSERT_TRUE(desc.IsValid()) << desc.Error();
  EXPECT_EQ(desc.ID, 0);
  EXPECT_EQ(desc.int_name, "SkeletonTexmap parameters");
  EXPECT_EQ(desc.flags, 6);
  EXPECT_EQ(desc.ref_no, 0);
  EXPECT_EQ(desc.cd, &keloFastSSSClassDesc);
  ASSERT_EQ(desc.Count(), int(kParams.size()));
  // The next expected control id. Each parameter with a control takes the next one, and a spinner
  // takes a second; the 19 parameters with controls need 29 ids in all, so the count ends at 129.
  int controlId = 100;
  for (int i = 0; i < desc.Count(); ++i) {
    const ExpectedParam& row = kParams[size_t(i)];
    const ParamDef& def = desc.GetParamDefByIndex(i);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(def.id, row.id);
    EXPECT_EQ(def.internalName, row.name);
    EXPECT_EQ(def.type, row.type);
    EXPECT_EQ(def.flags, row.animatable ? P_ANIMATABLE : 0);
    EXPECT_EQ(defaultOf(def), row.defaultValue);
    EXPECT_EQ(rangeOf(def), row.range);
    EXPECT_EQ(def.subTexNo, row.subTexNo);
    // Asserted, not expected, so that a parameter with no UI does not go on to have its ui fields
    // read.
    ASSERT_EQ(def.hasUI, row.control != kNone);
    if (row.control == kNone) continue;
    EXPECT_EQ(def.ui.controlType, row.control);
    // A control's first id; only a spinner adds a second id and has its edit type and scale
    // checked.
    std::vector<int> ids{controlId++};
    if (row.control == TYPE_SPINNER) {
      ids.push_back(controlId++);
      EXPECT_EQ(def.ui.editType, row.editType);
      EXPECT_EQ(def.ui.scale, row.scale);
    }
    EXPECT_EQ(def.ui.controlIds, ids);
  }
  EXPECT_EQ(controlId, 129);
}

// Only index 0 gives the class descriptor; an index past the end or a negative one gives null.
TEST(KeloFastSSSLibrary, OneClassForTheRendererAlone) {
  EXPECT_STREQ(LibDescription(), "KeloFastSSS plugin");
  EXPECT_EQ(LibNumberClasses(), 1);
  EXPECT_EQ(LibClassDesc(0), &keloFastSSSClassDesc);
  EXPECT_EQ(LibClassDesc(1), nullptr);
  EXPECT_EQ(LibClassDesc(-1), nullptr);
  EXPECT_EQ(LibVersion(), kLibVersion);
  EXPECT_STREQ(keloFastSSSClassDesc.ClassName(), "KeloFastSSS");
  EXPECT_EQ(keloFastSSSClassDesc.ClassID(), Class_ID(0x5c007c6f, 0x10cd7b63));
  EXPECT_EQ(keloFastSSSClassDesc.SuperClassID(), SClass_ID(MATERIAL_CLASS_ID));
  EXPECT_STREQ(keloFastSSSClassDesc.InternalName(), "SkeletonTexmap");
  EXPECT_STREQ(keloFastSSSClassDesc.Category(), "");
}

// Scalars are checked against literal defaults, while the per-slot switches and multipliers are
// checked against a default-constructed FastSSSParams, whose values the last two checks pin down.
void expectDefaults(const FastSSSParams& p) {
  const FastSSSParams defaults;
  EXPECT_EQ(p.traceDepth, 1.0f);
  EXPECT_EQ(p.subdivs, 8);
  EXPECT_EQ(p.shallowRadius, 5.0f);
  EXPECT_EQ(p.deepRadius, 10.0f);
  EXPECT_EQ(p.backRadius, 10.0f);
  EXPECT_EQ(p.shallowColor, KUtils::Color(0.616f, 0.584f, 0.357f));
  EXPECT_EQ(p.deepColor, KUtils::Color(0.8f, 0.0f, 0.0f));
  EXPECT_EQ(p.backColor, KUtils::Color(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(p.colorExponent, 1.0f);
  EXPECT_EQ(p.radiusExponent, 1.0f);
  EXPECT_EQ(p.diffuseRoughness, 0.25f);
  EXPECT_EQ(p.algorithm, kFastAlgorithm);
  EXPECT_EQ(p.backscatterDepth, 0.0f);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    EXPECT_EQ(p.textures[slot], nullptr);
    EXPECT_EQ(p.on[slot], defaults.on[slot]);
    EXPECT_FLOAT_EQ(p.multipliers[slot], defaults.multipliers[slot]);
  }
  // The block's bump multiplier of 30 and texture multipliers of 100 come out divided by 100, as
  // 0.3 and 1.0.
  EXPECT_FLOAT_EQ(defaults.multipliers[kBumpSlot], 0.3f);
  EXPECT_EQ(defaults.multipliers[kShallowSlot], 1.0f);
}

// Before its first Update (a clone's too) the material holds the block's defaults, as it does after one.
TEST(KeloFastSSSMaterial, StartsAtTheDefaults) {
  // The material's parameters are read from the block only by Update, so the parameters copied
  // into a clone are the defaults until the clone's own Update reads subdivs 3 from its block.
  auto material = newMaterial();
  expectDefaults(material->params());
  Interval valid = FOREVER;
  material->Update(0, valid);
  expectDefaults(material->params());
  material->GetParamBlock(0)->SetValue(pb_subdivs, 0, 3);
  material->Update(0, valid);
  RemapDir remap;
  auto* clone = static_cast<KeloFastSSS*>(material->Clone(remap));
  expectDefaults(clone->params());
  clone->Update(0, valid);
  EXPECT_EQ(clone->params().subdivs, 3);
  clone->DeleteThis();
}

// The block values set below are expected to arrive in the parameters as follows: bias -3 gives
// the radius exponent 1 / (1 + 3) = 0.25, a multiplier of 50 gives 0.5, and algorithm 0 is the
// "Naive" one.
TEST(KeloFastSSSMaterial, UpdateReadsTheBlock) {
  auto material = newMaterial();
  IParamBlock2* pb = material->GetParamBlock(0);
  auto* shallow = new ConstantTexmap;
  auto* back = new ConstantTexmap;
  // Sub-texture 1 is the shallow colour's slot and 3 the back colour's, as the slot-name test
  // lists them.
  material->SetSubTexmap(1, shallow);
  material->SetSubTexmap(3, back);
  pb->SetValue(pb_bias, 0, -3.0f);
  pb->SetValue(pb_shallow_texmap_multiplier, 0, 50.0f);
  pb->SetValue(pb_back_texmap_multiplier, 0, 0.0f);  // switches its texture off
  pb->SetValue(pb_backscatter_depth, 0, 4.0f);
  pb->SetValue(pb_algorithm, 0, 0);
  pb->SetValue(pb_color_multiplier, 0, 2.0f);
  Interval valid = FOREVER;
  material->Update(0, valid);
  const FastSSSParams& p = material->params();
  EXPECT_EQ(p.radiusExponent, 0.25f);
  EXPECT_EQ(p.textures[kShallowSlot], shallow);
  EXPECT_EQ(p.multipliers[kShallowSlot], 0.5f);
  EXPECT_EQ(p.textures[kBackSlot], nullptr);
  EXPECT_EQ(p.on[kBackSlot], 0);
  EXPECT_EQ(p.backscatterDepth, 4.0f);
  EXPECT_EQ(p.algorithm, kNaiveAlgorithm);
  // The colour_multiplier value arrives as the colour exponent.
  EXPECT_EQ(p.colorExponent, 2.0f);
}

// s + (1 - s) d of the two colours at time 0: a white shallow colour is white whatever the deep one.
TEST(KeloFastSSSMaterial, ViewportColourIsShallowOverDeep) {
  // Worked through the middle case: red is 0.5 + 0.5 * 0.5 = 0.75, green 0 + 1 * 1 = 1, and blue
  // 0.25 + 0.75 * 0 = 0.25.
  const struct { Color s, d, expected; } cases[] = {
      {{1.0f, 1.0f, 1.0f}, {0.8f, 0.0f, 0.3f}, {1.0f, 1.0f, 1.0f}},
      {{0.5f, 0.0f, 0.25f}, {0.5f, 1.0f, 0.0f}, {0.75f, 1.0f, 0.25f}},
      {{0.0f, 0.0f, 0.0f}, {0.2f, 0.4f, 0.6f}, {0.2f, 0.4f, 0.6f}},
  };
  auto material = newMaterial();
  for (const auto& c : cases) {
    material->GetParamBlock(0)->SetValue(pb_shallow_color, 0, c.s);
    material->GetParamBlock(0)->SetValue(pb_deep_color, 0, c.d);
    // GetDiffuse is called with no Update in between, so it reads the block directly.
    const Color v = material->GetDiffuse();
    EXPECT_FLOAT_EQ(v.r, c.expected.r);
    EXPECT_FLOAT_EQ(v.g, c.expected.g);
    EXPECT_FLOAT_EQ(v.b, c.expected.b);
  }
  // The other viewport values are black or zero whatever the colours are.
  EXPECT_EQ(material->GetAmbient(), Color(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(material->GetSpecular(), Color(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(material->GetShininess(), 0.0f);
  EXPECT_EQ(material->GetXParency(), 0.0f);
}

TEST(KeloFastSSSMaterial, FourSubTexturesByTheirParameters) {
  auto material = newMaterial();
  // The slot order: bump, shallow, deep, back; each slot is stored in its block parameter.
  const ParamID params[] = {pb_bump, pb_shallow_texmap, pb_deep_texmap, pb_back_texmap};
  const char* const names[] = {"Bump", "Shallow color", "Deep color", "Back color"};
  EXPECT_EQ(material->NumSubTexmaps(), 4);
  for (int i = 0; i < 4; ++i) {
    auto* texture = new ConstantTexmap;
    material->SetSubTexmap(i, texture);
    EXPECT_EQ(material->GetParamBlock(0)->GetTexmap(params[i], 0), texture);
    EXPECT_EQ(material->GetSubTexmap(i), texture);
    EXPECT_EQ(std::string(material->GetSubTexmapSlotName(i).data()), names[i]);
  }
  // The indices just outside the four slots get an empty name, and index 4 gets no texture.
  for (int i : {-1, 4})
    EXPECT_EQ(std::string(material->GetSubTexmapSlotName(i).data()), "") << i;
  EXPECT_EQ(material->GetSubTexmap(4), nullptr);
}

// Only the "Fast" algorithm registers its two maps and asks for a prepass; the handles go with the render.
TEST(KeloFastSSSMaterial, RenderBeginRegistersTheMapsForFast) {
  for (int algorithm : {kNaiveAlgorithm, kFastAlgorithm}) {
    auto material = newMaterial();
    material->GetParamBlock(0)->SetValue(pb_algorithm, 0, algorithm);
    // The prepass rate -2 should arrive as both the low and the high rate of the registered light
    // map.
    material->GetParamBlock(0)->SetValue(pb_prepass_rate, 0, -2);
    Interval valid = FOREVER;
    material->Update(0, valid);
    KUtils::KeloCore core;
    // A renderer with 3 threads; the light map takes that thread count whatever the algorithm.
    KUtils::KeloRenderer renderer(core, 3);
    material->renderBegin(0, &renderer);
    const bool fast = algorithm == kFastAlgorithm;
    // Handles are given in registration order, light map 0 and back-scatter map 1; -1 means none
    // is registered.
    EXPECT_EQ(material->lightMap().handle, fast ? 0 : -1);
    EXPECT_EQ(material->backScatterMap().handle, fast ? 1 : -1);
    EXPECT_EQ(material->lightMap().numThreads, 3);
    EXPECT_EQ(core.irradianceMaps().ownerCount(), fast ? 2 : 0);
    EXPECT_EQ(core.settings().prepassRequested, fast ? 1 : 0);
    if (fast) {
      // The map is looked up through the core only after the prepass has begun, and the maps are
      // cleared again before renderEnd.
      core.irradianceMaps().beginPrepass();
      KUtils::KeloContext rc;
      KUtils::IrradianceMap* map = core.getIrradianceMap(rc, material->lightMap().handle);
      ASSERT_NE(map, nullptr);
      int lo = 0, hi = 0;
      map->getPrepassRates(lo, hi);
      EXPECT_EQ(lo, -2);
      EXPECT_EQ(hi, -2);
      core.irradianceMaps().clear();
    }
    // renderEnd drops both handles back to -1 under either algorithm.
    material->renderEnd(&renderer);
    EXPECT_EQ(material->lightMap().handle, -1);
    EXPECT_EQ(material->backScatterMap().handle, -1);
  }
}

TEST(KeloFastSSSMaterial, TheRollOutListsTheAlgorithms) {
  // Records from earlier tests are cleared, so exactly one roll-out is expected; they are cleared
  // again at the end.
  HostControl::ClearRecords();
  auto material = newMaterial();
  IMtlParams imp;
  ParamDlg* dlg = material->CreateParamDlg(nullptr, &imp);
  const std::vector<HostControl::Rollout> rollouts = HostControl::Rollouts();
  ASSERT_EQ(rollouts.size(), 1u);
  EXPECT_EQ(rollouts[0].title, "KeloFastSSS Parameters");
  ASSERT_NE(rollouts[0].dialogProc, nullptr);
  // List control 1000 lists the algorithms in the order of their values: "Naive" is 0 and "Fast"
  // is 1.
  const std::vector<HostControl::ListItem> items = HostControl::ListItems(rollouts[0].window, 1000);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Naive");
  EXPECT_EQ(items[1].text, "Fast");
  auto* proc = const_cast<ParamMap2UserDlgProc*>(rollouts[0].dialogProc);
  // A WM_COMMAND with no window is not handled and returns 0.
  EXPECT_EQ(proc->DlgProc(0, nullptr, nullptr, WM_COMMAND, 0, 0), 0);
  EXPECT_EQ(dlg->GetThing(), material.get());
  dlg->DeleteThis();
  HostControl::ClearRecords();
}

// A context that wants no textures (a light-cache pass) gets black and opaque, and writes no channel.
struct RecordingChannels : KUtils::RenderChannelWriter {
  // Wants every channel and records each id written, in order.
  int isWanted(int) const override { return 1; }
  void write(int id, const KUtils::Color&) override { written.push_back(id); }
  std::vector<int> written;
};

TEST(KeloFastSSSMaterial, BSDFSetUpAndTheNoTextureContext) {
  // A slab 50 thick is deep enough that the probe finds no far side.
  fastsss_test::SlabScene scene(50.0f, KUtils::Vector(0.0f, 0.0f, -1.0f));
  scene.block().SetValue(pb_shallow_color, 0, Color(0.5f, 0.5f, 0.5f));
  scene.block().SetValue(pb_deep_color, 0, Color(1.0f, 0.0f, 0.5f));
  scene.block().SetValue(pb_algorithm, 0, int(kNaiveAlgorithm));
  // The only channel id the material writes, so one traced point should write exactly {7}.
  scene.material->addRenderChannelId(7);
  FastSSSBSDF& bsdf = scene.shadeFromAbove();
  EXPECT_EQ(bsdf.material, scene.material.get());
  // The deep lobe is the deep colour filtered by what the shallow one leaves: (1, 0, 0.5) * (1 -
  // 0.5) = (0.5, 0, 0.25). The diffuse colour equals shallow plus deep here, (1, 0.5, 0.75); the
  // back lobe is black because the default back colour is red and the unfiltered deep red channel
  // is 1.
  EXPECT_EQ(bsdf.deep, KUtils::Color(0.5f, 0.0f, 0.25f));
  EXPECT_EQ(bsdf.diffuseColor, KUtils::Color(1.0f, 0.5f, 0.75f));
  EXPECT_EQ(bsdf.roughness, 0.25f);
  // The point shaded from above counts as shaded in full.
  EXPECT_EQ(bsdf.simpleShading, 0);
  RecordingChannels channels;
  scene.rc.channelWriter = &channels;
  bsdf.traceForward(scene.rc, 1);
  EXPECT_GT(scene.rc.resultColor.intensity(), 0.0f);
  EXPECT_EQ(channels.written, std::vector<int>{7});
  channels.written.clear();
  scene.rc.flags |= KUtils::RC_NO_TEXTURES;
  bsdf.traceForward(scene.rc, 1);
  EXPECT_EQ(scene.rc.resultColor, KUtils::Color(0.0f));
  EXPECT_EQ(scene.rc.resultOpacity, KUtils::Color(1.0f));
  EXPECT_EQ(scene.rc.resultTransparency, KUtils::Color(0.0f));
  EXPECT_TRUE(channels.written.empty());
  // The writer is a local that is destroyed before the scene, so the context must not keep
  // pointing at it.
  scene.rc.channelWriter = nullptr;
}

}  // namespace
