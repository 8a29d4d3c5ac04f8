/*
 * Compiles the face tree once for texture-space faces, in pools of 20000.
 */
#include "vectordispl/tex_face_tree.h"

namespace KUtils {

template class SDTree<TexFace, 20000, 20000>;

}  // namespace KUtils
