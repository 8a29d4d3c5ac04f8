// The library's four entry points.
#include "plugin/exports.h"

#include <iterator>

#include "plane/class_desc.h"
#include "plane/resource.h"
#include "plugin/module.h"

namespace {
// The library exports this one class. LibNumberClasses counts it and LibClassDesc indexes it.
ClassDesc* const kClasses[] = {&infinitePlaneClassDesc};
}

const char* LibDescription() {
  static char text[256];
  // Without a module handle or a loadable string the description is null; otherwise each call
  // refills the same static buffer.
  if (!hInstance || LoadStringA(hInstance, IDS_LIBDESCRIPTION, text, sizeof text) <= 0)
    return nullptr;
  return text;
}
int LibNumberClasses() { return static_cast<int>(std::size(kClasses)); }
ClassDesc* LibClassDesc(int i) { return classDescAt(kClasses, i); }
ULONG LibVersion() { return kLibVersion; }
