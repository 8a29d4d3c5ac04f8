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

// Chunks that open and close as scripted; every chunk is a foreign one.
class ScriptedLoad : public ILoad {
 public:
  ScriptedLoad(std::vector<IOResult> opens, IOResult close) : opens(std::move(opens)), close(close) {}
  IOResult OpenChunk() override { return next < opens.size() ? opens[next++] : IO_END; }
  USHORT CurChunkID() override { return 0x1234; }
  ULONG CurChunkLength() override { return 0; }
  IOResult CloseChunk() override { return close; }
  IOResult Read(void*, ULONG, ULONG*) override { return IO_ERROR; }
  IOResult ReadCStringChunk(char**) override { return IO_ERROR; }

 private:
  std::vector<IOResult> opens;
  size_t next = 0;
  IOResult close;
};

// Only the end of the chunks is success: a chunk that cannot be opened or closed is an error.
TEST(BaseDataIO, ReadErrorIsReturned) {
  const struct {
    std::vector<IOResult> opens;
    IOResult close;
    IOResult result;
  } cases[] = {
      {{IO_OK, IO_END}, IO_OK, IO_OK},
      {{IO_OK, IO_ERROR}, IO_OK, IO_ERROR},
      {{IO_ERROR}, IO_OK, IO_ERROR},
      {{IO_OK, IO_END}, IO_ERROR, IO_ERROR},
  };
  for (const auto& c : cases) {
    ScriptedLoad load(c.opens, c.close);
    BareTexmap loaded;
    EXPECT_EQ(loadBaseData(loaded, &load), c.result);
  }
}

// A base data chunk damaged inside is an error as well.
TEST(BaseDataIO, DamagedBaseDataIsAnError) {
  BareTexmap saved;
  saved.SetName("paint");
  auto bytes = fileOf([&](ChunkFileWriter& writer) { ASSERT_EQ(saveBaseData(saved, &writer), IO_OK); });
  // The last sub-chunk (the flags, a 32-bit word) claims one byte less: its word no longer fits.
  const size_t flagsLength = bytes.size() - 4 - 4;
  ASSERT_EQ(bytes[flagsLength], 4);
  bytes[flagsLength] = 3;
  ChunkFileReader reader(bytes);
  ASSERT_TRUE(reader.IsOpen());
  BareTexmap loaded;
  EXPECT_EQ(loadBaseData(loaded, &reader), IO_ERROR);
}

}  // namespace
