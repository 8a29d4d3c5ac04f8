/*
 * Checks the library's exported entry points and its start-up routine from outside: the class the
 * entry points report with its names and IDs, that the routine keeps only the module handle of a
 * process attach and initialises no controls, and that no other dynamic symbol is exported.
 */
#include "plugin/exports.h"

#include <gtest/gtest.h>

#include <hostsdk_control.h>
#include <win/resource_table.h>

#include "exposure/exposure_ctrl.h"
#include "plugin/exports_test_support.h"
#include "plugin/module.h"

namespace {

TEST(Exports, AnswerTheLibrarysClass) {
  EXPECT_STREQ(LibDescription(), "Kelo Light Meter");
  EXPECT_EQ(LibNumberClasses(), 1);
  EXPECT_EQ(LibVersion(), 0x23281500u);
  EXPECT_EQ(LibClassDesc(0), &exposureCtrlClassDesc);
  // Indices past the last class and below zero must yield null rather than read outside the array.
  for (int outside : {1, -1, 1000}) EXPECT_EQ(LibClassDesc(outside), nullptr) << outside;
  EXPECT_STREQ(exposureCtrlClassDesc.ClassName(), "Kelo Exposure Control");
  EXPECT_STREQ(exposureCtrlClassDesc.Category(), "Kelo");
  EXPECT_STREQ(exposureCtrlClassDesc.InternalName(), "exposurectrl");
  EXPECT_EQ(exposureCtrlClassDesc.SuperClassID(), SClass_ID(0x1180));
  EXPECT_EQ(exposureCtrlClassDesc.ClassID(), Class_ID(0x565a20b6, 0x10480513));
  EXPECT_TRUE(exposureCtrlClassDesc.IsPublic());
}

// This library's start-up keeps the handle of the process attach only and initialises no controls.
TEST(Exports, StartUpKeepsTheProcessAttachHandleOnly) {
  // The module holding the class descriptor is the library's own handle; `other` is a different
  // module, so any overwrite of the kept handle would show.
  const HINSTANCE module = ModuleOfAddress(&exposureCtrlClassDesc);
  const HINSTANCE other = ModuleOfAddress(reinterpret_cast<const void*>(&InitCommonControls));
  // Call counts taken before the start-up run, so the test can check afterwards that none were
  // added.
  const int custom = HostControl::InitCustomControlsCalls();
  const int common = HostControl::InitCommonControlsCalls();
  EXPECT_EQ(DllMain(module, DLL_PROCESS_ATTACH, nullptr), TRUE);
  EXPECT_EQ(hInstance, module);
  // Thread attach, thread detach and an unknown reason must all leave the handle of the process
  // attach in place.
  for (ULONG reason : {ULONG(DLL_THREAD_ATTACH), ULONG(DLL_THREAD_DETACH), ULONG(0)}) {
    EXPECT_EQ(DllMain(other, reason, nullptr), TRUE);
    EXPECT_EQ(hInstance, module) << reason;
  }
  // The descriptor reports the same handle the start-up routine kept.
  EXPECT_EQ(exposureCtrlClassDesc.HInstance(), module);
  EXPECT_EQ(HostControl::InitCustomControlsCalls(), custom);
  EXPECT_EQ(HostControl::InitCommonControlsCalls(), common);
}

TEST(Exports, PluginExportsOnlyTheEntryPoints) {
  const std::vector<std::string> expected = {"DllMain", "LibClassDesc", "LibDescription", "LibNumberClasses",
                                             "LibVersion"};
  // Compares the sorted list of defined dynamic symbols in the built library with the entry points
  // exactly, so any extra export fails.
  EXPECT_EQ(exportsTest::definedDynamicSymbols(KELOEXPOSURE_PATH), expected);
}

}  // namespace
