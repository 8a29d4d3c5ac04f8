// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "exposure/exposure_ctrl.h"

namespace {
// The one class descriptor the library offers; its count and the index lookup below both come from
// this array.
ClassDesc* const kClasses[] = {&exposureCtrlClassDesc};
}

const char* LibDescription() { return "Kelo Light Meter"; }
// Derived from the array, so adding a descriptor to it raises the count with no other change.
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
