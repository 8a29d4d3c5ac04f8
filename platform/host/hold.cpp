/*
 * Keeps undo holds as a stack of levels, each owning its changes. Put stores a change in the
 * innermost level while Holding(). Accept moves a level's changes into the level below, or at the
 * outermost level records a named undo step. Cancel undoes the innermost level's changes, newest
 * first. Step names are kept in a lock-guarded list that HostControl::UndoSteps returns as a copy.
 */
#include "host/hold.h"

#include <mutex>
#include <string>

#include "host/macro_recorder.h"
#include "hostsdk_control.h"

Hold theHold;

namespace {

MacroRecorder recorder;

struct UndoStepNames {
  std::mutex lock;
  std::vector<std::string> names;
};
UndoStepNames& undoSteps() {
  static UndoStepNames steps;
  return steps;
}

}  // namespace

MacroRecorder* macroRecorder = &recorder;

void Hold::Put(RestoreObj* change) {
  // The change is owned at once, so one offered while Holding() is false is deleted at return
  // instead of kept.
  std::unique_ptr<RestoreObj> kept(change);
  if (Holding())
    levels_.back().push_back(std::move(kept));
}

void Hold::Accept(const char* name) {
  if (levels_.empty())
    return;
  // The level is moved out before it is popped.
  std::vector<std::unique_ptr<RestoreObj>> changes = std::move(levels_.back());
  levels_.pop_back();
  if (!levels_.empty()) {
    for (auto& change : changes)
      levels_.back().push_back(std::move(change));
    return;
  }
  UndoStepNames& steps = undoSteps();
  std::lock_guard<std::mutex> guard(steps.lock);
  // A null name is recorded as an empty string.
  steps.names.push_back(name ? name : "");
}

void Hold::Cancel() {
  if (levels_.empty())
    return;
  std::vector<std::unique_ptr<RestoreObj>> changes = std::move(levels_.back());
  levels_.pop_back();
  // Changes are undone in reverse, latest first, and all of them are destroyed when changes goes
  // out of scope.
  for (auto change = changes.rbegin(); change != changes.rend(); ++change)
    (*change)->Restore(TRUE);
}

namespace HostControl {

std::vector<std::string> UndoSteps() {
  UndoStepNames& steps = undoSteps();
  std::lock_guard<std::mutex> guard(steps.lock);
  // A copy is returned so callers can read it without the lock.
  return steps.names;
}

}  // namespace HostControl
