#include "lightbase/find_referencing_node.h"

#include <set>

namespace KUtils {

namespace {

// Adds the nodes among the target's dependents, and among theirs, in the order met; stops after the first when
// one is enough.
void search(ReferenceTarget* target, std::set<ReferenceTarget*>& seen, std::vector<INode*>& found, bool first) {
  // A cycle of references must not send the search round for ever.
  if (!seen.insert(target).second)
    return;
  DependentIterator dependents(target);
  while (ReferenceMaker* maker = dependents.Next()) {
    if (first && !found.empty())
      return;
    if (maker->SuperClassID() == BASENODE_CLASS_ID) {
      auto* node = static_cast<INode*>(maker);
      bool known = false;
      for (INode* n : found)
        known = known || n == node;
      if (!known)
        found.push_back(node);
    } else if (maker->IsRefTarget()) {
      search(static_cast<ReferenceTarget*>(maker), seen, found, first);
    }
  }
}

}  // namespace

INode* findReferencingNode(ReferenceTarget* object) {
  std::set<ReferenceTarget*> seen;
  std::vector<INode*> found;
  if (object)
    search(object, seen, found, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<INode*> findReferencingNodes(ReferenceTarget* object) {
  std::set<ReferenceTarget*> seen;
  std::vector<INode*> found;
  if (object)
    search(object, seen, found, false);
  return found;
}

}  // namespace KUtils
