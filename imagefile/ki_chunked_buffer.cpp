/*
 * Implements the chunked element store: setup fixes the element and chunk geometry, resize and
 * readFrom grow the chunk list, and element maps an index to its chunk and offset. Between setups
 * chunks are only appended, so index i lives in chunk i / elementsPerChunk_ at byte (i %
 * elementsPerChunk_) * elementSize_.
 */
#include "imagefile/ki_chunked_buffer.h"

#include <algorithm>
#include <new>

namespace {
constexpr int64_t kMinChunkBytes = 64;
}

void KIChunkedBuffer::setup(int elementSize, int64_t chunkBytes) {
  // Example: elementSize 12 and chunkBytes 64 give 64 / 12 * 12 = 60 bytes, five elements a chunk;
  // an element larger than 64 bytes would round to 0, hence the fallback to one element.
  int64_t bytes = std::max(chunkBytes, kMinChunkBytes) / elementSize * elementSize;
  if (bytes == 0)
    bytes = elementSize;
  // With 60 bytes a chunk, a request of 200 rounds to 192, which is within 15 to 240, so chunks
  // and count_ are kept.
  const bool keep = !chunks_.empty() && elementSize == elementSize_ && bytesPerChunk_ * 4 >= bytes &&
                    bytes * 4 >= bytesPerChunk_;
  if (keep)
    return;
  chunks_.clear();
  count_ = 0;
  elementSize_ = elementSize;
  bytesPerChunk_ = bytes;
  elementsPerChunk_ = bytes / elementSize;
}

bool KIChunkedBuffer::addChunk(bool zeroFilled) {
  // A chunk about to be read into needs no filling: only the elements read count.
  std::unique_ptr<unsigned char[]> chunk(zeroFilled ? new (std::nothrow) unsigned char[size_t(bytesPerChunk_)]()
                                                    : new (std::nothrow) unsigned char[size_t(bytesPerChunk_)]);
  if (!chunk)
    return false;
  chunks_.push_back(std::move(chunk));
  return true;
}

bool KIChunkedBuffer::resize(int64_t count) {
  // Existing chunks and their contents stay; a failed allocation returns before count_ changes.
  while (capacity() < count)
    if (!addChunk(true))
      return false;
  count_ = count;
  return true;
}

int64_t KIChunkedBuffer::readFrom(KIStream& stream, int64_t count) {
  count_ = 0;
  // Reading restarts at chunk 0 and reuses chunks already allocated, adding new ones only while
  // data keep arriving.
  for (size_t chunk = 0; count_ < count; ++chunk) {
    if (chunk == chunks_.size() && !addChunk(false))
      break;
    const int64_t wanted = std::min(elementsPerChunk_, count - count_);
    int64_t done = 0;
    const int status = stream.read(chunks_[chunk].get(), wanted * elementSize_, &done);
    // A partial element at the end of a short read is not counted.
    count_ += done / elementSize_;
    if (status != 0 || done < wanted * elementSize_)
      break;
  }
  return count_;
}

int64_t KIChunkedBuffer::writeTo(KIStream& stream, int64_t count) const {
  // Clamping to count_ keeps the loop within the chunks that hold elements.
  count = std::min(count, count_);
  int64_t written = 0;
  for (size_t chunk = 0; written < count; ++chunk) {
    const int64_t wanted = std::min(elementsPerChunk_, count - written);
    int64_t done = 0;
    const int status = stream.write(chunks_[chunk].get(), wanted * elementSize_, &done);
    written += done / elementSize_;
    if (status != 0 || done < wanted * elementSize_)
      break;
  }
  return written;
}

unsigned char* KIChunkedBuffer::element(int64_t index) {
  return chunks_[size_t(index / elementsPerChunk_)].get() + index % elementsPerChunk_ * elementSize_;
}

const unsigned char* KIChunkedBuffer::element(int64_t index) const {
  return chunks_[size_t(index / elementsPerChunk_)].get() + index % elementsPerChunk_ * elementSize_;
}
