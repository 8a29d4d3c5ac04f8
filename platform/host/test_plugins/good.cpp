// A well-formed test library with resources: strings 1 and 2, and bitmap 101 (3 x 2 pixels).
#define LOADER_TEST_CLASS_PART_B 1
#include "plugin_common.h"

namespace {

// Eighteen bytes, three for each of the 3 x 2 bitmap's six pixels.
const BYTE pixels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
ResourceTable resources({{1, "First string"}, {2, "Second"}}, {{101, 3, 2, pixels}});
LoaderTestClassDesc classDesc;
HINSTANCE module = nullptr;
int started = 0;

}  // namespace

PLUGIN_EXPORT const char* LibDescription() { return "Loader test library"; }
PLUGIN_EXPORT int LibNumberClasses() { return 1; }
PLUGIN_EXPORT ClassDesc* LibClassDesc(int i) { return i == 0 ? &classDesc : nullptr; }
PLUGIN_EXPORT ULONG LibVersion() { return 0x23281500; }
// The reason argument is ignored, so this runs for every notification; `started` keeps the control
// initialisation to the first call while `module` is refreshed each time.
PLUGIN_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, ULONG, LPVOID) {
  module = instance;
  if (!started) {
    started = 1;
    InitCustomControls(module);
    InitCommonControls();
  }
  return TRUE;
}
