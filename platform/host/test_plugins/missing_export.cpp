// A test library without LibClassDesc.
#define LOADER_TEST_CLASS_PART_B 2
#include "plugin_common.h"

// Exports everything good.cpp does except LibClassDesc, so a loader test sees a library lacking
// just that one entry point.
PLUGIN_EXPORT const char* LibDescription() { return "Missing an export"; }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ULONG LibVersion() { return 0x23281500; }
PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE, ULONG, LPVOID) { return TRUE; }
