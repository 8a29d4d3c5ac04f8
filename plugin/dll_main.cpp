#include "plugin/module.h"

#include <hostsdk.h>

HINSTANCE hInstance = nullptr;
int controlsInitialised = 0;

// The loader serialises start-up calls, so a plain flag is enough. The reason code does not matter: every call
// stores the handle, only the first initialises the controls.
BOOL WINAPI DllMain(HINSTANCE module, ULONG, LPVOID) {
  hInstance = module;
  if (!controlsInitialised) {
    controlsInitialised = 1;
    InitCustomControls(hInstance);
    InitCommonControls();
  }
  return TRUE;
}
