// Command modes: the host hands the mouse in its viewports to the mode on top of its command-mode stack (for
// example the creation of a light) until that mode is removed.
#pragma once

#include "host/viewport.h"
#include "win/types.h"

// A command mode's handler of the viewports' mouse messages: TRUE to go on, FALSE when its action is done.
class MouseCallBack {
 public:
  virtual ~MouseCallBack() = default;
  virtual int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) = 0;
};

class ChangeForegroundCallback;
// The foreground-change callback value of the modes that change the selection.
#define CHANGE_FG_SELECTED reinterpret_cast<ChangeForegroundCallback*>(1)
// The class of modes that create objects.
#define CREATE_COMMAND 9

class CommandMode {
 public:
  virtual ~CommandMode() = default;
  virtual int Class() = 0;
  virtual int SuperVal() { return 0; }
  virtual int ID() = 0;
  // The mouse handler and the most points one action takes.
  virtual MouseCallBack* MouseProc(int* numPoints) = 0;
  virtual ChangeForegroundCallback* ChangeFGProc() = 0;
  // Whether the viewports' foreground must be redrawn when this mode follows oldMode.
  virtual BOOL ChangeFG(CommandMode* oldMode) = 0;
  virtual void EnterMode() = 0;
  virtual void ExitMode() = 0;
};
