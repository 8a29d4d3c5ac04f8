/*
 * Exercises the colour texture through the host's parameter blocks, controls, chunk files and
 * scene files. Each test makes a texture with newColor and drives it mainly through its blocks'
 * values, then checks evaluation, validity, the swatch's gamma conversion in every mode, the
 * shared gamma settings, the control refreshes, host queries, cloning and the gamma chunk's save
 * and load. The fixture resets the process-wide gammaSettings, gammaMgr and recorded control calls
 * before and after each test, because all textures and all tests share them.
 */
#include "textures/color/kelo_color.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>
#include <host/chunk_file.h>
#include <host/class_directory.h>
#include <host/scene_file.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "textures/color/class_desc.h"
#include "textures/color/gamma_settings.h"
#include "textures/color/param_blocks.h"
#include "textures/color/param_ids.h"

namespace {

using KeloColorPtr = std::unique_ptr<KeloColor, void (*)(KeloColor*)>;
// The texture is made through the class descriptor, as the host makes it, and released with
// DeleteThis rather than delete.
KeloColorPtr newColor() {
  return KeloColorPtr(static_cast<KeloColor*>(keloColorClassDesc.Create(FALSE)), [](KeloColor* c) { c->DeleteThis(); });
}

// x^p with the sign of x, written apart from the texture's own helper.
float expectedPow(float x, float p) { return x < 0.0f ? -std::pow(-x, p) : std::pow(x, p); }

struct KeloColorTest : ::testing::Test {
  // Globals are put back to their defaults so that no test sees another's gamma mode, display
  // gamma or recorded invalidations.
  void SetUp() override {
    gammaSettings = GammaSettings();
    gammaMgr = GammaMgr();
    HostControl::ClearRecords();
  }
  void TearDown() override { SetUp(); }

  // Updates at time 0, then evaluates with a default shade context; the colour block's values are
  // what the cache then holds.
  static AColor evaluated(KeloColor& c) {
    Interval valid = FOREVER;
    c.Update(0, valid);
    ShadeContext sc;
    return c.EvalColor(sc);
  }
};

// The checks run in order: the initial grey before any Update; a multiplier of 2 turning 0.5 into
// 1 with alpha kept; then a multiplier of -1 with red 0.25 giving (-0.25, -0.5, -0.5) and alpha
// 0.3.
TEST_F(KeloColorTest, AnswersTheColourTimesItsMultiplierWithItsAlpha) {
  KeloColorPtr c = newColor();
  ShadeContext sc;
  EXPECT_EQ(c->EvalColor(sc), AColor(0.5f, 0.5f, 0.5f, 1.0f)) << "before the first Update";
  EXPECT_EQ(evaluated(*c), AColor(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_FLOAT_EQ(c->EvalMono(sc), 0.5f);
  EXPECT_EQ(c->EvalNormalPerturb(sc), Point3(0.0f, 0.0f, 0.0f));
  IParamBlock2* block = c->GetParamBlockByID(kColorBlock);
  block->SetValue(pb_rgb_multiplier, 0, 2.0f);
  EXPECT_EQ(evaluated(*c), AColor(1.0f, 1.0f, 1.0f, 1.0f)) << "the alpha keeps its value";
  block->SetValue(pb_rgb_multiplier, 0, -1.0f);
  block->SetValue(pb_red, 0, 0.25f);
  block->SetValue(pb_alpha, 0, 0.3f);
  EXPECT_EQ(evaluated(*c), AColor(-0.25f, -0.5f, -0.5f, 0.3f)) << "negative channels pass unclamped";
  EXPECT_FLOAT_EQ(c->EvalMono(sc), -1.25f / 3.0f);
  // A texture with a G-buffer id marks the points it is evaluated at.
  c->SetGBufID(9);
  c->EvalColor(sc);
  EXPECT_EQ(sc.out.gbufId, 9);
}

// With no keys the texture is valid forever. With green keyed at 0 and 100, time 50 is valid only
// for that instant.
TEST_F(KeloColorTest, ValidityFollowsTheAnimatedChannels) {
  KeloColorPtr c = newColor();
  EXPECT_EQ(c->Validity(10), FOREVER);
  HostControl::SetAnimating(true);
  c->GetParamBlockByID(kColorBlock)->SetValue(pb_green, 0, 0.1f);
  c->GetParamBlockByID(kColorBlock)->SetValue(pb_green, 100, 0.9f);
  HostControl::SetAnimating(false);
  EXPECT_EQ(c->Validity(50), Interval(50, 50));
  ShadeContext sc;
  EXPECT_FLOAT_EQ(c->EvalColor(sc).g, 0.5f);
}

// The swatch stores its colour to the power gamma and shows the stored channels to the power 1 / gamma, with the
// sign kept, so that every colour comes back from a round trip.
TEST_F(KeloColorTest, SwatchRoundTripsThroughEveryGammaMode) {
  // Each case gives a mode, the gamma value set on the block, whether the host corrects gamma
  // itself, and the gamma the swatch should use.
  struct Case {
    int mode;
    float value;
    BOOL hostCorrects;
    float expectedGamma;
  } cases[] = {{kGammaNone, 2.2f, FALSE, 1.0f},    {kGammaSpecify, 2.2f, FALSE, 2.2f},
               {kGammaSpecify, 0.45f, FALSE, 0.45f}, {kGammaSpecify, 1.0f, FALSE, 1.0f},
               {kGammaHost, 2.2f, TRUE, 1.0f},     {kGammaHost, 2.2f, FALSE, 1.8f},
               {7, 2.2f, FALSE, 1.0f}};
  // The colours include negative and above-one channels, so that signedPow is exercised both ways.
  const Color colours[] = {Color(0.5f, 0.5f, 0.5f), Color(-0.5f, 0.25f, 2.0f), Color(0.0f, 1.0f, -3.0f)};
  // The display gamma host mode falls back to when the host does not correct gamma; this is the
  // 1.8 expected in that case.
  gammaMgr.dispGamma = 1.8f;
  for (const Case& k : cases) {
    KeloColorPtr c = newColor();
    IParamBlock2* color = c->GetParamBlockByID(kColorBlock);
    IParamBlock2* gamma = c->GetParamBlockByID(kGammaBlock);
    gammaMgr.enable = k.hostCorrects;
    gammaSettings.mode = k.mode;
    // The test writes the mode to the settings directly and the value through the gamma block.
    gamma->SetValue(pb_gamma_value, 0, k.value);
    for (const Color& swatch : colours) {
      // Writing the swatch stores each channel raised to the gamma; for example, Specify 2.2 turns
      // 0.5 into about 0.2176.
      color->SetValue(pb_color, 0, swatch);
      EXPECT_NEAR(color->GetFloat(pb_red), expectedPow(swatch.r, k.expectedGamma), 1e-5f) << k.mode << " " << k.value;
      EXPECT_NEAR(color->GetFloat(pb_green), expectedPow(swatch.g, k.expectedGamma), 1e-5f);
      // Blue is given a wider tolerance because -3 raised to 2.2 is about -11.2, where float steps
      // are larger.
      EXPECT_NEAR(color->GetFloat(pb_blue), expectedPow(swatch.b, k.expectedGamma), 2e-5f);
      // Reading the swatch raises the stored channels to 1 / gamma, so the colour written comes
      // back.
      const Color back = color->GetColor(pb_color);
      EXPECT_NEAR(back.r, swatch.r, 1e-5f) << k.mode << " " << k.value;
      EXPECT_NEAR(back.g, swatch.g, 1e-5f);
      EXPECT_NEAR(back.b, swatch.b, 1e-5f);
    }
  }
}

// Setting the mode through the block is enough for the swatch to use gamma 2.2; 0.5^2.2 =
// 0.2176376.
TEST_F(KeloColorTest, SpecifyWithGamma22StoresHalfToThePower22) {
  KeloColorPtr c = newColor();
  c->GetParamBlockByID(kGammaBlock)->SetValue(pb_gamma_correction, 0, kGammaSpecify);
  c->GetParamBlockByID(kColorBlock)->SetValue(pb_color, 0, Color(0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(c->GetParamBlockByID(kColorBlock)->GetFloat(pb_blue), 0.217637628f);
}

// The gamma settings are the process's: what one texture sets, every other one shows.
TEST_F(KeloColorTest, TexturesShareTheGammaSettings) {
  // One texture writes the mode and value; the other reads them back unchanged through its own
  // gamma block.
  KeloColorPtr a = newColor(), b = newColor();
  a->GetParamBlockByID(kGammaBlock)->SetValue(pb_gamma_correction, 0, kGammaSpecify);
  a->GetParamBlockByID(kGammaBlock)->SetValue(pb_gamma_value, 0, 1.5f);
  EXPECT_EQ(b->GetParamBlockByID(kGammaBlock)->GetInt(pb_gamma_correction), kGammaSpecify);
  EXPECT_FLOAT_EQ(b->GetParamBlockByID(kGammaBlock)->GetFloat(pb_gamma_value), 1.5f);
}

// The swatch and the channels refresh each other's controls, and a gamma change refreshes the swatch.
TEST_F(KeloColorTest, ChangesRefreshTheControlsThatShowThem) {
  KeloColorPtr c = newColor();
  IMtlParams imp;
  // Creating the dialogue opens both roll-outs, which then record their invalidations.
  ParamDlg* dlg = c->CreateParamDlg(nullptr, &imp);
  IParamBlock2* color = c->GetParamBlockByID(kColorBlock);
  IParamBlock2* gamma = c->GetParamBlockByID(kGammaBlock);
  // Returns the invalidation list of the open roll-out for the block, or an empty list if none is
  // open.
  auto invalidated = [](const IParamBlock2* block) {
    for (const HostControl::Rollout& r : HostControl::Rollouts())
      if (r.open && r.block == block) return r.invalidated;
    return std::vector<std::pair<ParamID, int>>{};
  };
  using Calls = std::vector<std::pair<ParamID, int>>;
  // A single channel change refreshes only the swatch.
  color->SetValue(pb_red, 0, 0.1f);
  EXPECT_EQ(invalidated(color), (Calls{{pb_color, 0}}));
  // The list accumulates, so its first swatch entry is the one from the red change above.
  color->SetValue(pb_color, 0, Color(0.2f, 0.3f, 0.4f));
  // The swatch writes the three channels (each refreshing the swatch), then its own change refreshes them.
  EXPECT_EQ(invalidated(color), (Calls{{pb_color, 0}, {pb_color, 0}, {pb_color, 0}, {pb_color, 0}, {pb_red, 0},
                                       {pb_green, 0}, {pb_blue, 0}}));
  // A mode change appends a swatch refresh to the colour roll-out and refreshes the mode on the
  // gamma roll-out.
  gamma->SetValue(pb_gamma_correction, 0, kGammaSpecify);
  EXPECT_EQ(invalidated(color).back(), std::make_pair(ParamID(pb_color), 0));
  EXPECT_EQ(invalidated(gamma), (Calls{{pb_gamma_correction, 0}}));
  const std::vector<HostControl::Rollout> rollouts = HostControl::Rollouts();
  // Only the gamma roll-out has a dialogue procedure; it fills list control 1000 with the three
  // modes, each item's data being its mode number.
  ASSERT_EQ(rollouts.size(), 2u);
  EXPECT_EQ(rollouts[0].title, "KeloColor Parameters");
  EXPECT_EQ(rollouts[0].dialogProc, nullptr);
  EXPECT_EQ(rollouts[1].title, "Gamma correction");
  ASSERT_NE(rollouts[1].dialogProc, nullptr);
  const std::vector<HostControl::ListItem> modes = HostControl::ListItems(rollouts[1].window, 1000);
  ASSERT_EQ(modes.size(), 3u) << "filled when the roll-out opened";
  const char* const texts[] = {"None", "Specify", "3dsmax"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(modes[size_t(i)].text, texts[i]);
    EXPECT_EQ(modes[size_t(i)].data, i);
  }
  auto* proc = const_cast<ParamMap2UserDlgProc*>(rollouts[1].dialogProc);
  // A second initialisation still leaves three items.
  EXPECT_EQ(proc->DlgProc(0, nullptr, rollouts[1].window, WM_INITDIALOG, 0, 0), TRUE);
  EXPECT_EQ(HostControl::ListItems(rollouts[1].window, 1000).size(), 3u) << "emptied before it is filled again";
  // Commands are reported as handled, while this other message is not.
  EXPECT_EQ(proc->DlgProc(0, nullptr, nullptr, WM_COMMAND, 0, 0), TRUE);
  EXPECT_EQ(proc->DlgProc(0, nullptr, nullptr, 0x0200, 0, 0), FALSE);
  dlg->DeleteThis();
}

TEST_F(KeloColorTest, HostAnswers) {
  KeloColorPtr c = newColor();
  EXPECT_EQ(c->ClassID(), Class_ID(0x58f82b74, 0x73b75d7f));
  EXPECT_EQ(c->SuperClassID(), static_cast<SClass_ID>(TEXMAP_CLASS_ID));
  TSTR name;
  c->GetClassName(name);
  EXPECT_EQ(name, "KeloColor");
  EXPECT_EQ(c->GetInterface(I_SUBMAP), static_cast<ISubMap*>(c.get()));
  // These two interface ids answer the texture itself, and an unknown id answers null.
  EXPECT_EQ(c->GetInterface(0x02F96F73), c.get());
  EXPECT_EQ(c->GetInterface(0x66B073EA), c.get());
  EXPECT_EQ(c->GetInterface(0x1234u), nullptr);
  EXPECT_EQ(c->NumSubTexmaps(), 0);
  EXPECT_EQ(c->NumParamBlocks(), 2);
  EXPECT_EQ(c->SubAnimName(0), "Parameters");
  EXPECT_EQ(c->SubAnimName(1), "Gamma correction");
  EXPECT_EQ(c->SubAnimName(2), "???");
  EXPECT_EQ(c->GetParamBlock(1)->ID(), kGammaBlock);
  EXPECT_EQ(c->GetParamBlockByID(5), nullptr);
  // A block in the other slot is still found by its id.
  IParamBlock2* colorBlock = c->GetParamBlockByID(kColorBlock);
  IParamBlock2* gammaBlock = c->GetParamBlockByID(kGammaBlock);
  // Removing the colour block leaves one block, reachable at index 0, and evaluation falls back to
  // grey.
  c->ReplaceReference(0, nullptr, FALSE);
  EXPECT_EQ(c->NumParamBlocks(), 1);
  EXPECT_EQ(c->GetParamBlock(0), gammaBlock);
  EXPECT_EQ(evaluated(*c), AColor(0.5f, 0.5f, 0.5f, 1.0f)) << "without a colour block";
  // After the slots are swapped, lookups by id still find each block and the names follow the
  // blocks.
  c->ReplaceReference(0, gammaBlock);
  c->ReplaceReference(1, colorBlock);
  EXPECT_EQ(c->GetParamBlockByID(kColorBlock), colorBlock);
  colorBlock->SetValue(pb_red, 0, 0.0f);
  EXPECT_EQ(evaluated(*c).r, 0.0f);
  EXPECT_EQ(c->SubAnimName(0), "Gamma correction");
}

// The clone keeps the G-buffer id and gets its own colour block. After the original is reset its
// green returns to 0.5, while the copy keeps 0.75.
TEST_F(KeloColorTest, CloneAndResetKeepTheBlocksApart) {
  KeloColorPtr c = newColor();
  c->GetParamBlockByID(kColorBlock)->SetValue(pb_green, 0, 0.75f);
  c->SetGBufID(4);
  evaluated(*c);
  RemapDir remap;
  KeloColorPtr copy(static_cast<KeloColor*>(c->Clone(remap)), [](KeloColor* k) { k->DeleteThis(); });
  EXPECT_EQ(copy->GetGBufID(), 4u);
  EXPECT_NE(copy->GetParamBlockByID(kColorBlock), c->GetParamBlockByID(kColorBlock));
  EXPECT_FLOAT_EQ(evaluated(*copy).g, 0.75f);
  c->Reset();
  EXPECT_FLOAT_EQ(evaluated(*c).g, 0.5f);
  EXPECT_FLOAT_EQ(evaluated(*copy).g, 0.75f);
}

// A writer that fails its nth write.
class FailingWriter : public ChunkFileWriter {
 public:
  // Writes are counted from 0; only the write numbered failAt fails, and all others pass through.
  explicit FailingWriter(int failAt) : failAt(failAt) {}
  IOResult Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (writes++ == failAt) return IO_ERROR;
    return ChunkFileWriter::Write(buffer, bytes, written);
  }
  int failAt;
  int writes = 0;
};

// A save with Specify 1.8 yields the base chunk, then an eight-byte gamma chunk holding mode 1 as
// four bytes followed by the float's bytes.
TEST_F(KeloColorTest, GammaChunkFollowsTheBaseDataByteForByte) {
  KeloColorPtr c = newColor();
  gammaSettings.mode = kGammaSpecify;
  gammaSettings.value = 1.8f;
  ChunkFileWriter writer;
  ASSERT_EQ(c->Save(&writer), IO_OK);
  ChunkFileReader reader(writer.Bytes());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(reader.CurChunkID(), 0x4000);
  ASSERT_EQ(reader.CloseChunk(), IO_OK);
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  EXPECT_EQ(reader.CurChunkID(), 0x5000);
  ASSERT_EQ(reader.CurChunkLength(), 8u);
  std::uint8_t bytes[8];
  ULONG read = 0;
  ASSERT_EQ(reader.Read(bytes, 8, &read), IO_OK);
  const float value = 1.8f;
  std::uint8_t expected[8] = {1, 0, 0, 0};
  std::memcpy(expected + 4, &value, 4);  // little-endian on this machine, as in the file
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 8), std::vector<std::uint8_t>(expected, expected + 8));
  // Every failed write is answered.
  for (int failAt = 0; failAt < 4; ++failAt) {
    FailingWriter failing(failAt);
    EXPECT_EQ(c->Save(&failing), IO_ERROR) << failAt;
  }
}

// Builds a file with a gamma chunk of the given bytes (none if empty), followed by an unknown
// chunk that Load must pass over.
std::vector<std::uint8_t> gammaChunkFile(const std::vector<std::uint8_t>& content) {
  ChunkFileWriter writer;
  writer.BeginChunk(0x5000);
  ULONG written = 0;
  if (!content.empty()) writer.Write(content.data(), static_cast<ULONG>(content.size()), &written);
  writer.EndChunk();
  writer.BeginChunk(0x7777);  // an unknown chunk after it
  writer.EndChunk();
  return writer.Bytes();
}

// Lays out the mode's four bytes followed by the float's, in the machine's byte order, as Save
// writes them.
std::vector<std::uint8_t> bytesOf(int mode, float value) {
  std::vector<std::uint8_t> bytes(8);
  std::memcpy(bytes.data(), &mode, 4);
  std::memcpy(bytes.data() + 4, &value, 4);
  return bytes;
}

// A short chunk takes the whole fields it has and answers the read error; loaded values are made safe.
TEST_F(KeloColorTest, GammaChunkLoadsWholeFieldsAndSafeValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // For example, {1, 0, 0} is too short for a mode, so both fields stay at their defaults. {1, 0,
  // 0, 0} takes mode 1 but fails on the value. Mode 3 or -1 becomes 0, and NaN, 0 and -4 become
  // 2.2. 1e-9 and 1e9 are clamped to 1e-6 and 1e6.
  struct Case {
    std::vector<std::uint8_t> content;
    IOResult result;
    int mode;
    float value;
  } cases[] = {
      {{}, IO_ERROR, 0, 2.2f},
      {{1, 0, 0}, IO_ERROR, 0, 2.2f},
      {{1, 0, 0, 0}, IO_ERROR, 1, 2.2f},
      {{2, 0, 0, 0, 1, 2, 3}, IO_ERROR, 2, 2.2f},
      {bytesOf(1, 1.8f), IO_OK, 1, 1.8f},
      {bytesOf(3, 1.8f), IO_OK, 0, 1.8f},
      {bytesOf(-1, nan), IO_OK, 0, 2.2f},
      {bytesOf(1, 0.0f), IO_OK, 1, 2.2f},
      {bytesOf(1, -4.0f), IO_OK, 1, 2.2f},
      {bytesOf(1, 1e-9f), IO_OK, 1, 1e-6f},
      {bytesOf(1, 1e9f), IO_OK, 1, 1e6f},
  };
  for (const Case& k : cases) {
    // Non-default settings before each load show that Load resets fields its chunk does not
    // supply.
    gammaSettings.mode = 2;
    gammaSettings.value = 3.0f;
    KeloColorPtr c = newColor();
    ChunkFileReader reader(gammaChunkFile(k.content));
    EXPECT_EQ(c->Load(&reader), k.result) << k.content.size();
    EXPECT_EQ(gammaSettings.mode, k.mode) << k.content.size();
    EXPECT_FLOAT_EQ(gammaSettings.value, k.value) << k.content.size();
  }
}

// A scene keeps the colour (the blocks) and the gamma settings (the chunk), and the transient gamma parameters
// never reach the blocks' data.
TEST_F(KeloColorTest, SceneRoundTrip) {
  // Registering the descriptor lets LoadScene create the texture from its class; it is removed
  // again at the end.
  ClassDirectory::Instance().Add(&keloColorClassDesc);
  const std::string path = ::testing::TempDir() + "kelo_color_scene.kscn";
  {
    KeloColorPtr c = newColor();
    c->SetName("paint");
    c->GetParamBlockByID(kGammaBlock)->SetValue(pb_gamma_correction, 0, kGammaSpecify);
    c->GetParamBlockByID(kGammaBlock)->SetValue(pb_gamma_value, 0, 1.8f);
    c->GetParamBlockByID(kColorBlock)->SetValue(pb_color, 0, Color(0.5f, 0.25f, -1.0f));
    std::string error;
    ASSERT_EQ(SaveScene(path, {c.get()}, &error), IO_OK) << error;
  }
  // Resetting between save and load means the loaded settings can only have come from the chunk.
  gammaSettings = GammaSettings();
  std::vector<SceneObject> roots;
  std::string error;
  ASSERT_EQ(LoadScene(path, roots, &error), IO_OK) << error;
  ASSERT_EQ(roots.size(), 1u);
  auto* loaded = static_cast<KeloColor*>(roots[0].get());
  EXPECT_EQ(loaded->GetName(), "paint");
  EXPECT_EQ(gammaSettings.mode, kGammaSpecify);
  EXPECT_FLOAT_EQ(gammaSettings.value, 1.8f);
  // The swatch comes back, including the negative blue, through channels stored under gamma 1.8.
  const Color swatch = loaded->GetParamBlockByID(kColorBlock)->GetColor(pb_color);
  EXPECT_NEAR(swatch.r, 0.5f, 1e-6f);
  EXPECT_NEAR(swatch.g, 0.25f, 1e-6f);
  EXPECT_NEAR(swatch.b, -1.0f, 1e-6f);
  // The loaded objects are released before their class is unregistered.
  roots.clear();
  ClassDirectory::Instance().Remove(&keloColorClassDesc);
}

}  // namespace
