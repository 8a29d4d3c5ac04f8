// The shading context's renderer services: child rays, tracing, shadows and light.
#include "kelocore/context.h"

#include <algorithm>
#include <cmath>

#include "kelocore/light_sampler.h"
#include "kelocore/renderer.h"
#include "kelocore/sampling.h"

namespace KUtils {

namespace {

// Rays deeper than this return black whatever the BRDFs ask: a guard against endless ray trees.
constexpr int maxTraceDepth = 16;

// Transparency or light at most this is taken for none: a ray stops there.
constexpr float lightGone = 1e-4f;

// A shadow ray through more transparent surfaces than this is taken as blocked: a guard against endless steps.
constexpr int maxTransparentHits = 64;

// Distance a ray starts off its surface, relative to the size of the coordinates.
double surfaceOffset(const TracePoint& p) {
  return 1e-5 * (1.0 + std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}));
}

// An orthonormal frame around a unit normal, for cosine-distributed directions.
void frameAround(const Vector& n, Vector& x, Vector& y) {
  const Vector a = std::fabs(n.x) < 0.9f ? Vector(1.0f, 0.0f, 0.0f) : Vector(0.0f, 1.0f, 0.0f);
  x = normalize(cross(a, n));
  y = cross(n, x);
}

}  // namespace

KeloContext::~KeloContext() = default;

KeloLog* KeloContext::getLog() const { return renderer ? renderer->getLog() : nullptr; }

KeloContext* KeloContext::newContext(int kind, const Color& childWeight, int childFlags,
                                     const Vector& childNormal) const {
  return &prepareChild(child_, kind, childWeight, childFlags, childNormal);
}

KeloContext& KeloContext::prepareChild(std::unique_ptr<KeloContext>& slot, int kind, const Color& childWeight,
                                       int childFlags, const Vector& childNormal) const {
  if (!slot)
    slot = std::make_unique<KeloContext>();
  KeloContext& c = *slot;
  c.threadIndex = threadIndex;
  c.renderer = renderer;
  c.parent = this;
  c.flags = childFlags;
  c.passMode = passMode;
  c.rayKind = kind;
  c.reflectionDepth = reflectionDepth + 1;
  c.diffuseDepth = diffuseDepth + (((childFlags & RC_AFTER_DIFFUSE) && !(childFlags & RC_GLOSSY)) ? 1 : 0);
  c.rayOrigin = hitPoint;
  c.rayDir = rayDir;
  c.rayDirCopy = rayDir;
  c.rayMin = 0.0;
  c.rayMax = 1e18;
  c.rayWeight = rayWeight * childWeight;
  c.weight = childWeight;
  c.originNormal = childNormal;
  c.sampleDensity = 1.0f;
  c.sampleColor = Color(1.0f);
  c.sunDiscWeight = 1e18f;
  c.skipPrimitiveId = primitiveId;
  c.castingLight = nullptr;
  c.hasRayDerivs = 0;
  c.pixelX = pixelX;
  c.pixelY = pixelY;
  c.sampleIndex = sampleIndex;
  c.sampleSeed = childSampleSeed(sampleSeed, 0, c.reflectionDepth + c.diffuseDepth);
  c.hit = 0;
  c.shadeContext = nullptr;
  c.channelWriter = nullptr;
  c.extension = nullptr;
  c.environmentOverride = environmentOverride;
  c.environmentPriority = environmentPriority;
  std::fill(std::begin(c.diffuseRayState), std::end(c.diffuseRayState), 0);
  c.resultColor = c.resultTransparency = c.resultOpacity = c.resultTransparency2 = Color(0.0f);
  c.resultAlpha = 0.0f;
  return c;
}

KeloContext* KeloContext::newContinuationContext(int childFlags) const {
  KeloContext& c = prepareChild(continuation_, rayKind, Color(1.0f), childFlags, originNormal);
  c.reflectionDepth = reflectionDepth;
  c.diffuseDepth = diffuseDepth;
  c.rayOrigin = rayOrigin;
  c.rayMin = rayMin;
  c.rayMax = rayMax;
  c.rayWeight = rayWeight;
  c.sampleSeed = sampleSeed;
  c.skipPrimitiveId = skipPrimitiveId;
  c.channelWriter = channelWriter;
  return &c;
}

void KeloContext::releaseContinuationContext(KeloContext* continuation) const {
  if (continuation && continuation == continuation_.get()) {
    continuation->hit = 0;
    continuation->channelWriter = nullptr;
  }
}

void KeloContext::setHit(const RayRecord& hitRecord) {
  shadeContext = nullptr;
  if (!renderer || !hitRecord.hasHit()) {
    hit = 0;
    return;
  }
  if (SurfaceShader* shader = renderer->getCore()->getRayServer().setIntersectionData(hitRecord, *this))
    shader->bindShadeContext(*this);
}

void KeloContext::traceRay() {
  resultColor = Color(0.0f);
  resultTransparency = resultTransparency2 = Color(0.0f);
  resultOpacity = Color(1.0f);
  resultAlpha = 1.0f;
  if (!renderer || reflectionDepth + diffuseDepth > maxTraceDepth)
    return;
  KeloCore& core = *renderer->getCore();
  // Leave the surface on the side the ray goes to.
  const float side = dot(rayDir, originNormal) < 0.0f ? -1.0f : 1.0f;
  RayRecord ray;
  ray.origin = pointAlong(rayOrigin, originNormal, side * surfaceOffset(rayOrigin));
  ray.dir = rayDir;
  ray.tMin = rayMin;
  ray.tMax = ray.tHit = rayMax;
  ray.skipId = skipPrimitiveId;
  if (!core.getRayServer().intersect(ray)) {
    hit = 0;
    resultColor = core.environment().eval(*this);
    resultOpacity = Color(0.0f);
    resultAlpha = 0.0f;
    return;
  }
  SurfaceShader* shader = core.getRayServer().setIntersectionData(ray, *this);
  if (!shader)
    return;
  shader->shade(*this);
  const Color transparency = resultTransparency;
  if (transparency.maxComponent() <= lightGone)
    return;
  // What lies behind a transparent surface.
  const Color shaded = resultColor;
  KeloContext* behind = newContext(rayKind, Color(1.0f), flags, geomNormal);
  behind->rayDir = behind->rayDirCopy = rayDir;
  behind->traceRay();
  resultColor = shaded + transparency * behind->resultColor;
  resultAlpha = 1.0f - transparency.intensity() * (1.0f - behind->resultAlpha);
}

Color KeloContext::traceShadow(const Vector& dir, double distance) const {
  return transmission(hitPoint, geomNormal, primitiveId, dir, distance);
}

void KeloContext::traceShadowRay() {
  const Color passed = transmission(rayOrigin, originNormal, skipPrimitiveId, rayDir, rayMax);
  resultTransparency = resultTransparency2 = Color(1.0f - passed.r, 1.0f - passed.g, 1.0f - passed.b);
}

Color KeloContext::transmission(const TracePoint& origin, const Vector& offsetNormal, int skipId, const Vector& dir,
                                double distance) const {
  if (!renderer)
    return Color(1.0f);
  const RayServer& server = renderer->getCore()->getRayServer();
  RayRecord ray;
  const double offset = surfaceOffset(origin);
  const float side = dot(dir, offsetNormal) < 0.0f ? -1.0f : 1.0f;
  ray.origin = pointAlong(origin, offsetNormal, side * offset);
  ray.dir = dir;
  ray.tMin = 0.0;
  ray.tMax = distance * (1.0 - 1e-6) - offset;
  ray.tHit = ray.tMax;
  ray.skipId = skipId;
  const RayRecord start = ray;
  if (!server.occluded(ray))
    return Color(1.0f);
  // Most often what lies in the way is opaque, and any hit on the way tells so.
  KeloContext& occluder =
      prepareChild(shadowChild_, RAY_SHADOW, Color(1.0f), RC_CHILD | RC_LIGHT_ONLY, offsetNormal);
  occluder.rayDir = occluder.rayDirCopy = dir;
  if (occluder.passedBy(server, ray).maxComponent() <= lightGone)
    return Color(0.0f);
  // The light passes transparent surfaces: each surface on the way dims it, nearest first, each from just behind
  // the one before.
  Color transmission(1.0f);
  ray = start;
  for (int passed = 0; passed < maxTransparentHits; ++passed) {
    if (!server.intersect(ray))
      return transmission;
    transmission *= occluder.passedBy(server, ray);
    if (transmission.maxComponent() <= lightGone)
      return Color(0.0f);
    const float behind = dot(dir, occluder.geomNormal) < 0.0f ? -1.0f : 1.0f;
    ray.origin = pointAlong(occluder.hitPoint, occluder.geomNormal, behind * surfaceOffset(occluder.hitPoint));
    ray.tMax -= ray.tHit;
    ray.tHit = ray.tMax;
    // An analytic surface may lie on the ray again behind this hit; a triangle cannot.
    ray.skipId = ray.hitPrimitive ? -1 : ray.hitId;
    ray.hitId = -1;
    ray.hitPrimitive = nullptr;
  }
  return Color(0.0f);
}

Color KeloContext::passedBy(const RayServer& server, const RayRecord& ray) {
  rayOrigin = ray.origin;
  rayMax = ray.tMax;
  SurfaceShader* shader = server.setIntersectionData(ray, *this);
  const Color t = shader ? shader->shadowTransparency(*this) : Color(0.0f);
  return Color(std::clamp(t.r, 0.0f, 1.0f), std::clamp(t.g, 0.0f, 1.0f), std::clamp(t.b, 0.0f, 1.0f));
}

Color KeloContext::evalLights(BRDFSampler& brdf) const {
  Color sum;
  if (!renderer)
    return sum;
  // The camera's hits let each light take its full sample count; deeper hits take one sample of the light's
  // sampler, as the BRDFs take one sample per lobe there.
  const bool deeper = reflectionDepth + diffuseDepth > 0;
  for (const auto& light : renderer->getCore()->lights()) {
    if (!light->lightsSurface(*this))
      continue;
    if (deeper)
      if (LightSampler* sampler = light->newLightSampler(*this)) {
        sum += sampler->eval(*this, brdf, 1);
        light->releaseLightSampler(*this, sampler);
        continue;
      }
    sum += light->directLight(*this, brdf);
  }
  return sum;
}

Color KeloContext::getDiffuseIllumination() const {
  Color indirect;
  if (!renderer)
    return indirect;
  Vector n = normal;
  if (dot(n, rayDir) > 0.0f)
    n = -n;
  // Cosine-distributed rays, each seeing the scene or the environment.
  const RenderSettings& settings = renderer->settings();
  if (diffuseDepth >= settings.maxDiffuseDepth || settings.diffuseSamples <= 0 || (flags & RC_LIGHT_ONLY))
    return indirect;
  Vector x, y;
  frameAround(n, x, y);
  KeloContext* child = newContext(RAY_SAMPLE, Color(1.0f), RC_CHILD | RC_AFTER_DIFFUSE, n);
  for (int s = 0; s < settings.diffuseSamples; ++s) {
    child->sampleSeed = childSampleSeed(sampleSeed ^ 0x5bd1e995u, s, child->reflectionDepth + child->diffuseDepth);
    const float u = getDMCParam(*child, 0), v = getDMCParam(*child, 1);
    const float r = std::sqrt(u), phi = 6.2831853f * v;
    child->rayDir = normalize(x * (r * std::cos(phi)) + y * (r * std::sin(phi)) + n * std::sqrt(1.0f - u));
    child->rayDirCopy = child->rayDir;
    trace(*child);
    indirect += child->resultColor;
  }
  return indirect / float(settings.diffuseSamples);
}

void KeloContext::setTransparentResult() {
  resultColor = Color(0.0f);
  resultTransparency = resultTransparency2 = Color(1.0f);
  resultOpacity = Color(0.0f);
}

void KeloContext::setEnvironmentOverride(Texmap* tex, int priority, int) {
  if (!environmentOverride || priority >= environmentPriority) {
    environmentOverride = tex;
    environmentPriority = priority;
  }
}

}  // namespace KUtils
