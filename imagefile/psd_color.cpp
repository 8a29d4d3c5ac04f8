/*
 * Converts RGB to HSL and back, and CMYK and CIE Lab to RGB, on channels of 0..1 in single
 * precision; the helpers clamp, wrap hue offsets, invert the Lab curve and apply the sRGB transfer
 * curve.
 */
#include "imagefile/psd_color.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

// t is wrapped once into 0..1. The channel then rises from p to q over the first sixth, holds q
// until one half, falls back to p by two thirds and stays at p; the falling edge is computed in
// double before rounding to float.
float hueToChannel(float p, float q, float t) {
  if (t < 0.0f)
    t += 1.0f;
  if (t > 1.0f)
    t -= 1.0f;
  if (t < 0.166667f)
    return p + (q - p) * 6.0f * t;
  if (t < 0.5f)
    return q;
  if (t < 0.666666f)
    return float(double(p) + double(q - p) * (double(0.666666f) - double(t)) * 6.0);
  return p;
}

// Inverse of the CIE Lab curve: the cube above the 0.008856 threshold, the linear segment below
// it, so f = 16/116 (L = 0) gives 0.
float labInverse(float f) {
  float cube = f * f * f;
  return cube > 0.008856f ? cube : (f - 0.137931f) / 7.787f;
}

// sRGB transfer curve with exponent 1/2.4, linear near zero; the clamp keeps out-of-gamut Lab
// colours within 0..1.
float linearToSrgb(float v) {
  return clamp01(v > 0.0031308f ? 1.055f * std::pow(v, 0.416667f) - 0.055f : 12.92f * v);
}

}  // namespace

PsdHsl rgbToHsl(float r, float g, float b) {
  float mx = std::max(r, std::max(g, b));
  float mn = std::min(r, std::min(g, b));
  PsdHsl hsl;
  hsl.l = (mx + mn) / 2.0f;
  float d = mx - mn;
  if (d == 0.0f)
    return hsl;
  // Worked example for 0.25, 0.5, 0.75: l = 0.5, d = 0.5 and s = 0.5 / (2 - 1) = 0.5. Blue is the
  // maximum, so h = 2/3 + dg - dr = 0.6667 + 0.5833 - 0.6667 = 0.5833.
  hsl.s = hsl.l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
  float dr = ((mx - r) / 6.0f + d / 2.0f) / d;
  float dg = ((mx - g) / 6.0f + d / 2.0f) / d;
  float db = ((mx - b) / 6.0f + d / 2.0f) / d;
  if (r == mx)
    hsl.h = db - dg;
  else if (g == mx)
    hsl.h = 0.3333333f + dr - db;
  else
    hsl.h = 0.666666f + dg - dr;
  if (hsl.h < 0.0f)
    hsl.h += 1.0f;
  if (hsl.h > 1.0f)
    hsl.h -= 1.0f;
  return hsl;
}

PsdRgb hslToRgb(float h, float s, float l) {
  if (s == 0.0f)
    return {l, l, l};
  // Pure red (h 0, s 1, l 0.5) gives q 1 and p 0. Red looks at t = 1/3 and gets q, while blue
  // looks at -1/3, wrapped to 0.666667, which is past the falling edge and gives p, 0.
  float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
  float p = 2.0f * l - q;
  return {hueToChannel(p, q, h + 0.333333f), hueToChannel(p, q, h), hueToChannel(p, q, h - 0.333333f)};
}

PsdRgb cmykToRgb(float c, float m, float y, float k) {
  return {clamp01(c * k), clamp01(m * k), clamp01(y * k)};
}

PsdRgb labToRgb(float lightness, float a, float b) {
  float fy = (lightness + 16.0f) / 116.0f;
  float fx = a / 500.0f + fy;
  float fz = fy - b / 200.0f;
  // Scaled by the D65 white point, then taken through the XYZ to linear sRGB matrix.
  float x = labInverse(fx) * 0.95047f;
  float y = labInverse(fy);
  float z = labInverse(fz) * 1.08883f;
  float lr = 3.24079f * x - 1.53715f * y - 0.498535f * z;
  float lg = -0.969256f * x + 1.875992f * y + 0.041556f * z;
  float lb = 0.055648f * x - 0.204043f * y + 1.057311f * z;
  return {linearToSrgb(lr), linearToSrgb(lg), linearToSrgb(lb)};
}
