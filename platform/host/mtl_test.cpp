/*
 * Tests the base data of materials and textures. A save-and-load round trip also passes over an
 * unknown chunk, and a G-buffer chunk one byte short fails the load. Assignment leaves references
 * alone, and a texture's mono value is the mean of its colour.
 */
#include "host/mtl.h"

#include "host/chunk_file.h"
#include "test_classes.h"

#include <gtest/gtest.h>

namespace {

TEST(MtlBase, BaseDataRoundTripAndSkippedNewerChunks) {
  TestTexmap original;
  original.SetName("Bricks");
  original.SetGBufID(12);
  original.SetMtlFlag(0x8);
  ChunkFileWriter writer;
  // The base data goes inside an outer chunk, which the reader opens before Load so that Load
  // walks its sub-chunks.
  writer.BeginChunk(0x4000);
  ASSERT_EQ(original.MtlBase::Save(&writer), IO_OK);
  writer.BeginChunk(0x0777);  // written by a newer host
  writer.WriteCString("later");
  writer.EndChunk();
  writer.EndChunk();

  ChunkFileReader reader(writer.Bytes());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  TestTexmap loaded;
  ASSERT_EQ(loaded.MtlBase::Load(&reader), IO_OK);
  EXPECT_STREQ(loaded.GetName().data(), "Bricks");
  EXPECT_EQ(loaded.GetGBufID(), 12u);
  EXPECT_TRUE(loaded.TestMtlFlag(0x8));
}

TEST(MtlBase, DamagedBaseDataIsAnError) {
  ChunkFileWriter writer;
  writer.BeginChunk(0x4000);
  // Three bytes where the G-buffer id needs four, so readWord's length check fails.
  writer.BeginChunk(0x0002);  // the G-buffer id, one byte short
  const std::uint8_t bytes[3] = {1, 2, 3};
  ULONG written = 0;
  writer.Write(bytes, sizeof bytes, &written);
  writer.EndChunk();
  writer.EndChunk();
  ChunkFileReader reader(writer.Bytes());
  ASSERT_EQ(reader.OpenChunk(), IO_OK);
  TestTexmap loaded;
  EXPECT_EQ(loaded.MtlBase::Load(&reader), IO_ERROR);
}

TEST(MtlBase, AssignmentCopiesBaseDataOnly) {
  TestMtlPtr source = NewTestMtl();
  TestMtlPtr target = NewTestMtl();
  source->SetName("Source");
  source->SetGBufID(4);
  IParamBlock2* targetBlock = target->pblock;
  *static_cast<MtlBase*>(target.get()) = *source;
  EXPECT_STREQ(target->GetName().data(), "Source");
  EXPECT_EQ(target->GetGBufID(), 4u);
  // The target's parameter block is still its own and still has exactly one dependent.
  EXPECT_EQ(target->pblock, targetBlock) << "references are not copied";
  EXPECT_EQ(targetBlock->NumDependents(), 1);
}

TEST(Texmap, MonoIsTheMeanOfTheColour) {
  TestTexmap texture;
  texture.color = AColor(0.3f, 0.6f, 0.9f, 1.0f);
  ShadeContext context;
  EXPECT_FLOAT_EQ(texture.EvalMono(context), 0.6f);
}

}  // namespace
