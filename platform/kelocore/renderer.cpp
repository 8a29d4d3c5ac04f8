// The renderer's core object and the render in progress.
#include "kelocore/renderer.h"

#include "kelocore/context.h"

namespace KUtils {

KeloCore::KeloCore() {
  // The ray server and the progress both report to the core's own log from construction on.
  rayServer_.setLog(&log_);
  progress_.setLog(&log_);
}

void KeloCore::setLogAvailable(bool on) {
  logAvailable_ = on;
  // Only the progress is detached when the log is turned off; the ray server keeps its log
  // pointer.
  progress_.setLog(on ? &log_ : nullptr);
}
KeloCore::~KeloCore() = default;

int KeloCore::trace(const KeloContext& rc, RayRecord& hit) const {
  // Reset first so that no field of an earlier hit survives; tHit starts at the far limit, rayMax.
  hit = RayRecord();
  hit.origin = rc.rayOrigin;
  hit.dir = rc.rayDir;
  hit.tMin = rc.rayMin;
  hit.tMax = hit.tHit = rc.rayMax;
  hit.skipId = rc.skipPrimitiveId;
  return rayServer_.intersect(hit);
}

int KeloRenderer::useLightWeighting(const KeloContext&) const { return settings().lightWeighting; }

}  // namespace KUtils
