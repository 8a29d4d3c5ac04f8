/*
 * Runs listPlugins on a folder the test builds itself: one library that loads, two that the loader
 * refuses for different reasons, and a text file named like a library. It checks the summary line,
 * the library's header, both class rows and each skip reason, and that a missing folder gives
 * status 1 with a message.
 */
#include "tools/kelohost/list_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A plug-in folder of the test's own: the car paint library, two libraries the host must refuse and a file
// that is no library at all.
fs::path makePluginFolder() {
  // KELO_TEST_TMP, when set, replaces the system temporary folder.
  const char* tmp = std::getenv("KELO_TEST_TMP");
  const fs::path folder = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / "kelohost-list-plugins";
  // Clearing the folder first keeps copy_file from failing on files left by an earlier run, since
  // it refuses to overwrite by default.
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(KELOCARPAINT_PATH, folder / "kelocarpaint.so");
  fs::copy_file(OTHER_VERSION_PATH, folder / "other_version.so");
  fs::copy_file(MISSING_EXPORT_PATH, folder / "missing_export.so");
  // A text file with the library suffix, which must be reported as "cannot be loaded".
  std::ofstream(folder / "notes.so") << "not a library\n";
  return folder;
}

TEST(ListCommand, ListsTheClassesAndSkipsWhatCannotLoad) {
  const fs::path folder = makePluginFolder();
  std::ostringstream out, err;
  EXPECT_EQ(listPlugins(folder.string(), out, err), 0);

  const std::string listing = out.str();
  EXPECT_NE(listing.find("1 loaded, 3 skipped"), std::string::npos) << listing;
  EXPECT_NE(listing.find("kelocarpaint.so: \"KeloCarPaintMtl plugin\", version 0x23281500, 2 classes"),
            std::string::npos)
      << listing;
  // Each row is matched whole, including TextTable's padding, so widening any column's longest
  // entry changes these strings.
  for (const char* row : {"KeloCarPaintMtl  (0x38312c74, 0x47280883)  0xc00        SkeletonTexmap  "
                          "published, compatible",
                          "KeloFlakesMtl    (0x03923bc7, 0x7af7652d)  0xc00        FlakesMtl       "
                          "published, compatible"})
    EXPECT_NE(listing.find(row), std::string::npos) << row << "\n" << listing;

  const std::string messages = err.str();
  // Each reason is matched as a substring, so the order of the messages in err is not checked.
  for (const char* reason : {"missing_export.so: not a plug-in library, the export LibClassDesc is missing",
                             "notes.so: cannot be loaded",
                             "other_version.so: built for host version 0x1f401400, this host is 0x23281500"})
    EXPECT_NE(messages.find(reason), std::string::npos) << reason << "\n" << messages;
}

TEST(ListCommand, MissingFolderIsAnError) {
  std::ostringstream out, err;
  // The path is taken to be absent on the test machine.
  EXPECT_EQ(listPlugins("/nonexistent/plugins", out, err), 1);
  EXPECT_NE(err.str().find("no plug-in folder /nonexistent/plugins"), std::string::npos);
}

}  // namespace
