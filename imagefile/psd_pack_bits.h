// The run-length (PackBits) coding of PSD rows.
#pragma once

#include <cstddef>
#include <cstdint>

// Unpacks `length` bytes of input into at most `capacity` bytes of output and returns the count produced. A header
// byte n copies the next n + 1 bytes (0..127), repeats the next byte 1 - n times (-127..-1) or does nothing (-128).
// Nothing beyond the input is read: a run cut short by the end of the input ends the unpacking; output beyond the
// capacity is cut.
std::size_t unpackBits(const uint8_t* input, std::size_t length, uint8_t* output, std::size_t capacity);
