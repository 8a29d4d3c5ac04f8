// Camera ray packets and the batch of screen rays made one ray at a time.
#include "kelocore/camera.h"

namespace KUtils {

void CameraRayPacket::setRay(int lane, const CameraRay& ray) {
  originX[lane] = float(ray.origin.x);
  originY[lane] = float(ray.origin.y);
  originZ[lane] = float(ray.origin.z);
  dirX[lane] = ray.dir.x;
  dirY[lane] = ray.dir.y;
  dirZ[lane] = ray.dir.z;
}

CameraRay CameraRayPacket::ray(int lane) const {
  return CameraRay{TracePoint(originX[lane], originY[lane], originZ[lane]),
                   Vector(dirX[lane], dirY[lane], dirZ[lane])};
}

void CameraRayPacket::setDerivatives(int lane, const RayDerivatives& d) {
  const Vector* vectors[4] = {&d.dPdx, &d.dPdy, &d.dDdx, &d.dDdy};
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 3; ++c)
      derivs[3 * v + c][lane] = (*vectors[v])[c];
}

RayDerivatives CameraRayPacket::derivatives(int lane) const {
  RayDerivatives d;
  Vector* vectors[4] = {&d.dPdx, &d.dPdy, &d.dDdx, &d.dDdy};
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 3; ++c)
      (*vectors[v])[c] = derivs[3 * v + c][lane];
  return d;
}

void CameraRayPacket::setWeight(int lane, const Color& c) {
  weightR[lane] = c.r;
  weightG[lane] = c.g;
  weightB[lane] = c.b;
}

Color CameraRayPacket::weight(int lane) const { return Color(weightR[lane], weightG[lane], weightB[lane]); }

int KeloCamera::getScreenRays(CameraRayPacket& packet, const double* xs, const double* ys, const int* sampleIndices,
                              const int* passes) const {
  packet.cameraRays = 1;
  int all = 1;
  for (int lane = 0; lane < packet.count && lane < CameraRayPacket::maxLanes; ++lane) {
    CameraRay ray;
    RayDerivatives derivs;
    Color weight(1.0f, 1.0f, 1.0f);
    packet.start[lane] = 0.0f;
    packet.end[lane] = cameraRayEnd;
    if (getScreenRay(xs[lane], ys[lane], packet.time[lane], sampleIndices[lane], passes[lane], ray,
                     packet.start[lane], packet.end[lane], derivs, weight)) {
      packet.setRay(lane, ray);
      packet.setWeight(lane, weight);
      packet.setDerivatives(lane, derivs);
    } else {
      // An empty segment far away: the lane traces nothing and brings nothing back.
      packet.start[lane] = packet.end[lane] = -cameraRayEnd;
      packet.setWeight(lane, Color(0.0f, 0.0f, 0.0f));
      all = 0;
    }
  }
  return all;
}

}  // namespace KUtils
