#include "runtime/slot_rw_lock.h"

namespace KUtils {

SlotRWLock::SlotRWLock() : lock_(CriticalSection::initSpin) {}

bool SlotRWLock::setNumSlots(int count) { return slots_.create(count); }

int SlotRWLock::readers(int slot) const {
  const Slot* own = slots_.at(slot);
  return own ? own->readers : 0;
}

bool SlotRWLock::lockRead(int slot) {
  Slot* own = slots_.at(slot);
  if (!own)
    return false;
  SpinLockGuard guard(own->lock);
  ++own->readers;
  return true;
}

bool SlotRWLock::unlockRead(int slot) {
  Slot* own = slots_.at(slot);
  if (!own)
    return false;
  SpinLockGuard guard(own->lock);
  --own->readers;
  return true;
}

bool SlotRWLock::lockWrite(int slot) {
  Slot* own = slots_.at(slot);
  if (!own)
    return false;
  // The writer's own read locks must not keep it out: park them (only this thread changes its own count).
  const int ownReaders = own->readers;
  {
    SpinLockGuard guard(own->lock);
    own->readers = 0;
  }
  spinLock(lock_);
  if (writerSlot_ == slot) {
    // Nested: `lock_` is now entered once more, left again by the matching unlockWrite.
    ++writeDepth_;
    return true;
  }
  own->savedReaders = ownReaders;
  // Hold every other slot once its readers have left, so that new readers wait on it.
  for (int other = 0; other < slots_.count(); ++other) {
    if (other == slot)
      continue;
    Slot& held = slots_[other];
    spinLock(held.lock);
    while (held.readers != 0) {
      held.lock.leave();
      Sleep(0);
      spinLock(held.lock);
    }
  }
  ++writeDepth_;
  writerSlot_ = slot;
  return true;
}

bool SlotRWLock::unlockWrite(int slot) {
  Slot* own = slots_.at(slot);
  if (!own)
    return false;
  if (--writeDepth_ == 0) {
    writerSlot_ = -1;
    own->readers = own->savedReaders;
    for (int other = 0; other < slots_.count(); ++other) {
      if (other != slot)
        slots_[other].lock.leave();
    }
  }
  lock_.leave();
  return true;
}

}  // namespace KUtils
