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

// Control styles a dialog resource gives: right-aligned static text, a picture with a sunken edge, a check box.
#define SS_RIGHT 0x0002
#define SS_BITMAP 0x000E
#define SS_SUNKEN 0x1000
#define BS_AUTOCHECKBOX 0x0003

// Messages a dialog procedure receives: the dialog's start and a control's command.
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
