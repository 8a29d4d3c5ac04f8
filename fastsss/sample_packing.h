// The packed word a map sample stores its colour in: bits 0-23 the red, green and blue bytes, bits 24-31 an
// exponent byte. With m the largest channel = f 2^e (f in [0.5, 1)), each byte is the channel times 128 / 2^e,
// truncated, and the exponent byte is e + 128 (modulo 256).
#pragma once

#include <cstdint>

#include <kelocore.h>

// A channel that is negative or not finite packs as 0; a colour whose largest channel is below 1e-32 packs as the
// word 0.
uint32_t packSampleColor(const KUtils::Color& c);
