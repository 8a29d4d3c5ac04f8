// Cameras: where an image point's ray starts and where it goes, with its differentials across the image, one ray at
// a time or in packets of up to 64.
#pragma once

#include "color.h"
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

// Camera rays in structure-of-arrays form, one array per component with a slot for each of up to 64 lanes.
struct CameraRayPacket {
  static constexpr int maxLanes = 64;

  int count = 0;       // lanes in use, from 0
  int cameraRays = 0;  // set to 1 by a camera that filled the lanes: they start at the eye
  float time[maxLanes];
  float originX[maxLanes], originY[maxLanes], originZ[maxLanes];
  float dirX[maxLanes], dirY[maxLanes], dirZ[maxLanes];
  float start[maxLanes], end[maxLanes];
  float weightR[maxLanes], weightG[maxLanes], weightB[maxLanes];
  // dPdx, dPdy, dDdx, dDdy, three components each.
  float derivs[12][maxLanes];

  void setRay(int lane, const CameraRay& ray);
  CameraRay ray(int lane) const;
  void setDerivatives(int lane, const RayDerivatives& d);
  RayDerivatives derivatives(int lane) const;
  void setWeight(int lane, const Color& c);
  Color weight(int lane) const;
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
