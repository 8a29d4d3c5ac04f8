// The library's start-up routine: the skeleton's, and at process attach it also turns off the thread attach and
// detach calls, which it has no use for.
#include "plugin/module.h"

#include <hostsdk.h>

HINSTANCE hInstance = nullptr;
int controlsInitialised = 0;

BOOL WINAPI DllMain(HINSTANCE module, ULONG reason, LPVOID) {
  hInstance = module;
  if (!controlsInitialised) {
    controlsInitialised = 1;
    InitCustomControls(hInstance);
    InitCommonControls();
  }
  if (reason == DLL_PROCESS_ATTACH)
    DisableThreadLibraryCalls(hInstance);
  return TRUE;
}
