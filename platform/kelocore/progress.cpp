// The progress object's log lines.
#include "kelocore/progress.h"

#include <cstdarg>

#include "kelocore/log.h"

namespace KUtils {

void KeloProgress::log(int verbosity, const char* format, ...) {
  // The log pointer is loaded once, so the check and the print use the same value; with no log
  // set, the message is dropped.
  KeloLog* log = log_.load();
  if (!log)
    return;
  va_list args;
  va_start(args, format);
  log->printLevelV(verbosity, format, args);
  va_end(args);
}

void KeloProgress::openGroup() {
  // Without a log, opening or closing a group does nothing.
  if (KeloLog* log = log_.load())
    log->openGroup();
}

void KeloProgress::closeGroup() {
  if (KeloLog* log = log_.load())
    log->closeGroup();
}

}  // namespace KUtils
