// Saving and loading whole objects: root objects with everything they reference.
//
// A table of the classes the objects need (a parameter block needs its owner's class) comes first, each class with
// its name and the file name of the library that brought it, so that loading without that library can say which
// one is missing. Each object is stored once, after the objects it references (so references always point back):
// its super class and class id, its own Save data, then its references by object number. Loading
// recreates each object through the class directory (Create(TRUE), then Load), parameter blocks
// through their descriptors, and then installs the references with ReplaceReference.
#pragma once

#include "host/reference.h"

#include <memory>
#include <string>
#include <vector>

struct DeleteThisDeleter {
  void operator()(ReferenceTarget* target) const {
    if (target) target->DeleteThis();
  }
};
using SceneObject = std::unique_ptr<ReferenceTarget, DeleteThisDeleter>;

// Writes the roots to `path`. A root must not also be referenced by another saved object.
// `error` (when given) says what went wrong.
IOResult SaveScene(const std::string& path, const std::vector<ReferenceTarget*>& roots, std::string* error = nullptr);

// Reads the roots saved by SaveScene; on IO_ERROR `roots` is empty and `error` says why.
IOResult LoadScene(const std::string& path, std::vector<SceneObject>& roots, std::string* error = nullptr);
IOResult LoadScene(ILoad& load, std::vector<SceneObject>& roots, std::string* error = nullptr);
