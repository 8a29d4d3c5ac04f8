// Shading of a node's hit with the node's host material, through the renderer's host shading context.
#pragma once

#include <kelocore.h>

#include "host/host_types.h"

class INode;

namespace KUtils {

// Shades the hit with the material's face id into the context's results; a node without a material shades as
// grey Lambert.
void shadeWithNodeMaterial(KeloContext& rc, INode* node, TimeValue time, int materialId);
// What the hit lets through of a shadow ray: a renderer material answers through the BRDF of the side hit (a side
// without one lets everything through), set up but not traced; a host material answers its own transparency.
Color nodeShadowTransparency(KeloContext& rc, INode* node, TimeValue time, int materialId);
// Gives the context, set at the hit without shading it, the host shading context the hit's shading would get (the
// node, the time, the face's material id), kept in the context until it is set at another hit.
void bindNodeShadeContext(KeloContext& rc, INode* node, TimeValue time, int materialId);

}  // namespace KUtils
