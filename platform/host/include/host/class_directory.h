// The host's directory of plug-in classes: the class descriptors that libraries contributed.
#pragma once

#include "host/class_desc.h"

#include <mutex>
#include <vector>

class ClassDirectory {
 public:
  static ClassDirectory& Instance();

  // Adds a class; a second class with the same super class and class id is refused (false).
  bool Add(ClassDesc* desc);
  void Remove(ClassDesc* desc);
  ClassDesc* Find(SClass_ID superClassId, const Class_ID& classId);
  std::vector<ClassDesc*> Classes();

 private:
  std::mutex lock;
  std::vector<ClassDesc*> classes;
};
