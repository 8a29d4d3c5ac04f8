#include "textures/test_fixed_texmap.h"
#include "textures/multimap/kelo_multi_map.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>
#include <host/chunk_file.h>
#include <host/class_directory.h>
#include <host/scene_file.h>
#include <win/resource_table.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "textures/multimap/class_desc.h"
#include "plugin/module.h"
#include "textures/multimap/param_ids.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A shading context at a face of a material id, on a node or none.
class SampleContext : public ShadeContext {
 public:
  SampleContext(int materialId, INode* node) : node_(node) { mtlNum = materialId; }
  INode* Node() override { return node_; }

 private:
  INode* node_;
};

using MultiMapPtr = std::unique_ptr<KeloMultiMap, void (*)(KeloMultiMap*)>;
MultiMapPtr newMultiMap() {
  return MultiMapPtr(static_cast<KeloMultiMap*>(keloMultiMapClassDesc.Create(FALSE)),
                     [](KeloMultiMap* t) { t->DeleteThis(); });
}

struct MultiMapTest : ::testing::Test {
  MultiMapPtr tex = newMultiMap();
  IParamBlock2* block() { return tex->GetParamBlock(0); }
  void update() {
    Interval valid = FOREVER;
    tex->Update(0, valid);
  }
  // Slot n answers (n / 100, 0, 0), the default slot (0, 0, 1): the colour tells which slot answered.
  void markSlots() {
    for (int n = 1; n <= kSlotCount; ++n) block()->SetValue(slotColorParam(n), 0, Color(n / 100.0f, 0.0f, 0.0f));
    block()->SetValue(pb_default_color, 0, Color(0.0f, 0.0f, 1.0f));
  }
  // The slot that answered: 1 ... 20, or 0 for the default slot.
  int answered(int materialId, INode* node) {
    SampleContext sc(materialId, node);
    const AColor c = tex->EvalColor(sc);
    return c.b == 1.0f ? 0 : static_cast<int>(std::lround(c.r * 100.0f));
  }
};

// Which slot answers, by the id's source, the material id or node, and the slots' ids (duplicates, gaps, zero).
TEST_F(MultiMapTest, TheSampleIdChoosesTheSlot) {
  markSlots();
  INode node5, node0, node40;
  node5.SetGBufID(5);
  node40.SetGBufID(40);
  struct Case {
    const char* what;
    int source;
    int materialId;
    INode* node;
    std::vector<std::pair<int, int>> ids;  // (slot, id) changed from the defaults
    int slot;
  } cases[] = {
      {"first face id", kFaceMaterialId, 0, nullptr, {}, 1},
      {"last face id", kFaceMaterialId, 19, &node5, {}, 20},
      {"past the last", kFaceMaterialId, 20, nullptr, {}, 0},
      {"negative material id", kFaceMaterialId, -1, nullptr, {}, 0},
      {"object id", kObjectId, 0, &node5, {}, 5},
      {"no node is id 0", kObjectId, 3, nullptr, {}, 0},
      {"id 0 only by object", kObjectId, 3, nullptr, {{3, 0}}, 3},
      {"node id 0", kObjectId, 3, &node0, {{3, 0}}, 3},
      {"gap between ids", kFaceMaterialId, 4, nullptr, {{5, 30}, {6, 40}}, 0},
      {"moved id", kObjectId, 0, &node40, {{5, 30}, {6, 40}}, 6},
      {"lowest of equal ids", kFaceMaterialId, 6, nullptr, {{9, 7}, {4, 7}, {12, 7}}, 4},
      {"above every id", kObjectId, 0, &node40, {}, 0},
  };
  for (const Case& c : cases) {
    block()->ResetAll();
    markSlots();
    block()->SetValue(pb_from_id, 0, c.source);
    for (const auto& [slot, id] : c.ids) block()->SetValue(slotIdParam(slot), 0, id);
    update();
    EXPECT_EQ(answered(c.materialId, c.node), c.slot) << c.what;
  }
}

// The blend of a slot's texture over its colour against the formula written out here: alpha within [0, 1] (NaN as
// 0), k = 1 - alpha m, each channel C k + max(X, 0) m (NaN as 0), alpha 1.
TEST_F(MultiMapTest, TextureBlendsOverTheSlotColour) {
  const Color slotColour(0.3f, 0.6f, 0.9f);
  const float alphas[] = {1.0f, 0.0f, 1.7f, -0.3f, kNaN};
  const AColor textures[] = {AColor(0.2f, 0.4f, 0.6f), AColor(-0.5f, kNaN, 2.0f)};
  const float percents[] = {100.0f, 50.0f, 25.0f, 0.0f};
  for (float alpha : alphas) {
    for (const AColor& t : textures) {
      for (float percent : percents) {
        block()->ResetAll();
        block()->SetValue(slotColorParam(1), 0, slotColour);
        block()->SetValue(slotTexmapParam(1), 0, new FixedTexmap(AColor(t.r, t.g, t.b, alpha), 0.7f));
        block()->SetValue(slotTexmapMultParam(1), 0, percent);
        update();
        const float m = percent / 100.0f;
        const float a = std::isnan(alpha) ? 0.0f : std::min(std::max(alpha, 0.0f), 1.0f);
        auto channel = [&](float c, float x) {
          const float texel = std::isnan(x) || x < 0.0f ? 0.0f : x;
          return m == 0.0f ? c : c * (1.0f - a * m) + texel * m;
        };
        SampleContext sc(0, nullptr);
        const AColor got = tex->EvalColor(sc);
        const std::string what = "alpha " + std::to_string(alpha) + " mult " + std::to_string(percent);
        EXPECT_FLOAT_EQ(got.r, channel(slotColour.r, t.r)) << what;
        EXPECT_FLOAT_EQ(got.g, channel(slotColour.g, t.g)) << what;
        EXPECT_FLOAT_EQ(got.b, channel(slotColour.b, t.b)) << what;
        EXPECT_EQ(got.a, 1.0f) << what;
        // The mono keeps the texture's sign and ignores its alpha.
        EXPECT_FLOAT_EQ(tex->EvalMono(sc), 0.6f * (1.0f - m) + 0.7f * m) << what;
      }
    }
  }
}

TEST_F(MultiMapTest, SwitchedOffOrZeroSlotsLeaveTheColourAndUpdateNoTexture) {
  block()->SetValue(slotColorParam(2), 0, Color(0.1f, 0.2f, 0.3f));
  auto* texture = new FixedTexmap(AColor(0.9f, 0.9f, 0.9f), 0.9f, Point3(1.0f, 2.0f, 3.0f));
  block()->SetValue(slotTexmapParam(2), 0, texture);
  SampleContext sc(1, nullptr);
  block()->SetValue(slotTexmapMultParam(2), 0, 0.0f);
  update();
  EXPECT_EQ(texture->updates, 0) << "a multiplier of 0 updates no texture";
  EXPECT_EQ(tex->EvalColor(sc), AColor(0.1f, 0.2f, 0.3f, 1.0f));
  EXPECT_EQ(tex->EvalNormalPerturb(sc), Point3());
  block()->SetValue(slotTexmapMultParam(2), 0, 50.0f);
  block()->SetValue(slotTexmapOnParam(2), 0, FALSE);
  update();
  EXPECT_EQ(texture->updates, 0) << "nor does a switched-off slot";
  EXPECT_FLOAT_EQ(tex->EvalMono(sc), 0.2f);
  block()->SetValue(slotTexmapOnParam(2), 0, TRUE);
  block()->SetValue(slotTexmapMultParam(2), 0, 25.0f);
  update();
  EXPECT_EQ(texture->updates, 1);
  EXPECT_EQ(tex->EvalNormalPerturb(sc), Point3(0.25f, 0.5f, 0.75f)) << "a quarter of the texture's";
}

TEST_F(MultiMapTest, DefaultsAndTheCacheBeforeUpdate) {
  SampleContext sc(0, nullptr);
  EXPECT_EQ(tex->EvalColor(sc), AColor(0.5f, 0.5f, 0.5f, 1.0f)) << "before the first Update: the grey default";
  update();
  EXPECT_EQ(tex->EvalColor(sc), AColor(0.95f, 0.95f, 0.95f, 1.0f));
  EXPECT_FLOAT_EQ(block()->GetColor(slotColorParam(17)).r, 1.0f - 17.0f / 20.0f);
  SampleContext far(25, nullptr);
  EXPECT_EQ(tex->EvalColor(far), AColor(0.5f, 0.5f, 0.5f, 1.0f));
  // Replacing a texture drops the cached one at once, before the host deletes it.
  block()->SetValue(slotTexmapParam(1), 0, new FixedTexmap(AColor(1.0f, 0.0f, 0.0f)));
  update();
  block()->SetValue(slotTexmapParam(1), 0, static_cast<Texmap*>(nullptr));
  EXPECT_EQ(tex->EvalColor(sc), AColor(0.5f, 0.5f, 0.5f, 1.0f));
  tex->SetGBufID(12);
  tex->EvalMono(sc);
  EXPECT_EQ(sc.out.gbufId, 12);
}

TEST_F(MultiMapTest, HostAnswers) {
  auto* texture = new FixedTexmap(AColor());
  tex->SetSubTexmap(20, texture);
  EXPECT_EQ(block()->GetTexmap(slotTexmapParam(20)), texture);
  EXPECT_EQ(tex->GetSubTexmap(20), texture);
  EXPECT_EQ(tex->GetSubTexmap(21), nullptr);
  tex->SetSubTexmap(-1, texture);
  EXPECT_EQ(tex->GetSubTexmapSlotName(0), "Default");
  EXPECT_EQ(tex->GetSubTexmapSlotName(20), "Tex20");
  EXPECT_EQ(tex->GetSubTexmapSlotName(21), "???");
  EXPECT_EQ(tex->NumSubs(), 22);
  EXPECT_EQ(tex->SubAnimName(0), "Parameters");
  EXPECT_EQ(tex->SubAnimName(21), "Tex20");
  EXPECT_EQ(tex->SubAnim(21), texture);
  EXPECT_EQ(tex->GetReference(1), nullptr);
  EXPECT_EQ(tex->ClassID(), Class_ID(0x6caa340d, 0x6e0214f5));
  EXPECT_EQ(tex->GetInterface(0x02F96F73), tex.get());
  EXPECT_EQ(tex->GetInterface(I_SUBMAP), static_cast<ISubMap*>(tex.get()));
  // The texture cannot become its own sub-texture, at any depth.
  EXPECT_FALSE(block()->SetValue(slotTexmapParam(1), 0, static_cast<Texmap*>(tex.get())));
  MultiMapPtr outer = newMultiMap();
  outer->SetSubTexmap(0, tex.release());
  auto* inner = static_cast<KeloMultiMap*>(outer->GetSubTexmap(0));
  EXPECT_FALSE(inner->GetParamBlock(0)->SetValue(slotTexmapParam(2), 0, static_cast<Texmap*>(outer.get())));
}

// The roll-out is built on the library's dialog 103, which holds a control for every parameter: the labels and
// the default row, then the twenty slot rows 12 units apart, their controls in the same columns.
TEST_F(MultiMapTest, ParamDialogShowsTheLibrarysDialogWithTheTwentyRows) {
  DllMain(ModuleOfAddress(&keloMultiMapClassDesc), DLL_PROCESS_ATTACH, nullptr);
  HostControl::ClearRecords();
  IMtlParams imp;
  ParamDlg* dlg = tex->CreateParamDlg(nullptr, &imp);
  ASSERT_EQ(HostControl::Rollouts().size(), 1u);
  const HostControl::Rollout rollout = HostControl::Rollouts()[0];
  EXPECT_EQ(rollout.dialogResource, 103);
  EXPECT_EQ(rollout.title, "KeloMultiSubTex Parameters");
  EXPECT_EQ(rollout.category, ROLLUP_CAT_STANDARD);
  ASSERT_NE(rollout.dialog, nullptr);
  EXPECT_TRUE(rollout.unboundControls.empty());
  const ResourceDialog& d = *rollout.dialog;
  EXPECT_EQ(d.header.cx, 217);
  EXPECT_EQ(d.header.cy, 275);
  EXPECT_EQ(d.header.cdit, d.items.size());
  EXPECT_STREQ(d.font, "MS Shell Dlg");
  EXPECT_EQ(d.pointSize, 8);

  auto item = [&](int id) {
    const auto found = std::find_if(d.items.begin(), d.items.end(),
                                    [id](const ResourceDialogItem& i) { return i.id == id; });
    return found == d.items.end() ? ResourceDialogItem{"", 0, ""} : *found;
  };
  auto label = [&](const std::string& text) {
    const auto found = std::find_if(d.items.begin(), d.items.end(),
                                    [&](const ResourceDialogItem& i) { return i.id == -1 && i.text == text; });
    return found == d.items.end() ? -1 : found->y;
  };
  EXPECT_EQ(label("Get ID from:"), 3);
  EXPECT_EQ(item(1012).y, 3);
  EXPECT_STREQ(item(1012).windowClass, "COMBOBOX");
  EXPECT_EQ(label("Default color:"), 18);
  // Columns: id edit, its spinner, swatch, texture button, multiplier edit, its spinner, switch.
  const short columns[7] = {26, 51, 62, 76, 170, 195, 206};
  for (int n = 0; n <= kSlotCount; ++n) {
    const RowControls& row = n == 0 ? kDefaultRow : kRows[n - 1];
    const short y = n == 0 ? 18 : static_cast<short>(33 + 12 * (n - 1));
    if (n > 0) {
      EXPECT_EQ(label("ID " + std::to_string(n) + ":"), y) << n;
    }
    const int ids[7] = {row.idEdit, row.idSpinner, row.swatch, row.button, row.multEdit, row.multSpinner, row.on};
    for (int c = n == 0 ? 2 : 0; c < 7; ++c) {
      EXPECT_EQ(item(ids[c]).x, columns[c]) << n << " " << ids[c];
      EXPECT_EQ(item(ids[c]).y, y) << n << " " << ids[c];
    }
    EXPECT_EQ(item(row.button).cx, 92);
    EXPECT_EQ(item(row.on).style, DWORD(BS_AUTOCHECKBOX));
  }
  EXPECT_EQ(item(1032).windowClass, std::string("ColorSwatch"));
  EXPECT_EQ(item(1155).windowClass, std::string("CustButton"));

  // The dialog object: rebinding to another texture, the host's queries, closing.
  MultiMapPtr other = newMultiMap();
  dlg->SetThing(other.get());
  EXPECT_EQ(HostControl::Rollouts()[0].block, other->GetParamBlock(0));
  EXPECT_EQ(dlg->GetThing(), other.get());
  EXPECT_EQ(dlg->ClassID(), tex->ClassID());
  EXPECT_EQ(dlg->Execute(1), 0);
  EXPECT_EQ(dlg->FindSubTexFromHWND(nullptr), -1);
  EXPECT_EQ(dlg->FindSubMtlFromHWND(nullptr), -1);
  dlg->DeleteThis();
  EXPECT_FALSE(HostControl::Rollouts()[0].open);
}

TEST_F(MultiMapTest, SaveFailuresAreAnsweredAndScenesRoundTrip) {
  class FailingWriter : public ChunkFileWriter {
   public:
    IOResult Write(const void*, ULONG, ULONG*) override { return IO_ERROR; }
  } failing;
  tex->SetName("ids");
  EXPECT_EQ(tex->Save(&failing), IO_ERROR);

  ClassDirectory::Instance().Add(&keloMultiMapClassDesc);
  block()->SetValue(slotIdParam(3), 0, 200);
  block()->SetValue(pb_from_id, 0, kObjectId);
  block()->SetValue(pb_default_texmap, 0, static_cast<Texmap*>(newMultiMap().release()));
  const std::string path = ::testing::TempDir() + "kelo_multi_map_scene.kscn";
  std::string error;
  ASSERT_EQ(SaveScene(path, {tex.get()}, &error), IO_OK) << error;
  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(path, roots, &error), IO_OK) << error;
  auto* loaded = static_cast<KeloMultiMap*>(roots.at(0).get());
  EXPECT_EQ(loaded->GetName(), "ids");
  EXPECT_EQ(loaded->GetParamBlock(0)->GetInt(slotIdParam(3)), 200);
  EXPECT_EQ(loaded->GetParamBlock(0)->GetInt(pb_from_id), kObjectId);
  ASSERT_NE(loaded->GetSubTexmap(0), nullptr);
  EXPECT_EQ(loaded->GetSubTexmap(0)->ClassID(), kKeloMultiMapClassID);
  roots.clear();
  ClassDirectory::Instance().Remove(&keloMultiMapClassDesc);
}

// A saved block's value of an int or float parameter replaced in the file's bytes, as a damaged or foreign scene
// may hold it: the value chunk (id 2, 7 bytes: parameter id, kind, 4 bytes of value).
void patchValue(std::vector<char>& file, ParamID id, std::uint8_t kind, const void* value) {
  const char header[] = {2, 0, 7, 0, 0, 0, static_cast<char>(id & 0xff), static_cast<char>(id >> 8),
                         static_cast<char>(kind)};
  const auto at = std::search(file.begin(), file.end(), std::begin(header), std::end(header));
  ASSERT_NE(at, file.end()) << "parameter " << id;
  std::memcpy(&*(at + sizeof header), value, 4);
}

// Loaded values outside the parameters' ranges load within them, as set values are: ids at the ends of the int range
// as 0 and 255, a source other than 0 and 1 as 1 (the object id), a multiplier above 100 as 100 (the texture in
// full). A NaN multiplier, which no range holds back, leaves the slot's colour.
TEST_F(MultiMapTest, LoadedValuesOutsideTheRangesAreSafe) {
  FixedTexmapClassDesc fixedTexmapClass;
  ClassDirectory::Instance().Add(&keloMultiMapClassDesc);
  ClassDirectory::Instance().Add(&fixedTexmapClass);
  block()->SetValue(slotTexmapParam(1), 0, new FixedTexmap(AColor(0.2f, 0.2f, 0.2f)));
  block()->SetValue(slotTexmapParam(2), 0, new FixedTexmap(AColor(0.2f, 0.2f, 0.2f)));
  markSlots();
  const std::string path = ::testing::TempDir() + "kelo_multi_map_loaded.kscn";
  ASSERT_EQ(SaveScene(path, {tex.get()}), IO_OK);
  std::vector<char> file;
  {
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const int lowest = INT_MIN, highest = INT_MAX, source = 5;
  const float nan = kNaN, above = 250.0f;
  patchValue(file, slotIdParam(3), 1, &lowest);
  patchValue(file, slotIdParam(4), 1, &highest);
  patchValue(file, pb_from_id, 1, &source);
  patchValue(file, slotTexmapMultParam(1), 0, &nan);
  patchValue(file, slotTexmapMultParam(2), 0, &above);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  std::vector<SceneObject> roots;
  std::string error;
  ASSERT_EQ(LoadScene(path, roots, &error), IO_OK) << error;
  auto* loaded = static_cast<KeloMultiMap*>(roots.at(0).get());
  Interval valid = FOREVER;
  loaded->Update(0, valid);
  INode node;
  const struct {
    int gbufferId;
    int slot;
  } cases[] = {{INT_MIN, 0}, {INT_MAX, 0}, {0, 3}, {255, 4}, {5, 5}, {20, 20}, {-7, 0}, {21, 0}};
  for (const auto& c : cases) {
    node.SetGBufID(c.gbufferId);
    SampleContext sc(0, &node);
    const AColor colour = loaded->EvalColor(sc);
    const int slot = colour.b == 1.0f ? 0 : static_cast<int>(std::lround(colour.r * 100.0f));
    EXPECT_EQ(slot, c.slot) << c.gbufferId;
  }
  // The NaN multiplier takes its default, 100, and the one above 100 is held at it: both apply the texture (0.2 grey,
  // alpha 0.5) in full.
  node.SetGBufID(1);
  SampleContext first(0, &node);
  const AColor defaulted = loaded->EvalColor(first);
  EXPECT_FLOAT_EQ(defaulted.r, 0.01f * 0.5f + 0.2f);
  EXPECT_FLOAT_EQ(defaulted.g, 0.2f);
  node.SetGBufID(2);
  SampleContext second(0, &node);
  const AColor full = loaded->EvalColor(second);
  EXPECT_FLOAT_EQ(full.r, 0.02f * 0.5f + 0.2f);
  EXPECT_FLOAT_EQ(full.g, 0.2f);
  roots.clear();
  ClassDirectory::Instance().Remove(&fixedTexmapClass);
  ClassDirectory::Instance().Remove(&keloMultiMapClassDesc);
}

}  // namespace
