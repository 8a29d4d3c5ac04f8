// Dialog templates: the header of a laid-out dialog that a roll-out is built on.
#pragma once

#include "win/types.h"

struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;  // number of controls
  short x;
  short y;
  short cx;
  short cy;
};

// Messages a dialog procedure receives: the dialog's start and a control's command.
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
