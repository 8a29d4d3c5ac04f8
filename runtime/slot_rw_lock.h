// A reader/writer lock with one slot per worker thread: a read lock touches only the reader's own slot.
#pragma once

#include "runtime/aligned_array.h"
#include "runtime/critical_section.h"

namespace KUtils {

// Each thread passes its own slot index (its index in the renderer's thread manager). A writer holds every other
// slot until its last unlockWrite; its own slot stays free, so it may read while it writes. Operations on a slot
// outside 0 .. numSlots - 1 do nothing and answer false.
class SlotRWLock {
 public:
  SlotRWLock();
  SlotRWLock(const SlotRWLock&) = delete;
  SlotRWLock& operator=(const SlotRWLock&) = delete;
  ~SlotRWLock() = default;

  // Replaces the slots by `count` fresh ones; only while no thread uses the lock. False, leaving no slots, when
  // memory runs out.
  bool setNumSlots(int count);
  int numSlots() const { return slots_.count(); }

  bool lockRead(int slot);
  bool unlockRead(int slot);
  bool lockWrite(int slot);
  bool unlockWrite(int slot);

  // Read locks held on the slot (0 for a slot outside the lock); only while no other thread changes them.
  int readers(int slot) const;
  int writeDepth() const { return writeDepth_; }

 private:
  // One thread's slot, alone in its span of the array.
  struct Slot {
    Slot() : lock(CriticalSection::initSpin) {}
    CriticalSection lock;
    int readers = 0;
    int savedReaders = 0;
  };

  CriticalSection lock_;
  int writeDepth_ = 0;
  int writerSlot_ = -1;
  AlignedArray<Slot> slots_;
};

}  // namespace KUtils
