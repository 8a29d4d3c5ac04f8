// The host's records and their reading through the control interface.
#include "host_records.h"

#include "host/custom_controls.h"

// Built on the first call and shared by the recording functions and every HostControl reader
// below. Each of them holds records.lock for all of its access.
HostRecords& hostRecords() {
  static HostRecords records;
  return records;
}

// Counts the calls, and the module handle is ignored.
void InitCustomControls(HINSTANCE) {
  HostRecords& records = hostRecords();
  std::lock_guard<std::mutex> guard(records.lock);
  ++records.customControlsCalls;
}

namespace HostControl {

int InitCustomControlsCalls() {
  HostRecords& records = hostRecords();
  std::lock_guard<std::mutex> guard(records.lock);
  return records.customControlsCalls;
}

// Returns a copy taken under the lock, so the caller can go through it while other threads keep
// recording.
std::vector<InvalidateUICall> InvalidateUICalls() {
  HostRecords& records = hostRecords();
  std::lock_guard<std::mutex> guard(records.lock);
  return records.invalidateUI;
}

std::vector<Rollout> Rollouts() {
  HostRecords& records = hostRecords();
  std::lock_guard<std::mutex> guard(records.lock);
  return records.rollouts;
}

std::vector<ExclusionDialogCall> ExclusionDialogCalls() {
  HostRecords& records = hostRecords();
  std::lock_guard<std::mutex> guard(records.lock);
  return records.exclusionDialogs;
}

std::vector<TimeValue> Redraws() {
  HostRecords& records = hostRecords();
  std::lock_guard<std::mutex> guard(records.lock);
  return records.redraws;
}

// Empties the four call lists but leaves customControlsCalls as it is, so InitCustomControlsCalls
// keeps counting across clears.
void ClearRecords() {
  HostRecords& records = hostRecords();
  std::lock_guard<std::mutex> guard(records.lock);
  records.invalidateUI.clear();
  records.rollouts.clear();
  records.exclusionDialogs.clear();
  records.redraws.clear();
}

}  // namespace HostControl
