// The IES light's descriptor: frame, colour and switches read for each frame, the direct light, photons and the
// sampler pools.
#include "lights/ies/ies_light_desc.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <hostsdk.h>

#include "lights/candela_lookup.h"
#include "lights/ies/kelo_ies.h"
#include "lights/ies/param_ids.h"
#include "lights/scene_units.h"

using namespace KUtils;

namespace {

constexpr float pi = 3.14159265f;
constexpr float twoPi = 6.2831855f;
constexpr float degreesToRadians = 0.017453292f;
// What the renderer's light loop makes of light below this: nothing.
constexpr float noLight = 1e-6f;

Matrix toMatrix(const Matrix3& m) {
  auto row = [&m](int i) {
    const Point3 r = m.GetRow(i);
    return Vector(r.x, r.y, r.z);
  };
  return Matrix(row(0), row(1), row(2));
}

// The renderer colour mapper's multiplier: 1 without a renderer or mapper.
float mapperMultiplier(const KeloContext& rc) {
  const KeloColorMapper* mapper = rc.renderer ? rc.renderer->getColorMapper() : nullptr;
  return mapper ? mapper->getMultiplier() : 1.0f;
}

}  // namespace

float iesIntensityFactor(float power, float totalLumens, float metresPerUnit, float physicalScale) {
  // A scene unit of no length has no intensity to give, nor one whose square is beyond a float.
  if (!hasSceneUnits(metresPerUnit))
    return 0.0f;
  const float k = totalLumens > 0.0f ? power / totalLumens : power / 39.47842f;
  const float factor = 1.0f / (metresPerUnit * metresPerUnit) * k * pi / physicalScale;
  return std::isfinite(factor) ? factor : 0.0f;
}

float iesViewportIntensity(float power, float metresPerUnit, float physicalScale) {
  if (!hasSceneUnits(metresPerUnit))
    return 0.0f;
  const float intensity = power / 39.47842f * pi / (metresPerUnit * metresPerUnit) / physicalScale;
  return std::isfinite(intensity) ? intensity : 0.0f;
}

::Color colorOverMean(const ::Color& c) {
  const float mean = (c.r + c.g + c.b) / 3.0f;
  ::Color over;
  if (mean >= FLT_MIN && std::isfinite(mean)) {
    over = c / mean;
  } else {
    // The float sum overflows above about 1.1e38 a channel, and a tiny colour's mean underflows to 0 or below the
    // normal floats, where it has lost digits: in double all are the colour's own mean.
    const double wideMean = (double(c.r) + c.g + c.b) / 3.0;
    if (!(wideMean > 0.0))
      return ::Color();
    over = ::Color(float(c.r / wideMean), float(c.g / wideMean), float(c.b / wideMean));
  }
  return std::isfinite(over.r) && std::isfinite(over.g) && std::isfinite(over.b) ? over : ::Color();
}

float physicalScale(TimeValue t) {
  auto* manager = static_cast<ExposureManager*>(GetCOREInterface(EXPOSURE_MANAGER_INTERFACE));
  ToneOperator* op = manager ? manager->GetToneOperator() : nullptr;
  const float scale = op ? op->GetPhysicalUnit(t) : 1500.0f;
  // A scale of 0 or below would make the light infinite or negative.
  return scale > 0.0f && std::isfinite(scale) ? scale : 1500.0f;
}

float sceneMetresPerUnit() { return float(GetMasterScale(UNITS_METERS)); }

Matrix applyUserRotations(const Matrix& m, float degreesX, float degreesY, float degreesZ) {
  auto turned = [](const Matrix& in, int i, int j, float a, float sign) {
    // Rows i and j turned by a: row i := cos a ri + sign sin a rj, row j := -sign sin a ri + cos a rj.
    const float c = std::cos(a), s = std::sin(a);
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    r[i][i] = c;
    r[i][j] = sign * s;
    r[j][i] = -sign * s;
    r[j][j] = c;
    return in.leftMultiplied(r);
  };
  Matrix out = turned(m, 1, 2, degreesX * degreesToRadians, -1.0f);
  out = turned(out, 0, 2, -degreesY * degreesToRadians, 1.0f);
  out = turned(out, 0, 1, -degreesZ * degreesToRadians, -1.0f);
  return out;
}

int candelaMode(const KeloContext& rc) {
  return (rc.flags & (RC_AFTER_DIFFUSE | RC_GLOSSY)) ? kCandelaBilinear : kCandelaSmooth;
}

KUtils::Color passedLight(const KeloContext& ray) {
  const KUtils::Color& t = ray.resultTransparency;
  return KUtils::Color(std::max(0.0f, 1.0f - t.r), std::max(0.0f, 1.0f - t.g), std::max(0.0f, 1.0f - t.b));
}

KeloIESObjLightDesc::KeloIESObjLightDesc(INode* node, KeloIES* light) : KeloLightDesc(node, light) {}

KeloIESObjLightDesc::~KeloIESObjLightDesc() { pools_.freePools(); }

void KeloIESObjLightDesc::readLight(TimeValue t, RenderGlobalContext* rgc) {
  auto* ies = static_cast<KeloIES*>(light);
  IParamBlock2* pb = ies->pblock;
  localToWorld = Transform(applyUserRotations(toMatrix(lightToWorld), pb->GetFloat(pb_rotation_x, t),
                                              pb->GetFloat(pb_rotation_y, t), pb->GetFloat(pb_rotation_z, t)),
                           Vector(lightToWorld.GetTrans().x, lightToWorld.GetTrans().y, lightToWorld.GetTrans().z));
  bool canInvert = false;
  worldToLocal = inverse(localToWorld, &canInvert);
  invertible = canInvert ? 1 : 0;

  ies->loadProfileFromParam(false);
  profile = ies->profile();
  enabled = pb->GetInt(pb_enabled, t);

  metresPerUnit = sceneMetresPerUnit();
  const ::Color c = colorOverMean(pb->GetColor(pb_color, t));
  const float power = std::max(0.0f, pb->GetFloat(pb_power, t));
  // The lumens scale the file's candela: without a table (a file that did not read) the light is uniform, as
  // without a file.
  const float lumens = profile->hasTable() ? getTotalLumens(*profile) : 0.0f;
  const float factor = iesIntensityFactor(power, lumens, metresPerUnit, physicalScale(t));
  const ::Color level = rgc ? rgc->globalLightLevel : ::Color(1.0f, 1.0f, 1.0f);
  colour = KUtils::Color(c.r * level.r, c.g * level.g, c.b * level.b) * factor;

  // A scene file may hold values outside the ranges: hold them in.
  cutoff = std::max(0.0f, pb->GetFloat(pb_cutoff, t));
  shadowBias = pb->GetFloat(pb_shadow_bias, t);
  castShadows = pb->GetInt(pb_cast_shadows, t);
  useLightShape = pb->GetInt(pb_use_light_shape, t);
  shapeSubdivs = std::clamp(pb->GetInt(pb_shape_subdivs, t), kMinShapeSubdivs, kMaxShapeSubdivs);
  areaSpeculars = pb->GetInt(pb_area_speculars, t);
  affectDiffuse = pb->GetInt(pb_affect_diffuse, t);
  affectSpecular = pb->GetInt(pb_affect_specular, t);
  int shape = 0;
  getLuminousShape(*profile, shape);
  if (shape == 0)
    useLightShape = 0;
}

Vector KeloIESObjLightDesc::biasedPoint(const KeloContext& rc) const {
  const Vector p = rc.hitPoint.toVector();
  return (rc.rayKind & 3) == RAY_SAMPLE ? p : p + rc.normal * shadowBias;
}

int KeloIESObjLightDesc::evalFlags(const KeloContext& rc) const {
  int flags = (affectDiffuse ? EVAL_DIFFUSE : 0) | (affectSpecular ? EVAL_SPECULAR : 0);
  if ((rc.flags & RC_AFTER_DIFFUSE) && rc.renderer && !rc.renderer->settings().glossyCaustics)
    flags &= ~EVAL_SPECULAR;
  return flags;
}

bool KeloIESObjLightDesc::centreLight(const KeloContext& rc, BRDFSampler& brdf, const Vector& p,
                                      KUtils::Color& light, Vector& toLight, float& distance) const {
  if (!invertible || !profile)
    return false;
  toLight = localToWorld.offset - p;
  distance = toLight.length();
  // At the light's centre there is no direction to look the intensity up in.
  if (!(distance > 0.0f))
    return false;
  const Vector l = toLight / distance;
  // The node's scale must not change the angle the profile is read at.
  const Vector local = normalize(worldToLocal.transformVector(-l));
  const float c = getCandela(*profile, local, candelaMode(rc));
  if (c <= noLight)
    return false;
  light = colour * (c / (distance * distance));
  KUtils::Color weighted = light;
  weighted = brdf.getLightMult(weighted);
  return (weighted.r + weighted.g + weighted.b) / 3.0f * mapperMultiplier(rc) > cutoff;
}

KUtils::Color KeloIESObjLightDesc::lightAt(const KeloContext& rc, BRDFSampler& brdf, int traceShadows) {
  const Vector p = biasedPoint(rc);
  return useLightShape ? shapeLight(rc, brdf, p, traceShadows) : pointLight(rc, brdf, p, traceShadows);
}

KUtils::Color KeloIESObjLightDesc::pointLight(const KeloContext& rc, BRDFSampler& brdf, const Vector& p,
                                              int traceShadows) {
  KUtils::Color light;
  Vector d;
  float dist = 0.0f;
  if (!centreLight(rc, brdf, p, light, d, dist) || dot(d / dist, rc.normal) < noLight)
    return KUtils::Color(0.0f);
  const Vector l = d / dist;
  KUtils::Color passed(1.0f);
  if (castShadows && traceShadows) {
    KeloContext* ray = rc.newContext(RAY_SHADOW, colour, RC_NO_TEXTURES, l);
    ray->setCastingLight(this);
    ray->rayOrigin = TracePoint(p);
    ray->rayDir = ray->rayDirCopy = l;
    ray->rayMin = 0.0;
    setReflectDerivs(rc, *ray, l, 1, dist);
    ray->traceShadowRay();
    passed = passedLight(*ray);
  }
  KUtils::Color shadowed = passed * light, unshadowed = light;
  return brdf.eval(rc, l, shadowed, unshadowed, 1e18f, evalFlags(rc));
}

KUtils::Color KeloIESObjLightDesc::shapeLight(const KeloContext& rc, BRDFSampler& brdf, const Vector& p,
                                              int traceShadows) {
  KUtils::Color light;
  Vector d;
  float dist = 0.0f;
  if (!centreLight(rc, brdf, p, light, d, dist))
    return KUtils::Color(0.0f);
  const int n = rc.passMode == PASS_PREPASS ? 0 : shapeSubdivs;
  IESSoftShadowSampler sampler(this, &brdf, p, light, traceShadows);
  KUtils::Color weight = light;
  weight = brdf.getLightMult(weight);
  KeloContext* ray = rc.newContext(RAY_SAMPLE, weight, RC_NO_TEXTURES, rc.normal);
  return sampleAdaptive(sampler, rc, *ray, n * n, iesSamplerKey);
}

bool KeloIESObjLightDesc::lightDirection(const KeloContext& rc, Vector& dir, float& dotNL) {
  if (!invertible)
    return false;
  const Vector d = localToWorld.offset - rc.hitPoint.toVector();
  const float dist = d.length();
  if (!(dist > 0.0f))
    return false;
  dir = d / dist;
  dotNL = std::clamp(dot(dir, rc.normal), 0.0f, 1.0f);
  return true;
}

void KeloIESObjLightDesc::emitPhoton(PhotonContext& pc, float powerScale) {
  const float r1 = pc.getRandom(), r2 = pc.getRandom(), r3 = pc.getRandom(), r4 = pc.getRandom();
  const float time = pc.renderer && pc.renderer->settings().motionBlur ? pc.getRandom() : 0.0f;
  // A light without a frame or profile emits nothing.
  if (!invertible || !profile) {
    pc.power = KUtils::Color(0.0f);
    return;
  }
  const Vector origin = useLightShape
                            ? localToWorld.transformPoint(sampleLuminousShape(*profile, r3, r4, metresPerUnit))
                            : localToWorld.offset;
  const float z = 1.0f - 2.0f * r1;
  const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
  const float phi = twoPi * r2;
  const Vector dir(s * std::cos(phi), s * std::sin(phi), z);
  pc.startPhoton(TracePoint(origin), dir, time, 1e18, KUtils::Color(1.0f));
  Vector local = worldToLocal.transformVector(dir);
  if (local.length() >= 1e-6f)
    local = normalize(local);
  const float c = getCandela(*profile, local, kCandelaSmooth);
  pc.power = colour * (c * 2.0f * powerScale);
  if (pc.flags & PHOTON_WANTS_DENSITIES) {
    pc.densities[0] = 1.0f;
    pc.densities[1] = 0.5f;
    pc.normal = Vector();
  }
}

void KeloIESObjLightDesc::makePools(const KeloContext& rc) {
  SpinLockGuard guard(poolLock_);
  if (!poolsReady_.load(std::memory_order_relaxed)) {
    pools_.init(rc.renderer ? rc.renderer->getNumThreads() : 0);
    poolsReady_.store(true, std::memory_order_release);
  }
}

LightSampler* KeloIESObjLightDesc::newLightSampler(const KeloContext& rc) {
  if (!poolsReady_.load(std::memory_order_acquire)) makePools(rc);
  ElementPool<IESSoftShadowSampler>* pool = pools_.pool(rc.threadIndex);
  if (!pool)
    return nullptr;
  PoolElement<IESSoftShadowSampler>* element = pool->take();
  element->reset(this);
  return element;
}

void KeloIESObjLightDesc::deleteLightSampler(const KeloContext& rc, LightSampler* sampler) {
  ElementPool<IESSoftShadowSampler>* pool =
      sampler && poolsReady_.load(std::memory_order_acquire) ? pools_.pool(rc.threadIndex) : nullptr;
  if (!pool)
    return;
  // The renderer hands back the light-sampler part, the second base of the pooled sampler.
  pool->give(static_cast<PoolElement<IESSoftShadowSampler>*>(static_cast<IESSoftShadowSampler*>(sampler)));
}
