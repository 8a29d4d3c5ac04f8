// The batch of screen rays made one ray at a time.
#include "kelocore/camera.h"

namespace KUtils {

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
      packet.setCameraRay(lane, ray);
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
