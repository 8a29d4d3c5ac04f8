/*
 * Drives DllMain with two module handles and several reason codes. After each call it checks the
 * stored handle and the flag, and at the end checks that the custom and common control counters
 * each rose by exactly one.
 */
#include "plugin/module.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <hostsdk_control.h>
#include <win/resource_table.h>
#include <windows.h>

namespace {

// Only its address matters: it locates this test binary's module.
int anchorA = 0;

// Every call stores the handle, whatever the reason; only the first initialises the controls.
TEST(DllMain, StoresTheHandleOnEveryCallAndInitialisesControlsOnce) {
  const HINSTANCE module = ModuleOfAddress(&anchorA);
  // A second handle: the module that contains InitCommonControls.
  const HINSTANCE other = ModuleOfAddress(reinterpret_cast<const void*>(&InitCommonControls));
  ASSERT_NE(module, nullptr);
  // Read first, because the counters are process-wide.
  const int customBefore = HostControl::InitCustomControlsCalls();
  const int commonBefore = HostControl::InitCommonControlsCalls();

  const struct {
    HINSTANCE module;
    ULONG reason;
  } calls[] = {{module, DLL_PROCESS_ATTACH}, {other, DLL_PROCESS_ATTACH}, {module, DLL_THREAD_ATTACH},
               {other, DLL_THREAD_DETACH}};
  for (const auto& call : calls) {
    EXPECT_EQ(DllMain(call.module, call.reason, nullptr), TRUE);
    EXPECT_EQ(hInstance, call.module);
    EXPECT_EQ(controlsInitialised, 1);
  }
  EXPECT_EQ(HostControl::InitCustomControlsCalls(), customBefore + 1);
  EXPECT_EQ(HostControl::InitCommonControlsCalls(), commonBefore + 1);
}

}  // namespace
