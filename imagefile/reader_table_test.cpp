/*
 * Tests the reader table and its two selectors. Order and presence checks pin down which reader a
 * name picks first. Suffix cases cover every alternative, letter case, and names with nothing
 * before the dot. A content test writes a small file and expects the JPEG row for JPEG bytes and
 * -1 for unknown bytes.
 */
#include "imagefile/reader_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "imagefile/test_fixtures.h"

namespace {

// Finds the first row of the given type, the same search DetectImageReader makes after detection,
// or returns -1.
int rowOfType(ImageFileType type) {
  for (int row = 0; row < imageReaderCount; ++row)
    if (imageReaderTable[row].type == type)
      return row;
  return -1;
}

// Mirrors selection by name: the first row whose pattern matches wins.
int rowForName(const char* path) {
  for (int row = 0; row < imageReaderCount; ++row)
    if (matchExtensionPattern(path, imageReaderTable[row].pattern))
      return row;
  return -1;
}

TEST(ReaderTable, RowsKeepTheirOrder) {
  // The table's order decides which reader a file name selects first.
  const ImageFileType order[] = {IMAGE_FILE_PNG, IMAGE_FILE_TGA, IMAGE_FILE_JPEG, IMAGE_FILE_BMP, IMAGE_FILE_EXR,
                                 IMAGE_FILE_HDR, IMAGE_FILE_SGI, IMAGE_FILE_PIC,  IMAGE_FILE_TIFF, IMAGE_FILE_PSD};
  // Types that have no row are skipped. Every type that has a row must sit below the one listed
  // before it.
  int previous = -1;
  for (ImageFileType type : order) {
    const int row = rowOfType(type);
    if (row < 0)
      continue;
    EXPECT_GT(row, previous) << type;
    previous = row;
  }
  EXPECT_STREQ(imageReaderTable[rowOfType(IMAGE_FILE_PNG)].pattern, ".PNG");
  EXPECT_STREQ(imageReaderTable[rowOfType(IMAGE_FILE_JPEG)].pattern, ".JPG|.JPEG|.JPE");
  for (int row = 0; row < imageReaderCount; ++row) {
    EXPECT_NE(imageReaderTable[row].info, nullptr) << row;
    // The loader is null exactly for the PSD row. Any other row without a loader, or a PSD row
    // with one, fails.
    EXPECT_EQ(imageReaderTable[row].load == nullptr, imageReaderTable[row].type == IMAGE_FILE_PSD) << row;
  }
}

// "photo.jpeg2" fails because no alternative is a suffix of it. "dir.png/file" fails because only
// the end of the whole path counts.
TEST(MatchExtensionPattern, AlternativesAndCase) {
  const struct {
    const char* path;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"photo.JpEg", ".JPG|.JPEG|.JPE", true},   {"photo.jpe", ".JPG|.JPEG|.JPE", true},
      {"photo.jpeg2", ".JPG|.JPEG|.JPE", false}, {"image.rgba", ".SGI|.RGB|.RGBA", true},
      {"image.rgb", ".SGI|.RGB|.RGBA", true},    {".png", ".PNG", false},
      {"a.png", ".PNG", true},                   {"png", ".PNG", false},
      {"dir.png/file", ".PNG", false},           {"x.tiff", ".TIF|.TIFF", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchExtensionPattern(c.path, c.pattern), c.matches) << c.path << " " << c.pattern;
}

TEST(MatchExtensionPattern, NameSelectsTheFirstMatchingRow) {
  EXPECT_EQ(rowForName("a.JpEg"), rowOfType(IMAGE_FILE_JPEG));
  EXPECT_EQ(rowForName("a.png"), rowOfType(IMAGE_FILE_PNG));
  // Here a name that is only an extension selects no row at all.
  EXPECT_EQ(rowForName(".png"), -1);
}

TEST(DetectImageReader, GivesTheRowOfTheContent) {
  const std::string path = fixtures::tempPath("detect-reader.bin");
  // These bytes begin with the JPEG start-of-image marker, so detection goes by content even
  // though the file name ends in ".bin".
  fixtures::writeBytes(path, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0});
  EXPECT_EQ(DetectImageReader(path.c_str()), rowOfType(IMAGE_FILE_JPEG));
  // The same path is rewritten with unknown bytes, so the file's type is unknown and the result is
  // -1.
  fixtures::writeBytes(path, {'n', 'o', 'n', 'e'});
  EXPECT_EQ(DetectImageReader(path.c_str()), -1);
}

}  // namespace
