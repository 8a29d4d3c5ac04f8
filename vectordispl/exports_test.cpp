/*
 * Checks the library's entry points: the description, class count and version, the class
 * descriptors by index with null outside, the start-up routine's one-time control set-up and its
 * thread-call switch-off at each process attach, the descriptors' browser icons, and that nothing
 * else is exported.
 */
#include "plugin/exports.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>
#include <win/resource_table.h>

#include <string>
#include <vector>

#include "plugin/exports_test_support.h"
#include "plugin/module.h"
#include "vectordispl/class_descs.h"

namespace {

TEST(Exports, AnswerTheLibrarysClasses) {
  EXPECT_STREQ(LibDescription(), "KeloVectorDisplBake and KeloNormalMap plugins");
  EXPECT_EQ(LibNumberClasses(), 2);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  EXPECT_EQ(LibClassDesc(0), &vectorDisplBakeClassDesc);
  EXPECT_EQ(LibClassDesc(1), &normalMapClassDesc);
  // Both ends outside the two classes: 2 and -1.
  for (int outside : {2, -1}) EXPECT_EQ(LibClassDesc(outside), nullptr) << outside;
}

// The start-up routine initialises the controls once and turns thread calls off at the process attach only.
TEST(Exports, StartUpTurnsThreadCallsOffAtTheProcessAttach) {
  const HINSTANCE module = ModuleOfAddress(&vectorDisplBakeClassDesc);
  // The counter runs across the process, so only its growth is compared.
  const int disabledBefore = HostControl::DisableThreadLibraryCallsCalls();
  // Attach, thread attach, attach: the controls are initialised once in all, and thread calls are
  // turned off at each of the two process attaches.
  for (ULONG reason : {ULONG(DLL_PROCESS_ATTACH), ULONG(DLL_THREAD_ATTACH), ULONG(DLL_PROCESS_ATTACH)}) {
    EXPECT_EQ(DllMain(module, reason, nullptr), TRUE);
    EXPECT_EQ(hInstance, module);
  }
  EXPECT_EQ(HostControl::InitCustomControlsCalls(), 1);
  EXPECT_EQ(HostControl::DisableThreadLibraryCallsCalls(), disabledBefore + 2);
  // The browser icons come from the module's bitmaps.
  for (RendererClassDesc* desc : {static_cast<RendererClassDesc*>(&vectorDisplBakeClassDesc),
                                  static_cast<RendererClassDesc*>(&normalMapClassDesc)}) {
    HIMAGELIST list = nullptr;
    int inactive = -1, active = -1, disabled = -1;
    EXPECT_TRUE(desc->GetCustomMtlBrowserIcon(list, inactive, active, disabled)) << desc->ClassName();
    EXPECT_NE(list, nullptr);
  }
}

TEST(Exports, PluginExportsOnlyTheEntryPoints) {
  const std::vector<std::string> expected = {"DllMain", "LibClassDesc", "LibDescription", "LibNumberClasses",
                                             "LibVersion"};
  // The list is compared whole, so any further exported symbol fails.
  EXPECT_EQ(exportsTest::definedDynamicSymbols(KELOVECDISPL_PATH), expected);
}

}  // namespace
