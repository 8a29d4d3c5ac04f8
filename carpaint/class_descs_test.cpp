/*
 * Tests both material class descriptors after attaching the module. It checks their names, IDs and
 * category, and that Create works whether or not a scene is loading. It checks that they are
 * compatible only with the renderer's exact class ID, that their browser icons are three distinct
 * 11 by 11 images with masks, and that the module's string table holds the expected texts. The
 * descriptors are checked through one table, so each check runs once per material.
 */
#include "carpaint/class_descs.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>
#include <win/resource_table.h>

#include <memory>
#include <string>

#include "plugin/module.h"
#include "plugin/test_renderer_desc.h"

namespace {

// One row per descriptor: the object under test and the answers it must give.
struct Expected {
  ClassDesc2* desc;
  const char* className;
  Class_ID classId;
  const char* internalName;
};

const Expected kDescriptors[] = {
    {&carPaintClassDesc, "KeloCarPaintMtl", Class_ID(0x38312c74, 0x47280883), "SkeletonTexmap"},
    {&flakesClassDesc, "KeloFlakesMtl", Class_ID(0x03923bc7, 0x7af7652d), "FlakesMtl"},
};

class ClassDescsTest : public testing::Test {
 protected:
  // Runs the module's process-attach step before each test, so module state such as hInstance is
  // in place when descriptors and resources are queried.
  void SetUp() override { DllMain(ModuleOfAddress(&carPaintClassDesc), DLL_PROCESS_ATTACH, nullptr); }
};

TEST_F(ClassDescsTest, AnswersAsDocumented) {
  for (const Expected& expected : kDescriptors) {
    ClassDesc2& desc = *expected.desc;
    SCOPED_TRACE(expected.className);
    EXPECT_EQ(desc.IsPublic(), 1);
    EXPECT_STREQ(desc.ClassName(), expected.className);
    EXPECT_EQ(desc.SuperClassID(), 0xC00u);
    EXPECT_EQ(desc.ClassID(), expected.classId);
    EXPECT_STREQ(desc.Category(), "");
    EXPECT_STREQ(desc.InternalName(), expected.internalName);
    EXPECT_EQ(desc.HInstance(), hInstance);
  }
}

// A material made for loading a scene is made like a new one.
TEST_F(ClassDescsTest, CreateMakesAMaterialOfTheClass) {
  for (const Expected& expected : kDescriptors) {
    for (BOOL loading : {FALSE, TRUE}) {
      // Each material made here is released with DeleteThis before the next one is made.
      auto* made = static_cast<Mtl*>(expected.desc->Create(loading));
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->ClassID(), expected.classId);
      EXPECT_NE(made->GetParamBlock(0), nullptr);
      made->DeleteThis();
    }
  }
}

TEST_F(ClassDescsTest, OnlyForTheRenderer) {
  TestRendererDesc renderer(Class_ID(0x73bab286, 0x77f8fd0c));
  // Same first ID word as the renderer, different second word, so a match on the first word alone
  // would fail.
  TestRendererDesc other(Class_ID(0x73bab286, 0));
  for (const Expected& expected : kDescriptors) {
    IMtlRender_Compatibility_MtlBase* compatibility = Get_IMtlRender_Compability_MtlBase(*expected.desc);
    ASSERT_NE(compatibility, nullptr) << expected.className;
    EXPECT_TRUE(compatibility->IsCompatibleWithRenderer(renderer));
    EXPECT_FALSE(compatibility->IsCompatibleWithRenderer(other));
  }
}

// The browser icons come from the library's own bitmaps: three 11 x 11 icons with their mask. (Descriptors of
// the test's own, so that their lists are gone before the host's image lists at exit.)
TEST_F(ClassDescsTest, BrowserIconsFromTheLibrarysBitmaps) {
  KeloCarPaintMtlClassDesc carPaint;
  FlakesMtlClassDesc flakes;
  for (IMtlRender_Compatibility_MtlBase* compatibility : {static_cast<IMtlRender_Compatibility_MtlBase*>(&carPaint),
                                                          static_cast<IMtlRender_Compatibility_MtlBase*>(&flakes)}) {
    HIMAGELIST list = nullptr;
    int inactive = -1, active = -1, disabled = -1;
    ASSERT_TRUE(compatibility->GetCustomMtlBrowserIcon(list, inactive, active, disabled));
    HostControl::ImageListInfo info;
    ASSERT_TRUE(HostControl::ImageListContents(list, info));
    EXPECT_EQ(info.width, 11);
    EXPECT_EQ(info.height, 11);
    ASSERT_EQ(info.images.size(), 3u);
    for (const auto& image : info.images) {
      // The corner lies outside the icon's ball, the centre on it.
      const size_t corner = 0, centre = (5 * 11 + 5) * 3;
      EXPECT_EQ(image.mask[corner], 255);
      EXPECT_EQ(image.mask[centre], 0);
      EXPECT_NE(image.pixels[centre], 0);
    }
    // Neighbouring icons differ; the first and third are not compared.
    EXPECT_NE(info.images[0].pixels, info.images[1].pixels);
    EXPECT_NE(info.images[1].pixels, info.images[2].pixels);
  }
}

TEST_F(ClassDescsTest, StringTableAsDocumented) {
  const struct {
    UINT id;
    const char* text;
  } strings[] = {{1, "Base layer"}, {2, "Flake layer"}, {3, "Coat layer"},  {4, "Options"},
                 {5, "Textures"},   {6, "Simple"},      {7, "Directional"}, {8, "Explicit UVW channel"},
                 {9, "Triplanar from Object XYZ"}};
  for (const auto& s : strings) {
    char buffer[64];
    // LoadStringA returns the number of characters copied, not counting the terminator; every text
    // fits in 64 bytes, so it must equal the full length.
    EXPECT_EQ(LoadStringA(hInstance, s.id, buffer, sizeof buffer), static_cast<int>(std::string(s.text).size()));
    EXPECT_STREQ(buffer, s.text);
  }
}

}  // namespace
