/*
 * Answers the renderer for a sun node from a private copy of its settings and a sun-sky model
 * built from them. readLight fills settings_ from the sun's parameter block and the render
 * context, rebuilds model_ and resizes the per-thread sampler pools; every lighting, photon and
 * sampler entry gives zero, false or null while model_ is still null. Samplers are taken from the
 * pool of the calling context's thread index and must be handed back through a context with that
 * same index.
 */
#include "sky/sun_light_desc.h"

#include <kelorender/render_global_context.h>

#include "sky/kelo_sun.h"
#include "sky/param_ids.h"
#include "sky/renderer_settings.h"

namespace {

// Used for the emission disc's density, 1 / (pi r^2).
constexpr float pi = 3.14159265f;

// 1 / (pi r^2); 0 for a disc of no area, which emits nothing.
float discDensity(float r) { return r > 0.0f ? 1.0f / (pi * r * r) : 0.0f; }

// The renderer's shade contexts trace shadows unless the host asked them not to; a context without one traces.
int tracesShadows(const KUtils::KeloContext& rc) { return rc.shadeContext ? rc.shadeContext->shadow : TRUE; }

}  // namespace

KeloSunObjLightDesc::KeloSunObjLightDesc(INode* node, KeloSun* sun) : KeloLightDesc(node, sun) {}

KeloSunObjLightDesc::~KeloSunObjLightDesc() = default;

// Steps run in order: enabled flag, the sun's own parameters, the affect switches, atmospheric
// shadows, the photometric scale, then the model, then the pools. The model is built only after
// the scale is set, so the scale reaches it.
void KeloSunObjLightDesc::readLight(TimeValue t, RenderGlobalContext* rgc) {
  auto* sun = static_cast<KeloSun*>(light);
  IParamBlock2* block = sun ? sun->GetParamBlock(0) : nullptr;
  // With no parameter block nothing is read and the model stays as it was, null before the first
  // update.
  if (!block)
    return;
  Interval valid = FOREVER;
  block->GetValue(sun_enabled, t, enabled, valid);
  sun->readSunParams(inode, t, settings_, valid);
  int diffuse = 1, specular = 1;
  block->GetValue(sun_affect_diffuse, t, diffuse, valid);
  block->GetValue(sun_affect_specular, t, specular, valid);
  affectDiffuse = diffuse;
  affectSpecular = specular;
  block->GetValue(sun_cast_atmospheric_shadows, t, castAtmospheric, valid);
  // The tests expect pi / 1500 with no render context and pi over the tone operator's physical
  // unit with one. Without physical units the scale keeps whatever readSunParams left in it.
  if (settings_.physicalUnits)
    settings_.photometricScale = KUtils::sunPhotometricScale(rgc, t);
  const KUtils::KRenderGlobalContext* renderContext = KUtils::getRenderGlobalContext();
  KUtils::updateSunSky(model_, settings_);
  // With no render global context the pools are sized for 0 threads.
  updatePools(renderContext ? renderContext->getNumThreads() : 0);
}

// An unchanged thread count keeps the pools. For example, with three pools and a sampler out, an
// update for one thread keeps all three, so thread 2 can still hand its sampler back; once every
// sampler is back, the next update leaves a single pool.
void KeloSunObjLightDesc::updatePools(int threads) {
  if (threads == pools_.count())
    return;
  if (pools_.handedOut() != 0)
    return;  // a sampler out lives in the old pools: they stay until it is back
  pools_.init(threads);
}

KUtils::Color KeloSunObjLightDesc::directLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& brdf) {
  if (!model_)
    return KUtils::Color(0.0f);
  return KUtils::sunDirectLight(*model_, rc, brdf, tracesShadows(rc), castAtmospheric, this);
}

// Gives the sun's central direction and its cosine with the normal; false when there is no model
// or the whole sun lies below the surface.
bool KeloSunObjLightDesc::lightDirection(const KUtils::KeloContext& rc, KUtils::Vector& dir, float& dotNL) {
  if (!model_ || !KUtils::sunAboveSurface(*model_, rc.normal))
    return false;
  dir = model_->params.sunDirection;
  dotNL = dot(rc.normal, dir);
  return true;
}

// Matches directLight except that the caller, not the shade context, decides on shadows.
KUtils::Color KeloSunObjLightDesc::bridgedLight(const KUtils::KeloContext& rc, KUtils::BRDFSampler& white,
                                                BOOL shadows) {
  if (!model_)
    return KUtils::Color(0.0f);
  return KUtils::sunDirectLight(*model_, rc, white, shadows, castAtmospheric, this);
}

void KeloSunObjLightDesc::emitPhoton(KUtils::PhotonContext& pc, float powerScale) {
  if (model_)
    KUtils::emitSunPhoton(*model_, pc, powerScale);
}

// The first density is always 1. For a radius of 50 the second is 1 / (pi x 2500), about 1.27e-4;
// it is 0 with no model or a radius of 0 or less.
void KeloSunObjLightDesc::getEmissionDensities(float& first, float& second) {
  first = 1.0f;
  second = discDensity(model_ ? model_->params.photonEmitRadius : 0.0f);
}

void KeloSunObjLightDesc::getEmissionDensityAt(const KUtils::KeloContext& rc, float& density) {
  density = 0.0f;
  if (!model_)
    return;
  const float r = model_->params.photonEmitRadius;
  float u = 0.0f, v = 0.0f;
  model_->discCoordinates(rc.hitPoint.toVector(), u, v);
  // Only hit points whose disc coordinates lie within the radius, the rim included, take the
  // disc's density; any other point keeps 0.
  if (u * u + v * v <= r * r)
    density = discDensity(r);
}

KUtils::LightSampler* KeloSunObjLightDesc::newLightSampler(const KUtils::KeloContext& rc) {
  // Null when there is no model or when the thread index has no pool, as with 3 or -1 among three
  // pools.
  KUtils::ElementPool<KUtils::SunLightSampler>* pool = model_ ? pools_.pool(rc.threadIndex) : nullptr;
  if (!pool)
    return nullptr;
  KUtils::PoolElement<KUtils::SunLightSampler>* sampler = pool->take();
  // The sampler's model is set on every take, so a reused sampler reads the current model.
  sampler->model = model_.get();
  return sampler;
}

void KeloSunObjLightDesc::deleteLightSampler(const KUtils::KeloContext& rc, KUtils::LightSampler* sampler) {
  // The pool is looked up by the context's thread index, so a sampler must come back through the
  // same index it left by; an unknown index drops the call.
  KUtils::ElementPool<KUtils::SunLightSampler>* pool = pools_.pool(rc.threadIndex);
  if (!sampler || !pool)
    return;
  // The pool hands out PoolElement objects, so the pointer goes back through SunLightSampler to
  // the element type it was taken as.
  pool->give(static_cast<KUtils::PoolElement<KUtils::SunLightSampler>*>(static_cast<KUtils::SunLightSampler*>(sampler)));
}
