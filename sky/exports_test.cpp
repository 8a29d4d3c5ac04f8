/*
 * Checks the sky library's entry points: description, class count, version, class order with null
 * for indices outside the table, the two descriptors' categories and superclasses, and that the
 * built library exports nothing else.
 */
#include "plugin/exports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/exports_test_support.h"
#include "sky/class_descs.h"

namespace {

TEST(Exports, AnswerTheSunThenTheSky) {
  EXPECT_STREQ(LibDescription(), "Kelo physical sky");
  EXPECT_EQ(LibNumberClasses(), 2);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  EXPECT_EQ(LibClassDesc(0), &keloSunClassDesc);
  EXPECT_EQ(LibClassDesc(1), &keloSkyClassDesc);
  for (int outside : {2, -1}) EXPECT_EQ(LibClassDesc(outside), nullptr) << outside;

  EXPECT_STREQ(keloSunClassDesc.Category(), "Kelo");
  EXPECT_EQ(keloSunClassDesc.SuperClassID(), ULONG(LIGHT_CLASS_ID));
  EXPECT_STREQ(keloSkyClassDesc.Category(), "");
  EXPECT_EQ(keloSkyClassDesc.SuperClassID(), ULONG(TEXMAP_CLASS_ID));
}

// Everything but the host's entry points stays inside the library.
TEST(Exports, PluginExportsOnlyTheEntryPoints) {
  const std::vector<std::string> expected = {"DllMain", "LibClassDesc", "LibDescription", "LibNumberClasses",
                                             "LibVersion"};
  // The expected names are in name order, so the helper's answer must come in that same order.
  EXPECT_EQ(exportsTest::definedDynamicSymbols(KELOSKY_PATH), expected);
}

}  // namespace
