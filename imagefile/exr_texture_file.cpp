/*
 * Reads one tile of a tiled OpenEXR texture into a shared sink under the reader's spin lock, so
 * render threads asking for tiles of one texture at once take turns on the one file and tile
 * buffer. The reader is opened on the first call with the tile size taken from the texture's info,
 * and every read is checked against that size. Any exception is reported and turned into a read
 * error.
 */
#include "imagefile/exr_texture_file.h"

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <vector>

#include "imagefile/exr_glue.h"

KUtils::ErrorChain ExrTextureFile::readTile(int tileX, int tileY, int level, ImgBuffer& sink) {
  const KUtils::SpinLockGuard guard(reader->lock);
  try {
    if (!reader->opened) {
      reader->open(info.tileWidth, info.tileHeight, path.c_str());
      // Set only after open returns, so a failed open leaves the reader to be tried again on the
      // next call.
      reader->opened = 1;
    }
    Imf::TiledRgbaInputFile& file = *reader->file;
    // The buffer is one tile of the size the header gave; a file whose tiles differ cannot use it.
    if (file.tileXSize() != static_cast<unsigned>(info.tileWidth) || file.tileYSize() != static_cast<unsigned>(info.tileHeight))
      throw std::runtime_error("tile size differs from the texture's");
    const Imath::Box2i b = file.dataWindowForTile(tileX, tileY, level);
    Imf::Array2D<Imf::Rgba>& buffer = *reader->tileBuffer;
    // The tile's window is in level coordinates; shifting the base by it puts the tile's first
    // pixel at buffer[0][0], for tile (2, 1) of 16 x 16 an origin of 32 + 16 * 16 = 288.
    const std::ptrdiff_t origin = static_cast<std::ptrdiff_t>(b.min.x) + static_cast<std::ptrdiff_t>(b.min.y) * info.tileWidth;
    file.setFrameBuffer(&buffer[0][0] - origin, 1, static_cast<size_t>(info.tileWidth));
    file.readTile(tileX, tileY, level);
    std::vector<KUtils::AColor> colours(static_cast<size_t>(info.tileWidth));
    for (int j = 0; j < info.tileHeight; ++j) {
      halfRowToColours(buffer[j], info.tileWidth, colours.data());
      sink.setRowRGBA(tileX * info.tileWidth, tileY * info.tileHeight + j, info.tileWidth, colours.data());
    }
  } catch (const std::exception& error) {
    reportExrException(error);
    return KUtils::ErrorChain::make(KUtils::IMG_ERROR_READ);
  }
  return {};
}
