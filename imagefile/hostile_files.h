// The table-driven check of every reader's hostile files: each crafted file gives its error code,
// and nothing is written outside the sink's image.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagefile/byte_fixture.h"
#include "imagefile/checked_sink.h"
#include "imagefile/reader_table.h"

struct HostileFile {
  const char* reason;  // what was crafted, and which fault it once hit
  ByteFixture file;
  int code;
};

inline void expectRefused(ImageLoadFunction load, const std::vector<HostileFile>& rows, const std::string& fileName) {
  for (const HostileFile& row : rows) {
    SCOPED_TRACE(row.reason);
    CheckedSink sink;
    EXPECT_EQ(load(row.file.write(fileName).c_str(), sink, nullptr).code(), row.code);
    EXPECT_EQ(sink.strayWrites(), 0);
  }
}
