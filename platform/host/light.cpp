// Light descriptors' host update.
#include "host/light.h"

#include "host/node.h"

// Without a node this answers 0 and changes nothing. With one, lightToWorld is always updated, but
// `ls` only when the node evaluates to a light object.
int ObjLightDesc::Update(TimeValue t, const RendContext&, RenderGlobalContext*, BOOL, BOOL) {
  if (!inode)
    return 0;
  lightToWorld = inode->GetObjectTM(t);
  Object* object = inode->EvalWorldState(t).obj;
  if (object && object->SuperClassID() == LIGHT_CLASS_ID) {
    Interval valid = FOREVER;
    static_cast<LightObject*>(object)->EvalLightState(t, valid, &ls);
  }
  return 1;
}
