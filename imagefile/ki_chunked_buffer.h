// The element store of one klimg channel: fixed-size elements kept in chunks, so that a large
// channel needs no single huge allocation. Chunks are allocated as elements arrive from a stream,
// so a count claimed by a file costs memory only for the data the file really holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imagefile/klimg_stream.h"

class KIChunkedBuffer {
 public:
  // Sets the store up for elements of elementSize bytes in chunks of about chunkBytes bytes (at
  // least 64, rounded down to whole elements). Existing chunks stay when the element size is the
  // same and their size within a factor of 4 of the request; the elements are then kept.
  void setup(int elementSize, int64_t chunkBytes);

  // Makes room for count elements (zero-filled where new); false when memory runs out.
  bool resize(int64_t count);

  // Reads up to count elements from the stream into the store from its start, allocating chunks
  // as the data arrive; the store then holds the elements read, which are returned.
  int64_t readFrom(KIStream& stream, int64_t count);

  // Writes the first count elements (at most the store's count) to the stream; returns how many
  // were written in full.
  int64_t writeTo(KIStream& stream, int64_t count) const;

  bool hasStorage() const { return !chunks_.empty(); }
  int64_t count() const { return count_; }
  int elementSize() const { return elementSize_; }
  unsigned char* element(int64_t index);
  const unsigned char* element(int64_t index) const;

 private:
  bool addChunk(bool zeroFilled);
  int64_t capacity() const { return int64_t(chunks_.size()) * elementsPerChunk_; }

  std::vector<std::unique_ptr<unsigned char[]>> chunks_;
  int64_t count_ = 0;
  int elementSize_ = 0;
  int64_t bytesPerChunk_ = 0;
  int64_t elementsPerChunk_ = 0;
};
