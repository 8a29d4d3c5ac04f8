// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "textures/composite/class_desc.h"

namespace {
ClassDesc* const kClasses[] = {&keloCompTexClassDesc};
}

const char* LibDescription() { return "KeloCompTex plugin"; }
// The count comes from the array, so adding a descriptor to kClasses is enough for it to be
// counted.
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
