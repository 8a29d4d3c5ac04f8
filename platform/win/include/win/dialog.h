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
typedef DLGTEMPLATE* LPDLGTEMPLATE;
