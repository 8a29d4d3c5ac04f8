// Class descriptors: their interfaces, parameter-block descriptors and automatic blocks.
#include "host/class_desc.h"
#include "host/interfaces.h"
#include "host/paramblock.h"

#include "hostsdk_control.h"
#include "host_records.h"

#include <algorithm>
#include <cstdio>

// Looks up the interface in the shared registry by ID, keyed by this descriptor, so it finds only
// interfaces registered against this descriptor. An ID that nothing registered gives null.
BaseInterface* ClassDesc::GetInterface(Interface_ID id) { return FindRegisteredInterface(id, this); }

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) {
  // An index that is negative or not below the count gives null instead of reading out of range.
  // The cast to size_t runs only after both bounds have passed.
  return i >= 0 && i < NumParamBlockDescs() ? blockDescs[static_cast<size_t>(i)] : nullptr;
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDescByID(BlockID id) {
  // The first descriptor whose ID matches wins. Entries are dereferenced without a null check,
  // which works because AddParamBlockDesc never stores null.
  for (ParamBlockDesc2* desc : blockDescs)
    if (desc->ID == id) return desc;
  return nullptr;
}

void ClassDesc2::AddParamBlockDesc(ParamBlockDesc2* desc) {
  // Null and already-listed pointers are ignored, so each descriptor appears once, at the position
  // where it was first added.
  if (desc && std::find(blockDescs.begin(), blockDescs.end(), desc) == blockDescs.end()) blockDescs.push_back(desc);
}

void ClassDesc2::RemoveParamBlockDesc(ParamBlockDesc2* desc) {
  // Erase-remove drops every copy of the pointer. A pointer that is not listed leaves the list
  // unchanged.
  blockDescs.erase(std::remove(blockDescs.begin(), blockDescs.end(), desc), blockDescs.end());
}

void ClassDesc2::MakeAutoParamBlocks(ReferenceMaker* owner) {
  if (owner == nullptr) return;
  for (ParamBlockDesc2* desc : blockDescs) {
    // Only descriptors flagged for automatic construction get a block. The others are left for the
    // owner to build.
    if ((desc->flags & P_AUTO_CONSTRUCT) == 0) continue;
    if (!desc->IsValid()) {
      // A refused descriptor is reported with its name and the reason it gives, then skipped. The
      // remaining descriptors still get their blocks.
      std::fprintf(stderr, "MakeAutoParamBlocks: descriptor \"%s\" was refused (%s); no block is made\n",
                   desc->int_name.c_str(), desc->Error().c_str());
      continue;
    }
    // The new block is installed under the descriptor's reference number and replaces whatever the
    // owner held there.
    owner->ReplaceReference(desc->ref_no, CreateParameterBlock2(desc, owner));
  }
}

void ClassDesc2::Reset(ReferenceTarget* object, BOOL updateUI, BOOL callSetHandlers) {
  if (object == nullptr) return;
  for (ParamBlockDesc2* desc : blockDescs) {
    if ((desc->flags & P_AUTO_CONSTRUCT) == 0) continue;
    // The dynamic_cast skips a reference slot that is empty or holds something other than a
    // parameter block.
    if (auto* block = dynamic_cast<IParamBlock2*>(object->GetReference(desc->ref_no)))
      block->ResetAll(updateUI, callSetHandlers);
  }
}

void ClassDesc2::InvalidateUI(ParamBlockDesc2* desc, ParamID id, int tabIndex) {
  HostRecords& records = hostRecords();
  // The records are shared with other threads, so the append happens under their lock.
  std::lock_guard<std::mutex> guard(records.lock);
  records.invalidateUI.push_back({this, desc, id, tabIndex});
}
