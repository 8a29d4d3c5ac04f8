/*
 * Tests image lists against a small resource table registered for this test binary. It cuts a 6x2
 * 24-bit bitmap into three 2x2 icons with and without a mask, checks the refusals of bitmaps that
 * do not fit, and flips the failure switches. Live-list counts are compared with the count taken
 * at the start of the test. The fixture clears the failure switches in TearDown, so a test that
 * fails midway cannot leave them on.
 */
#include "win/image_list.h"

#include "hostsdk_control.h"
#include "win/resource_table.h"
#include "windows.h"

#include <gtest/gtest.h>

namespace {

// Three 2 x 2 icons side by side (6 x 2 pixels), each pixel's red byte its icon number.
const BYTE icons[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0,
                      0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0};
// A zeroed 6x2 mask: 6 * 2 * 3 = 36 bytes.
const BYTE mask[36] = {};
// A 5x1 bitmap (15 bytes) whose height of 1 differs from the list's height of 2.
const BYTE odd[15] = {};
// A 6x2 8-bit bitmap: 12 index bytes, paired with an all-zero palette.
const BYTE indices[12] = {};
const BYTE palette[256 * 3] = {};
// Bitmaps 101 to 104 and no strings. The table registers under the module handle of the binary
// that holds it.
ResourceTable resources({}, {{101, 6, 2, icons}, {102, 6, 2, mask}, {103, 5, 1, odd}, {104, 6, 2, indices, 8, palette}});

// ModuleOfAddress on the table's own address finds the module the table registered under.
HBITMAP bitmap(UINT id) { return LoadBitmapA(ModuleOfAddress(&resources), MAKEINTRESOURCEA(id)); }

// The number of images in a live list; 0 for a list that is not.
size_t imageCount(HIMAGELIST list) {
  HostControl::ImageListInfo info;
  return HostControl::ImageListContents(list, info) ? info.images.size() : 0;
}

class ImageLists : public ::testing::Test {
 protected:
  void TearDown() override { HostControl::SetImageListFailures(false, false); }
};

TEST_F(ImageLists, AddCutsTheBitmapIntoImages) {
  const int live = HostControl::LiveImageLists();
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 5, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(HostControl::LiveImageLists(), live + 1);
  // Index 0, because the list was empty.
  EXPECT_EQ(ImageList_Add(list, bitmap(101), bitmap(102)), 0);
  EXPECT_EQ(imageCount(list), 3u);
  EXPECT_EQ(ImageList_Add(list, bitmap(101), nullptr), 3) << "the index of the first new image";

  HostControl::ImageListInfo info;
  ASSERT_TRUE(HostControl::ImageListContents(list, info));
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.flags, static_cast<UINT>(ILC_COLOR24 | ILC_MASK));
  ASSERT_EQ(info.images.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(info.images[static_cast<size_t>(i)].pixels.size(), 12u);
    // Each 2x2 image is 12 bytes: byte 0 is the first pixel's red, and byte 9 is the red of the
    // second pixel of the second row. Both carry the icon number i.
    EXPECT_EQ(info.images[static_cast<size_t>(i)].pixels[0], i);
    EXPECT_EQ(info.images[static_cast<size_t>(i)].pixels[9], i) << "second row";
    EXPECT_EQ(info.images[static_cast<size_t>(i)].mask.size(), 12u);
  }
  // The second add had no mask, so images 3 to 5 carry none.
  EXPECT_TRUE(info.images[3].mask.empty());

  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_EQ(HostControl::LiveImageLists(), live);
  EXPECT_FALSE(ImageList_Destroy(list)) << "already destroyed";
  // After destroy, imageCount answers 0 because the handle is no longer live.
  EXPECT_EQ(imageCount(list), 0u);
  EXPECT_FALSE(HostControl::ImageListContents(list, info));
}

TEST_F(ImageLists, AddRefusesWhatDoesNotFit) {
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24, 1, 0);
  EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
  EXPECT_EQ(ImageList_Add(list, bitmap(103), nullptr), -1) << "another height";
  EXPECT_EQ(ImageList_Add(nullptr, bitmap(101), nullptr), -1);
  HIMAGELIST wide = ImageList_Create(4, 2, ILC_COLOR24, 1, 0);
  // 6 % 4 = 2, so the bitmap cannot be cut evenly.
  EXPECT_EQ(ImageList_Add(wide, bitmap(101), nullptr), -1) << "a width that is no multiple";
  EXPECT_EQ(ImageList_Add(list, bitmap(104), nullptr), -1) << "an 8-bit picture";
  EXPECT_EQ(ImageList_Add(list, bitmap(101), bitmap(104)), -1) << "an 8-bit mask";
  EXPECT_EQ(imageCount(list), 0u);
  ImageList_Destroy(list);
  ImageList_Destroy(wide);
  // A zero width is refused at creation.
  EXPECT_EQ(ImageList_Create(0, 2, 0, 1, 0), nullptr);
}

TEST_F(ImageLists, TestsCanMakeThemFail) {
  HostControl::SetImageListFailures(true, false);
  EXPECT_EQ(ImageList_Create(2, 2, ILC_COLOR24, 1, 0), nullptr);
  HostControl::SetImageListFailures(false, true);
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24, 1, 0);
  ASSERT_NE(list, nullptr);
  // failAdd refuses even a bitmap that fits, and nothing is appended.
  EXPECT_EQ(ImageList_Add(list, bitmap(101), bitmap(102)), -1);
  EXPECT_EQ(imageCount(list), 0u);
  HostControl::SetImageListFailures(false, false);
  EXPECT_EQ(ImageList_Add(list, bitmap(101), bitmap(102)), 0);
  ImageList_Destroy(list);
}

}  // namespace
