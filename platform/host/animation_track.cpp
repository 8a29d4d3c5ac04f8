// Evaluation of animation tracks, and the animate mode.
#include "animation_track.h"

#include "host/animate.h"
#include "hostsdk_control.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

std::atomic<bool> animating{false};

// The animate modes that SuspendAnimate saved, the latest last.
std::mutex suspendedLock;
std::vector<bool> suspended;

// The straight line from a to b at f in [0, 1]: the short form, which gives the values keys have always had, unless
// b - a overflows; then the difference is taken in double, where it fits, and the value lies between the keys.
float interpolate(float a, float b, float f) {
  const float difference = b - a;
  return std::isfinite(difference) ? a + difference * f
                                   : static_cast<float>(a + (static_cast<double>(b) - a) * f);
}

ParamValue interpolate(const ParamValue& a, const ParamValue& b, float f, ParamStorage storage) {
  ParamValue result = a;
  switch (storage) {
    case ParamStorage::Float:
      result.f = interpolate(a.f, b.f, f);
      break;
    case ParamStorage::Int:
      result.i = static_cast<int>(std::lround(a.i + (static_cast<double>(b.i) - a.i) * f));
      break;
    case ParamStorage::Point3:
      result.p = Point3(interpolate(a.p.x, b.p.x, f), interpolate(a.p.y, b.p.y, f), interpolate(a.p.z, b.p.z, f));
      break;
    default:
      break;
  }
  return result;
}

}  // namespace

ParamValue AnimationTrack::Evaluate(TimeValue t, ParamStorage storage, Interval& validity) const {
  const auto first = keys.begin();
  const auto last = std::prev(keys.end());
  if (keys.size() == 1) {
    validity = FOREVER;
    return first->second;
  }
  if (t <= first->first) {
    validity = Interval(TIME_NegInfinity, first->first);
    return first->second;
  }
  if (t >= last->first) {
    validity = Interval(last->first, TIME_PosInfinity);
    return last->second;
  }
  validity.SetInstant(t);
  const auto after = keys.upper_bound(t);
  const auto before = std::prev(after);
  // In double: keys far apart in time are further apart than an int holds.
  const float f = static_cast<float>((static_cast<double>(t) - before->first) /
                                     (static_cast<double>(after->first) - before->first));
  return interpolate(before->second, after->second, f, storage);
}

bool IsAnimating() { return animating.load(); }

void SuspendAnimate() {
  std::lock_guard<std::mutex> guard(suspendedLock);
  suspended.push_back(animating.load());
}

void ResumeAnimate() {
  std::lock_guard<std::mutex> guard(suspendedLock);
  if (suspended.empty())
    return;
  animating.store(suspended.back());
  suspended.pop_back();
}

void AnimateOn() { animating.store(true); }
void AnimateOff() { animating.store(false); }
BOOL Animating() { return animating.load() ? TRUE : FALSE; }

namespace HostControl {
void SetAnimating(bool on) { animating.store(on); }
}  // namespace HostControl
