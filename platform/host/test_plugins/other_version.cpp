// A test library built for another host version.
#define LOADER_TEST_CLASS_PART_B 3
#include "plugin_common.h"

namespace {
LoaderTestClassDesc classDesc;
}

PLUGIN_EXPORT const char* LibDescription() { return "Another version"; }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? &classDesc : nullptr; }
// Reports a version other than good.cpp's, while its descriptor and class are as complete as
// there, so a loader test can see that value's handling alone.
PLUGIN_EXPORT ULONG LibVersion() { return 0x1f401400; }
PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE, ULONG, LPVOID) { return TRUE; }
