// Asset tracking: the host asks each object for the files it uses, through an enumerator.
#pragma once

#include "host/host_types.h"
#include "host/mstr.h"

// With this bit of the enumeration flags the enumerator also takes accessors, through which it may move a file.
#define FILE_ENUM_ACCESSOR_INTERFACE 0x4000

// The kinds of files an accessor names.
enum AssetType { kOtherAsset = 0, kBitmapAsset = 1, kPhotometricAsset = 2 };

// One file an object uses, read and changed through the object.
class IAssetAccessor {
 public:
  virtual ~IAssetAccessor() = default;
  virtual MSTR GetPath() const = 0;
  // Makes the object use the file at the path; false when it refused.
  virtual bool SetPath(const MSTR& path) = 0;
  virtual int GetAssetType() const = 0;
};

// What the host hands to an object's file enumeration: it takes the files' paths.
class AssetEnumCallback {
 public:
  virtual ~AssetEnumCallback() = default;
  virtual void RecordAsset(const MSTR& path) = 0;
};

// An enumerator that also takes accessors (the enumeration's flags carry FILE_ENUM_ACCESSOR_INTERFACE).
class IEnumAuxAssetsCallback : public AssetEnumCallback {
 public:
  virtual void DeclareAsset(IAssetAccessor& accessor) = 0;
};
