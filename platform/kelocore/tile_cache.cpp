/*
 * Tracks tiles of resources and their loaded bytes against a byte budget. A tile must be
 * registered before acquire loads it through loadTile, adds the bytes it reports and counts a
 * holder; release drops a holder, and when none remain the tile joins an idle list whose oldest
 * entries are unloaded while the loaded bytes exceed the budget. Per-slot counters track tiles
 * held and open fetch or update brackets, and ThreadSlotTable gives each thread a fixed slot
 * number. One mutex guards all of the cache's state.
 */
#include "kelocore/tile_cache.h"

namespace KUtils {

TileCache::~TileCache() = default;
ThreadSlots::~ThreadSlots() = default;

BudgetTileCache::BudgetTileCache(std::size_t budgetBytes, int slotCount)
    : budget(budgetBytes), slots(static_cast<std::size_t>(slotCount > 0 ? slotCount : 0)) {}

// Tiles still registered belong to their owners, who drop their data themselves.
BudgetTileCache::~BudgetTileCache() = default;

BudgetTileCache::SlotState* BudgetTileCache::slotState(int slot) {
  // Out-of-range slots give null, and callers then skip their per-slot counting.
  return slot >= 0 && static_cast<std::size_t>(slot) < slots.size() ? &slots[static_cast<std::size_t>(slot)] : nullptr;
}

void BudgetTileCache::registerTile(int, Resource* tile, void* context) {
  const std::lock_guard<std::mutex> guard(mutex);
  // operator[] creates the entry when new; registering a tile again only replaces its context and
  // keeps its loaded state and holders.
  entries[tile].context = context;
}

void BudgetTileCache::unregisterTile(int, Resource* tile) {
  const std::lock_guard<std::mutex> guard(mutex);
  const auto found = entries.find(tile);
  if (found == entries.end())
    return;
  // Only a loaded tile with no holders is in the idle list, so only then is there a position to
  // erase.
  if (found->second.loaded && found->second.holders == 0)
    idleTiles.erase(found->second.idle);
  entries.erase(found);
}

void BudgetTileCache::acquire(int slot, Resource* tile) {
  const std::lock_guard<std::mutex> guard(mutex);
  const auto found = entries.find(tile);
  if (found == entries.end())
    return;
  Entry& entry = found->second;
  // A loaded tile without holders sits in the idle list; taking a holder removes it so that it
  // cannot be unloaded while held.
  if (entry.loaded && entry.holders == 0)
    idleTiles.erase(entry.idle);
  if (!entry.loaded) {
    bytes += tile->loadTile(nullptr, nullptr, entry.context);
    entry.loaded = true;
    ++loads;
  }
  ++entry.holders;
  // A tile acquired from an unknown slot is still held; only the per-slot count is skipped.
  if (SlotState* state = slotState(slot))
    ++state->held;
}

void BudgetTileCache::releaseFromSlot(int slot, Resource*) {
  const std::lock_guard<std::mutex> guard(mutex);
  // Only the slot's count changes, never the tile's holders, and it stops at zero.
  if (SlotState* state = slotState(slot); state && state->held > 0)
    --state->held;
}

void BudgetTileCache::release(int, Resource* tile, int) {
  const std::lock_guard<std::mutex> guard(mutex);
  const auto found = entries.find(tile);
  // Releasing an unknown or unheld tile does nothing, so holders never go below zero.
  if (found == entries.end() || found->second.holders == 0)
    return;
  Entry& entry = found->second;
  if (--entry.holders == 0) {
    // Appended at the back, so the list runs from the longest idle to the latest released; the
    // kept iterator lets acquire and unregisterTile erase it directly.
    entry.idle = idleTiles.insert(idleTiles.end(), tile);
    dropIdleBeyondBudget();
  }
}

void BudgetTileCache::dropIdleBeyondBudget() {
  while (bytes > budget && !idleTiles.empty()) {
    Resource* tile = idleTiles.front();
    idleTiles.pop_front();
    const std::size_t freed = tile->unloadTile();
    // The subtraction is clamped so that bytes cannot wrap below zero: with 100 counted and 150
    // freed it becomes 0.
    bytes -= freed < bytes ? freed : bytes;
    // Every idle tile still has its entry, since unregistering a tile also takes it off the idle
    // list.
    entries[tile].loaded = false;
  }
}

int BudgetTileCache::isLoaded(Resource* tile) {
  const std::lock_guard<std::mutex> guard(mutex);
  const auto found = entries.find(tile);
  return found != entries.end() && found->second.loaded ? 1 : 0;
}

void BudgetTileCache::beginFetch(int slot) {
  const std::lock_guard<std::mutex> guard(mutex);
  if (SlotState* state = slotState(slot))
    ++state->brackets;
}

void BudgetTileCache::endFetch(int slot) {
  const std::lock_guard<std::mutex> guard(mutex);
  if (SlotState* state = slotState(slot))
    --state->brackets;
}

void BudgetTileCache::beginUpdate(int slot, int, int) { beginFetch(slot); }

void BudgetTileCache::endUpdate(int slot) { endFetch(slot); }

std::size_t BudgetTileCache::loadedBytes() {
  const std::lock_guard<std::mutex> guard(mutex);
  return bytes;
}

int BudgetTileCache::loadCount() {
  const std::lock_guard<std::mutex> guard(mutex);
  return loads;
}

int BudgetTileCache::tilesHeld(int slot) {
  const std::lock_guard<std::mutex> guard(mutex);
  const SlotState* state = slotState(slot);
  return state ? state->held : 0;
}

int BudgetTileCache::openBrackets(int slot) {
  const std::lock_guard<std::mutex> guard(mutex);
  const SlotState* state = slotState(slot);
  return state ? state->brackets : 0;
}

int BudgetTileCache::registeredTiles() {
  const std::lock_guard<std::mutex> guard(mutex);
  return static_cast<int>(entries.size());
}

int ThreadSlotTable::slot() {
  const std::thread::id thread = std::this_thread::get_id();
  const std::lock_guard<std::mutex> guard(mutex);
  const auto found = slotsByThread.find(thread);
  if (found != slotsByThread.end())
    return found->second;
  const int next = static_cast<int>(slotsByThread.size());
  // Slots are handed out in first-call order from 0; once count of them are taken, later threads
  // get -1 and keep it, e.g. with count 2 the third thread gets -1.
  const int given = next < count ? next : -1;
  slotsByThread.emplace(thread, given);
  return given;
}

}  // namespace KUtils
