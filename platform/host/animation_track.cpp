// Evaluation of animation tracks, and the animate mode.
#include "animation_track.h"

#include "host/animate.h"
#include "hostsdk_control.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

std::atomic<bool> animating{false};

// The animate modes that SuspendAnimate saved, the latest last.
std::mutex suspendedLock;
std::vector<bool> suspended;

// The straight line from a to b at `fraction` in [0, 1], between the keys. The short form, with the fraction as a
// float, gives the values keys have always had; b - a is taken in double where it overflows. Where that lies outside
// the keys (the fraction rounds to 1 in the last ticks before a key far away in time, or the short form rounds past a
// key) the line is taken in double with the whole fraction, which lies between them: a tick is at least 2^-32 of the
// way from either key, far beyond the rounding of a double.
float interpolate(float a, float b, double fraction) {
  const auto inDouble = [a, b](double f) { return static_cast<float>(a + (static_cast<double>(b) - a) * f); };
  const float f = static_cast<float>(fraction);
  const float difference = b - a;
  const float value = std::isfinite(difference) ? a + difference * f : inDouble(f);
  const auto [low, high] = std::minmax(a, b);
  return value >= low && value <= high ? value : inDouble(fraction);
}

ParamValue interpolate(const ParamValue& a, const ParamValue& b, double fraction, ParamStorage storage) {
  ParamValue result = a;
  switch (storage) {
    case ParamStorage::Float:
      result.f = interpolate(a.f, b.f, fraction);
      break;
    case ParamStorage::Int:
      // The fraction as a float, as ever: the nearest int lies between the keys whatever the fraction rounds to.
      result.i = static_cast<int>(std::lround(a.i + (static_cast<double>(b.i) - a.i) * static_cast<float>(fraction)));
      break;
    case ParamStorage::Point3:
      result.p = Point3(interpolate(a.p.x, b.p.x, fraction), interpolate(a.p.y, b.p.y, fraction),
                        interpolate(a.p.z, b.p.z, fraction));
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
  const double fraction =
      (static_cast<double>(t) - before->first) / (static_cast<double>(after->first) - before->first);
  return interpolate(before->second, after->second, fraction, storage);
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
