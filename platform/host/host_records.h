// What the headless host records for tests instead of showing it (HostControl reads it).
#pragma once

#include "hostsdk_control.h"

#include <mutex>
#include <vector>

struct HostRecords {
  std::mutex lock;
  std::vector<HostControl::InvalidateUICall> invalidateUI;
  std::vector<HostControl::Rollout> rollouts;
  int customControlsCalls = 0;
  std::vector<HostControl::ExclusionDialogCall> exclusionDialogs;
  std::vector<TimeValue> redraws;
};

HostRecords& hostRecords();
