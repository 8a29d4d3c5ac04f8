// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "vectordispl/class_descs.h"

namespace {
// LibClassDesc answers by index into this array, the bake at 0 and the normal map at 1, and
// LibNumberClasses counts it.
ClassDesc* const kClasses[] = {&vectorDisplBakeClassDesc, &normalMapClassDesc};
}

const char* LibDescription() { return "KeloVectorDisplBake and KeloNormalMap plugins"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
