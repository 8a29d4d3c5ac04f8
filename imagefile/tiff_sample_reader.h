// A bit reader over one decoded TIFF strip or tile plane.
#pragma once

#include <cstddef>
#include <cstdint>

class TiffSampleReader {
 public:
  void attach(const uint8_t* buffer, std::size_t bufferSize) {
    current = start = buffer;
    size = bufferSize;
    currentByte = size > 0 ? *buffer : 0;
    bitsLeft = 8;
  }

  // Samples of a whole number of bytes come in the host's byte order (libtiff swaps them), so the
  // first byte is the least significant; narrower samples are packed most significant bit first.
  uint32_t read(int bits) {
    if (bits % 8 == 0) {
      if (bitsLeft == 0)
        advance();
      uint32_t value = 0;
      for (int shift = 0; shift < bits; shift += 8) {
        value |= static_cast<uint32_t>(currentByte) << shift;
        advance();
      }
      return value;
    }
    uint32_t value = 0;
    while (bits > 0) {
      if (bitsLeft == 0)
        advance();
      const int take = bits < bitsLeft ? bits : bitsLeft;
      const uint32_t part = (static_cast<uint32_t>(currentByte) >> (bitsLeft - take)) & ((1u << take) - 1u);
      value = (value << take) | part;
      bitsLeft -= take;
      bits -= take;
    }
    return value;
  }

  // The next n whole bytes at once, as n reads of 8 bits would give them, or null (nothing consumed)
  // when the reader is not on a byte boundary or fewer than n bytes are left.
  const uint8_t* takeBytes(std::size_t n) {
    if (bitsLeft != 8 || n == 0 || n > static_cast<std::size_t>(start + size - current))
      return nullptr;
    const uint8_t* taken = current;
    current += n;
    if (current == start + size)
      --current;  // reads past the end repeat the last byte
    currentByte = *current;
    return taken;
  }

  // Every row starts on a byte boundary: drop what is left of a partly read byte.
  void nextRow() {
    if (bitsLeft != 0 && bitsLeft != 8)
      advance();
  }

 private:
  // Reads beyond the buffer repeat its last byte, so a short strip can never be overrun.
  void advance() {
    if (size > 0 && current + 1 < start + size)
      currentByte = *++current;
    bitsLeft = 8;
  }

  const uint8_t* current = nullptr;
  const uint8_t* start = nullptr;
  uint8_t currentByte = 0;
  int bitsLeft = 0;
  std::size_t size = 0;
};
