// The common layer of the system's light descriptors: a host light descriptor that carries the renderer light
// interface, the bridge through which host shade contexts ask the light for illumination, and the gate that
// keeps a disabled or switched-off light dark.
#pragma once

#include <kelorender/render_light.h>

#include "host/light.h"

namespace KUtils {

class KeloLight;

class KeloLightDesc : public ObjLightDesc, public KRenderLightWithChannels {
 public:
  KeloLightDesc(INode* node, KeloLight* light) : ObjLightDesc(node), light(light) {}

  BaseInterface* GetInterface(Interface_ID id) override;
  ExclList* GetExclList() override;
  // The host's update, then the light's own reading; 1.
  int Update(TimeValue t, const RendContext& rc, RenderGlobalContext* rgc, BOOL shadows,
             BOOL shadowGeomChanged) override;
  // Answers only the renderer's own shade contexts, with the light evaluated against a white BRDF.
  BOOL Illuminate(ShadeContext& sc, Point3& normal, ::Color& color, Point3& dir, float& dot_nl,
                  float& diffuseCoef) override;

  // Black unless the light is enabled and on; the light's answer goes to the render channels too.
  KUtils::Color getDirectLight(const KeloContext& rc, BRDFSampler& brdf) final;

  KeloLight* light;
  int enabled = 0;  // the light's `enabled` at the last update

 protected:
  // Reads the light's settings for the frame (enabled among them).
  virtual void readLight(TimeValue t, RenderGlobalContext* rgc) = 0;
  // The light's direct light at the context's point.
  virtual KUtils::Color directLight(const KeloContext& rc, BRDFSampler& brdf) = 0;
  // The direction towards the light at the context's point and its cosine with the shading normal; false when
  // the light does not reach the point.
  virtual bool lightDirection(const KeloContext& rc, Vector& dir, float& dotNL) = 0;
  // The light for a host shade context: the direct light, shadows traced when the host asks for them.
  virtual KUtils::Color bridgedLight(const KeloContext& rc, BRDFSampler& white, BOOL /*shadows*/) {
    return directLight(rc, white);
  }
};

}  // namespace KUtils
