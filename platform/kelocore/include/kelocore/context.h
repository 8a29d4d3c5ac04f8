// The renderer's shading context: one ray, where it hit, and what the shading of that hit produced.
//
// How light reaches a shaded point:
// - Direct light comes through the light loop (evalLights) for every shaded BRDF: every light of the scene that
//   reaches the surface hit (its exclusion list) is asked through its renderer light interface. At the camera's
//   hits the light answers itself (its direct-light slot, with its own sample count); at deeper hits the renderer
//   takes one sample of the light's sampler when the light hands one out, else it asks the light as well.
// - Diffuse illumination (getDiffuseIllumination) carries the indirect light only: light traced from the scene
//   and the environment along cosine-distributed rays. A BRDF that shades with it adds its direct light through
//   the light loop, so no light is counted twice.
// - A ray that leaves the scene sees the environment (the host's environment texture when the scene has one).
//   A light that is also visible in the environment (a sun disc in the sky) weighs what the ray sees by the ray's
//   sunDiscWeight, the density with which the BRDF sampled it; rays after a diffuse bounce see no such disc,
//   since the light loop brings all of that light.
// - Irradiance maps (KeloCore::getIrradianceMap) cache light at surface points for the materials that ask for a
//   prepass; what they store is computed through the light loop and diffuse illumination as above.
// - Shadow rays: a context spawned for a light traces its own ray with traceShadowRay; afterwards its result
//   transparency holds the part of the light that the surfaces on the way held back (0 when nothing was in the
//   way), so the light passing is 1 minus it.
#pragma once

#include <cstdint>
#include <memory>

#include "brdf_sampler.h"
#include "color.h"
#include "trace_point.h"
#include "vector.h"

class ShadeContext;
class Texmap;

namespace KUtils {

class KeloRenderer;
class KeloLog;
class GenericPrimitive;
class RayServer;
struct RayRecord;
class RenderChannelWriter;
class UVWProvider;

// Context flags. The child-ray flags a BRDF passes to newContext combine these.
enum ContextFlags {
  RC_CAMERA = 0x1,            // a camera ray (or one going on behind a transparent surface the camera saw)
  RC_REFLECTION = 0x2,        // a reflection ray
  RC_NO_TEXTURES = 0x8,       // the BSDF is wanted without texture evaluation (light-cache pass)
  RC_AFTER_DIFFUSE = 0x10,    // the ray continues a diffuse bounce
  RC_LIGHT_ONLY = 0x20,       // only direct light is wanted: no traced samples
  RC_LIGHTS_MAP_SAMPLE = 0x100,  // the context lights an irradiance-map sample (the prepass work that is kept)
  RC_NO_SPECULAR = 0x200,     // no specular light on this ray (glossy caustics off)
  RC_GLOSSY = 0x1000,         // a glossy sample ray
  RC_FAST_SHADOW = 0x4000,    // a shadow ray without atmospherics (the stand-in has none: all shadows are so)
  RC_CHILD = 0x8000,          // a ray made by a BRDF
  // Added to a context while it computes an irradiance-map sample (no specular light among them).
  RC_MAP_SAMPLE = 0x200800 | RC_LIGHTS_MAP_SAMPLE,
};

enum RayKind { RAY_CAMERA = 0, RAY_SHADOW = 1, RAY_SAMPLE = 2 };

// The pass a context shades for: the final image, or the prepass that fills the irradiance maps.
enum PassMode { PASS_FINAL = 0, PASS_PREPASS = 3 };

// A renderer interface handed out by id; 0xffff0003 answers the surface properties.
class InterfaceSource {
 public:
  virtual void* getInterface(int id) = 0;

 protected:
  ~InterfaceSource() = default;
};

struct SurfaceProperties {
  static constexpr int interfaceId = int(0xffff0003);
  Color reflectionMultiplier{1.0f, 1.0f, 1.0f};
};

// Takes what a material hands the renderer about its hit besides the colour: a vector under a data id.
class ExtraDataSink {
 public:
  virtual void setData(int id, const Vector& value) = 0;

 protected:
  ~ExtraDataSink() = default;
};

// The renderer light interface of a light (its own library's type; the context only carries it).
class KRenderLight;

// What the renderer's host plug-in keeps in a context from one hit to the next: the host's shading context of a hit
// the context was set at without shading (see SurfaceShader::bindShadeContext).
class HostShadingState {
 public:
  virtual ~HostShadingState() = default;
};

class KeloContext {
 public:
  KeloContext() = default;
  KeloContext(const KeloContext&) = delete;
  KeloContext& operator=(const KeloContext&) = delete;
  ~KeloContext();

  // Who shades: the render thread's index (it picks the per-thread pools), the renderer, the parent context.
  int threadIndex = 0;
  KeloRenderer* renderer = nullptr;
  const KeloContext* parent = nullptr;
  int flags = 0;
  int passMode = PASS_FINAL;
  int rayKind = RAY_CAMERA;
  int reflectionDepth = 0;
  int diffuseDepth = 0;

  // The ray. The direction points towards the surface; the renderer keeps a copy of it beside it.
  TracePoint rayOrigin;
  Vector rayDir;
  Vector rayDirCopy;
  double rayMin = 0.0, rayMax = 1e18;
  Color rayWeight{1.0f, 1.0f, 1.0f};  // product of the weights down the ray tree
  Color weight{1.0f, 1.0f, 1.0f};     // the weight the BRDF that made this ray gave it
  Vector originNormal;                // the normal at the origin, to leave the surface on the ray's side
  float sampleDensity = 1.0f;
  Color sampleColor{1.0f, 1.0f, 1.0f};
  // The density with which this ray was sampled, for the weighting of a light seen in the environment (1e18 for
  // rays that no light sampling competes with, such as the camera's).
  float sunDiscWeight = 1e18f;
  int skipPrimitiveId = -1;
  // The light whose shadow rays this context traces, when a light spawned it and said so; null otherwise.
  const KRenderLight* castingLight = nullptr;
  void setCastingLight(const KRenderLight* light) { castingLight = light; }

  // Ray differentials along screen x and y (origin and direction) and the hit position's.
  int hasRayDerivs = 0;
  Vector dOdx, dOdy, dDdx, dDdy;
  Vector dPdx, dPdy;

  // Deterministic sampling: pixel, sample and the seed of this ray's sample sequence.
  int pixelX = 0, pixelY = 0, sampleIndex = 0;
  uint32_t sampleSeed = 0;

  // The hit. Normals are the surface's outward normals; hitSide is 1 when the ray hit the back.
  int hit = 0;
  TracePoint hitPoint;
  double hitDist = 0.0;
  Vector normal;          // shading normal
  Vector geomNormal;      // geometric normal
  Vector diffuseNormal;   // normal used for diffuse lighting
  int hitSide = 0;
  int normalFlip = 0;
  Vector uvw;              // channel 1
  float hitU = 0.0f, hitV = 0.0f;  // barycentric coordinates of a triangle hit
  int primitiveId = -1;
  const GenericPrimitive* primitive = nullptr;
  // The hit's texture coordinates by channel, and the shaded instance (answering interfaces by id, such as the
  // object-space conversion); either may be absent.
  const UVWProvider* uvwProvider = nullptr;
  InterfaceSource* instance = nullptr;

  // What the host and the renderer hand the shading of this hit.
  ShadeContext* shadeContext = nullptr;
  std::unique_ptr<HostShadingState> hostShading;  // reused by the hits set with setHit; may be null
  RenderChannelWriter* channelWriter = nullptr;
  ExtraDataSink* extraData = nullptr;  // may be null
  InterfaceSource* extension = nullptr;
  Texmap* environmentOverride = nullptr;
  int environmentPriority = 0;
  // Per-ray state the renderer keeps for diffuse rays (cleared by the BRDF that makes one).
  int diffuseRayState[7] = {};

  // The result of shading this context.
  Color resultColor;
  Color resultTransparency;
  Color resultOpacity;
  Color resultTransparency2;
  float resultAlpha = 0.0f;

  // A child context for a ray from this hit (reflection, sample or shadow ray), owned by this context and reused:
  // one child is alive at a time. Its ray origin is this hit point and its direction is left to the caller.
  KeloContext* newContext(int kind, const Color& weight, int childFlags, const Vector& childNormal) const;
  // The context that continues this context's ray beyond its hit, owned by this context and reused (one at a time):
  // the same origin, direction and depths; the caller sets its distance range, skipped primitive and flags (starting
  // as childFlags). Its hit is found with KeloCore::trace and set with setHit; release it with
  // releaseContinuationContext.
  KeloContext* newContinuationContext(int childFlags) const;
  void releaseContinuationContext(KeloContext* continuation) const;
  // Makes a hit found by KeloCore::trace this context's hit (hit data, normals, hit side, and the host's shading
  // context of the surface hit, as its shading would have it), without shading it.
  void setHit(const RayRecord& hit);
  // Traces a child's ray through the scene and shades its hit into the child's result colour and transparency.
  void trace(KeloContext& child) const { child.traceRay(); }
  // Traces this context's own ray and shades what it hits; a transparent hit lets the ray go on behind it.
  void traceRay();
  // Direct light at this hit through a BRDF's eval, shadows included: the light loop over the scene's lights.
  Color evalLights(BRDFSampler& brdf) const;
  // Indirect light arriving around the current shading normal (on the side the ray came from), as a white Lambert
  // surface sees it: within the diffuse depth, light traced from the scene and the environment.
  Color getDiffuseIllumination() const;
  // Transmission of a shadow ray from this hit along dir up to the distance: what the transparent surfaces on the
  // way let through, black behind an opaque one.
  Color traceShadow(const Vector& dir, double distance) const;
  // Traces this context's ray as a shadow ray (from its origin, off the surface along its origin normal, up to its
  // maximum distance): the result transparency becomes the part of the light held back on the way.
  void traceShadowRay();
  // The result of a surface that lets everything through.
  void setTransparentResult();
  // Uses a texture as the environment of reflections from this point.
  void setEnvironmentOverride(Texmap* tex, int priority, int reflectionsOnly);

  KeloLog* getLog() const;
  ShadeContext* getShadeContext() const { return shadeContext; }

 private:
  // What a shadow ray's hit in the ray lets through, this context shaded for it.
  Color passedBy(const RayServer& server, const RayRecord& ray);
  // Transmission from origin, offset from the surface along offsetNormal, along dir up to the distance.
  Color transmission(const TracePoint& origin, const Vector& offsetNormal, int skipId, const Vector& dir,
                     double distance) const;
  // Resets a child slot's context for a ray from this hit.
  KeloContext& prepareChild(std::unique_ptr<KeloContext>& slot, int kind, const Color& weight, int childFlags,
                            const Vector& childNormal) const;

  mutable std::unique_ptr<KeloContext> child_;
  mutable std::unique_ptr<KeloContext> continuation_;
  // Where a shadow ray's hits are shaded for their transparency; apart from child_, which may be in use.
  mutable std::unique_ptr<KeloContext> shadowChild_;
};

}  // namespace KUtils
