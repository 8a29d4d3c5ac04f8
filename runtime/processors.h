// The number of processors the operating system reports.
#pragma once

namespace KUtils {

// Read from the system on the first call and kept; at least 1. Safe to call from static initialisers.
int getNumProcessors();

}  // namespace KUtils
