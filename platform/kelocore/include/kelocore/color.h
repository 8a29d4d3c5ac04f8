// The renderer's colour values: three floats, and four with alpha.
#pragma once

namespace KUtils {

// Three float channels with componentwise arithmetic; a default-constructed colour is black (0, 0,
// 0).
struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f;

  Color() = default;
  constexpr Color(float red, float green, float blue) : r(red), g(green), b(blue) {}
  // Explicit, so a bare float never turns into a colour silently; Color(2.0f) is (2, 2, 2).
  explicit constexpr Color(float grey) : r(grey), g(grey), b(grey) {}

  // Index 0 gives r and 1 gives g; any other index, negative or above 2 included, gives b.
  float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : b); }
  float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : b); }

  Color& operator+=(const Color& c) { r += c.r; g += c.g; b += c.b; return *this; }
  Color& operator-=(const Color& c) { r -= c.r; g -= c.g; b -= c.b; return *this; }
  Color& operator*=(const Color& c) { r *= c.r; g *= c.g; b *= c.b; return *this; }
  Color& operator*=(float s) { r *= s; g *= s; b *= s; return *this; }
  Color& operator/=(float s) { r /= s; g /= s; b /= s; return *this; }

  // The plain mean of the channels, unweighted: (3, 0, 0) gives 1.
  float intensity() const { return (r + g + b) * (1.0f / 3.0f); }
  // For (1, 1, 0), r > g is false, so g is compared with b and 1 is returned.
  float maxComponent() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }
};

inline Color operator+(Color a, const Color& b) { return a += b; }
inline Color operator-(Color a, const Color& b) { return a -= b; }
// A channel-by-channel product, as a filter applies to light, not a dot product.
inline Color operator*(Color a, const Color& b) { return a *= b; }
inline Color operator*(Color a, float s) { return a *= s; }
inline Color operator*(float s, Color a) { return a *= s; }
inline Color operator/(Color a, float s) { return a /= s; }
// Exact float comparison with no tolerance, so a NaN channel makes two colours unequal.
inline bool operator==(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(const Color& a, const Color& b) { return !(a == b); }

struct AColor {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  AColor() = default;
  constexpr AColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
  constexpr AColor(const Color& c, float alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}

  // Drops the alpha; the arithmetic below scales and adds alpha together with r, g and b.
  Color color() const { return Color(r, g, b); }

  AColor& operator+=(const AColor& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
  AColor& operator-=(const AColor& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
  AColor& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }
};

inline AColor operator+(AColor a, const AColor& b) { return a += b; }
inline AColor operator-(AColor a, const AColor& b) { return a -= b; }
inline AColor operator*(AColor a, float s) { return a *= s; }
inline AColor operator*(float s, AColor a) { return a *= s; }
inline bool operator==(const AColor& x, const AColor& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline bool operator!=(const AColor& x, const AColor& y) { return !(x == y); }

}  // namespace KUtils
