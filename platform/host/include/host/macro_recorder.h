// The macro recorder turns what the user does into script. Headless: it only keeps what it was asked.
#pragma once

#include <mutex>
#include <string>
#include <vector>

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

  // A parameter set while the recorder is enabled becomes a line of script; the recorder keeps the parameter's
  // name in its place.
  void RecordParameterSet(const std::string& name) {
    if (!Enabled())
      return;
    std::lock_guard<std::mutex> guard(lock_);
    parameterSets_.push_back(name);
  }
  std::vector<std::string> RecordedParameterSets() const {
    std::lock_guard<std::mutex> guard(lock_);
    return parameterSets_;
  }

  int ScriptsEmitted() const { return scriptsEmitted_; }
  int Cancels() const { return cancels_; }

 private:
  int disabled_ = 0;
  int scriptsEmitted_ = 0;
  int cancels_ = 0;
  mutable std::mutex lock_;
  std::vector<std::string> parameterSets_;
};

extern MacroRecorder* macroRecorder;
