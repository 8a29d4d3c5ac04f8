// The registry of function-published interfaces.
#include "host/class_desc.h"
#include "host/interfaces.h"
#include "host/paramblock_desc.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// Every descriptor that loaded successfully, in registration order; it does not own them. Each
// access below takes the lock first.
struct Registry {
  std::mutex lock;
  std::vector<FPInterfaceDesc*> interfaces;
};

// A function-local static is built on first call, so descriptors loaded during static
// initialisation of other files still find a constructed registry.
Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

// Unregisters the descriptor so later lookups cannot return it; erase-remove drops every entry
// equal to this, and none if it was never registered.
FPInterfaceDesc::~FPInterfaceDesc() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> guard(reg.lock);
  reg.interfaces.erase(std::remove(reg.interfaces.begin(), reg.interfaces.end(), this), reg.interfaces.end());
}

void FPInterfaceDesc::LoadDescriptorArgs(Interface_ID interfaceId, const MCHAR* name, int description,
                                         ClassDesc* descOwner, USHORT descFlags,
                                         const std::vector<DeclarationArg>& functions) {
  id = interfaceId;
  internalName = name;
  descriptionId = description;
  owner = descOwner;
  flags = descFlags;
  // No functions are published here: the list is the end tag and nothing else.
  if (functions.size() != 1 || functions[0].kind != DeclarationArg::Integer || functions[0].word() != p_end) {
    // A refused descriptor keeps the fields stored above but is not registered, and loaded stays
    // false.
    std::fprintf(stderr, "FPInterfaceDesc \"%s\": refused, the function list must be the end tag alone\n",
                 internalName.data());
    return;
  }
  Registry& reg = registry();
  std::lock_guard<std::mutex> guard(reg.lock);
  // The check keeps one entry when the same descriptor loads twice.
  if (std::find(reg.interfaces.begin(), reg.interfaces.end(), this) == reg.interfaces.end())
    reg.interfaces.push_back(this);
  loaded = true;
}

// Answers the first registered descriptor with the id; a null owner matches any owner. Null when
// none matches.
FPInterfaceDesc* FindRegisteredInterface(Interface_ID id, const ClassDesc* owner) {
  Registry& reg = registry();
  std::lock_guard<std::mutex> guard(reg.lock);
  for (FPInterfaceDesc* desc : reg.interfaces)
    if (desc->GetID() == id && (owner == nullptr || desc->Owner() == owner)) return desc;
  return nullptr;
}

std::vector<FPInterfaceDesc*> RegisteredInterfaces() {
  Registry& reg = registry();
  std::lock_guard<std::mutex> guard(reg.lock);
  // Returns a copy taken under the lock, so callers iterate without holding it.
  return reg.interfaces;
}
