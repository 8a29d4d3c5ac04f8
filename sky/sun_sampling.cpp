// The sun's sampling, direct light, light sampler and photons.
#include "sky/sun_sampling.h"

#include <algorithm>
#include <cmath>

#include "sky/sun_sky_constants.h"

namespace KUtils {

namespace {

constexpr float twoPi = 6.2831853f;
constexpr float pi = 3.14159265f;

// The sun's light is twice the cone colour; it serves as both the shadowed and the unshadowed
// light of every sample.
Color lightOf(const SunSkyData& model) { return model.sunConeColor * 2.0f; }

// 1 - T per channel, not below 0: the light a shadow ray's context lets pass.
Color passed(const KeloContext& ray) {
  // For example, a transparency of (0.2, 1.3, 0) lets (0.8, 0, 1) pass.
  const Color& t = ray.resultTransparency;
  return Color(std::max(0.0f, 1.0f - t.r), std::max(0.0f, 1.0f - t.g), std::max(0.0f, 1.0f - t.b));
}

// Points the shadow context's ray from the origin along dir and traces it, as a fast shadow ray unless through the
// atmospheric path.
void traceSunShadow(KeloContext& ray, const Vector& origin, const Vector& dir, int atmospheric) {
  ray.rayOrigin = TracePoint(origin);
  ray.rayDir = ray.rayDirCopy = dir;
  ray.rayMin = 0.0;
  ray.rayMax = 1e18;
  // The flags are saved and then restored, so RC_FAST_SHADOW never sticks to a context that is
  // traced again.
  const int flags = ray.flags;
  if (!atmospheric)
    ray.flags |= RC_FAST_SHADOW;
  ray.traceShadowRay();
  ray.flags = flags;
}

// The context spawned for the sun's shadow rays from the point, weighted by the BRDF's light multiplier.
KeloContext* spawnShadowContext(const KeloContext& rc, const Color& multiplier, const SunSkyData& model) {
  return rc.newContext(RAY_SAMPLE, multiplier, RC_NO_TEXTURES, model.params.sunDirection);
}

// The stack sampler of direct light: one sample per call, each with its own shadow ray.
class SunSampler : public AdaptiveColorSampler {
 public:
  // Origin, light flags and MIS density are worked out once per sunDirectLight call. The density
  // becomes 1e18 when the sun is invisible or the context comes after a diffuse bounce.
  SunSampler(const SunSkyData& model, const KeloContext& rc, BRDFSampler& brdf, int traceShadows, int atmospheric)
      : cone_(model), brdf_(brdf), lightColor_(lightOf(model)), traceShadows_(traceShadows), atmospheric_(atmospheric) {
    origin_ = sunSampleOrigin(rc, model.params.shadowBias);
    lightFlags_ = sunLightFlags(rc, model.params);
    misDensity_ = model.params.invisible || (rc.flags & RC_AFTER_DIFFUSE) ? 1e18f : float(sunConeDensity(model));
  }

  // s1 comes from the adaptive sampler, while the second coordinate is the ray's DMC parameter 1.
  Color sampleColor(const KeloContext& rc, KeloContext& ray, float s1) override {
    return sampleAlong(rc, ray, cone_.direction(s1, getDMCParam(ray, 1)));
  }
  // Passes the factor on to the BRDF and returns it unchanged.
  float multResult(float factor) override {
    brdf_.multiplyLight(factor);
    return factor;
  }

  // The BRDF's answer for the sun's light along dir, shadowed.
  Color sampleAlong(const KeloContext& rc, KeloContext& ray, const Vector& dir) {
    // Directions at or below the surface, with a cosine under 1e-6, give nothing and trace no ray.
    if (dot(dir, rc.normal) < 1e-6f)
      return Color(0.0f);
    Color light = lightColor_;
    if (traceShadows_) {
      traceSunShadow(ray, origin_, dir, atmospheric_);
      light = passed(ray) * lightColor_;
    }
    Color unshadowed = lightColor_;
    return brdf_.eval(rc, dir, light, unshadowed, misDensity_, lightFlags_);
  }

 private:
  SunCone cone_;
  BRDFSampler& brdf_;
  Color lightColor_;
  int traceShadows_;
  int atmospheric_;
  Vector origin_;
  int lightFlags_ = 0;
  float misDensity_ = 1e18f;
};

}  // namespace

// w is the sun's direction; u and v are the model's disc axes.
SunCone::SunCone(const SunSkyData& model)
    : u(model.discU), v(model.discV), w(model.params.sunDirection), cosRadius(model.cosSunRadius) {}

Vector SunCone::direction(float s1, float s2) const {
  // cos theta is uniform on [cosRadius, 1], which spreads directions evenly over the cone's solid
  // angle. s1 = 0 gives the rim and s1 = 1 the axis; with cosRadius 0.99, s1 = 0.5 gives 0.995.
  const float cosTheta = cosRadius + (1.0f - cosRadius) * s1;
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = twoPi * s2;
  return u * (std::cos(phi) * sinTheta) + v * (std::sin(phi) * sinTheta) + w * cosTheta;
}

bool sunAboveSurface(const SunSkyData& model, const Vector& n) {
  const float cosAlpha = model.cosSunRadius;
  // The sun counts as above while any part of its disc clears the tangent plane, that is while the
  // cosine is at least -sin(radius). With cosSunRadius 0.99, sin is about 0.141, so a cosine of
  // -0.1 still passes.
  return dot(n, model.params.sunDirection) >= -std::sqrt(std::max(0.0f, 1.0f - cosAlpha * cosAlpha));
}

Vector sunSampleOrigin(const KeloContext& rc, float shadowBias) {
  const Vector p = rc.hitPoint.toVector();
  // The bias pushes the origin along the normal only when it is nonzero and the ray kind's low two
  // bits are not RAY_SAMPLE.
  return shadowBias != 0.0f && (rc.rayKind & 3) != RAY_SAMPLE ? p + rc.normal * shadowBias : p;
}

int sunLightFlags(const KeloContext& rc, const SunParams& params) {
  int flags = (params.affectDiffuse ? EVAL_DIFFUSE : 0) | (params.affectSpecular ? EVAL_SPECULAR : 0);
  // After a diffuse bounce the specular flag is dropped unless the renderer allows glossy
  // caustics. Without a renderer it stays.
  if ((rc.flags & RC_AFTER_DIFFUSE) && rc.renderer && !rc.renderer->settings().glossyCaustics)
    flags &= ~EVAL_SPECULAR;
  return flags;
}

// The horizon and prepass tests come before any context is spawned, so an unlit point costs no
// ray.
Color sunDirectLight(const SunSkyData& model, const KeloContext& rc, BRDFSampler& brdf, int traceShadows,
                     int atmospheric, SunSkySetupContextProc* setupProc) {
  if (!sunAboveSurface(model, rc.normal))
    return Color(0.0f);
  // The prepass keeps only what it lights for the irradiance maps' samples: the sun takes no samples elsewhere.
  if (rc.passMode == PASS_PREPASS && !(rc.flags & RC_LIGHTS_MAP_SAMPLE))
    return Color(0.0f);
  SunSampler sampler(model, rc, brdf, traceShadows, atmospheric);
  Color multiplier = lightOf(model);
  multiplier = brdf.getLightMult(multiplier);
  KeloContext* ray = spawnShadowContext(rc, multiplier, model);
  ray->resultColor = ray->resultTransparency = Color(0.0f);
  // The proc sees the shadow context before any shadow ray is traced, so the descriptor can set
  // itself as the casting light.
  if (setupProc)
    setupProc->setupContext(*ray);
  // A sun too small to sample is one direction: a single shadowed sample along it.
  if (model.cosSunRadius > sunSky::pointSunCosine)
    return sampler.sampleAlong(rc, *ray, model.params.sunDirection);
  const int subdivs = model.params.shadowSubdivs;
  // The adaptive sampler is given subdivs squared: 8 subdivs give 64, 3 give 9.
  return sampleAdaptive(sampler, rc, *ray, subdivs * subdivs, sunSamplerKey);
}

int SunLightSampler::getNumSamples() { return model ? model->params.shadowSubdivs : 0; }

// Returns null when the sun is below the surface or the BRDF leaves a multiplier whose squared
// length is under 1e-12. Otherwise it copies the cone's basis into the sampler, so sampleDirection
// reads no model.
KeloContext* SunLightSampler::startSampling(const KeloContext& rc, BRDFSampler& brdf, float& samplerKey,
                                            int& lightFlags) {
  if (!model || !sunAboveSurface(*model, rc.normal))
    return nullptr;
  Color multiplier = lightOf(*model);
  multiplier = brdf.getLightMult(multiplier);
  if (dot(Vector(multiplier.r, multiplier.g, multiplier.b), Vector(multiplier.r, multiplier.g, multiplier.b)) < 1e-12f)
    return nullptr;
  KeloContext* ray = spawnShadowContext(rc, multiplier, *model);
  samplerKey = sunSamplerKey;
  lightFlags = RC_NO_TEXTURES | sunLightFlags(rc, model->params);
  origin_ = sunSampleOrigin(rc, model->params.shadowBias);
  const SunCone cone(*model);
  u_ = cone.u;
  v_ = cone.v;
  w_ = cone.w;
  cosRadius_ = cone.cosRadius;
  return ray;
}

// Draws the same cone direction as SunCone::direction. It returns 0 for a direction below the
// surface, leaving the ray untouched, and 1 once the ray is aimed.
float SunLightSampler::sampleDirection(const KeloContext& rc, KeloContext& ray, float s1) {
  const float s2 = getDMCParam(ray, 1);
  const float cosTheta = cosRadius_ + (1.0f - cosRadius_) * s1;
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  const float phi = twoPi * s2;
  const Vector dir = u_ * (std::cos(phi) * sinTheta) + v_ * (std::sin(phi) * sinTheta) + w_ * cosTheta;
  if (dot(dir, rc.normal) < 1e-6f)
    return 0.0f;
  ray.rayOrigin = TracePoint(origin_);
  ray.rayDir = ray.rayDirCopy = dir;
  ray.rayMin = 0.0;
  setReflectDerivs(rc, ray, dir, 1, 1e18);
  return 1.0f;
}

void SunLightSampler::fillSample(const KeloContext& rc, const KeloContext& ray, LightSample& sample) {
  const Color light = lightOf(*model);
  sample.color = passed(ray) * light;
  sample.unshadowedColor = light;
  sample.density = 1e18f;
  sample.kind = 3;
  sample.flags = 0;
  sample.normal = Vector();
  sample.dir = ray.rayDir;
  float u = 0.0f, v = 0.0f;
  // The sample's point lies on the sun's disc plane at the hit point's disc coordinates, offset
  // from sunPosition.
  model->discCoordinates(rc.hitPoint.toVector(), u, v);
  sample.point = model->params.sunPosition + model->discU * u + model->discV * v;
}

void SunLightSampler::getDensities(const KeloContext& rc, float& emission, float& atPoint) {
  emission = 1.0f;
  const float r = model ? model->params.photonEmitRadius : 0.0f;
  float u = 0.0f, v = 0.0f;
  if (model)
    model->discCoordinates(rc.hitPoint.toVector(), u, v);
  // Hit points inside the emission disc give 1 / (pi r^2); points outside it, a radius of 0 or a
  // missing model give 1e18. The descriptor's getEmissionDensityAt gives 0 outside instead.
  atPoint = r > 0.0f && u * u + v * v <= r * r ? 1.0f / (pi * r * r) : 1e18f;
}

void emitSunPhoton(const SunSkyData& model, PhotonContext& pc, float powerScale) {
  const SunParams& p = model.params;
  const float r = p.photonEmitRadius;
  // A disc of radius 0 emits nothing: its densities would be infinite.
  if (!(r > 0.0f)) {
    pc.densities[0] = pc.densities[1] = 0.0f;
    return;
  }
  const float r1 = pc.getRandom(), r2 = pc.getRandom();
  // The time is drawn only with motion blur on, which shifts which random numbers the disc point
  // receives.
  const float time = pc.renderer && pc.renderer->settings().motionBlur ? pc.getRandom() : 0.0f;
  const Vector c = SunCone(model).direction(r1, r2);
  const float r4 = pc.getRandom(), r5 = pc.getRandom();
  // The square root of r4 spreads points evenly over the disc's area rather than bunching them at
  // its centre.
  const float rho = r * std::sqrt(r4), psi = twoPi * r5;
  const Vector q = model.discU * (rho * std::cos(psi)) + model.discV * (rho * std::sin(psi));
  const float l = p.targetDistance;
  // sunPosition - sunDirection * l lies l back from sunPosition against the sun's direction, q
  // moves it across the disc, and c * l steps back up the sampled direction. The photon therefore
  // travels along -c for l to reach that disc point.
  const Vector origin = p.sunPosition - p.sunDirection * l + q + c * l;
  pc.startPhoton(TracePoint(origin), -c, time, 1e18, Color(1.0f));
  // Radiance times r squared times powerScale times the cone term, with the scalar product formed
  // in double.
  pc.power = model.sunRadiance * float(double(r) * r * powerScale * model.sunConeTerm);
  if (pc.flags & PHOTON_WANTS_DENSITIES) {
    pc.densities[0] = 1.0f;
    // The same densities as the descriptor's getEmissionDensities: 1 and 1 / (pi r^2).
    pc.densities[1] = 1.0f / (pi * r * r);
    pc.normal = Vector();
  }
}

}  // namespace KUtils
