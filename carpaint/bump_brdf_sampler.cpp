// The bump sampler: the wrapped BRDF's answers, with the bump normal swapped in while it traces.
#include "carpaint/bump_brdf_sampler.h"

#include <cmath>

namespace KUtils {

namespace {

// A length at or below minLength returns v unscaled rather than divide by it.
Vector normalizedAbove(const Vector& v, float minLength) {
  const float len = v.length();
  return len > minLength ? v / len : v;
}

}  // namespace

Color BumpBRDFSampler::getDiffuseColor(Color& mult) { return brdf ? brdf->getDiffuseColor(mult) : Color(0.0f); }

Vector BumpBRDFSampler::getDiffuseNormal(const KeloContext& rc) {
  // In bump mode the bump normal is answered even when nothing is wrapped.
  if (bumpMode == useBumpNormal)
    return bumpNormal;
  return brdf ? brdf->getDiffuseNormal(rc) : BRDFSampler::getDiffuseNormal(rc);
}

Color BumpBRDFSampler::getLightMult(Color& mult) { return brdf ? brdf->getLightMult(mult) : Color(0.0f); }

Color BumpBRDFSampler::eval(const KeloContext& rc, const Vector& dir, Color& light, Color& origLight,
                            float lightDensity, int flags) {
  return brdf ? brdf->eval(rc, dir, light, origLight, lightDensity, flags) : Color(0.0f);
}

void BumpBRDFSampler::multiplyLight(float m) {
  if (brdf)
    brdf->multiplyLight(m);
}

void BumpBRDFSampler::lightFinished(int i) {
  if (brdf)
    brdf->lightFinished(i);
}

KeloContext* BumpBRDFSampler::getNewContext(const KeloContext& rc, int& samplerId, int allowDiffuse) {
  return brdf ? brdf->getNewContext(rc, samplerId, allowDiffuse) : nullptr;
}

float BumpBRDFSampler::setupContext(const KeloContext& parent, KeloContext& child, float u, int i) {
  return brdf ? brdf->setupContext(parent, child, u, i) : 0.0f;
}

void BumpBRDFSampler::traceForward(KeloContext& rc, int allowDiffuse) {
  const Vector saved = rc.normal;
  // The bump normal replaces rc.normal only while the wrapped BRDF traces. It is restored at the
  // end, after the normals channel has been written from it.
  if (bumpMode == useBumpNormal)
    rc.normal = bumpNormal;
  // With nothing wrapped, the point is fully transparent.
  if (brdf)
    brdf->traceForward(rc, allowDiffuse);
  else
    rc.setTransparentResult();
  if (rc.channelWriter && rc.channelWriter->isWanted(RenderChannelsInfo::normalsChannel)) {
    const Vector n = screenNormal(rc);
    rc.channelWriter->write(RenderChannelsInfo::normalsChannel, Color(n.x, n.y, n.z));
  }
  rc.normal = saved;
}

Vector BumpBRDFSampler::screenNormal(const KeloContext& rc) {
  const Vector u = normalizedAbove(rc.dOdx + rc.dDdx, 1e-12f);
  const Vector v = normalizedAbove(rc.dOdy + rc.dDdy, 1e-12f);
  const Vector& d = rc.rayDir;
  const Vector& n = rc.normal;
  // Cramer's rule for n = x u + y v + z d: det = u · (v × d), and each coordinate replaces one
  // column with n.
  const float det = dot(u, cross(v, d));
  // Screen axes and ray direction in one plane leave no unique solution.
  if (std::fabs(det) < 1e-12f)
    return Vector(0.0f, 0.0f, 1.0f);
  const float x = dot(n, cross(v, d)) / det;
  const float y = dot(u, cross(n, d)) / det;
  const float z = dot(u, cross(v, n)) / det;
  return normalizedAbove(Vector(-x, -y, -z), 1e-12f);
}

BRDFSampler* BumpBRDFSampler::getBRDF(BSDFSide side) {
  // Re-resolved on each call, so the forwarding methods follow the side asked last; the wrapper
  // then stands in for the wrapped BRDF.
  brdf = bsdf ? bsdf->getBRDF(side) : nullptr;
  return brdf ? this : nullptr;
}

}  // namespace KUtils
