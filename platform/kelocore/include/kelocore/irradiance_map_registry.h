// The irradiance maps of a render: the owners the materials registered, by handle, and the maps they made.
#pragma once

#include <vector>

#include "irradiance_map.h"

namespace KUtils {

class IrradianceMapRegistry {
 public:
  IrradianceMapRegistry() = default;
  IrradianceMapRegistry(const IrradianceMapRegistry&) = delete;
  IrradianceMapRegistry& operator=(const IrradianceMapRegistry&) = delete;
  ~IrradianceMapRegistry() { clear(); }

  // Registers an owner (not owned) for the render; answers its handle. A null owner gets -1.
  int registerOwner(IrradianceMapOwner* owner);
  // The map of a handle; null for -1, an unknown handle, or an owner whose map is not made (or made none).
  IrradianceMap* map(int handle) const;
  int ownerCount() const { return int(entries_.size()); }

  // Every owner makes its map and is told that the prepass begins.
  void beginPrepass();
  // The rates the maps want their prepass levels at, together; false when no map was made.
  bool prepassRates(int& minRate, int& maxRate) const;
  void beginPrepassLevel(int level);
  // The prepass is over: the owners ready their maps for the final pass, and maps wanted for the prepass only go.
  void endPrepass();
  // Deletes the maps through their owners and forgets the owners (render end).
  void clear();

 private:
  struct Entry {
    IrradianceMapOwner* owner;
    IrradianceMap* map;
  };
  std::vector<Entry> entries_;
};

}  // namespace KUtils
