// Each texture library as the host loads it: its description and its one class, registered for the host.
#include <gtest/gtest.h>

#include <hostsdk.h>
#include <host/class_directory.h>
#include <host/library_loader.h>

#include <string>

namespace {

// Every library is expected to report the same version, exactly one class, and a public texture
// class with an empty category.
TEST(TextureLibraries, LoadWithTheirDescriptionAndClass) {
  const struct {
    const char* file;
    const char* description;
    const char* className;
    Class_ID classId;
    bool rendererInterface;  // publishes the renderer-compatibility interface
  } libraries[] = {
      {"kelocolor.so", "KeloColor plugin", "KeloColor", Class_ID(0x58f82b74, 0x73b75d7f), true},
      {"kelocomptex.so", "KeloCompTex plugin", "KeloCompTex", Class_ID(0x20d9613e, 0x2af82b3c), true},
      {"kelomultimap.so", "KeloMultiSubTex plugin", "KeloMultiSubTex", Class_ID(0x6caa340d, 0x6e0214f5), false},
  };
  LibraryLoader loader;
  for (const auto& expected : libraries) {
    std::string error;
    // PLUGINS_DIR is set at build time; the loader fills error when the load fails, and the
    // assertion prints it.
    const PluginLibrary* library = loader.Load(std::string(PLUGINS_DIR) + "/" + expected.file, error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->description, expected.description);
    EXPECT_EQ(library->version, 0x23281500u);
    // Asserted rather than expected so that classes[0] below is never read from an empty list.
    ASSERT_EQ(library->classes.size(), 1u) << expected.file;
    ClassDesc* desc = library->classes[0];
    EXPECT_STREQ(desc->ClassName(), expected.className);
    EXPECT_EQ(desc->ClassID(), expected.classId);
    EXPECT_EQ(desc->SuperClassID(), static_cast<SClass_ID>(TEXMAP_CLASS_ID));
    EXPECT_STREQ(desc->Category(), "");
    EXPECT_EQ(desc->IsPublic(), 1);
    // Registration is checked through the class directory: a lookup by superclass and class id
    // must return this very descriptor.
    EXPECT_EQ(ClassDirectory::Instance().Find(TEXMAP_CLASS_ID, expected.classId), desc);
    // Only the multi-sub library is expected to lack the renderer-compatibility interface.
    EXPECT_EQ(Get_IMtlRender_Compability_MtlBase(*desc) != nullptr, expected.rendererInterface) << expected.file;
    // A texture made by the class answers the texture calls.
    auto* texture = dynamic_cast<Texmap*>(static_cast<Animatable*>(desc->Create(FALSE)));
    // dynamic_cast yields null when the created object is not a Texmap, which fails the test
    // before any texture call.
    ASSERT_NE(texture, nullptr);
    // A single Update at time 0 followed by EvalColor with a default context must run without
    // crashing; DeleteThis then frees the texture.
    Interval valid = FOREVER;
    texture->Update(0, valid);
    ShadeContext sc;
    texture->EvalColor(sc);
    texture->DeleteThis();
  }
}

}  // namespace
