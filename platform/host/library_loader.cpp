// The library loader.
#include "host/library_loader.h"

#include "host/class_directory.h"
#include "hex_text.h"
#include "win/module.h"
#include "win/resource_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// The entry points a plug-in library must export besides DllMain; each is found by name with dlsym
// and cast to one of these before it is called.
typedef const char* (*LibDescriptionProc)();
typedef int (*LibNumberClassesProc)();
typedef ClassDesc* (*LibClassDescProc)(int);
typedef ULONG (*LibVersionProc)();

// More classes than this from one library is a broken answer, not a plug-in.
constexpr int kMaxClassesPerLibrary = 1000;

}  // namespace

// An open library, closed (after its detach call) when destroyed.
struct LibraryLoader::Handle {
  void* library = nullptr;
  DllMainProc dllMain = nullptr;
  HINSTANCE module = nullptr;
  bool attached = false;

  // DllMain is called with detach before dlclose, while the library's code is still mapped.
  // `attached` is set only after a successful attach, so a handle dropped on an earlier failure
  // just closes the library.
  ~Handle() {
    if (attached) dllMain(module, DLL_PROCESS_DETACH, nullptr);
    if (library) dlclose(library);
  }
};

LibraryLoader::LibraryLoader() = default;

// Libraries are taken down newest first. Each one's classes leave the directory before its handle
// detaches and closes it, so no registered descriptor points into unmapped code. `libraries` and
// `handles` are parallel vectors, pushed and popped in pairs.
LibraryLoader::~LibraryLoader() {
  while (!libraries.empty()) {
    for (ClassDesc* desc : libraries.back()->classes) ClassDirectory::Instance().Remove(desc);
    libraries.pop_back();
    handles.pop_back();
  }
}

const PluginLibrary* LibraryLoader::Load(const std::string& path, std::string& error) {
  // Every early return below drops `handle`, whose destructor detaches and closes whatever was
  // opened, so a refused library leaves nothing open.
  auto handle = std::make_unique<Handle>();
  // RTLD_NOW resolves all of the library's symbols here, so an unresolved dependency fails at this
  // call. RTLD_LOCAL keeps its symbols from resolving other libraries' references.
  handle->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle->library == nullptr) {
    const char* why = dlerror();
    error = path + ": cannot be loaded (" + (why ? why : "unknown reason") + ")";
    return nullptr;
  }
  auto find = [&](const char* name) { return dlsym(handle->library, name); };
  void* description = find("LibDescription");
  void* numberClasses = find("LibNumberClasses");
  void* classDesc = find("LibClassDesc");
  void* version = find("LibVersion");
  void* dllMain = find("DllMain");
  // Only the first missing export in this order is named. For example, a library lacking both
  // LibClassDesc and DllMain is reported as missing LibClassDesc.
  const char* missing = !description     ? "LibDescription"
                        : !numberClasses ? "LibNumberClasses"
                        : !classDesc     ? "LibClassDesc"
                        : !version       ? "LibVersion"
                        : !dllMain       ? "DllMain"
                                         : nullptr;
  if (missing) {
    error = path + ": not a plug-in library, the export " + missing + " is missing";
    return nullptr;
  }
  handle->dllMain = reinterpret_cast<DllMainProc>(dllMain);
  // The module handle is the library's load address, where its resource table registered itself.
  handle->module = ModuleOfAddress(version);
  if (!handle->dllMain(handle->module, DLL_PROCESS_ATTACH, nullptr)) {
    error = path + ": its start-up routine failed";
    return nullptr;
  }
  handle->attached = true;

  auto library = std::make_unique<PluginLibrary>();
  library->path = path;
  library->module = handle->module;
  // The version is asked only after a successful attach. A mismatch refuses the library before any
  // class descriptor is requested.
  library->version = reinterpret_cast<LibVersionProc>(version)();
  if (library->version != kHostSdkVersion) {
    error = path + ": built for host version " + HexText(library->version) + ", this host is " + HexText(kHostSdkVersion);
    return nullptr;
  }
  const int count = reinterpret_cast<LibNumberClassesProc>(numberClasses)();
  // A count of zero passes and gives a library with no classes.
  if (count < 0 || count > kMaxClassesPerLibrary) {
    error = path + ": answers " + std::to_string(count) + " classes";
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    ClassDesc* desc = reinterpret_cast<LibClassDescProc>(classDesc)(i);
    if (desc == nullptr) {
      error = path + ": no class descriptor for index " + std::to_string(i) + " of " + std::to_string(count);
      return nullptr;
    }
    library->classes.push_back(desc);
  }
  const char* text = reinterpret_cast<LibDescriptionProc>(description)();
  library->description = text ? text : "";

  // Classes are registered only after every descriptor has been gathered, under the file name
  // without its folder ("/plugins/good.so" registers as "good.so"). On a clash, the descriptors
  // added before the clashing one are removed again.
  for (ClassDesc* desc : library->classes) {
    if (!ClassDirectory::Instance().Add(desc, std::filesystem::path(path).filename().string())) {
      for (ClassDesc* added : library->classes) {
        if (added == desc) break;
        ClassDirectory::Instance().Remove(added);
      }
      error = path + ": class \"" + (desc->ClassName() ? desc->ClassName() : "") + "\" (" +
              HexText(desc->ClassID().PartA()) + ", " + HexText(desc->ClassID().PartB()) + ") is already known";
      return nullptr;
    }
  }
  libraries.push_back(std::move(library));
  handles.push_back(std::move(handle));
  return libraries.back().get();
}

std::vector<std::string> LibraryLoader::LoadFolder(const std::string& folder) {
  std::vector<std::string> errors;
  std::vector<std::string> paths;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
    if (entry.is_regular_file() && entry.path().extension() == ".so") paths.push_back(entry.path().string());
  if (failure) errors.push_back(folder + ": cannot be listed (" + failure.message() + ")");
  // Libraries load in name order. When two libraries declare the same class, the one first by name
  // keeps it and the later one is refused as already known.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    std::string error;
    if (!Load(path, error)) errors.push_back(error);
  }
  return errors;
}
