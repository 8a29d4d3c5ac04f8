// Colour conversions of the PSD reader, all in single precision with the constants the format's readers use.
#pragma once

struct PsdRgb {
  float r = 0, g = 0, b = 0;
};

struct PsdHsl {
  float h = 0, s = 0, l = 0;
};

PsdHsl rgbToHsl(float r, float g, float b);
PsdRgb hslToRgb(float h, float s, float l);
// c, m, y, k are the stored (inverted) values divided by 255.
PsdRgb cmykToRgb(float c, float m, float y, float k);
// L in 0..100, a and b around 0; the result is sRGB clamped to 0..1.
PsdRgb labToRgb(float lightness, float a, float b);
