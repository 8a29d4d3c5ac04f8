// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "lights/ies/kelo_ies.h"

namespace {
// LibNumberClasses counts this array and LibClassDesc indexes it, so a descriptor added here
// reaches both.
ClassDesc* const kClasses[] = {&iesClassDesc};
}

const char* LibDescription() { return "Kelo IES light"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
