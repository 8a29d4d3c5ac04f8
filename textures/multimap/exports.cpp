// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "textures/multimap/class_desc.h"

namespace {
// The only descriptor the library exports; LibNumberClasses counts this array, so its length and
// the reported class count always agree.
ClassDesc* const kClasses[] = {&keloMultiMapClassDesc};
}

const char* LibDescription() { return "KeloMultiSubTex plugin"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
