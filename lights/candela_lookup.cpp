#include "lights/candela_lookup.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr float kRadiansToDegrees = 57.2957764f;
constexpr float kPi = 3.14159274f;
constexpr float kTwoPi = 6.28318531f;

// x held in [lo, hi]; NaN becomes lo. Comparisons, not fmin/fmax, which are library calls here.
float holdInside(float x, float lo, float hi) { return !(x > lo) ? lo : (x > hi ? hi : x); }
float clampSigned(float x) { return holdInside(x, -1.0f, 1.0f); }
float reduce360(float d) { return d - 360.0f * std::floor(d * 0.0027777778f); }

struct Angles {
  float horizontal, vertical;  // degrees
};

Angles anglesOf(const IESProfile& profile, const KUtils::Vector& d) {
  float h = 0.0f, v = 0.0f;
  if (profile.type == 1) {
    float x = d.x, y = d.y;
    if (profile.mirror1) y = std::fabs(y);
    // Profiles of 90 to 270 degrees are symmetric about that plane: directions fold onto its -x side.
    if (profile.mirror2) x = profile.horizontalOffset != 0.0f ? -std::fabs(x) : std::fabs(x);
    // One plane makes the lookup independent of the horizontal angle: its arctangent is skipped.
    if (profile.horizontalCount > 1) {
      h = std::atan2(y, x);
      h += kTwoPi * float(h < 0.0f);  // no branch: half of all directions need it
    }
    v = std::acos(clampSigned(-d.z));
  } else {
    const bool typeB = profile.type == 2;
    if (profile.horizontalCount > 1) h = std::atan2(typeB ? d.y : d.x, -d.z);
    v = std::asin(clampSigned(typeB ? d.x : d.y));
    if (profile.mirror1) h = std::fabs(h);
    // Past the last plane lies the back of the luminaire, where the file has no data: the last plane holds
    // there, as the first does before the first.
    const float degrees = h * kRadiansToDegrees;
    return {degrees > profile.lastHorizontal ? profile.lastHorizontal : degrees, v * kRadiansToDegrees};
  }
  return {h * kRadiansToDegrees, v * kRadiansToDegrees};
}

struct Knot {
  int index;
  float position;
};

// The table's neighbours as a lookup sees them: what lookups read is built from these when a profile is read.
class Table {
 public:
  explicit Table(const IESProfile& profile)
      : profile_(profile),
        horizontal(profile.horizontalAngles.data()),
        vertical(profile.verticalAngles.data()),
        horizontalCount(profile.horizontalCount),
        verticalCount(profile.verticalCount) {}

  // The plane after the last: the one before it mirrored about the last when the profile ends on a symmetry
  // plane, else plane 0 at 360 degrees.
  Knot beyondLast() const {
    const float last = profile_.lastHorizontal;
    if (horizontalCount >= 2) {
      for (float edge : {90.0f, 180.0f, 270.0f, 360.0f}) {
        if (std::fabs(last - edge) < 1e-6f) {
          const int n = horizontalCount;
          return {n - 2, 2.0f * horizontal[n - 1] - horizontal[n - 2]};
        }
      }
    }
    return {0, 360.0f};
  }

  Knot nextHorizontal(int i) const {
    return i < horizontalCount - 1 ? Knot{i + 1, horizontal[i + 1]} : beyondLast();
  }

  // Plane i's blend towards the next plane (the plane beyond the last after the last one). Small tables' smooth
  // lookups reduce its width modulo 360.
  LinearBlend horizontalBlend(int i, bool reduceWidth) const {
    LinearBlend blend{horizontal[i], INFINITY, row(i), row(i)};
    if (horizontalCount == 1) return blend;
    const Knot next = nextHorizontal(i);
    float width = next.position - horizontal[i];
    if (reduceWidth) width = reduce360(width);
    blend.neighbour = row(next.index);
    if (width > 1e-6f) blend.width = width;
    return blend;
  }

  // Entry j's blend towards the next entry; the last one blends with itself.
  LinearBlend verticalBlend(int j) const {
    LinearBlend blend{vertical[j], INFINITY, j, j};
    if (verticalCount == 1) return blend;
    const int j2 = j < verticalCount - 1 ? j + 1 : verticalCount - 1;
    const float width = vertical[j2] - vertical[j];
    blend.neighbour = j2;
    if (width > 1e-6f) blend.width = width;
    return blend;
  }

  struct KnotRow {
    Knot prev, cur, next, far;
  };

  KnotRow horizontalKnots(int i) const {
    const Knot prev = i == 0 ? Knot{1, -horizontal[1]} : Knot{i - 1, horizontal[i - 1]};
    const Knot next = nextHorizontal(i);
    const Knot far =
        next.index < horizontalCount - 1 ? Knot{next.index + 1, horizontal[next.index + 1]} : beyondLast();
    return {prev, {i, horizontal[i]}, next, far};
  }

  // The horizontal step over interval i, its knots measured from the previous one modulo 360.
  SmoothStepShape horizontalStep(int i) const {
    const KnotRow k = horizontalKnots(i);
    const float base = k.prev.position;
    SmoothStepShape step = makeSmoothStepShape(base, reduce360(k.cur.position - base),
                                               reduce360(k.next.position - base), reduce360(k.far.position - base));
    const Knot knots[4] = {k.prev, k.cur, k.next, k.far};
    for (int m = 0; m < 4; ++m) step.knots[m] = row(knots[m].index);
    return step;
  }

  // The vertical step over interval j: previous, current, next and second next knots, held at the table's ends.
  // Only the query's distance from the previous knot is reduced modulo 360 vertically; the knots' are used as
  // they are.
  SmoothStepShape verticalStep(int j) const {
    const int last = verticalCount - 1;
    const int next = j == last ? last : j + 1;
    const int knots[4] = {j == 0 ? 0 : j - 1, j, next, next == last ? last : next + 1};
    const float base = vertical[knots[0]];
    SmoothStepShape step = makeSmoothStepShape(base, vertical[knots[1]] - base, vertical[knots[2]] - base,
                                               vertical[knots[3]] - base);
    for (int m = 0; m < 4; ++m) step.knots[m] = knots[m];
    return step;
  }

 private:
  std::int32_t row(int i) const { return std::int32_t(i) * verticalCount; }

  const IESProfile& profile_;
  const float* horizontal;
  const float* vertical;
  int horizontalCount, verticalCount;
};

// Written as a + (b - a) f so that equal values blend to exactly themselves.
float lerp(float a, float b, float f) { return a + (b - a) * f; }

float bilinear(const float* candela, const LinearBlend& h, const LinearBlend& v, float hf, float vf) {
  const float near = lerp(candela[h.entry + v.entry], candela[h.entry + v.neighbour], vf);
  const float far = lerp(candela[h.neighbour + v.entry], candela[h.neighbour + v.neighbour], vf);
  return lerp(near, far, hf);
}

float bilinear(const IESProfile& profile, float h, float v) {
  const int i = profile.horizontalIndex.find(profile.horizontalAngles.data(), profile.horizontalCount, h);
  const int j = profile.verticalIndex.find(profile.verticalAngles.data(), profile.verticalCount, v);
  const LinearBlend& hb = profile.horizontalBlends[std::size_t(i)];
  const LinearBlend& vb = profile.verticalBlends[std::size_t(j)];
  return bilinear(profile.candela.data(), hb, vb, blendFraction(hb, h), blendFraction(vb, v));
}

// Out of line, so that the bilinear lookup keeps a small frame.
[[gnu::noinline]] float smooth(const IESProfile& profile, float h, float v) {
  const float* horizontal = profile.horizontalAngles.data();
  const float* vertical = profile.verticalAngles.data();
  const int horizontalCount = profile.horizontalCount, verticalCount = profile.verticalCount;
  // The smooth step measures the query from its previous knot modulo 360: outside the table that would wrap
  // round to the far end, so the angles are held at the table's edges first.
  v = holdInside(v, vertical[0], vertical[verticalCount - 1]);
  h = holdInside(h, horizontal[0], 1e30f);
  const bool smoothHorizontal = horizontalCount >= 4, smoothVertical = verticalCount >= 4;
  if (!smoothHorizontal && !smoothVertical) return bilinear(profile, h, v);
  const int i = profile.horizontalIndex.find(horizontal, horizontalCount, h);
  const int j = profile.verticalIndex.find(vertical, verticalCount, v);
  const float* candela = profile.candela.data();
  const SmoothStepShape* hStep = nullptr;
  float th = 0.0f;
  bool placed = false;
  LinearBlend hb{};
  float hf = 0.0f;
  if (smoothHorizontal) {
    hStep = &profile.horizontalSteps[std::size_t(i)];
    placed = placeOnStep(*hStep, reduce360(h - hStep->base), th);
  } else {
    // Small tables blend across the plane beyond the last with its width reduced modulo 360.
    hb = Table(profile).horizontalBlend(i, true);
    hf = blendFraction(hb, h);
  }
  // A row's value at the horizontal angle: across the horizontal knots, or a straight blend on small tables.
  const auto row = [&](std::int32_t r) {
    if (!smoothHorizontal) return lerp(candela[hb.entry + r], candela[hb.neighbour + r], hf);
    const float cur = candela[hStep->knots[1] + r];
    if (!placed) return cur;
    return blendOnStep(*hStep, th, candela[hStep->knots[0] + r], cur, candela[hStep->knots[2] + r],
                       candela[hStep->knots[3] + r]);
  };
  if (!smoothVertical) {
    const LinearBlend& vb = profile.verticalBlends[std::size_t(j)];
    return lerp(row(vb.entry), row(vb.neighbour), blendFraction(vb, v));
  }
  const SmoothStepShape& vStep = profile.verticalSteps[std::size_t(j)];
  float tv = 0.0f;
  if (!placeOnStep(vStep, reduce360(v - vStep.base), tv)) return row(j);
  if (placed) {
    // The four rows side by side: a horizontal knot's values in them, one load where they are neighbours.
    const std::int32_t* rows = vStep.knots;
    const bool adjacent = rows[3] - rows[0] == 3;
    const auto knot = [&](int m) {
      const float* column = candela + hStep->knots[m];
      FourValues values;
      if (adjacent) {
        std::memcpy(&values, column + rows[0], sizeof values);
      } else {
        values = FourValues{column[rows[0]], column[rows[1]], column[rows[2]], column[rows[3]]};
      }
      return values;
    };
    const FourValues blended = blendOnStep(*hStep, th, knot(0), knot(1), knot(2), knot(3));
    return blendOnStep(vStep, tv, blended[0], blended[1], blended[2], blended[3]);
  }
  return blendOnStep(vStep, tv, row(vStep.knots[0]), row(vStep.knots[1]), row(vStep.knots[2]),
                     row(vStep.knots[3]));
}

}  // namespace

float getCandela(const IESProfile& profile, const KUtils::Vector& direction, int mode) {
  if (!profile.hasTable() || profile.type < 1 || profile.type > 3) return 1.0f;
  const Angles angles = anglesOf(profile, direction);
  const float value = mode == kCandelaSmooth ? smooth(profile, angles.horizontal, angles.vertical)
                                             : bilinear(profile, angles.horizontal, angles.vertical);
  return value > 0.0f ? value / kPi : 0.0f;
}

void prepareCandelaLookup(IESProfile& profile) {
  profile.horizontalIndex.build(profile.horizontalAngles);
  profile.verticalIndex.build(profile.verticalAngles);
  const Table table(profile);
  const int horizontalCount = profile.horizontalCount, verticalCount = profile.verticalCount;
  profile.horizontalBlends.clear();
  profile.verticalBlends.clear();
  profile.horizontalSteps.clear();
  profile.verticalSteps.clear();
  for (int i = 0; i < horizontalCount; ++i) profile.horizontalBlends.push_back(table.horizontalBlend(i, false));
  for (int j = 0; j < verticalCount; ++j) profile.verticalBlends.push_back(table.verticalBlend(j));
  if (horizontalCount >= 4) {
    for (int i = 0; i < horizontalCount; ++i) profile.horizontalSteps.push_back(table.horizontalStep(i));
  }
  if (verticalCount >= 4) {
    for (int j = 0; j < verticalCount; ++j) profile.verticalSteps.push_back(table.verticalStep(j));
  }
}
