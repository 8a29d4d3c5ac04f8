/*
 * Maps image files to their readers, either by file name or by content. A name picks the first
 * table row whose "|"-separated extensions it ends in, so row order decides ties. Content
 * detection turns the detected file type into the first row that carries it. The PSD row has an
 * info reader but no loader.
 */
#include "imagefile/reader_table.h"

#include <strings.h>

#include <cstring>

#include "imagefile/bmp_reader.h"
#include "imagefile/exr_reader.h"
#include "imagefile/format_detection.h"
#include "imagefile/hdr_reader.h"
#include "imagefile/jpeg_reader.h"
#include "imagefile/pic_reader.h"
#include "imagefile/png_reader.h"
#include "imagefile/psd_reader.h"
#include "imagefile/sgi_reader.h"
#include "imagefile/tga_reader.h"
#include "imagefile/tiff_reader.h"

// One row per reader; a file name selects the first row whose pattern it matches.
const ImageReaderEntry imageReaderTable[] = {
    {".PNG", LoadPngFile, ReadPngInfo, IMAGE_FILE_PNG},
    {".TGA", LoadTgaFile, ReadTgaInfo, IMAGE_FILE_TGA},
    {".JPG|.JPEG|.JPE", LoadJpegFile, ReadJpegInfo, IMAGE_FILE_JPEG},
    {".BMP", LoadBmpFile, ReadBmpInfo, IMAGE_FILE_BMP},
    {".EXR", LoadExrFile, ReadExrInfo, IMAGE_FILE_EXR},
    {".HDR", LoadHdrFile, ReadHdrInfo, IMAGE_FILE_HDR},
    {".SGI|.RGB|.RGBA", LoadSgiFile, ReadSgiInfo, IMAGE_FILE_SGI},
    {".PIC", LoadPicFile, ReadPicInfo, IMAGE_FILE_PIC},
    {".TIF|.TIFF", LoadTiffFile, ReadTiffInfo, IMAGE_FILE_TIFF},
    {".PSD", nullptr, ReadPsdInfo, IMAGE_FILE_PSD},
};
// The row count is derived from the array itself, so adding a row to the table needs no other
// change.
const int imageReaderCount = sizeof imageReaderTable / sizeof imageReaderTable[0];

// Each alternative is tried in turn as a case-insensitive suffix. The path must be strictly longer
// than the extension, so ".png" alone fails but "a.png" matches.
bool matchExtensionPattern(const char* path, const char* pattern) {
  const std::size_t pathLength = std::strlen(path);
  for (const char* alternative = pattern;;) {
    const char* end = std::strchr(alternative, '|');
    // The last alternative has no "|" after it and runs to the end of the pattern.
    const std::size_t length = end ? static_cast<std::size_t>(end - alternative) : std::strlen(alternative);
    if (pathLength > length && ::strncasecmp(path + pathLength - length, alternative, length) == 0)
      return true;
    // A false result comes only after the last alternative has failed.
    if (!end)
      return false;
    alternative = end + 1;
  }
}

// The file's bytes decide here, not its name, so a JPEG named "x.png" gives the JPEG row.
int DetectImageReader(const char* path) {
  const ImageFileType type = DetectImageFileType(path);
  if (type == IMAGE_FILE_UNKNOWN)
    return -1;
  for (int row = 0; row < imageReaderCount; ++row)
    if (imageReaderTable[row].type == type)
      return row;
  // A known type that has no row in the table also gives -1.
  return -1;
}
