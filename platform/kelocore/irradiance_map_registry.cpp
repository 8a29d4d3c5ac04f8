// The irradiance maps of a render.
#include "kelocore/irradiance_map_registry.h"

#include <algorithm>

namespace KUtils {

// A null owner gets -1 and no entry. Every other owner, even one registered twice, gets a new
// entry whose handle is its index, so handles run 0, 1, 2 in order until clear.
int IrradianceMapRegistry::registerOwner(IrradianceMapOwner* owner) {
  if (!owner)
    return -1;
  entries_.push_back(Entry{owner, nullptr});
  return int(entries_.size()) - 1;
}

// A handle out of range answers null, as does one whose map is not yet made or was deleted.
IrradianceMap* IrradianceMapRegistry::map(int handle) const {
  if (handle < 0 || handle >= int(entries_.size()))
    return nullptr;
  return entries_[size_t(handle)].map;
}

// A map is made on the first prepass and kept for later ones; each owner then hears prepassBegin
// with its map.
void IrradianceMapRegistry::beginPrepass() {
  for (Entry& e : entries_) {
    if (!e.map)
      e.map = e.owner->newIrradianceMap();
    e.owner->prepassBegin(e.map);
  }
}

// Only entries with a map count: the first sets both bounds and later ones widen them. With no map
// at all the result is false and both arguments keep their values.
bool IrradianceMapRegistry::prepassRates(int& minRate, int& maxRate) const {
  bool any = false;
  for (const Entry& e : entries_) {
    if (!e.map)
      continue;
    int lo = 0, hi = 0;
    e.map->getPrepassRates(lo, hi);
    minRate = any ? std::min(minRate, lo) : lo;
    maxRate = any ? std::max(maxRate, hi) : hi;
    any = true;
  }
  return any;
}

void IrradianceMapRegistry::beginPrepassLevel(int level) {
  for (Entry& e : entries_)
    if (e.map)
      e.map->beginPrepassLevel(level);
}

// Every owner hears prepassEnd, even without a map. finalPassBegin gets the slot's address and may
// replace the map there, and a prepass-only owner's map is then deleted and its slot emptied.
void IrradianceMapRegistry::endPrepass() {
  for (Entry& e : entries_) {
    e.owner->prepassEnd(e.map);
    if (!e.map)
      continue;
    e.owner->finalPassBegin(&e.map);
    if (e.map && e.owner->prepassOnly()) {
      e.owner->deleteIrradianceMap(e.map);
      e.map = nullptr;
    }
  }
}

// Each owner deletes its own map, then every entry is dropped, so old handles answer null.
void IrradianceMapRegistry::clear() {
  for (Entry& e : entries_)
    if (e.map)
      e.owner->deleteIrradianceMap(e.map);
  entries_.clear();
}

}  // namespace KUtils
