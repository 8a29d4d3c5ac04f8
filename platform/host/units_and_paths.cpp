// The scene's master scale and the search for external files.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "host/asset_enum.h"
#include "host/path_config.h"
#include "host/units.h"
#include "hostsdk_control.h"

namespace {

// One lock guards both the scale and the folder list, which the HostControl setters change while
// the host's lookups read them.
std::mutex settingsLock;
double metresPerUnit = 1.0;
std::vector<std::string> externalFolders;

bool isFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Only UNITS_METERS gets the stored metres per unit; every other type answers 1.0.
double GetMasterScale(int type) {
  std::lock_guard<std::mutex> guard(settingsLock);
  return type == UNITS_METERS ? metresPerUnit : 1.0;
}

IPathConfigMgr* IPathConfigMgr::GetPathConfigMgr() {
  static IPathConfigMgr manager;
  return &manager;
}

// Null path gives FALSE; a file existing as given gives TRUE with path unchanged; otherwise the
// bare name, e.g. "maps\wood.png" gives "wood.png", is tried in each folder in order and the first
// match replaces path.
BOOL IPathConfigMgr::SearchForExternalFiles(MSTR& path) {
  if (path.isNull())
    return FALSE;
  if (isFile(path.str()))
    return TRUE;
  // The name after the last separator of either kind.
  const std::string& text = path.str();
  const size_t slash = text.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  std::vector<std::string> folders;
  {
    std::lock_guard<std::mutex> guard(settingsLock);
    // A copy taken under the lock lets the file checks run unlocked while SetExternalFileFolders
    // may swap the list.
    folders = externalFolders;
  }
  for (const std::string& folder : folders) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (isFile(candidate)) {
      path = candidate.string();
      return TRUE;
    }
  }
  return FALSE;
}

// Records the found location when the search succeeds and the path as given otherwise, so a file
// that cannot be found is still recorded.
void IPathConfigMgr::RecordInputAsset(const MSTR& path, AssetEnumCallback& enumerator, DWORD) {
  if (path.isNull())
    return;
  MSTR found = path;
  enumerator.RecordAsset(SearchForExternalFiles(found) ? found : path);
}

namespace HostControl {

void SetMasterScale(double metres) {
  std::lock_guard<std::mutex> guard(settingsLock);
  metresPerUnit = metres;
}

void SetExternalFileFolders(std::vector<std::string> folders) {
  std::lock_guard<std::mutex> guard(settingsLock);
  externalFolders = std::move(folders);
}

}  // namespace HostControl
