/*
 * Tests that saving and loading a scene keeps material parameters, base data, animation keys and
 * shared textures, and that a damaged, incomplete or unloadable file ends in IO_ERROR with no
 * roots. The fixture keeps the test classes registered for each test. Some tests remove a class
 * descriptor and add it back to see how a missing class is reported. Scenes are written with
 * SaveScene to a path from HostTestPath, then read back either by path or as bytes handed to a
 * ChunkFileReader, which lets a test truncate or corrupt the bytes before LoadScene sees them.
 */
#include "host/scene_file.h"

#include "host/chunk_file.h"
#include "hostsdk_control.h"
#include "test_classes.h"

#include "platform/host/test_temp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Reads the file in binary mode. If the file cannot be opened, the two stream iterators compare
// equal at once and the result is an empty vector.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A material with base data, a texture and an animated parameter: every kind of record the loader reads.
TestMtlPtr materialWithEverything() {
  TestMtlPtr mtl = NewTestMtl();
  mtl->SetName("Everything");
  mtl->pblock->SetValue(kMap, 0, new TestTexmap);
  // With animating on, the two values at times 0 and 10 become keys rather than one constant, so
  // the saved scene holds animation records as well as plain values.
  HostControl::SetAnimating(true);
  mtl->pblock->SetValue(kAmount, 0, 0.1f);
  mtl->pblock->SetValue(kAmount, 10, 0.9f);
  HostControl::SetAnimating(false);
  return mtl;
}

// The `classes` member registers the test materials and textures in its constructor and removes
// them in its destructor, so each test sees a fresh registration.
class SceneFile : public ::testing::Test {
 protected:
  RegisteredTestClasses classes;
};

TEST_F(SceneFile, RoundTripKeepsValuesBaseDataAndSharedTextures) {
  TestMtlPtr first = NewTestMtl();
  TestMtlPtr second = NewTestMtl();
  first->SetName("Paint");
  first->SetGBufID(3);
  first->pblock->SetValue(kAmount, 0, 0.25f);
  first->pblock->SetValue(kCount, 0, 42);
  first->pblock->SetValue(kSwitch, 0, FALSE);
  first->pblock->SetValue(kColor, 0, Color(1, 0.5f, 0));
  HostControl::SetAnimating(true);
  // Keys at 10 (0.1) and 20 (0.3); further down, the value is read at 15, halfway between them,
  // and 0.2 is expected.
  second->pblock->SetValue(kAmount, 10, 0.1f);
  second->pblock->SetValue(kAmount, 20, 0.3f);
  HostControl::SetAnimating(false);
  // One texture object is set on both materials, so the load must rebuild a single object
  // referenced twice, as checked further down.
  auto* shared = new TestTexmap;
  shared->SetName("Shared");
  first->pblock->SetValue(kMap, 0, shared);
  second->pblock->SetValue(kMap, 0, shared);
  const std::string path = HostTestPath("round_trip.kscn");
  std::string error;
  ASSERT_EQ(SaveScene(path, {first.get(), second.get()}, &error), IO_OK) << error;

  std::vector<SceneObject> roots;
  ASSERT_EQ(LoadScene(path, roots, &error), IO_OK) << error;
  ASSERT_EQ(roots.size(), 2u);
  auto* loaded = dynamic_cast<TestMtl*>(roots[0].get());
  auto* loadedSecond = dynamic_cast<TestMtl*>(roots[1].get());
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(loadedSecond, nullptr);
  EXPECT_STREQ(loaded->GetName().data(), "Paint");
  EXPECT_EQ(loaded->GetGBufID(), 3u);
  ASSERT_NE(loaded->pblock, nullptr);
  // The loaded block must be wired back to the material that holds it as reference 0.
  EXPECT_EQ(loaded->pblock->GetOwner(), loaded);
  EXPECT_FLOAT_EQ(loaded->pblock->GetFloat(kAmount), 0.25f);
  EXPECT_EQ(loaded->pblock->GetInt(kCount), 42);
  EXPECT_EQ(loaded->pblock->GetInt(kSwitch), 0);
  EXPECT_EQ(loaded->pblock->GetColor(kColor), Color(1, 0.5f, 0));
  Texmap* texture = loaded->pblock->GetTexmap(kMap);
  ASSERT_NE(texture, nullptr);
  EXPECT_STREQ(texture->GetName().data(), "Shared");
  EXPECT_EQ(loadedSecond->pblock->GetTexmap(kMap), texture) << "a shared texture stays shared";
  Interval valid = FOREVER;
  float amount = 0.0f;
  loadedSecond->pblock->GetValue(kAmount, 15, amount, valid);
  EXPECT_FLOAT_EQ(amount, 0.2f) << "keys are kept";
  // The value changes with time, so its validity shrinks to the single instant asked for.
  EXPECT_EQ(valid, Interval(15, 15));
  // The loaded block notifies its new owner.
  loaded->pblock->SetValue(kCount, 0, 5);
  // Exactly one counted change shows that the load itself left the counter at 0 and that the new
  // owner receives the block's messages.
  EXPECT_EQ(loaded->changeMessages, 1);
  EXPECT_EQ(loaded->lastChanged, kCount);
}

TEST_F(SceneFile, EveryTruncationFailsCleanly) {
  TestMtlPtr mtl = materialWithEverything();
  const std::string path = HostTestPath("truncated.kscn");
  ASSERT_EQ(SaveScene(path, {mtl.get()}), IO_OK);
  const std::vector<std::uint8_t> whole = readFile(path);
  // Tries every strict prefix of the file, the empty one included. The full length is left out
  // because it loads.
  for (size_t size = 0; size < whole.size(); ++size) {
    ChunkFileReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
    std::vector<SceneObject> roots;
    std::string error;
    // A failed load must leave no partial roots and must explain itself in `error`.
    EXPECT_EQ(LoadScene(reader, roots, &error), IO_ERROR) << size;
    EXPECT_TRUE(roots.empty());
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(SceneFile, EveryCorruptByteFailsCleanlyOrLoads) {
  // Flipping each byte in turn must never crash or leak; the loader answers IO_OK or IO_ERROR.
  TestMtlPtr mtl = materialWithEverything();
  const std::string path = HostTestPath("corrupt.kscn");
  ASSERT_EQ(SaveScene(path, {mtl.get()}), IO_OK);
  const std::vector<std::uint8_t> whole = readFile(path);
  for (size_t at = 0; at < whole.size(); ++at) {
    // Masks flipping the lowest bit, the highest bit and all bits, each applied to a fresh copy. A
    // flip inside a stored value can still give a readable file, so IO_OK is accepted too.
    for (std::uint8_t flip : {0x01, 0x80, 0xff}) {
      std::vector<std::uint8_t> bytes = whole;
      bytes[at] ^= flip;
      ChunkFileReader reader(bytes);
      std::vector<SceneObject> roots;
      const IOResult result = LoadScene(reader, roots);
      EXPECT_TRUE(result == IO_OK || result == IO_ERROR) << at;
      if (result == IO_ERROR) {
        EXPECT_TRUE(roots.empty());
      }
    }
  }
}

TEST_F(SceneFile, UnknownClassesAndRootsReferencedElsewhereAreErrors) {
  TestMtlPtr mtl = NewTestMtl();
  auto* texture = new TestTexmap;
  mtl->pblock->SetValue(kMap, 0, texture);
  std::string error;
  // The texture is both a root and referenced by the material, so saving is refused with an "also
  // referenced" message.
  EXPECT_EQ(SaveScene(HostTestPath("bad_roots.kscn"), {mtl.get(), texture}, &error), IO_ERROR);
  EXPECT_NE(error.find("also referenced"), std::string::npos);

  const std::string path = HostTestPath("unknown_class.kscn");
  ASSERT_EQ(SaveScene(path, {mtl.get()}), IO_OK);
  // The descriptor is removed after saving, so the load meets an unknown class. The message names
  // the class with its super class and class id in hex.
  ClassDirectory::Instance().Remove(&testTexmapDesc);
  std::vector<SceneObject> roots;
  EXPECT_EQ(LoadScene(path, roots, &error), IO_ERROR);
  EXPECT_NE(error.find("class \"TestTexmap\" (super class 0x00000c10, class id 0x7e570001, 0x00000002) is missing"),
            std::string::npos)
      << error;
  // Added back because the fixture's destructor removes it again. A path with no file also gives
  // IO_ERROR.
  ClassDirectory::Instance().Add(&testTexmapDesc);
  EXPECT_EQ(LoadScene(HostTestPath("no_such_scene.kscn"), roots, &error), IO_ERROR);
}

// A scene names each class it needs and the library that brought it, so that loading it without that library says
// what is missing: for a material, whose parameter block comes first, the material's class, not the block.
TEST_F(SceneFile, AMissingClassIsNamedWithItsLibrary) {
  // Each case gives the class to drop, the library it was registered with while saving, and the
  // exact error the load must give without it.
  const struct {
    ClassDesc* missing;
    const char* library;  // the missing class came from it; none when empty
    const char* message;
  } cases[] = {
      {&testTexmapDesc, "textures.so",
       "class \"TestTexmap\" (super class 0x00000c10, class id 0x7e570001, 0x00000002) is missing: its plug-in "
       "library textures.so is not loaded"},
      {&testMtlDesc, "materials.so",
       "class \"TestMtl\" (super class 0x00000c00, class id 0x7e570001, 0x00000001) is missing: its plug-in library "
       "materials.so is not loaded"},
      {&testMtlDesc, "",
       "class \"TestMtl\" (super class 0x00000c00, class id 0x7e570001, 0x00000001) is missing: no loaded plug-in "
       "library offers it"},
  };
  for (const auto& c : cases) {
    ClassDirectory::Instance().Remove(c.missing);
    // Re-registering with a library name makes the saved scene record that library for the class.
    ClassDirectory::Instance().Add(c.missing, c.library);
    TestMtlPtr mtl = materialWithEverything();
    const std::string path = HostTestPath("missing_class.kscn");
    ASSERT_EQ(SaveScene(path, {mtl.get()}), IO_OK);
    // The material is destroyed while its class is still registered.
    mtl.reset();
    ClassDirectory::Instance().Remove(c.missing);
    std::vector<SceneObject> roots;
    std::string error;
    EXPECT_EQ(LoadScene(path, roots, &error), IO_ERROR);
    EXPECT_EQ(error, c.message);
    // Registered again without a library, the same file loads, so the failure came from the
    // missing class alone.
    ClassDirectory::Instance().Add(c.missing);
    EXPECT_EQ(LoadScene(path, roots, &error), IO_OK) << error;
  }
}

}  // namespace
