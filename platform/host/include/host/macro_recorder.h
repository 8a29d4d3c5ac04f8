// The macro recorder turns what the user does into script. Headless: it only keeps what it was asked.
#pragma once

#include "win/types.h"

class MacroRecorder {
 public:
  // Disabling nests: each Disable wants its Enable.
  void Disable() { ++disabled_; }
  void Enable() {
    if (disabled_ > 0)
      --disabled_;
  }
  BOOL Enabled() const { return disabled_ == 0; }
  // Writes the script of the pending action, or drops it.
  void EmitScript() { ++scriptsEmitted_; }
  void Cancel() { ++cancels_; }

  int ScriptsEmitted() const { return scriptsEmitted_; }
  int Cancels() const { return cancels_; }

 private:
  int disabled_ = 0;
  int scriptsEmitted_ = 0;
  int cancels_ = 0;
};

extern MacroRecorder* macroRecorder;
