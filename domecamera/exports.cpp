// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "domecamera/class_desc.h"

namespace {
// LibNumberClasses counts this array and LibClassDesc indexes it, returning null for an index
// outside it, as the tests expect.
ClassDesc* const kClasses[] = {&domeCameraClassDesc};
}

const char* LibDescription() { return "Kelo SDK KeloDomeCamera example"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
