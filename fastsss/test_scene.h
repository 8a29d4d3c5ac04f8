// What the material's tests shade in: boxes of triangles in the renderer core, a directional light, and a fast
// subsurface-scattering material with its BSDF set up at a point hit from above.
#pragma once

#include <hostsdk.h>
#include <kelocore.h>

#include <memory>

#include "fastsss/class_desc.h"
#include "fastsss/kelo_fast_sss.h"

namespace fastsss_test {

// The box between the corners, its faces facing out.
inline KUtils::TriangleMesh boxMesh(const KUtils::Vector& lo, const KUtils::Vector& hi) {
  KUtils::TriangleMesh mesh;
  for (int i = 0; i < 8; ++i)
    mesh.vertices.push_back(KUtils::Vector(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads)
    mesh.faces.insert(mesh.faces.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  return mesh;
}

using MaterialPtr = std::unique_ptr<KeloFastSSS, void (*)(KeloFastSSS*)>;
inline MaterialPtr newMaterial() {
  return MaterialPtr(static_cast<KeloFastSSS*>(keloFastSSSClassDesc.Create(FALSE)),
                     [](KeloFastSSS* m) { m->DeleteThis(); });
}

// A wide box whose top is the plane z = 0, depth deep, lit by a directional light; indirect light off. The top's
// shading normal may lean away from its face's normal, +z. The box lies 10 off centre along y, so the diagonal each
// face's two triangles share passes wide of the point shaded: a ray down through it meets one triangle of each face.
struct SlabScene {
  KUtils::KeloCore core;
  KUtils::KeloRenderer renderer{core, 1};
  KUtils::KeloContext rc;
  MaterialPtr material = newMaterial();
  FastSSSBSDF* bsdf = nullptr;

  SlabScene(float depth, const KUtils::Vector& lightTravel, const KUtils::Color& light = KUtils::Color(1.0f),
            const KUtils::Vector& topNormal = KUtils::Vector(0.0f, 0.0f, 1.0f)) {
    core.settings().diffuseSamples = 0;
    core.settings().lightWeighting = 0;
    KUtils::TriangleMesh box = boxMesh(KUtils::Vector(-100.0f, -90.0f, -depth), KUtils::Vector(100.0f, 110.0f, 0.0f));
    KUtils::TriangleMesh top;
    constexpr int kTopQuad = 1;  // the box's faces at z = 0, in its own mesh for their normals
    top.faces.assign(box.faces.begin() + 6 * kTopQuad, box.faces.begin() + 6 * (kTopQuad + 1));
    box.faces.erase(box.faces.begin() + 6 * kTopQuad, box.faces.begin() + 6 * (kTopQuad + 1));
    top.vertices = box.vertices;
    top.normals.assign(top.vertices.size(), normalize(topNormal));
    core.getRayServer().addMesh(box);
    core.getRayServer().addMesh(top);
    core.getRayServer().build();
    core.addLight(std::make_shared<KUtils::DirectionalLight>(lightTravel, light));
  }
  ~SlabScene() {
    if (bsdf)
      material->releaseBSDF(rc, bsdf);
    material->renderEnd(&renderer);
  }

  IParamBlock2& block() { return *material->GetParamBlock(0); }

  // The camera's ray straight down onto (x, y) hits the top; the material is brought up to date and its BSDF set up
  // there.
  FastSSSBSDF& shadeFromAbove(float x = 0.0f, float y = 0.0f) {
    Interval valid = FOREVER;
    material->Update(0, valid);
    material->renderBegin(0, &renderer);
    rc.renderer = &renderer;
    rc.flags = KUtils::RC_CAMERA;
    rc.rayOrigin = KUtils::TracePoint(x, y, 10.0);
    rc.rayDir = rc.rayDirCopy = KUtils::Vector(0.0f, 0.0f, -1.0f);
    KUtils::RayRecord hit;
    core.trace(rc, hit);
    rc.setHit(hit);
    bsdf = static_cast<FastSSSBSDF*>(material->acquireBSDF(rc, 0));
    return *bsdf;
  }
};

}  // namespace fastsss_test
