// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "fastsss/class_desc.h"

namespace {
ClassDesc* const kClasses[] = {&keloFastSSSClassDesc};
}

const char* LibDescription() { return "KeloFastSSS plugin"; }
// The count follows the array, so the two cannot disagree.
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
// The host's index goes unchanged to classDescAt, together with the array.
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
