#include "imagefile/tiff_pixel_converter.h"

#include "imagefile/packed_row.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// XYZ to RGB for the Radiance standard primaries with an equal-energy white.
KUtils::AColor xyzToRgb(float x, float y, float z) {
  return KUtils::AColor(2.5656195f * x - 1.1669891f * y - 0.39851087f * z,
                        -1.0220947f * x + 1.9782606f * y + 0.04382098f * z,
                        0.07469799f * x - 0.2518506f * y + 1.1767995f * z, 1.0f);
}

float readFloat32(TiffSampleReader& reader) {
  const uint32_t bits = reader.read(32);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A double comes as two 32-bit halves, the low half first.
float readFloat64(TiffSampleReader& reader) {
  const uint64_t low = reader.read(32);
  const uint64_t high = reader.read(32);
  const uint64_t bits = low | (high << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return static_cast<float>(value);
}

}  // namespace

namespace {

// What a sample is multiplied by: the single-precision reciprocal of the largest value, which reads as 1
// (2^bits - 1 unsigned, 2^(bits - 1) - 1 signed, 1 for a 1-bit signed sample). A product, not a quotient:
// in the last bit they differ for about half of all 8- and 16-bit values.
float sampleScale(int bits, TiffSampleFormat format) {
  if (format == TiffSampleFormat::Float)
    return 1.0f;  // IEEE samples are taken unchanged
  const int valueBits = format == TiffSampleFormat::Signed && bits > 1 ? bits - 1 : bits;
  return 1.0f / static_cast<float>((uint64_t{1} << valueBits) - 1);
}

}  // namespace

TiffPixelConverter::TiffPixelConverter(TiffPixelKind kind, int bitsPerSample, int samplesPerPixel,
                                       TiffSampleFormat format, bool separatePlanes,
                                       std::vector<KUtils::Color> palette)
    : kind(kind), bits(bitsPerSample), samplesPerPixel(samplesPerPixel), format(format),
      separatePlanes(separatePlanes), scale(sampleScale(bitsPerSample, format)), palette(std::move(palette)) {}

float TiffPixelConverter::sample(TiffSampleReader& reader) const {
  switch (format) {
    case TiffSampleFormat::Unsigned:
      return static_cast<float>(reader.read(bits)) * scale;
    case TiffSampleFormat::Signed: {
      // Two's complement of `bits` bits, sign-extended.
      const int64_t raw = reader.read(bits);
      const int64_t value = raw >= (int64_t{1} << (bits - 1)) ? raw - (int64_t{1} << bits) : raw;
      const float scaled = static_cast<float>(value) * scale;
      return scaled < -1.0f ? -1.0f : scaled;
    }
    default:
      return bits == 64 ? readFloat64(reader) : readFloat32(reader);
  }
}

template <typename PixelFn>
void TiffPixelConverter::convertWith(PixelFn pixel, TiffSampleReader* readers, int count, int kept,
                                     KUtils::AColor* colours) const {
  for (int c = 0; c < kept; ++c)
    colours[c] = pixel(readers);
  for (int c = kept; c < count; ++c)
    pixel(readers);
}

// Interleaved 8-bit integer samples, the most common layout, taken a row at a time: the same colours
// as reading them one by one. False, with nothing read, for other layouts or a short buffer.
bool TiffPixelConverter::convertByteRow(TiffSampleReader& reader, int count, int kept,
                                        KUtils::AColor* colours) const {
  if (bits != 8 || format != TiffSampleFormat::Unsigned || separatePlanes || kind == TiffPixelKind::LogL ||
      kind == TiffPixelKind::LogLuv)
    return false;
  const std::size_t stride = static_cast<std::size_t>(samplesPerPixel);
  const uint8_t* p = reader.takeBytes(static_cast<std::size_t>(count) * stride);
  if (!p)
    return false;
  switch (kind) {
    case TiffPixelKind::Palette:
      for (int c = 0; c < kept; ++c, p += stride)
        colours[c] = KUtils::AColor(palette[p[0]], 1.0f);
      break;
    case TiffPixelKind::Grey:
    case TiffPixelKind::MinIsWhiteGrey: {
      const bool inverted = kind == TiffPixelKind::MinIsWhiteGrey;
      const bool hasAlpha = samplesPerPixel == 2;
      for (int c = 0; c < kept; ++c, p += stride) {
        const float v = p[0] * scale;
        const float grey = inverted ? 1.0f - v : v;
        colours[c] = KUtils::AColor(grey, grey, grey, hasAlpha ? p[1] * scale : 1.0f);
      }
      break;
    }
    default: {
      const bool hasAlpha = samplesPerPixel == 4;
      int c = 0;
#if defined(__SSE2__)
      // Four samples widened and scaled at once: the same single-precision products as below. Three
      // samples are read as four bytes, which the last pixel of the buffer may not have.
      const __m128 scales = _mm_set1_ps(scale);
      const __m128 opaque = _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f);
      const __m128 colourLanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
      const __m128i zero = _mm_setzero_si128();
      const int fourByteReads = hasAlpha ? kept : (kept < count ? kept : count - 1);
      for (; c < fourByteReads; ++c, p += stride) {
        int32_t samples;
        std::memcpy(&samples, p, sizeof samples);
        const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(samples), zero), zero);
        __m128 colour = _mm_mul_ps(_mm_cvtepi32_ps(wide), scales);
        if (!hasAlpha)
          colour = _mm_or_ps(_mm_and_ps(colour, colourLanes), opaque);
        _mm_storeu_ps(&colours[c].r, colour);
      }
#endif
      for (; c < kept; ++c, p += stride)
        colours[c] = KUtils::AColor(p[0] * scale, p[1] * scale, p[2] * scale, hasAlpha ? p[3] * scale : 1.0f);
      break;
    }
  }
  return true;
}

bool TiffPixelConverter::packByteRow(TiffSampleReader& reader, int count, int kept, uint32_t* packed,
                                     KUtils::AColor& lowest, KUtils::AColor& highest) const {
  const bool packable = bits == 8 && format == TiffSampleFormat::Unsigned && !separatePlanes &&
                        ((kind == TiffPixelKind::Grey && samplesPerPixel == 1) ||
                         (kind == TiffPixelKind::Rgb && (samplesPerPixel == 3 || samplesPerPixel == 4)));
  if (!packable)
    return false;
  const uint8_t* p = reader.takeBytes(static_cast<std::size_t>(count) * static_cast<std::size_t>(samplesPerPixel));
  if (!p)
    return false;
  const KUtils::PackedBounds bounds = packSampleRow(p, kept, samplesPerPixel, packed);
  // Each byte scaled as convertByteRow scales it; an opaque alpha byte of 255 gives exactly 1.
  const auto colour = [this](uint32_t argb) {
    return KUtils::AColor((argb >> 16 & 0xFF) * scale, (argb >> 8 & 0xFF) * scale, (argb & 0xFF) * scale,
                          (argb >> 24) * scale);
  };
  lowest = colour(bounds.low);
  highest = colour(bounds.high);
  return true;
}

void TiffPixelConverter::convertRow(TiffSampleReader* readers, int count, int kept, KUtils::AColor* colours) const {
  if (convertByteRow(readers[0], count, kept, colours))
    return;
  // Samples beyond the ones a grey or palette pixel uses are skipped, so pixels stay aligned.
  const auto skipExtraSamples = [this](TiffSampleReader& reader, int used) {
    for (int s = used; s < samplesPerPixel; ++s)
      sample(reader);
  };
  switch (kind) {
    case TiffPixelKind::Palette:
      convertWith(
          [&](TiffSampleReader* in) {
            const KUtils::Color& entry = palette[in[0].read(bits)];
            skipExtraSamples(in[0], 1);
            return KUtils::AColor(entry, 1.0f);
          },
          readers, count, kept, colours);
      break;
    case TiffPixelKind::Grey:
    case TiffPixelKind::MinIsWhiteGrey: {
      const bool inverted = kind == TiffPixelKind::MinIsWhiteGrey;
      const bool hasAlpha = samplesPerPixel == 2;
      convertWith(
          [&](TiffSampleReader* in) {
            const float v = sample(in[0]);
            const float alpha = hasAlpha ? sample(in[0]) : 1.0f;
            skipExtraSamples(in[0], hasAlpha ? 2 : 1);
            const float grey = inverted ? 1.0f - v : v;
            return KUtils::AColor(grey, grey, grey, alpha);
          },
          readers, count, kept, colours);
      break;
    }
    case TiffPixelKind::Rgb: {
      const bool hasAlpha = samplesPerPixel == 4;
      const int step = separatePlanes ? 1 : 0;
      convertWith(
          [&](TiffSampleReader* in) {
            const float red = sample(in[0]);
            const float green = sample(in[step]);
            const float blue = sample(in[2 * step]);
            const float alpha = hasAlpha ? sample(in[3 * step]) : 1.0f;
            return KUtils::AColor(red, green, blue, alpha);
          },
          readers, count, kept, colours);
      break;
    }
    case TiffPixelKind::LogL:
      convertWith(
          [&](TiffSampleReader* in) {
            const float luminance = readFloat32(in[0]);
            return xyzToRgb(luminance, luminance, luminance);
          },
          readers, count, kept, colours);
      break;
    case TiffPixelKind::LogLuv:
      convertWith(
          [&](TiffSampleReader* in) {
            const float x = readFloat32(in[0]);
            const float y = readFloat32(in[0]);
            const float z = readFloat32(in[0]);
            return xyzToRgb(x, y, z);
          },
          readers, count, kept, colours);
      break;
  }
}
