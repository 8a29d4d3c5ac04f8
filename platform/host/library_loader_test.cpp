/*
 * Tests the loader against libraries in TEST_PLUGIN_DIR. A good library's classes register while
 * the loader lives and unregister when it is destroyed. Each broken library is refused with a
 * message that begins with its path, and a folder load keeps the good library and reports the
 * rest. Counters of the host's control-initialisation calls show that DllMain ran on attach.
 */
#include "host/library_loader.h"

#include "host/class_directory.h"
#include "hostsdk_control.h"
#include "windows.h"

#include "platform/host/test_temp.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string pluginDir = TEST_PLUGIN_DIR;

TEST(LibraryLoader, LoadsAGoodLibraryAndRegistersItsClasses) {
  const int customControls = HostControl::InitCustomControlsCalls();
  const int commonControls = HostControl::InitCommonControlsCalls();
  // Kept outside the loader's scope so the directory can be asked about it after the loader is
  // destroyed.
  ClassDesc* registered = nullptr;
  {
    LibraryLoader loader;
    std::string error;
    const PluginLibrary* library = loader.Load(pluginDir + "/good.so", error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(library->description, "Loader test library");
    EXPECT_EQ(library->version, kHostSdkVersion);
    ASSERT_EQ(library->classes.size(), 1u);
    EXPECT_STREQ(library->classes[0]->ClassName(), "LoaderTestTexmap");
    EXPECT_NE(library->module, nullptr);
    EXPECT_EQ(HostControl::InitCustomControlsCalls(), customControls + 1) << "DllMain ran with process attach";
    EXPECT_EQ(HostControl::InitCommonControlsCalls(), commonControls + 1);
    registered = ClassDirectory::Instance().Find(TEXMAP_CLASS_ID, Class_ID(0x10ade401, 1));
    EXPECT_EQ(registered, library->classes[0]);
    EXPECT_EQ(ClassDirectory::Instance().LibraryOf(registered), "good.so") << "scene files name it";

    // The library's resources are found by its module handle.
    char text[64];
    // 12 is the length of "First string". String id 3 is absent from the table, so its load
    // answers 0.
    EXPECT_EQ(LoadStringA(library->module, 1, text, sizeof text), 12);
    EXPECT_STREQ(text, "First string");
    EXPECT_EQ(LoadStringA(library->module, 3, text, sizeof text), 0);
    EXPECT_NE(LoadBitmapA(library->module, MAKEINTRESOURCEA(101)), nullptr);
    EXPECT_EQ(LoadStringA(nullptr, 1, text, sizeof text), 0) << "another module has no such table";

    // Loaded a second time, its classes are already known: refused.
    EXPECT_EQ(loader.Load(pluginDir + "/good.so", error), nullptr);
    EXPECT_NE(error.find("already known"), std::string::npos) << error;
    EXPECT_EQ(loader.Libraries().size(), 1u);
  }
  EXPECT_EQ(ClassDirectory::Instance().Find(TEXMAP_CLASS_ID, Class_ID(0x10ade401, 1)), nullptr)
      << "unloading unregisters the classes";
  EXPECT_EQ(ClassDirectory::Instance().LibraryOf(registered), "");
}

TEST(LibraryLoader, SkipsBrokenLibrariesWithAClearMessage) {
  const std::string notALibrary = HostTestPath("not_a_library.so");
  // A text file with a .so name makes dlopen fail on a file that does exist.
  std::ofstream(notALibrary) << "plain text";
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {pluginDir + "/missing_export.so", "the export LibClassDesc is missing"},
      {pluginDir + "/other_version.so", "built for host version 0x1f401400, this host is 0x23281500"},
      {pluginDir + "/no_such_library.so", "cannot be loaded"},
      {notALibrary, "cannot be loaded"},
  };
  LibraryLoader loader;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(loader.Load(c.path, error), nullptr) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A find result of 0 means the message starts with the path.
    EXPECT_EQ(error.find(c.path), 0u) << "the message names the library: " << error;
  }
  EXPECT_TRUE(loader.Libraries().empty());
  EXPECT_EQ(ClassDirectory::Instance().Find(TEXMAP_CLASS_ID, Class_ID(0x10ade401, 3)), nullptr);
}

TEST(LibraryLoader, LoadsAFolderAndReportsTheLibrariesItSkips) {
  LibraryLoader loader;
  const std::vector<std::string> errors = loader.LoadFolder(pluginDir);
  ASSERT_EQ(loader.Libraries().size(), 1u);
  EXPECT_EQ(loader.Libraries()[0]->description, "Loader test library");
  // Errors follow the sorted path order, so missing_export.so comes before other_version.so.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("missing_export.so"), std::string::npos);
  EXPECT_NE(errors[1].find("other_version.so"), std::string::npos);
  // A folder that cannot be listed gives exactly one error and loads nothing.
  EXPECT_EQ(loader.LoadFolder(pluginDir + "/no_such_folder").size(), 1u);
}

}  // namespace
