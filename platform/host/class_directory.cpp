// The class directory.
#include "host/class_directory.h"

#include <algorithm>

ClassDirectory& ClassDirectory::Instance() {
  // The directory is a function-local static, built on first use; the language initialises it once
  // even when the first calls come concurrently.
  static ClassDirectory directory;
  return directory;
}

bool ClassDirectory::Add(ClassDesc* desc, const std::string& library) {
  if (desc == nullptr) return false;
  // The IDs are read through the descriptor before the lock is taken.
  const SClass_ID superClassId = desc->SuperClassID();
  const Class_ID classId = desc->ClassID();
  std::lock_guard<std::mutex> guard(lock);
  for (ClassDesc* known : classes)
    if (known == desc || (known->SuperClassID() == superClassId && known->ClassID() == classId)) return false;
  classes.push_back(desc);
  // An empty library name is not stored, and LibraryOf answers an empty string for it either way.
  if (!library.empty()) libraries[desc] = library;
  return true;
}

void ClassDirectory::Remove(ClassDesc* desc) {
  std::lock_guard<std::mutex> guard(lock);
  // Remove also forgets the library. Removing a pointer that is not listed does nothing.
  classes.erase(std::remove(classes.begin(), classes.end(), desc), classes.end());
  libraries.erase(desc);
}

ClassDesc* ClassDirectory::Find(SClass_ID superClassId, const Class_ID& classId) {
  std::lock_guard<std::mutex> guard(lock);
  for (ClassDesc* desc : classes)
    if (desc->SuperClassID() == superClassId && desc->ClassID() == classId) return desc;
  return nullptr;
}

std::vector<ClassDesc*> ClassDirectory::Classes() {
  std::lock_guard<std::mutex> guard(lock);
  // Returns a copy, so callers can walk the list without holding the lock while other threads add
  // or remove classes.
  return classes;
}

std::string ClassDirectory::LibraryOf(ClassDesc* desc) {
  std::lock_guard<std::mutex> guard(lock);
  const auto found = libraries.find(desc);
  return found == libraries.end() ? std::string() : found->second;
}
