// The host's directory of plug-in classes: the class descriptors that libraries contributed.
#pragma once

#include "host/class_desc.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class ClassDirectory {
 public:
  static ClassDirectory& Instance();

  // Adds a class with the file name of the library that brought it (empty for the host's own); a second class
  // with the same super class and class id is refused (false).
  bool Add(ClassDesc* desc, const std::string& library = std::string());
  void Remove(ClassDesc* desc);
  ClassDesc* Find(SClass_ID superClassId, const Class_ID& classId);
  std::vector<ClassDesc*> Classes();
  // The library file name given when the class was added; empty when none or the class is not known.
  std::string LibraryOf(ClassDesc* desc);

 private:
  std::mutex lock;
  std::vector<ClassDesc*> classes;
  std::map<ClassDesc*, std::string> libraries;
};
