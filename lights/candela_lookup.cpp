#include "lights/candela_lookup.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr float kRadiansToDegrees = 57.2957764f;
constexpr float kPi = 3.14159274f;
constexpr float kTwoPi = 6.28318531f;

// x held in [lo, hi]; NaN becomes lo. Comparisons, not fmin/fmax, which are library calls here.
float holdInside(float x, float lo, float hi) { return !(x > lo) ? lo : (x > hi ? hi : x); }
float clampSigned(float x) { return holdInside(x, -1.0f, 1.0f); }
float clampUnit(float x) { return holdInside(x, 0.0f, 1.0f); }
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
  }
  return {h * kRadiansToDegrees, v * kRadiansToDegrees};
}

struct Knot {
  int index;
  float position;
};

// Two table entries and the fraction between them.
struct Blend {
  int first, second;
  float fraction;
};

class Table {
 public:
  explicit Table(const IESProfile& profile)
      : profile_(profile),
        horizontal(profile.horizontalAngles.data()),
        vertical(profile.verticalAngles.data()),
        horizontalCount(profile.horizontalCount),
        verticalCount(profile.verticalCount) {}

  float at(int i, int j) const { return profile_.candela[std::size_t(i) * std::size_t(verticalCount) + j]; }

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

  // Fractions are held in [0, 1]: beyond the table the edge value holds instead of growing without bound.
  Blend horizontalBlend(int i, float h, bool reduceWidth) const {
    if (horizontalCount == 1) return {i, i, 0.0f};
    const Knot next = nextHorizontal(i);
    float width = next.position - horizontal[i];
    if (reduceWidth) width = reduce360(width);
    return {i, next.index, width > 1e-6f ? clampUnit((h - horizontal[i]) / width) : 0.0f};
  }

  Blend verticalBlend(int j, float v) const {
    if (verticalCount == 1) return {j, j, 0.0f};
    const int j2 = j < verticalCount - 1 ? j + 1 : verticalCount - 1;
    const float width = vertical[j2] - vertical[j];
    return {j, j2, width > 1e-6f ? clampUnit((v - vertical[j]) / width) : 0.0f};
  }

  const IESProfile& profile_;
  const float* horizontal;
  const float* vertical;
  int horizontalCount, verticalCount;
};

// Written as a + (b - a) f so that equal values blend to exactly themselves.
float lerp(float a, float b, float f) { return a + (b - a) * f; }

float bilinear(const Table& table, const Blend& h, const Blend& v) {
  const float near = lerp(table.at(h.first, v.first), table.at(h.first, v.second), v.fraction);
  const float far = lerp(table.at(h.second, v.first), table.at(h.second, v.second), v.fraction);
  return lerp(near, far, h.fraction);
}

struct KnotRow {
  Knot prev, cur, next, far;
};

KnotRow horizontalKnots(const Table& table, int i) {
  const Knot prev = i == 0 ? Knot{1, -table.horizontal[1]} : Knot{i - 1, table.horizontal[i - 1]};
  const Knot next = table.nextHorizontal(i);
  const Knot far = next.index < table.horizontalCount - 1
                       ? Knot{next.index + 1, table.horizontal[next.index + 1]}
                       : table.beyondLast();
  return {prev, {i, table.horizontal[i]}, next, far};
}

// The horizontal step's shape over interval i, its knots measured from the previous one modulo 360.
SmoothStepShape horizontalShape(const Table& table, int i) {
  const KnotRow k = horizontalKnots(table, i);
  const float base = k.prev.position;
  return makeSmoothStepShape(base, reduce360(k.cur.position - base), reduce360(k.next.position - base),
                             reduce360(k.far.position - base));
}

// The four vertical knots around j: previous, current, next, second next, held at the table's ends.
void verticalKnots(int count, int j, int rows[4]) {
  const int last = count - 1;
  rows[0] = j == 0 ? 0 : j - 1;
  rows[1] = j;
  rows[2] = j == last ? last : j + 1;
  rows[3] = rows[2] == last ? last : rows[2] + 1;
}

// Only the query's distance from the previous knot is reduced modulo 360 vertically; the knots' are used as
// they are.
SmoothStepShape verticalShape(const Table& table, int j) {
  int rows[4];
  verticalKnots(table.verticalCount, j, rows);
  const float* v = table.vertical;
  const float base = v[rows[0]];
  return makeSmoothStepShape(base, v[rows[1]] - base, v[rows[2]] - base, v[rows[3]] - base);
}

float smooth(const IESProfile& profile, const Table& table, int i, int j, float h, float v) {
  const bool smoothHorizontal = table.horizontalCount >= 4, smoothVertical = table.verticalCount >= 4;
  if (!smoothHorizontal && !smoothVertical) return bilinear(table, table.horizontalBlend(i, h, false),
                                                            table.verticalBlend(j, v));
  KnotRow knots{};
  const SmoothStepShape* hStep = nullptr;
  float th = 0.0f;
  bool placed = false;
  Blend hb{};
  if (smoothHorizontal) {
    knots = horizontalKnots(table, i);
    hStep = &profile.horizontalSteps[std::size_t(i)];
    placed = placeOnStep(*hStep, reduce360(h - hStep->base), th);
  } else {
    hb = table.horizontalBlend(i, h, true);
  }
  // A row's value at the horizontal angle: across the horizontal knots, or a straight blend on small tables.
  const auto row = [&](int r) {
    if (!smoothHorizontal) return lerp(table.at(hb.first, r), table.at(hb.second, r), hb.fraction);
    const float cur = table.at(knots.cur.index, r);
    if (!placed) return cur;
    return blendOnStep(*hStep, th, table.at(knots.prev.index, r), cur, table.at(knots.next.index, r),
                       table.at(knots.far.index, r));
  };
  if (!smoothVertical) {
    const Blend vb = table.verticalBlend(j, v);
    return lerp(row(vb.first), row(vb.second), vb.fraction);
  }
  const SmoothStepShape& vStep = profile.verticalSteps[std::size_t(j)];
  float tv = 0.0f;
  if (!placeOnStep(vStep, reduce360(v - vStep.base), tv)) return row(j);
  int rows[4];
  verticalKnots(table.verticalCount, j, rows);
  return blendOnStep(vStep, tv, row(rows[0]), row(rows[1]), row(rows[2]), row(rows[3]));
}

}  // namespace

float getCandela(const IESProfile& profile, const KUtils::Vector& direction, int mode) {
  if (!profile.hasTable() || profile.type < 1 || profile.type > 3) return 1.0f;
  const Table table(profile);
  Angles angles = anglesOf(profile, direction);
  float value = 0.0f;
  if (mode == kCandelaSmooth) {
    // The smooth step measures the query from its previous knot modulo 360: outside the table that would wrap
    // round to the far end, so the angles are held at the table's edges first.
    const float* v = table.vertical;
    angles.vertical = holdInside(angles.vertical, v[0], v[table.verticalCount - 1]);
    angles.horizontal = holdInside(angles.horizontal, table.horizontal[0], 1e30f);
    const int i = profile.horizontalIndex.find(table.horizontal, table.horizontalCount, angles.horizontal);
    const int j = profile.verticalIndex.find(table.vertical, table.verticalCount, angles.vertical);
    value = smooth(profile, table, i, j, angles.horizontal, angles.vertical);
  } else {
    const int i = profile.horizontalIndex.find(table.horizontal, table.horizontalCount, angles.horizontal);
    const int j = profile.verticalIndex.find(table.vertical, table.verticalCount, angles.vertical);
    value = bilinear(table, table.horizontalBlend(i, angles.horizontal, false),
                     table.verticalBlend(j, angles.vertical));
  }
  // The smooth step may overshoot its knots; no direction is brighter than the table's brightest entry.
  if (!(value > 0.0f)) return 0.0f;
  return (value < profile.maxCandela ? value : profile.maxCandela) / kPi;
}

void prepareCandelaLookup(IESProfile& profile) {
  profile.horizontalIndex.build(profile.horizontalAngles);
  profile.verticalIndex.build(profile.verticalAngles);
  const Table table(profile);
  profile.horizontalSteps.clear();
  profile.verticalSteps.clear();
  if (table.horizontalCount >= 4) {
    for (int i = 0; i < table.horizontalCount; ++i) profile.horizontalSteps.push_back(horizontalShape(table, i));
  }
  if (table.verticalCount >= 4) {
    for (int j = 0; j < table.verticalCount; ++j) profile.verticalSteps.push_back(verticalShape(table, j));
  }
}
