// The host's colours: RGB and RGB with alpha, as floats.
#pragma once

#include "win/types.h"

class Color {
 public:
  // Components are never clamped. The sums, differences and products below can leave the 0 to 1
  // range.
  float r = 0.0f, g = 0.0f, b = 0.0f;
  constexpr Color() = default;
  constexpr Color(float red, float green, float blue) : r(red), g(green), b(blue) {}
  // A colour reference 0x00BBGGRR (a node's wire colour), each byte over 255.
  explicit constexpr Color(DWORD rgb)
      : r(float(rgb & 0xff) / 255.0f), g(float((rgb >> 8) & 0xff) / 255.0f), b(float((rgb >> 16) & 0xff) / 255.0f) {}
  Color operator+(const Color& c) const { return Color(r + c.r, g + c.g, b + c.b); }
  Color operator-(const Color& c) const { return Color(r - c.r, g - c.g, b - c.b); }
  // Multiplies component by component, for example (1, 0.5, 0.2) * (0.5, 0.5, 0.5) gives (0.5,
  // 0.25, 0.1).
  Color operator*(const Color& c) const { return Color(r * c.r, g * c.g, b * c.b); }
  Color operator*(float f) const { return Color(r * f, g * f, b * f); }
  Color operator/(float f) const { return Color(r / f, g / f, b / f); }
  // Compares floats exactly, so colours that differ only by rounding are unequal.
  bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b; }
  bool operator!=(const Color& c) const { return !(*this == c); }
  void Black() { r = g = b = 0.0f; }
  void White() { r = g = b = 1.0f; }
};

class AColor {
 public:
  // Alpha is 0 for a default AColor, but 1 when it is built from components or from a Color
  // without an alpha.
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
  constexpr AColor() = default;
  constexpr AColor(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
  constexpr AColor(const Color& c, float alpha = 1.0f) : r(c.r), g(c.g), b(c.b), a(alpha) {}
  // Drops alpha. Converting back with AColor(Color) sets alpha to 1, whatever it was before.
  operator Color() const { return Color(r, g, b); }
  // Compares all four components exactly, alpha included.
  bool operator==(const AColor& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
};
