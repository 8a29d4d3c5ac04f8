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
    h = std::atan2(y, x);
    if (h < 0.0f) h += kTwoPi;
    v = std::acos(clampSigned(-d.z));
  } else {
    const bool typeB = profile.type == 2;
    h = std::atan2(typeB ? d.y : d.x, -d.z);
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

// Where the query lies on the smooth step over four knots: the curve parameter and the tangent scale. It depends
// on the knots' positions only, so the rows that share them compute it once.
struct SmoothStep {
  bool flat = true;  // the result is the current knot's value
  float s = 0.0f, t = 0.0f;
};

// Positions and the query relative to the previous knot.
SmoothStep smoothStep(float aCur, float aNext, float aFar, float q) {
  SmoothStep step;
  const float w = aNext - aCur;
  if (w < 1e-5f) return step;
  q = holdInside(q, aCur, aNext);  // interpolates, never extrapolates
  const float span = aNext + (aFar - aCur);
  // Knots out of order (a mirrored end) give no tangent: the step becomes a straight line.
  step.s = span > 1e-5f ? w / span : 0.0f;
  const float p1 = aCur + step.s * aNext;
  const float p2 = aNext - step.s * (aFar - aCur);
  const float a = aCur + aNext - p1 - p2;
  const float b = (p1 + p2) / 2.0f - aCur;
  if (std::fabs(a) <= 1e-5f) {
    if (std::fabs(b) <= 1e-5f) return step;
    step.t = (q - aCur) * 0.5f / b;
  } else {
    const float discriminant = b * b - (aCur - q) * a;
    if (discriminant < 0.0f) return step;
    step.t = (std::sqrt(discriminant) - b) / a;
  }
  step.flat = false;
  return step;
}

float smoothValue(const SmoothStep& step, float yPrev, float yCur, float yNext, float yFar) {
  if (step.flat) return yCur;
  const float c1 = yCur + step.s * (yNext - yPrev);
  const float c2 = yNext - step.s * (yFar - yCur);
  const float l1 = yCur + (c1 - yCur) * step.t;
  const float l2 = c2 + (yNext - c2) * step.t;
  return l1 + (l2 - l1) * step.t;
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

SmoothStep horizontalStep(const KnotRow& k, float h) {
  const float base = k.prev.position;
  return smoothStep(reduce360(k.cur.position - base), reduce360(k.next.position - base),
                    reduce360(k.far.position - base), reduce360(h - base));
}

float horizontalSmooth(const Table& table, const KnotRow& k, const SmoothStep& step, int row) {
  return smoothValue(step, table.at(k.prev.index, row), table.at(k.cur.index, row), table.at(k.next.index, row),
                     table.at(k.far.index, row));
}

// The four vertical knots around j: previous, current, next, second next, held at the table's ends.
void verticalKnots(const Table& table, int j, int rows[4]) {
  const int last = table.verticalCount - 1;
  rows[0] = j == 0 ? 0 : j - 1;
  rows[1] = j;
  rows[2] = j == last ? last : j + 1;
  rows[3] = rows[2] == last ? last : rows[2] + 1;
}

float verticalSmooth(const Table& table, const int rows[4], const float values[4], float v) {
  const float base = table.vertical[rows[0]];
  const SmoothStep step = smoothStep(table.vertical[rows[1]] - base, table.vertical[rows[2]] - base,
                                     table.vertical[rows[3]] - base, reduce360(v - base));
  return smoothValue(step, values[0], values[1], values[2], values[3]);
}

float smooth(const Table& table, int i, int j, float h, float v) {
  const bool smoothHorizontal = table.horizontalCount >= 4, smoothVertical = table.verticalCount >= 4;
  if (!smoothHorizontal && !smoothVertical) return bilinear(table, table.horizontalBlend(i, h, false),
                                                            table.verticalBlend(j, v));
  if (!smoothVertical) {
    const KnotRow knots = horizontalKnots(table, i);
    const SmoothStep step = horizontalStep(knots, h);
    const Blend vb = table.verticalBlend(j, v);
    return lerp(horizontalSmooth(table, knots, step, vb.first), horizontalSmooth(table, knots, step, vb.second),
                vb.fraction);
  }
  int rows[4];
  verticalKnots(table, j, rows);
  float values[4];
  if (smoothHorizontal) {
    const KnotRow knots = horizontalKnots(table, i);
    const SmoothStep step = horizontalStep(knots, h);
    for (int r = 0; r < 4; ++r) values[r] = horizontalSmooth(table, knots, step, rows[r]);
  } else {
    const Blend hb = table.horizontalBlend(i, h, true);
    for (int r = 0; r < 4; ++r) {
      values[r] = lerp(table.at(hb.first, rows[r]), table.at(hb.second, rows[r]), hb.fraction);
    }
  }
  return verticalSmooth(table, rows, values, v);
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
    value = smooth(table, i, j, angles.horizontal, angles.vertical);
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
