/*
 * Hands out runs of consecutive face groups and frees them all at once, each call holding the spin
 * lock. A run either fits in the last slot's remaining room or gets a fresh chunk that spans as
 * many slots as it needs, and its index is the slot number times kChunkGroups plus the offset.
 */
#include "vectordispl/sd_face_groups.h"

#include <cstdint>

#include "runtime/sequence.h"

namespace KUtils {

SDFaceGroup* SDFaceGroupStore::newRunLocked(int count, uint32_t& index) {
  SpinLockGuard guard(lock_);
  const uint32_t wanted = uint32_t(count);
  if (!slots_.empty() && room_ - used_ >= wanted) {
    index = uint32_t(slots_.size() - 1) * kChunkGroups + used_;
    SDFaceGroup* run = slots_.back() + used_;
    used_ += wanted;
    return run;
  }
  const size_t slotCount = (wanted + kChunkGroups - 1) / kChunkGroups;
  // A store past its indices is as full as one without memory.
  if ((slots_.size() + slotCount) * kChunkGroups > kIndexLimit) throw _SequenceBlock<SDFaceGroup>::outOfMemory;
  // Reserving first means the pushes after the allocation cannot throw, so an allocated chunk is
  // never lost.
  chunks_.reserve(chunks_.size() + 1);
  slots_.reserve(slots_.size() + slotCount);
  // A small tree's groups fit in less than a large page.
  const bool small = slots_.empty() && wanted <= kFirstChunkGroups;
  const size_t bytes = small ? kFirstChunkGroups * sizeof(SDFaceGroup) : slotCount * largePageBytes;
  auto* first = static_cast<SDFaceGroup*>(allocateZeroedChunk(bytes));
  if (!first) throw _SequenceBlock<SDFaceGroup>::outOfMemory;
  chunks_.emplace_back(first);
  bytes_ += (long long)bytes;
  index = uint32_t(slots_.size()) * kChunkGroups;
  for (size_t s = 0; s < slotCount; ++s) slots_.push_back(first + s * kChunkGroups);
  // A run of kChunkGroups + 5 groups takes two slots and leaves used_ at 5 in the last one.
  used_ = wanted - uint32_t(slotCount - 1) * kChunkGroups;
  room_ = small ? kFirstChunkGroups : kChunkGroups;
  return first;
}

void SDFaceGroupStore::freeAllLocked() {
  SpinLockGuard guard(lock_);
  slots_.clear();
  chunks_.clear();
  used_ = room_ = 0;
  bytes_ = 0;
}

long long SDFaceGroupStore::bytesLocked() {
  SpinLockGuard guard(lock_);
  return bytes_;
}

}  // namespace KUtils
