/*
 * Decodes one PackBits run-length stream header byte by header byte, copying a literal or filling
 * a repeat, and clamps every copy both to the input left and to the output capacity.
 */
#include "imagefile/psd_pack_bits.h"

#include <algorithm>
#include <cstring>

std::size_t unpackBits(const uint8_t* input, std::size_t length, uint8_t* output, std::size_t capacity) {
  std::size_t in = 0, out = 0;
  while (in < length && out < capacity) {
    int n = static_cast<int8_t>(input[in++]);
    if (n >= 0) {
      std::size_t literal = std::size_t(n) + 1;
      std::size_t available = std::min(literal, length - in);
      std::size_t copied = std::min(available, capacity - out);
      std::memcpy(output + out, input + in, copied);
      out += copied;
      in += literal;
      // A literal cut short by the input was copied only in part and `in` already points past
      // `length`, so decoding stops here. For {4, 1, 2}, two bytes are copied and 2 is returned.
      if (available < literal)
        break;
    } else if (n != -128) {
      if (in >= length)
        break;
      std::size_t repeat = std::min(std::size_t(1 - n), capacity - out);
      std::memset(output + out, input[in++], repeat);
      out += repeat;
    }
  }
  return out;
}
