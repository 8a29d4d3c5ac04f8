// Text for the user: debugger output and message boxes.
#pragma once

#include "win/types.h"

void OutputDebugStringA(LPCSTR text);
#define OutputDebugString OutputDebugStringA

#define MB_YESNO 0x4u
#define MB_ICONQUESTION 0x20u
#define IDOK 1
#define IDYES 6
#define IDNO 7

// Answers the button the user pressed; here the answer that the host (or a test) has set.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBox MessageBoxA
