/*
 * Checks jpegFrameCoding against a table of short hexadecimal streams. Each case is turned into
 * bytes by ByteFixture and must yield its named coding. The cases cover the frame markers of both
 * codings, tables and fill bytes before the frame, and the ways a walk ends Unknown.
 */
#include "imagefile/jpeg_frame_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagefile/byte_fixture.h"

namespace {

// Streams as hexadecimal: SOI, then segments. "ffdb0004aabb" is a table segment of two bytes.
TEST(JpegFrameCoding, TheFrameHeaderNamesTheCoding) {
  // Each case holds a name for the trace, the stream as hex, and the coding expected. Frame
  // headers carry only their length, since the walk returns at the marker itself.
  const struct {
    const char* name;
    std::string hex;
    JpegFrameCoding coding;
  } cases[] = {
      {"baseline", "ffd8ffdb0004aabbffc0000b", JpegFrameCoding::Huffman},
      {"progressive", "ffd8ffc2000b", JpegFrameCoding::Huffman},
      {"lossless", "ffd8ffc3000b", JpegFrameCoding::Huffman},
      {"extended, arithmetic", "ffd8ffdb0004aabbffc9000b", JpegFrameCoding::Arithmetic},
      {"progressive, arithmetic", "ffd8ffca000b", JpegFrameCoding::Arithmetic},
      {"differential lossless, arithmetic", "ffd8ffcf000b", JpegFrameCoding::Arithmetic},
      // Huffman and arithmetic conditioning tables are no frame headers.
      {"tables before the frame", "ffd8ffc40004aabbffcc0004aabbffc1000b", JpegFrameCoding::Huffman},
      {"fill bytes before a marker", "ffd8ffffffc9000b", JpegFrameCoding::Arithmetic},
      {"scan before any frame", "ffd8ffda0004aabbffc9000b", JpegFrameCoding::Unknown},
      {"end of image before any frame", "ffd8ffd9ffc9000b", JpegFrameCoding::Unknown},
      {"bytes ending inside a segment", "ffd8ffdb0040aabb", JpegFrameCoding::Unknown},
      {"bytes ending after a lone ff", "ffd8ff", JpegFrameCoding::Unknown},
      {"segment length below 2", "ffd8ffdb0001ffc9000b", JpegFrameCoding::Unknown},
      {"no marker where one belongs", "ffd800ffc9000b", JpegFrameCoding::Unknown},
      {"empty", "", JpegFrameCoding::Unknown},
  };
  // The empty case gives a size of zero, so the walk's loop never runs and Unknown comes back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = ByteFixture().hex(c.hex).data();
    EXPECT_EQ(jpegFrameCoding(bytes.data(), bytes.size()), c.coding);
  }
}

}  // namespace
