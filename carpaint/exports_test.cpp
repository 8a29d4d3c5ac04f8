/*
 * Checks the plugin's entry points: the description, class count and version they answer, the
 * class descriptors by index, and that the built library exports no other symbols.
 */
#include "plugin/exports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "carpaint/class_descs.h"
#include "plugin/exports_test_support.h"

namespace {

TEST(Exports, AnswerTheLibrarysClasses) {
  EXPECT_STREQ(LibDescription(), "KeloCarPaintMtl plugin");
  EXPECT_EQ(LibNumberClasses(), 2);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  // Asked twice, so repeated calls must keep answering the same descriptors.
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(LibClassDesc(0), &carPaintClassDesc);
    EXPECT_EQ(LibClassDesc(1), &flakesClassDesc);
  }
  // Indices past either end, near and far, must all answer null.
  for (int outside : {2, -1, 1000, -1000}) EXPECT_EQ(LibClassDesc(outside), nullptr) << outside;
}

// Everything but the host's entry points stays inside the library.
TEST(Exports, PluginExportsOnlyTheEntryPoints) {
  const std::vector<std::string> expected = {"DllMain", "LibClassDesc", "LibDescription", "LibNumberClasses",
                                             "LibVersion"};
  EXPECT_EQ(exportsTest::definedDynamicSymbols(KELOCARPAINT_PATH), expected);
}

}  // namespace
