// A host light for tests of rendering: white light from straight above (+z), without shadows, whatever its state
// says; its state is on or off as the test switches it, it has an exclusion list, and it counts what the renderer
// asks of it, from every render thread. It has no light sampler (the renderer then asks for the direct light).
#pragma once

#include <atomic>

#include "host/excl_list.h"
#include "host/light.h"
#include "kelorender/render_light.h"

class OverheadLight : public LightObject {
 public:
  ExclList exclusionList;
  BOOL on = TRUE;
  std::atomic<int> directAsked{0}, samplersAsked{0};

  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  RefResult EvalLightState(TimeValue, Interval&, LightState* ls) override {
    ls->on = on;
    return REF_SUCCEED;
  }
  ExclList* GetExclList() override { return &exclusionList; }
  ObjLightDesc* CreateLightDesc(INode* node, BOOL) override;
};

class OverheadLightDesc : public ObjLightDesc, public KUtils::KRenderLight {
 public:
  OverheadLightDesc(INode* node, OverheadLight& light) : ObjLightDesc(node), light_(light) {}
  BaseInterface* GetInterface(Interface_ID id) override {
    return id == Interface_ID(KRenderLight::idA, KRenderLight::idB) ? static_cast<KRenderLight*>(this) : nullptr;
  }
  ExclList* GetExclList() override { return light_.GetExclList(); }
  KUtils::Color getDirectLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf) override {
    ++light_.directAsked;
    KUtils::Color light(1.0f), unshadowed(1.0f);
    return brdf.eval(rc, KUtils::Vector(0, 0, 1), light, unshadowed, 1e18f, KUtils::EVAL_DIFFUSE);
  }
  KUtils::LightSampler* newLightSampler(const KUtils::KeloContext&) override {
    ++light_.samplersAsked;
    return nullptr;
  }
  void emitPhoton(KUtils::PhotonContext&, float) override {}
  void addRenderChannel(int, int) override {}

 private:
  OverheadLight& light_;
};

inline ObjLightDesc* OverheadLight::CreateLightDesc(INode* node, BOOL) { return new OverheadLightDesc(node, *this); }
