/*
 * Drives the headless drop-down and text stores through the Windows-style calls and reads them
 * back through HostControl, checking that items and texts stay separate per dialog and control and
 * that a reset or forgetting a dialog empties them.
 */
#include "win/controls.h"

#include <gtest/gtest.h>

#include "hostsdk_control.h"

namespace {

TEST(DropDownList, KeepsItsItemsPerDialogAndControl) {
  // The handles are arbitrary values used only as keys; nothing dereferences them.
  HWND dialog = reinterpret_cast<HWND>(0x10), other = reinterpret_cast<HWND>(0x20);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), 0);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), 1);
  EXPECT_EQ(SendDlgItemMessageA(dialog, 5, CB_SETITEMDATA, 1, 42), 0);
  // Index 2 is one past the two items, so the call fails.
  EXPECT_EQ(SendDlgItemMessageA(dialog, 5, CB_SETITEMDATA, 2, 42), CB_ERR) << "no third item";
  SendDlgItemMessageA(other, 5, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("elsewhere"));
  const auto items = HostControl::ListItems(dialog, 5);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].text, "two");
  EXPECT_EQ(items[1].data, 42);
  EXPECT_TRUE(HostControl::ListItems(dialog, 6).empty());
  SendDlgItemMessageA(dialog, 5, CB_RESETCONTENT, 0, 0);
  EXPECT_TRUE(HostControl::ListItems(dialog, 5).empty());
  HostControl::ForgetDialog(other);
  EXPECT_TRUE(HostControl::ListItems(other, 5).empty());
}

TEST(DialogItemText, KeepsTheLastTextPerControlUntilTheDialogIsForgotten) {
  HWND dialog = reinterpret_cast<HWND>(0x30);
  EXPECT_EQ(HostControl::DialogItemText(dialog, 7), "");
  EXPECT_TRUE(SetDlgItemTextA(dialog, 7, "first"));
  SetDlgItemTextA(dialog, 7, "second");
  // A null text is stored as empty.
  SetDlgItemTextA(dialog, 8, nullptr);
  EXPECT_EQ(HostControl::DialogItemText(dialog, 7), "second");
  EXPECT_EQ(HostControl::DialogItemText(dialog, 8), "");
  HostControl::ForgetDialog(dialog);
  EXPECT_EQ(HostControl::DialogItemText(dialog, 7), "");
}

}  // namespace
