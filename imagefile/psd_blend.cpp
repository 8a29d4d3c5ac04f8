/*
 * Composites one layer pixel over a backdrop pixel using a blend mode chosen by a four-character
 * key. psdBlendRow maps the key to a row of blendTable, and psdBlendFunction maps that row to a
 * function; both fall back to row 0, the normal mode. Each function computes the result alpha and
 * its reciprocal once. It then asks the mode's term for the blended colour B, weighs backdrop,
 * source and B by the two alphas, and divides by the result alpha. Separable modes use a
 * per-channel term, and the other modes build a whole colour from both pixels.
 */
#include "imagefile/psd_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagefile/psd_color.h"

namespace {

// The alpha of the result and the factor that undoes the premultiplication.
struct AlphaTerms {
  float ar, k;
};

AlphaTerms alphaTerms(float ab, float as) {
  float ar = ab + as - ab * as;
  // When both alphas are zero the result alpha is zero, so k is set to zero instead of dividing by
  // it. Every channel of such a fully transparent result therefore comes out 0.
  return {ar, (ab == 0.0f && as == 0.0f) ? 0.0f : 1.0f / ar};
}

// Cb, Cs and the mode's term B mixed by the two alphas.
float mixChannel(float cb, float cs, float term, float ab, float as, float k) {
  // Expanded, this is (1 - as)·ab·cb + (1 - ab)·as·cs + ab·as·B, scaled by k. For example, with ab
  // = 1, as = 0.5, cb = 0.2 and cs = 0.8 under multiply, B = 0.16, ar = 1 and k = 1, so the
  // channel is 0.1 + 0 + 0.08 = 0.18.
  return k * ((cb - (cb + cs - term) * as) * ab + as * cs);
}

// The term is a template argument, so each table entry is its own function with the term fixed.
// That term is applied to r, g and b independently.
template <float (*term)(float cb, float cs)>
void separableBlend(const PsdPixel& bd, const PsdPixel& src, PsdPixel& out) {
  AlphaTerms t = alphaTerms(bd.a, src.a);
  out.r = mixChannel(bd.r, src.r, term(bd.r, src.r), bd.a, src.a, t.k);
  out.g = mixChannel(bd.g, src.g, term(bd.g, src.g), bd.a, src.a, t.k);
  out.b = mixChannel(bd.b, src.b, term(bd.b, src.b), bd.a, src.a, t.k);
  out.a = t.ar;
}

// Modes whose term is a whole colour chosen or built from both pixels.
template <PsdRgb (*term)(const PsdPixel& bd, const PsdPixel& src)>
void wholeColorBlend(const PsdPixel& bd, const PsdPixel& src, PsdPixel& out) {
  AlphaTerms t = alphaTerms(bd.a, src.a);
  PsdRgb c = term(bd, src);
  out.r = mixChannel(bd.r, src.r, c.r, bd.a, src.a, t.k);
  out.g = mixChannel(bd.g, src.g, c.g, bd.a, src.a, t.k);
  out.b = mixChannel(bd.b, src.b, c.b, bd.a, src.a, t.k);
  out.a = t.ar;
}

// The hue, saturation, colour and luminosity modes: the source colour enters only through the term.
template <PsdRgb (*term)(const PsdPixel& bd, const PsdPixel& src)>
void hslBlend(const PsdPixel& bd, const PsdPixel& src, PsdPixel& out) {
  AlphaTerms t = alphaTerms(bd.a, src.a);
  PsdRgb c = term(bd, src);
  // Unlike mixChannel, there is no (1 - ab)·as·cs part and the term is weighted by as alone. With
  // ab = 0 and as nonzero the result is (1/as)·as·c = c, the term's colour, not the source colour.
  out.r = t.k * (bd.a * (1.0f - src.a) * bd.r + src.a * c.r);
  out.g = t.k * (bd.a * (1.0f - src.a) * bd.g + src.a * c.g);
  out.b = t.k * (bd.a * (1.0f - src.a) * bd.b + src.a * c.b);
  out.a = t.ar;
}

float normalTerm(float, float cs) { return cs; }
float darkenTerm(float cb, float cs) { return std::min(cb, cs); }
float multiplyTerm(float cb, float cs) { return cb * cs; }
float colorBurnTerm(float cb, float cs) {
  // A zero source would divide by zero, so it gives 1 only when the backdrop is already 1, and 0
  // otherwise.
  if (cs != 0.0f)
    return std::max(1.0f - (1.0f - cb) / cs, 0.0f);
  return cb == 1.0f ? 1.0f : 0.0f;
}
float linearBurnTerm(float cb, float cs) { return std::max(cb + cs - 1.0f, 0.0f); }
float lightenTerm(float cb, float cs) { return std::max(cb, cs); }
float screenTerm(float cb, float cs) { return 1.0f - (1.0f - cb) * (1.0f - cs); }
float colorDodgeTerm(float cb, float cs) {
  // A backdrop of 0 stays 0 and a source of 1 saturates. Otherwise, cb = 0.5 and cs = 0.75 give
  // 0.5 / 0.25 = 2, which is clamped to 1.
  if (cb == 0.0f)
    return 0.0f;
  if (cs == 1.0f)
    return 1.0f;
  return std::min(cb / (1.0f - cs), 1.0f);
}
float linearDodgeTerm(float cb, float cs) { return std::min(cb + cs, 1.0f); }
float overlayTerm(float cb, float cs) {
  return cb < 0.5f ? 2.0f * cb * cs : 1.0f - 2.0f * (1.0f - cb) * (1.0f - cs);
}
float softLightTerm(float cb, float cs) {
  if (cs < 0.5f)
    return (2.0f * cs + (1.0f - 2.0f * cs) * cb) * cb;
  return 2.0f * cb * (1.0f - cs) + (2.0f * cs - 1.0f) * std::sqrt(cb);
}
float hardLightTerm(float cb, float cs) {
  return cs < 0.5f ? 2.0f * cs * cb : 1.0f - 2.0f * (1.0f - cs) * (1.0f - cb);
}
// Colour burn with twice the source below one half, colour dodge with twice the source above it.
float vividLightTerm(float cb, float cs) {
  if (cs < 0.5f)
    return cs == 0.0f ? 0.0f : std::max(1.0f - (1.0f - cb) / (2.0f * cs), 0.0f);
  // t maps the upper half of the source onto 0..1: cs = 0.75 gives t = 0.5, so cb = 0.3 becomes
  // 0.3 / 0.5 = 0.6.
  float t = 2.0f * (cs - 0.5f);
  if (cb == 0.0f)
    return 0.0f;
  if (t == 1.0f)
    return 1.0f;
  return std::min(cb / (1.0f - t), 1.0f);
}
float linearLightTerm(float cb, float cs) {
  return cs < 0.5f ? std::max(cb + 2.0f * cs - 1.0f, 0.0f) : std::min(cb + 2.0f * (cs - 0.5f), 1.0f);
}
float pinLightTerm(float cb, float cs) {
  return cs < 0.5f ? std::min(cb, 2.0f * cs) : std::max(cb, 2.0f * (cs - 0.5f));
}
// Hard mix chooses its branch by the backdrop, not the source, and thresholds the vivid-light value.
float hardMixTerm(float cb, float cs) {
  float v;
  if (cb < 0.5f) {
    // Example: cb = 0.25 and cs = 0.5 give 1 - 0.75 / 1 = 0.25, which the threshold below turns
    // into 0.
    v = (cs == 0.0f || cb == 0.0f) ? 0.0f : std::max(1.0f - (1.0f - cb) / (2.0f * cs), 0.0f);
  } else {
    float t = 2.0f * (cs - 0.5f);
    v = t == 1.0f ? 1.0f : std::min(cb / (1.0f - t), 1.0f);
  }
  return v < 0.5f ? 0.0f : 1.0f;
}
float differenceTerm(float cb, float cs) { return std::fabs(cb - cs); }
float exclusionTerm(float cb, float cs) {
  float sum = cb + cs;
  // The sum minus the product term is computed in double and clamped at zero, so the result is
  // never negative; cb = cs = 1 gives 2 - 2 = 0.
  return float(std::max(double(sum) - 2.0 * double(cb) * double(cs), 0.0));
}

float luminance(const PsdPixel& p) { return 0.299f * p.r + 0.587f * p.g + 0.114f * p.b; }
PsdRgb rgbOf(const PsdPixel& p) { return {p.r, p.g, p.b}; }
PsdRgb darkerColorTerm(const PsdPixel& bd, const PsdPixel& src) {
  // Ties keep the source: the backdrop wins only when the source is strictly brighter.
  return luminance(src) > luminance(bd) ? rgbOf(bd) : rgbOf(src);
}
PsdRgb lighterColorTerm(const PsdPixel& bd, const PsdPixel& src) {
  // Ties keep the source here too: the backdrop wins only when it is strictly brighter.
  return luminance(bd) > luminance(src) ? rgbOf(bd) : rgbOf(src);
}

// Hue comes from the source, and saturation and lightness from the backdrop. The three terms below
// change which components come from which pixel.
PsdRgb hueTerm(const PsdPixel& bd, const PsdPixel& src) {
  PsdHsl b = rgbToHsl(bd.r, bd.g, bd.b), s = rgbToHsl(src.r, src.g, src.b);
  return hslToRgb(s.h, b.s, b.l);
}
PsdRgb saturationTerm(const PsdPixel& bd, const PsdPixel& src) {
  PsdHsl b = rgbToHsl(bd.r, bd.g, bd.b), s = rgbToHsl(src.r, src.g, src.b);
  return hslToRgb(b.h, s.s, b.l);
}
PsdRgb colorTerm(const PsdPixel& bd, const PsdPixel& src) {
  PsdHsl b = rgbToHsl(bd.r, bd.g, bd.b), s = rgbToHsl(src.r, src.g, src.b);
  return hslToRgb(s.h, s.s, b.l);
}
PsdRgb luminosityTerm(const PsdPixel& bd, const PsdPixel& src) {
  PsdHsl b = rgbToHsl(bd.r, bd.g, bd.b), s = rgbToHsl(src.r, src.g, src.b);
  return hslToRgb(b.h, b.s, s.l);
}

struct BlendRow {
  // Four characters plus the literal's terminator; only the first four bytes are compared.
  char key[5];
  PsdBlendFunction blend;
};

const BlendRow blendTable[psdBlendRowCount] = {
    {"norm", separableBlend<normalTerm>},       {"dark", separableBlend<darkenTerm>},
    {"mul ", separableBlend<multiplyTerm>},     {"idiv", separableBlend<colorBurnTerm>},
    {"lbrn", separableBlend<linearBurnTerm>},   {"dkCl", wholeColorBlend<darkerColorTerm>},
    {"lite", separableBlend<lightenTerm>},      {"scrn", separableBlend<screenTerm>},
    {"div ", separableBlend<colorDodgeTerm>},   {"lddg", separableBlend<linearDodgeTerm>},
    {"lgCl", wholeColorBlend<lighterColorTerm>}, {"over", separableBlend<overlayTerm>},
    {"sLit", separableBlend<softLightTerm>},    {"hLit", separableBlend<hardLightTerm>},
    {"vLit", separableBlend<vividLightTerm>},   {"lLit", separableBlend<linearLightTerm>},
    {"pLit", separableBlend<pinLightTerm>},     {"hMix", separableBlend<hardMixTerm>},
    {"diff", separableBlend<differenceTerm>},   {"smud", separableBlend<exclusionTerm>},
    {"hue ", hslBlend<hueTerm>},                {"sat ", hslBlend<saturationTerm>},
    {"colr", hslBlend<colorTerm>},              {"lum ", hslBlend<luminosityTerm>},
};

}  // namespace

int psdBlendRow(const char key[4]) {
  for (int row = 0; row < psdBlendRowCount; ++row)
    if (std::memcmp(blendTable[row].key, key, 4) == 0)
      return row;
  // An unknown key falls back to row 0, the normal mode. A key must match all four bytes, trailing
  // spaces included, as in "mul ".
  return 0;
}

PsdBlendFunction psdBlendFunction(int row) {
  // A row outside the table gets the normal blend instead of indexing past the array.
  return row >= 0 && row < psdBlendRowCount ? blendTable[row].blend : blendTable[0].blend;
}
