// The five stored pixel types. Each decides how a float colour is stored (setColor) and read back
// (getColor), and how a packed 0xAARRGGBB colour is stored given also its decoded form (setPacked).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <kelocore.h>

namespace KUtils {

// Every byte value divided by 255, as the division gives it: multiplying by a rounded 1 / 255 would
// change the last bit of about half of them. A table keeps the decoding one lookup per channel.
struct ByteUnits {
  float value[256];
  constexpr ByteUnits() : value() {
    for (int i = 0; i < 256; ++i)
      value[i] = static_cast<float>(i) / 255.0f;
  }
};
inline constexpr ByteUnits byteUnits{};

// An 8-bit value as a float, exactly byte / 255.
inline float byteUnit(uint32_t byte) { return byteUnits.value[byte & 0xFF]; }
// A 16-bit value as a float, exactly value / 65535.
inline float shortUnit(uint32_t value) { return static_cast<float>(value) / 65535.0f; }

// A packed 0xAARRGGBB colour as floats, each byte divided by 255.
inline AColor decodeARGB(uint32_t argb) {
  return AColor(byteUnit(argb >> 16), byteUnit(argb >> 8), byteUnit(argb), byteUnit(argb >> 24));
}

// 8-bit channels packed as 0xAARRGGBB. Encoding multiplies by 256 and decoding divides by 255, so a
// decoded byte encodes back to itself and any value of 1 or more stores 255.
struct RGB32Bmp {
  uint32_t argb;

  static uint32_t encodeChannel(float v) {
    const float scaled = v * 256.0f;
    if (!(scaled > 0.0f))  // negative or NaN
      return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
  }
  void setColor(const AColor& c) {
    argb = encodeChannel(c.a) << 24 | encodeChannel(c.r) << 16 | encodeChannel(c.g) << 8 | encodeChannel(c.b);
  }
  // A packed colour and its decoded form; here the packed value is what the encoding would store.
  void setPacked(uint32_t packed, const AColor&) { argb = packed; }
  AColor getColor() const { return decodeARGB(argb); }
};

}  // namespace KUtils

// 16-bit channels in the order red, green, blue, alpha.
struct RGB64Bmp {
  uint16_t r, g, b, a;

  static uint16_t encodeChannel(float v) {
    const float scaled = v * 65536.0f;
    if (!(scaled > 0.0f))
      return 0;
    return scaled >= 65535.0f ? uint16_t(65535) : static_cast<uint16_t>(scaled);
  }
  void setColor(const KUtils::AColor& c) {
    r = encodeChannel(c.r), g = encodeChannel(c.g), b = encodeChannel(c.b), a = encodeChannel(c.a);
  }
  void setPacked(uint32_t, const KUtils::AColor& decoded) { setColor(decoded); }
  KUtils::AColor getColor() const {
    return KUtils::AColor(KUtils::shortUnit(r), KUtils::shortUnit(g), KUtils::shortUnit(b), KUtils::shortUnit(a));
  }
};

namespace KUtils {

// Radiance shared-exponent colour: red, green, blue bytes and an exponent byte; no alpha.
struct RGBE32Bmp {
  uint8_t r, g, b, e;

  void setColor(const AColor& c);
  AColor getColor() const;
  void setPacked(uint32_t, const AColor& decoded) { setColor(decoded); }
};

// Float RGBA, stored unchanged.
struct AColorBmp {
  float r, g, b, a;

  void setColor(const AColor& c) { r = c.r, g = c.g, b = c.b, a = c.a; }
  AColor getColor() const { return AColor(r, g, b, a); }
  void setPacked(uint32_t, const AColor& decoded) { setColor(decoded); }
};

}  // namespace KUtils

// Float RGBA of OpenEXR files, stored unchanged.
struct AColorEXR {
  float r, g, b, a;

  void setColor(const KUtils::AColor& c) { r = c.r, g = c.g, b = c.b, a = c.a; }
  KUtils::AColor getColor() const { return KUtils::AColor(r, g, b, a); }
  void setPacked(uint32_t, const KUtils::AColor& decoded) { setColor(decoded); }
};

namespace KUtils {

// A row of float colours stored as setColor stores each; the 8-bit type has a vector form.
template <class T>
void storeColorRow(T* target, const AColor* colors, int count) {
  for (int i = 0; i < count; ++i)
    target[i].setColor(colors[i]);
}
void storeColorRow(RGB32Bmp* target, const AColor* colors, int count);

// A row of packed 0xAARRGGBB colours stored as setPacked stores each; the 8-bit type copies them.
template <class T>
void storePackedRow(T* target, const uint32_t* argb, int count) {
  for (int i = 0; i < count; ++i)
    target[i].setPacked(argb[i], decodeARGB(argb[i]));
}
inline void storePackedRow(RGB32Bmp* target, const uint32_t* argb, int count) {
  std::memcpy(target, argb, static_cast<std::size_t>(count) * sizeof(uint32_t));
}

}  // namespace KUtils

static_assert(sizeof(KUtils::RGB32Bmp) == 4 && sizeof(RGB64Bmp) == 8 && sizeof(KUtils::RGBE32Bmp) == 4 &&
                  sizeof(KUtils::AColorBmp) == 16 && sizeof(AColorEXR) == 16,
              "pixel types have fixed sizes");
