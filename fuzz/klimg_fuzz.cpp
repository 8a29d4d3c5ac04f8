// Fuzz target of the klimg tag reader: the first byte chooses a compressed or plain file, the rest
// is a sequence of tags read until one fails or the data end.
#include <cstdint>
#include <vector>

#include "imagefile/klimg_file.h"

namespace {

// Accepts every tag and reads every element handed over, so that a store shorter than its count shows.
class TouchingVisitor : public KITagVisitor {
 public:
  unsigned sum = 0;

  int beginTag(const KITagHeader&) override { return 1; }
  bool imageInfo(int, int, float) override { return true; }
  bool channelCount(int) override { return true; }
  bool channelEntry(int, int, int, const char* text) override { return touch(text); }
  bool channelData(KIChunkedBuffer& store, int64_t count, int, int, int, int, int, int, int) override {
    return touch(store, count);
  }
  bool record264(const KIRecord264&) override { return true; }
  bool record265(const KIRecord265&) override { return true; }
  bool data266(KIChunkedBuffer& store, int64_t count, int, int) override { return touch(store, count); }
  bool text267(int, const char* text) override { return touch(text); }

 private:
  bool touch(const char* text) {
    while (*text)
      sum += static_cast<unsigned char>(*text++);
    return true;
  }
  bool touch(KIChunkedBuffer& store, int64_t count) {
    for (int64_t i = 0; i < count; ++i)
      sum += store.element(i)[store.elementSize() - 1];
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  KIMemoryStream stream(std::vector<unsigned char>(data + 1, data + size));
  KIFile file(&stream, data[0] & KIFile::kCompressed);
  TouchingVisitor visitor;
  KITagHeader header;
  while (readKITagHeader(stream, header) && readKlimgTags(file, header, visitor) == 0) {
  }
  return 0;
}
