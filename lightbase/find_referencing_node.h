// The scene nodes that show an object: the nodes among its dependents, searched through the dependents that are
// referenced in turn.
#pragma once

#include <vector>

#include "host/node.h"

namespace KUtils {

// The first node found; null when no node shows the object.
INode* findReferencingNode(ReferenceTarget* object);
// Every node found, each once, in the order met.
std::vector<INode*> findReferencingNodes(ReferenceTarget* object);

}  // namespace KUtils
