#include "plugin/base_data_io.h"

#include <gtest/gtest.h>

#include <hostsdk.h>
#include <host/chunk_file.h>

#include <cstdint>
#include <vector>

namespace {

// A texture with nothing but the host base data.
class BareTexmap : public Texmap {
 public:
  AColor EvalColor(ShadeContext&) override { return AColor(); }
  Point3 EvalNormalPerturb(ShadeContext&) override { return Point3(); }
  void Update(TimeValue, Interval&) override {}
  void Reset() override {}
  ParamDlg* CreateParamDlg(HWND, IMtlParams*) override { return nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
};

// The bytes of a scene file holding the chunks the writer is given.
template <typename Write>
std::vector<std::uint8_t> fileOf(Write write) {
  ChunkFileWriter writer;
  write(writer);
  return writer.Bytes();
}

void writeChunk(ISave& save, USHORT id, const std::vector<std::uint8_t>& data) {
  save.BeginChunk(id);
  ULONG written = 0;
  save.Write(data.data(), static_cast<ULONG>(data.size()), &written);
  save.EndChunk();
}

TEST(BaseDataIO, SavedBaseDataLoadsBack) {
  BareTexmap saved;
  saved.SetName("rust");
  saved.SetGBufID(7);
  const auto bytes = fileOf([&](ChunkFileWriter& writer) { ASSERT_EQ(saveBaseData(saved, &writer), IO_OK); });

  ChunkFileReader chunks(bytes);
  ASSERT_EQ(chunks.OpenChunk(), IO_OK);
  EXPECT_EQ(chunks.CurChunkID(), kBaseDataChunk);
  ChunkFileReader reader(bytes);
  BareTexmap loaded;
  ASSERT_EQ(loadBaseData(loaded, &reader), IO_OK);
  EXPECT_EQ(loaded.GetName(), "rust");
  EXPECT_EQ(loaded.GetGBufID(), 7u);
}

// Chunks of other kinds are skipped, before and after the base data.
TEST(BaseDataIO, OtherChunksAreSkipped) {
  BareTexmap saved;
  saved.SetName("paint");
  const auto bytes = fileOf([&](ChunkFileWriter& writer) {
    writeChunk(writer, 0x1234, {1, 2, 3});
    ASSERT_EQ(saveBaseData(saved, &writer), IO_OK);
    writeChunk(writer, 0x4001, {});
  });
  ChunkFileReader reader(bytes);
  BareTexmap loaded;
  EXPECT_EQ(loadBaseData(loaded, &reader), IO_OK);
  EXPECT_EQ(loaded.GetName(), "paint");
}

// A file cut short anywhere is an error, not the end of the data; only a cut right after a whole chunk
// leaves a shorter file that is still sound.
TEST(BaseDataIO, ReadErrorIsReturned) {
  BareTexmap saved;
  saved.SetName("paint");
  const std::vector<std::uint8_t> foreign = {1, 2, 3};
  const auto bytes = fileOf([&](ChunkFileWriter& writer) {
    writeChunk(writer, 0x1234, foreign);
    ASSERT_EQ(saveBaseData(saved, &writer), IO_OK);
  });
  const size_t headerSize = fileOf([](ChunkFileWriter&) {}).size();
  const size_t afterForeignChunk = headerSize + 6 + foreign.size();
  for (size_t keep = headerSize + 1; keep < bytes.size(); ++keep) {
    ChunkFileReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(keep)));
    ASSERT_TRUE(reader.IsOpen());
    BareTexmap loaded;
    EXPECT_EQ(loadBaseData(loaded, &reader), keep == afterForeignChunk ? IO_OK : IO_ERROR) << keep;
  }
}

}  // namespace
