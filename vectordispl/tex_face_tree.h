// The face tree of the vector displacement bake: texture-space triangles in pools of 20000.
#pragma once

#include "vectordispl/sd_tree.h"

namespace KUtils {

extern template class SDTree<TexFace, 20000, 20000>;
using TexFaceTree = SDTree<TexFace, 20000, 20000>;

}  // namespace KUtils
