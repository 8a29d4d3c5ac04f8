// Node shading.
#include "kelorender/node_shading.h"

#include <memory>
#include <optional>

#include "host/mtl.h"
#include "host/node.h"
#include "kelorender/kelo_shade_context.h"
#include "kelorender/render_mtl.h"

namespace KUtils {

namespace {
// Asked of the node's material in nodeShadowTransparency. A material that answers null is treated
// as a plain host material.
constexpr ULONG renderMtlInterfaceId = 0x13072005;

// How a node without a material shades: a grey Lambert surface facing the ray on both sides.
class GreyLambert : public BRDFSampler {
 public:
  // Scales the diffuse colour, the light multiplier and every evaluated light alike.
  static constexpr float albedo = 0.5f;

  Color getDiffuseColor(Color& mult) override { return mult * albedo; }
  Color getLightMult(Color& mult) override { return mult * albedo; }
  // Only the diffuse part is evaluated. Directions at or below the facing normal, or calls without
  // EVAL_DIFFUSE, give black. With light 1 and cosine 0.6, the result is 0.3.
  Color eval(const KeloContext& rc, const Vector& dir, Color& light, Color&, float, int flags) override {
    const float c = dot(dir, facingNormal(rc));
    return (flags & EVAL_DIFFUSE) && c > 0.0f ? light * c * albedo : Color(0.0f);
  }
  void traceForward(KeloContext& rc, int allowDiffuse) override {
    // Direct light plus, when allowed, indirect diffuse. The surface is fully opaque.
    rc.resultColor = rc.evalLights(*this) + (allowDiffuse ? rc.getDiffuseIllumination() * albedo : Color(0.0f));
    rc.resultTransparency = rc.resultTransparency2 = Color(0.0f);
    rc.resultOpacity = Color(1.0f);
  }
  Color getTransparency(const KeloContext&) override { return Color(0.0f); }
  KeloContext* getNewContext(const KeloContext&, int&, int) override { return nullptr; }
  float setupContext(const KeloContext&, KeloContext&, float, int) override { return 0.0f; }

 private:
  // Flips the normal when it points along the ray, so both sides face the viewer.
  static Vector facingNormal(const KeloContext& rc) { return dot(rc.normal, rc.rayDir) > 0.0f ? -rc.normal : rc.normal; }
};

// The shading context a renderer context keeps for the hits it is set at without shading; made again for each hit.
struct HeldShadeContext : HostShadingState {
  // Held in an optional so emplace can build a new context in place for each hit.
  std::optional<KeloShadeContext> sc;
};

}  // namespace

void shadeWithNodeMaterial(KeloContext& rc, INode* node, TimeValue time, int materialId) {
  Mtl* mtl = node->GetMtl();
  if (!mtl) {
    GreyLambert grey;
    grey.traceForward(rc, 1);
    return;
  }
  // The constructor points rc.shadeContext at sc, so it must be cleared before sc goes out of
  // scope.
  KeloShadeContext sc(rc, node, time);
  sc.mtlNum = materialId;
  mtl->Shade(sc);
  rc.resultColor = Color(sc.out.c.r, sc.out.c.g, sc.out.c.b);
  rc.resultTransparency = rc.resultTransparency2 = Color(sc.out.t.r, sc.out.t.g, sc.out.t.b);
  // Opacity is one minus transparency per channel: transparency 0.25 gives 0.75.
  rc.resultOpacity = Color(1.0f - sc.out.t.r, 1.0f - sc.out.t.g, 1.0f - sc.out.t.b);
  rc.shadeContext = nullptr;
}

Color nodeShadowTransparency(KeloContext& rc, INode* node, TimeValue time, int materialId) {
  Mtl* mtl = node->GetMtl();
  // Without a material the hit blocks shadow rays completely.
  if (!mtl)
    return Color(0.0f);
  auto* renderMtl = static_cast<KRenderMtl*>(mtl->GetInterface(renderMtlInterfaceId));
  if (!renderMtl)
    return Color(mtl->GetXParency(0, rc.hitSide));
  // Built though not passed, so the material can reach it through rc.shadeContext while the BSDF
  // is taken and given back.
  KeloShadeContext sc(rc, node, time);
  sc.mtlNum = materialId;
  Color transparency(0.0f);
  // If acquireBSDF returns null, transparency stays 0, which is opaque.
  if (BSDFSampler* bsdf = renderMtl->acquireBSDF(rc, 0)) {
    BRDFSampler* brdf = bsdf->getBRDF(rc.hitSide ? BSDF_BACK : BSDF_FRONT);
    transparency = brdf ? brdf->getTransparency(rc) : Color(1.0f);
    renderMtl->releaseBSDF(rc, bsdf);
  }
  // Cleared before sc is destroyed, as in shadeWithNodeMaterial.
  rc.shadeContext = nullptr;
  return transparency;
}

void bindNodeShadeContext(KeloContext& rc, INode* node, TimeValue time, int materialId) {
  // An existing HeldShadeContext is reused; any other kind of state in rc.hostShading, or none, is
  // replaced.
  auto* held = dynamic_cast<HeldShadeContext*>(rc.hostShading.get());
  if (!held) {
    auto made = std::make_unique<HeldShadeContext>();
    held = made.get();
    rc.hostShading = std::move(made);
  }
  // emplace destroys the previous hit's context first. The new one points rc.shadeContext at
  // itself and lives as long as rc.hostShading holds it.
  held->sc.emplace(rc, node, time);
  held->sc->mtlNum = materialId;
}

}  // namespace KUtils
