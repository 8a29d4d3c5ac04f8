/*
 * Tests the renderer class descriptor with a resource table that supplies the icon strip and its
 * mask as bitmaps 101 and 102, and with host image lists that can be told to fail. It is
 * compatible only with the renderer's exact class id, publishes the compatibility interface with
 * itself as owner, builds one list of three icons at the first icon call and shares it after,
 * destroys that list with itself, and keeps no list from a failed build.
 */
#include "plugin/renderer_class_desc.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>
#include <win/resource_table.h>
#include <windows.h>

#include <array>

#include "plugin/module.h"
#include "plugin/test_renderer_desc.h"

namespace {

// Three 11-pixel icons side by side.
constexpr int kStripWidth = 33;
constexpr int kIconSize = 11;

// Three icons of one grey each, and a mask clear on the left half of every icon.
std::array<BYTE, kStripWidth * kIconSize * 3> iconPixels() {
  std::array<BYTE, kStripWidth * kIconSize * 3> pixels{};
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kStripWidth; ++x)
      for (int c = 0; c < 3; ++c) pixels[(y * kStripWidth + x) * 3 + c] = static_cast<BYTE>(60 * (x / kIconSize + 1));
  return pixels;
}
std::array<BYTE, kStripWidth * kIconSize * 3> maskPixels() {
  std::array<BYTE, kStripWidth * kIconSize * 3> pixels{};
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kStripWidth; ++x)
      for (int c = 0; c < 3; ++c) pixels[(y * kStripWidth + x) * 3 + c] = x % kIconSize < 5 ? 255 : 0;
  return pixels;
}
const auto kIcons = iconPixels();
const auto kMask = maskPixels();
// 101 is the descriptor's default icon bitmap, and the mask is read from the next id, 102.
const ResourceTable kResources({}, {{101, kStripWidth, kIconSize, kIcons.data()},
                                    {102, kStripWidth, kIconSize, kMask.data()}});

class TestClassDesc : public RendererClassDesc {
 public:
  void* Create(BOOL) override { return nullptr; }
  const char* ClassName() override { return "TestMtl"; }
  SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(1, 2); }
};

class RendererClassDescTest : public testing::Test {
 protected:
  // Each test starts the library with the resource table's module, as the host's loading would.
  void SetUp() override { DllMain(kResources.Module(), DLL_PROCESS_ATTACH, nullptr); }
  // Failures are switched off again so none carry into the next test.
  void TearDown() override { HostControl::SetImageListFailures(false, false); }
};

TEST_F(RendererClassDescTest, CompatibleOnlyWithTheRenderer) {
  const struct {
    Class_ID renderer;
    bool compatible;
  } cases[] = {{Class_ID(0x73bab286, 0x77f8fd0c), true},
               {Class_ID(0x73bab286, 0), false},
               {Class_ID(0, 0x77f8fd0c), false},
               {Class_ID(0x77f8fd0c, 0x73bab286), false}};
  TestClassDesc desc;
  for (const auto& c : cases) {
    TestRendererDesc renderer(c.renderer);
    // The failure message names the case by its first half in hex.
    EXPECT_EQ(desc.IsCompatibleWithRenderer(renderer), c.compatible) << std::hex << c.renderer.PartA();
  }
}

TEST_F(RendererClassDescTest, PublishesTheCompatibilityInterface) {
  TestClassDesc desc;
  IMtlRender_Compatibility_MtlBase* published = Get_IMtlRender_Compability_MtlBase(desc);
  ASSERT_EQ(published, static_cast<IMtlRender_Compatibility_MtlBase*>(&desc));
  EXPECT_TRUE(published->IsLoaded());
  EXPECT_EQ(published->InterfaceName(), "IMtlRender_Compability_MtlBase");
  EXPECT_EQ(published->Owner(), static_cast<ClassDesc*>(&desc));
  EXPECT_EQ(published->Flags(), 0);
  // The interface and the class descriptor answer with the same module handle.
  EXPECT_EQ(published->HInstance(), hInstance);
  EXPECT_EQ(static_cast<ClassDesc&>(desc).HInstance(), hInstance);
  EXPECT_EQ(desc.IsPublic(), 1);
  EXPECT_STREQ(desc.Category(), "");
}

TEST_F(RendererClassDescTest, BrowserIconsComeFromOneListOfThreeImages) {
  const int listsBefore = HostControl::LiveImageLists();
  {
    TestClassDesc desc;
    HIMAGELIST first = nullptr, second = nullptr;
    int inactive = -1, active = -1, disabled = -1;
    ASSERT_TRUE(desc.GetCustomMtlBrowserIcon(first, inactive, active, disabled));
    EXPECT_EQ(inactive, 0);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(disabled, 2);
    ASSERT_TRUE(desc.GetCustomMtlBrowserIcon(second, inactive, active, disabled));
    // The second call reuses the first list, so only one more list is alive than before.
    EXPECT_EQ(second, first);
    EXPECT_EQ(HostControl::LiveImageLists(), listsBefore + 1);

    HostControl::ImageListInfo info;
    ASSERT_TRUE(HostControl::ImageListContents(first, info));
    EXPECT_EQ(info.width, kIconSize);
    EXPECT_EQ(info.height, kIconSize);
    EXPECT_EQ(info.flags, 0x19u);
    ASSERT_EQ(info.images.size(), 3u);
    for (size_t i = 0; i < info.images.size(); ++i) {
      // The strip is split in order, so image i is the grey 60 (i + 1).
      EXPECT_EQ(info.images[i].pixels[0], 60 * (i + 1));
      EXPECT_EQ(info.images[i].mask[0], 255);
      // Byte 3 * 5 is pixel 5, the first black mask column, while pixel 0 is white.
      EXPECT_EQ(info.images[i].mask[3 * 5], 0);
    }
  }
  // The descriptor destroys its list with itself.
  EXPECT_EQ(HostControl::LiveImageLists(), listsBefore);
}

// A list that could not take the icons is destroyed, and every call answers false until one succeeds.
TEST_F(RendererClassDescTest, FailedIconListIsNotKept) {
  const int listsBefore = HostControl::LiveImageLists();
  TestClassDesc desc;
  HIMAGELIST list = nullptr;
  int inactive = -1, active = -1, disabled = -1;
  // Each of the two failure switches, twice: every call answers false and no list stays alive, so
  // a failed build never leaves a list to be handed out later.
  for (const auto& failure : {std::make_pair(false, true), std::make_pair(true, false)}) {
    HostControl::SetImageListFailures(failure.first, failure.second);
    for (int call = 0; call < 2; ++call) {
      EXPECT_FALSE(desc.GetCustomMtlBrowserIcon(list, inactive, active, disabled));
      EXPECT_EQ(HostControl::LiveImageLists(), listsBefore);
    }
  }
  HostControl::SetImageListFailures(false, false);
  // With failures off, the next call builds the list, so earlier failures are not remembered.
  ASSERT_TRUE(desc.GetCustomMtlBrowserIcon(list, inactive, active, disabled));
  HostControl::ImageListInfo info;
  ASSERT_TRUE(HostControl::ImageListContents(list, info));
  EXPECT_EQ(info.images.size(), 3u);
}

}  // namespace
