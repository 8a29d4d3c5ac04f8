// How far deflate data can expand: the bound that lets a reader refuse a compressed block too small for
// what it claims to unpack to, before anything is allocated or decoded for it.
#pragma once

#include <cstdint>

// Deflate never expands data more than about 1032 times (a 258-byte match coded in two bits).
constexpr uint64_t maxInflateRatio = 1032;
// Room for a stream's header and its last, partly used bytes, which matter for small blocks only.
constexpr uint64_t inflateSlack = 1024;
