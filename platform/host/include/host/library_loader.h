// Loading plug-in libraries the way the host does: load, start (DllMain with process attach), check
// the version, read the classes and the description, and register the classes in the class directory.
#pragma once

#include "host/class_desc.h"

#include <memory>
#include <string>
#include <vector>

// The host's SDK version: release 9000, API 21, revision 0. Libraries must answer it from LibVersion.
constexpr ULONG kHostSdkVersion = 0x23281500u;

struct PluginLibrary {
  std::string path;
  std::string description;
  ULONG version = 0;
  HINSTANCE module = nullptr;
  std::vector<ClassDesc*> classes;
};

class LibraryLoader {
 public:
  LibraryLoader();
  LibraryLoader(const LibraryLoader&) = delete;
  LibraryLoader& operator=(const LibraryLoader&) = delete;
  // Unregisters the classes and unloads the libraries, newest first. Objects made from them must be
  // gone by then.
  ~LibraryLoader();

  // Loads one library; null and a clear message in `error` when it cannot be loaded, lacks an export,
  // answers another version, or fails to start. A skipped library is unloaded again.
  const PluginLibrary* Load(const std::string& path, std::string& error);
  // Loads every "*.so" of a folder in name order; answers the messages of the libraries skipped.
  std::vector<std::string> LoadFolder(const std::string& folder);

  const std::vector<std::unique_ptr<PluginLibrary>>& Libraries() const { return libraries; }

 private:
  struct Handle;
  std::vector<std::unique_ptr<PluginLibrary>> libraries;
  std::vector<std::unique_ptr<Handle>> handles;  // parallel to libraries
};
