// The byte streams that klimg files are read from and written to: the renderer hands the file's
// stream in; the file object keeps a memory stream of its own to move channel elements.
#pragma once

#include <cstdint>
#include <vector>

class KIStream {
 public:
  virtual ~KIStream() = default;
  // Each returns 0 on success or an error code of the stream; done receives the bytes moved.
  virtual int read(void* buffer, int64_t bytes, int64_t* done) = 0;
  virtual int write(const void* buffer, int64_t bytes, int64_t* done) = 0;
  virtual int seek(int64_t position) = 0;
  virtual int64_t position() const = 0;
};

// A stream over a growable block of memory; writing past the end extends it.
class KIMemoryStream : public KIStream {
 public:
  KIMemoryStream() = default;
  explicit KIMemoryStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  int read(void* buffer, int64_t bytes, int64_t* done) override;
  int write(const void* buffer, int64_t bytes, int64_t* done) override;
  int seek(int64_t position) override;
  int64_t position() const override { return position_; }

  const std::vector<unsigned char>& bytes() const { return bytes_; }

 private:
  std::vector<unsigned char> bytes_;
  int64_t position_ = 0;
};
