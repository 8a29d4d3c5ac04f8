// The renderer's base of light objects it understands natively: a host light with an exclusion list and the
// include/exclude functions scripts call.
#pragma once

#include "host/class_desc.h"
#include "host/function_publishing.h"
#include "host/light.h"

namespace KUtils {

class KRenderLightInterface : public GenLight, public FPMixinInterface {
 public:
  // The id of the include/exclude scripting interface.
  static constexpr ULONG includeExcludeIdA = 0x013f63de, includeExcludeIdB = 0x4e1e7d3b;

  explicit KRenderLightInterface(ClassDesc* classDesc) : classDesc_(classDesc) {}
  ~KRenderLightInterface() override = default;

  // The node table of the list when it is of the kind asked for (1 include, 0 exclude); null otherwise.
  Tab<INode*>* msGetExcludeList(int include);
  // Makes the list the given nodes, of the given kind.
  void msSetExcludeList(Tab<INode*>* nodes, int include);
  // 1 for an include list, 0 for an exclude list.
  int msGetIncludeExcludeType();
  void msSetIncludeExcludeType(int include);
  Interface_ID GetID() override { return Interface_ID(includeExcludeIdA, includeExcludeIdB); }
  // The include/exclude interface's description, registered once per light class.
  FPInterfaceDesc* GetDesc() override;

  ExclList exclusionList;
  int upToDate = 0;

 private:
  ClassDesc* classDesc_;
};

}  // namespace KUtils
