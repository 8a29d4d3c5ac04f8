// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "sky/class_descs.h"

namespace {
// The position here is the index LibClassDesc takes and LibNumberClasses counts: 0 the sun, 1 the
// sky.
ClassDesc* const kClasses[] = {&keloSunClassDesc, &keloSkyClassDesc};
}

const char* LibDescription() { return "Kelo physical sky"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
