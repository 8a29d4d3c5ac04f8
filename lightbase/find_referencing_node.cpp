#include "lightbase/find_referencing_node.h"

#include <set>

namespace KUtils {

namespace {

INode* search(ReferenceTarget* target, std::set<ReferenceTarget*>& seen) {
  // A cycle of references must not send the search round for ever.
  if (!seen.insert(target).second)
    return nullptr;
  DependentIterator dependents(target);
  while (ReferenceMaker* maker = dependents.Next()) {
    if (maker->SuperClassID() == BASENODE_CLASS_ID)
      return static_cast<INode*>(maker);
    if (maker->IsRefTarget())
      if (INode* found = search(static_cast<ReferenceTarget*>(maker), seen))
        return found;
  }
  return nullptr;
}

}  // namespace

INode* findReferencingNode(ReferenceTarget* object) {
  std::set<ReferenceTarget*> seen;
  return object ? search(object, seen) : nullptr;
}

}  // namespace KUtils
