// Messages to a dialog's controls. Headless: a drop-down list keeps the items it is given, for tests to read
// (HostControl::ListItems).
#pragma once

#include "win/types.h"

typedef LONG_PTR LRESULT;

#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_RESETCONTENT 0x014B
#define CB_SETITEMDATA 0x0151

// CB_RESETCONTENT empties the list; CB_ADDSTRING appends the text lParam points to and answers its index;
// CB_SETITEMDATA gives item wParam the data lParam. CB_ERR for an item that does not exist or another message.
LRESULT SendDlgItemMessageA(HWND dialog, int controlId, UINT message, WPARAM wParam, LPARAM lParam);
// A control's text (a button's caption); recorded (HostControl::DialogItemText).
BOOL SetDlgItemTextA(HWND dialog, int controlId, LPCSTR text);
#define SetDlgItemText SetDlgItemTextA
