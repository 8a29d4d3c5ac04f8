// The host's path configuration: where the files a scene names are looked for when they are not where the scene
// says.
#pragma once

#include "host/host_types.h"
#include "host/mstr.h"

class AssetEnumCallback;

class IPathConfigMgr {
 public:
  static IPathConfigMgr* GetPathConfigMgr();
  // Finds a file the scene names: as given, else by its name in each external-file folder. On success the path
  // becomes the file's full path; FALSE when it is nowhere.
  BOOL SearchForExternalFiles(MSTR& path);
  // Hands an input file an object uses to the enumerator: its full path when the search finds it, else the path
  // as the object names it.
  void RecordInputAsset(const MSTR& path, AssetEnumCallback& enumerator, DWORD flags);
};
