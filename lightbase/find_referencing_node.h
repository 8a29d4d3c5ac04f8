// The scene node that shows an object: the first node among its dependents, searched through the dependents that
// are referenced in turn.
#pragma once

#include "host/node.h"

namespace KUtils {

// Null when no node shows the object.
INode* findReferencingNode(ReferenceTarget* object);

}  // namespace KUtils
