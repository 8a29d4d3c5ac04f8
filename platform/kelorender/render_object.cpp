// Render object and instance bases.
#include "kelorender/render_object.h"

#include "host/node.h"
#include "kelorender/node_shading.h"

namespace KUtils {

// Only copies the state, and always reports success with 1.
int KRenderObject::init(ObjectState& state, INode*, KeloCore*) {
  state_ = state;
  return 1;
}

// A null node gives a zero gbuffer id, and frameBegin then leaves objToWorld as it was.
void KRenderInstance::init(KRenderObject* object, INode* node, KeloCore* core, int renderId) {
  object_ = object;
  inode = node;
  core_ = core;
  renderId_ = renderId;
  gbufferId_ = node ? node->GetGBufID() : 0;
}

// fullShade and shadowTransparency later pass on the time stored here, so this must run before
// them each frame.
void KRenderInstance::frameBegin(TimeValue t, KeloCore*) {
  time_ = t;
  if (inode)
    objToWorld = inode->GetObjTMAfterWSM(t);
}

void KRenderInstance::fullShade(KRenderInstance* instance, KeloContext& rc, int) {
  shadeWithNodeMaterial(rc, instance->inode, instance->time_, 0);
}

Color KRenderInstance::shadowTransparency(KeloContext& rc) { return nodeShadowTransparency(rc, inode, time_, 0); }

}  // namespace KUtils
