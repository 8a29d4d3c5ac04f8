// The undo hold: what changes while a hold is open is kept so that it can be undone together. Holds nest:
// cancelling one undoes what was kept since it began; accepting an inner one hands its changes to the one around
// it, and accepting the outermost one makes them one undo step.
#pragma once

#include <memory>
#include <vector>

#include "win/types.h"

// One kept change.
class RestoreObj {
 public:
  virtual ~RestoreObj() = default;
  // Undoes the change.
  virtual void Restore(int isUndo) = 0;
  virtual void Redo() = 0;
};

class Hold {
 public:
  void Begin() { levels_.emplace_back(); }
  // Whether a hold is open and not suspended: changes should be put.
  int Holding() const { return levels_.empty() || suspended_ > 0 ? 0 : 1; }
  // Keeps a change (owned from now on); without an open hold, or while suspended, it is dropped.
  void Put(RestoreObj* change);
  // Keeps what changes out of the hold until the matching Resume (changes that an undo brings back by
  // itself); suspensions nest.
  void Suspend() { ++suspended_; }
  void Resume() {
    if (suspended_ > 0)
      --suspended_;
  }
  // Ends the innermost hold keeping its changes; the outermost becomes the undo step `name`.
  void Accept(const char* name);
  // Ends the innermost hold undoing its changes, the latest first. Nothing without an open hold.
  void Cancel();

 private:
  std::vector<std::vector<std::unique_ptr<RestoreObj>>> levels_;
  int suspended_ = 0;
};

// The host's one hold (user-interface thread only).
extern Hold theHold;
