// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "carpaint/class_descs.h"

namespace {
// The order of this table is the order of the indices LibClassDesc answers, and its size is
// LibNumberClasses.
ClassDesc* const kClasses[] = {&carPaintClassDesc, &flakesClassDesc};
}

const char* LibDescription() { return "KeloCarPaintMtl plugin"; }
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
