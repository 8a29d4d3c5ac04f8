/*
 * Checks the first entry, one with several extensions, the last entry and the writer text, so that
 * reordering or editing the table shows up here.
 */
#include "imagefile/format_descriptions.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatDescriptions, ElevenFormatsInTheirOrder) {
  EXPECT_STREQ(imageFormatDescriptions[0].extensions, "png");
  EXPECT_STREQ(imageFormatDescriptions[4].extensions, "sgi;rgb;rgba");
  EXPECT_STREQ(imageFormatDescriptions[4].description, "Silicon Graphics (*.sgi, *.rgb, *.rgba)");
  EXPECT_STREQ(imageFormatDescriptions[10].extensions, "klimg");
  EXPECT_STREQ(imageFormatDescriptions[10].description, "Kelo image file (*.klimg)");
  EXPECT_STREQ(imageLibraryWriterText, "File written by quarlib/Kelo 1.5");
}

}  // namespace
