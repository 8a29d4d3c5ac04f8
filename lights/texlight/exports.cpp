// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "lights/texlight/kelo_tex_light.h"

namespace {
// The only class the library hands out: LibNumberClasses counts this array, and classDescAt looks
// an index up in it.
ClassDesc* const kClasses[] = {&texLightClassDesc};
}

const char* LibDescription() { return "Kelo texture light"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
