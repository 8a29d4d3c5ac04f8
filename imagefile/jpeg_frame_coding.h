// The entropy coding that a JPEG stream's frame header names, read from the stream's first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

enum class JpegFrameCoding { Huffman, Arithmetic, Unknown };

// Walks the marker segments from the start of the stream to its frame header. Unknown when the bytes
// end, or a scan or the end of image comes, before a frame header, or a segment is malformed.
JpegFrameCoding jpegFrameCoding(const uint8_t* bytes, std::size_t size);
