// The texture light's render-time descriptor: its colour, map and mode for the frame, and the light it adds at a
// shading point (no position, no shadows, no photons).
#pragma once

#include "lightbase/kelo_light_desc.h"

class KeloTexLight;
class Texmap;

class KeloTexLightObjLightDesc : public KUtils::KeloLightDesc {
 public:
  KeloTexLightObjLightDesc(INode* node, KeloTexLight* light);

  void emitPhoton(KUtils::PhotonContext&, float) override {}

  KUtils::Color colour;  // `color` times `intensity`
  int compensateExposure = 0;
  Texmap* lightMap = nullptr;  // null when off or weighted 0
  float mapMultiplier = 0.0f;
  int mode = 0;
  float giMinDistance = 0.0f;

 protected:
  void readLight(TimeValue t, RenderGlobalContext* rgc) override;
  KUtils::Color directLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf) override;
  // Straight along the shading normal: a white surface receives the whole colour whatever its orientation.
  bool lightDirection(const KUtils::KeloContext& rc, KUtils::Vector& dir, float& dotNL) override {
    dir = rc.normal;
    dotNL = 1.0f;
    return true;
  }
};
