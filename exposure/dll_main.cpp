// The library's start-up routine: it initialises no controls, and keeps the module handle of the process attach.
#include "plugin/module.h"

HINSTANCE hInstance = nullptr;

BOOL WINAPI DllMain(HINSTANCE module, ULONG reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    hInstance = module;
  return TRUE;
}
