// The renderer's light-object base.
#include "kelorender/render_light_interface.h"

#include <map>
#include <memory>
#include <mutex>

#include "host/paramblock_desc.h"

namespace KUtils {

// Returns the list only when its include flag matches the kind asked for; asking for an exclude
// list (0) while the list is an include list gives null.
Tab<INode*>* KRenderLightInterface::msGetExcludeList(int include) {
  return (exclusionList.TestFlag(NT_INCLUDE) != 0) == (include != 0) ? &exclusionList.Nodes() : nullptr;
}

void KRenderLightInterface::msSetExcludeList(Tab<INode*>* nodes, int include) {
  // The list is replaced, not merged. Null entries and a null tab are skipped, so passing a null
  // tab just empties the list and sets the flag.
  exclusionList.SetSize(0);
  for (int i = 0; nodes && i < nodes->Count(); ++i)
    if ((*nodes)[i])
      exclusionList.AddNode((*nodes)[i]);
  exclusionList.SetFlag(NT_INCLUDE, include ? TRUE : FALSE);
}

int KRenderLightInterface::msGetIncludeExcludeType() { return exclusionList.TestFlag(NT_INCLUDE) ? 1 : 0; }

void KRenderLightInterface::msSetIncludeExcludeType(int include) {
  exclusionList.SetFlag(NT_INCLUDE, include ? TRUE : FALSE);
}

// Makes one descriptor per class descriptor on the first call, under the lock, and keeps it for
// the life of the process; later calls for the same class return the same pointer.
FPInterfaceDesc* KRenderLightInterface::GetDesc() {
  static std::mutex lock;
  static std::map<ClassDesc*, std::unique_ptr<FPInterfaceDesc>> descs;
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<FPInterfaceDesc>& desc = descs[classDesc_];
  if (!desc) {
    desc = std::make_unique<FPInterfaceDesc>();
    desc->LoadDescriptor(Interface_ID(includeExcludeIdA, includeExcludeIdB), "IncludeExclude", 0, classDesc_, 0,
                         p_end);
  }
  return desc.get();
}

}  // namespace KUtils
