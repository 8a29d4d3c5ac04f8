// The class table of a scene file: the classes its objects need (a parameter block needs its owner's), each with
// its name and the file name of the library that brought it, so that a host without that library can say which
// class and which library are missing.
#pragma once

#include "host/class_id.h"
#include "host/iosave.h"
#include "host/reference.h"

#include <cstdint>
#include <string>
#include <vector>

class SceneClassTable {
 public:
  // Writes the classes of the objects, each once, in the order of the objects, into the open chunk.
  static IOResult Write(ISave& save, const std::vector<ReferenceTarget*>& objects);
  // Reads a table that Write wrote (the open chunk); IO_ERROR when it is damaged.
  IOResult Read(ILoad& load);

  // Names a class that no loaded library offers, with what the table tells of it.
  std::string MissingClassMessage(SClass_ID superClassId, const Class_ID& classId) const;

 private:
  struct Entry {
    std::uint32_t identity[3] = {0, 0, 0};  // super class id, class id
    std::string name, library;
  };
  static IOResult ReadEntry(ILoad& load, Entry& entry);

  std::vector<Entry> entries;
};
