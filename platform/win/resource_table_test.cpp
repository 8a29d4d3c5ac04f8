/*
 * Tests the resource table defined in this binary: strings cut to fit a buffer, bitmaps by integer
 * id, and dialogs. Each lookup is keyed by the module handle that ModuleOfAddress finds for the
 * table's own address.
 */
#include "win/resource_table.h"
#include "windows.h"

#include <gtest/gtest.h>

namespace {

const BYTE pixels[] = {1, 2, 3, 4, 5, 6};
// This table is built during static initialisation, so it is registered under this binary's module
// before any test runs. The dialog's third item names bitmap 101 of the same table.
ResourceTable resources({{1, "Base layer"}, {9, "Triplanar from Object XYZ"}}, {{101, 2, 1, pixels}},
                        {{120, {0, 0, 3, 0, 0, 212, 140}, "MS Shell Dlg", 8,
                          {{"STATIC", -1, "Mode"},
                           {"COMBOBOX", 7, ""},
                           {"STATIC", -1, "", 0, 6, 211, 31, SS_BITMAP | SS_SUNKEN, 101}}}});

TEST(Resources, StringsOfTheModule) {
  HINSTANCE module = ModuleOfAddress(&resources);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(resources.Module(), module);
  struct Case {
    UINT id;
    int bufferMax;
    int expectedLength;
    const char* expected;
  };
  // With bufferMax 5, only 4 characters fit before the terminator, so "Base layer" becomes "Base".
  // With bufferMax 1, only the terminator fits. An unknown id still leaves an empty string,
  // because LoadStringA writes the terminator before the lookup.
  const Case cases[] = {
      {1, 64, 10, "Base layer"},
      {9, 64, 25, "Triplanar from Object XYZ"},
      {1, 5, 4, "Base"},  // cut to the buffer, terminated
      {1, 1, 0, ""},
      {2, 64, 0, ""},  // no such string
  };
  for (const Case& c : cases) {
    char buffer[64] = "untouched";
    EXPECT_EQ(LoadStringA(module, c.id, buffer, c.bufferMax), c.expectedLength) << c.id << "/" << c.bufferMax;
    EXPECT_STREQ(buffer, c.expected);
  }
  char buffer[8];
  // A zero size and a null buffer both return 0 before any lookup; an address in no registered
  // module finds no table.
  EXPECT_EQ(LoadStringA(module, 1, buffer, 0), 0);
  EXPECT_EQ(LoadStringA(module, 1, nullptr, 8), 0);
  EXPECT_EQ(LoadStringA(reinterpret_cast<HINSTANCE>(0x10), 1, buffer, 8), 0) << "an unknown module";
}

TEST(Resources, BitmapsOfTheModule) {
  HINSTANCE module = ModuleOfAddress(&resources);
  HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(101));
  ASSERT_NE(bitmap, nullptr);
  // The same pointer each time, because the handle is the table entry itself.
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(101)), bitmap) << "the same resource each time";
  EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(102)), nullptr);
  // A pointer with any bit above the low 16 set counts as a name, and LoadBitmapA refuses names.
  EXPECT_EQ(LoadBitmapA(module, "named"), nullptr) << "only integer ids";
  EXPECT_TRUE(DeleteObject(bitmap));
}

}  // namespace

TEST(Resources, DialogsOfTheModule) {
  HINSTANCE module = ModuleOfAddress(&resources);
  const ResourceDialog* dialog = FindDialogResource(module, 120);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->header.cx, 212);
  EXPECT_EQ(dialog->header.cy, 140);
  ASSERT_EQ(dialog->items.size(), 3u);
  EXPECT_STREQ(dialog->items[0].text, "Mode");
  EXPECT_EQ(dialog->items[1].id, 7);
  // A picture control: its place, its style and the bitmap it shows.
  const ResourceDialogItem& picture = dialog->items[2];
  EXPECT_EQ(picture.y, 6);
  EXPECT_EQ(picture.cx, 211);
  EXPECT_EQ(picture.cy, 31);
  EXPECT_EQ(picture.style, DWORD(SS_BITMAP | SS_SUNKEN));
  EXPECT_EQ(picture.bitmap, 101u);
  // An unknown dialog id and an unregistered module both give null.
  EXPECT_EQ(FindDialogResource(module, 121), nullptr);
  EXPECT_EQ(FindDialogResource(reinterpret_cast<HINSTANCE>(0x10), 120), nullptr);
}
