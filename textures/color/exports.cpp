// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "textures/color/class_desc.h"

namespace {
// This is the library's single class; LibNumberClasses answers its count and LibClassDesc indexes
// into it.
ClassDesc* const kClasses[] = {&keloColorClassDesc};
}

const char* LibDescription() { return "KeloColor plugin"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
