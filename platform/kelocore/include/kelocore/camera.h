// Cameras: where an image point's ray starts and where it goes, with its differentials across the image, one ray at
// a time or in packets of up to 64.
#pragma once

#include "color.h"
#include "ray_packet.h"
#include "trace_point.h"
#include "vector.h"

namespace KUtils {

class KeloRenderer;

struct CameraRay {
  TracePoint origin;
  Vector dir;
};

// How the ray's origin and direction change per pixel step along image x and y.
struct RayDerivatives {
  Vector dPdx, dPdy, dDdx, dDdy;
};

// Camera rays in a ray packet, with what a camera gives each lane besides its ray: the lane's time, the weight of
// what the ray brings back and the ray's derivatives.
struct CameraRayPacket : RayPacket {
  static constexpr int maxLanes = packetLanes;

  int cameraRays = 0;  // set to 1 by a camera that filled the lanes: they start at the eye
  float time[packetLanes];
  LaneVectors weights;
  LaneVectors dPdx, dPdy, dDdx, dDdy;

  void setCameraRay(int lane, const CameraRay& ray) {
    origin.set(lane, ray.origin.toVector());
    dir.set(lane, ray.dir);
  }
  CameraRay cameraRay(int lane) const { return CameraRay{TracePoint(origin.get(lane)), dir.get(lane)}; }
  void setDerivatives(int lane, const RayDerivatives& d) {
    dPdx.set(lane, d.dPdx);
    dPdy.set(lane, d.dPdy);
    dDdx.set(lane, d.dDdx);
    dDdy.set(lane, d.dDdy);
  }
  RayDerivatives derivatives(int lane) const {
    return RayDerivatives{dPdx.get(lane), dPdy.get(lane), dDdx.get(lane), dDdy.get(lane)};
  }
  void setWeight(int lane, const Color& c) { weights.set(lane, Vector(c.r, c.g, c.b)); }
  Color weight(int lane) const { return Color(weights.x[lane], weights.y[lane], weights.z[lane]); }
};

// A point on the lens (or the sampler's two values it is made from).
struct LensSample {
  float u = 0.0f, v = 0.0f;
};

// The renderer's camera: the renderer asks it for the ray of every image sample.
class KeloCamera {
 public:
  virtual ~KeloCamera() = default;

  // The ray through the image point (x, y) in pixels (x to the right, y downward), at the time, for the sample's
  // index and pass; start and end bound the ray's segment, weight scales what the ray brings back. 0 when the
  // camera has no ray there.
  virtual int getScreenRay(double x, double y, double time, int sampleIndex, int pass, CameraRay& ray, float& start,
                           float& end, RayDerivatives& derivs, Color& weight) const = 0;
  // The rays of the packet's lanes from their image points; a lane without a ray gets an empty segment far away and
  // weight 0. 1 when every lane has its ray (also for an empty packet).
  virtual int getScreenRays(CameraRayPacket& packet, const double* xs, const double* ys, const int* sampleIndices,
                            const int* passes) const;
  // The image point of a world point; 0 when the camera cannot map it.
  virtual int mapToScreen(const TracePoint&, double& /*x*/, double& /*y*/) const { return 0; }
  // 1 for a camera whose rays are parallel.
  virtual int isOrthographic() const { return 0; }
  // The lens sample the camera makes of the sampler's two values in [0, 1).
  virtual LensSample lensSample(const LensSample& uv) const { return uv; }

  virtual void renderBegin(KeloRenderer*) {}
  virtual void renderEnd(KeloRenderer*) {}
  // Called before any ray of the frame: the renderer's frame data holds the frame's camera and image.
  virtual void frameBegin(KeloRenderer* renderer) { renderer_ = renderer; }
  virtual void frameEnd(KeloRenderer*) {}
  // A filter over everything the camera sees.
  virtual Color getLensFilter() const { return Color(1.0f, 1.0f, 1.0f); }

  // The renderer's depth of field settings for cameras that have a lens: lens radius and focus distance.
  float aperture = 0.0f;
  float focusDistance = 1.0f;

 protected:
  KeloRenderer* renderer_ = nullptr;
};

// The far end of a camera ray's segment, and the segment of a lane that has no ray: the single-precision value of
// 1e18.
constexpr float cameraRayEnd = 1e18f;

}  // namespace KUtils
