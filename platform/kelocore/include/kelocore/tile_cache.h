// The renderer's tile cache service: resources registered with it are loaded when a thread acquires
// them and may be dropped once no thread holds them. Threads that have a slot (ThreadSlots) pass it.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kelocore/resource.h"

namespace KUtils {

class TileCache {
 public:
  virtual ~TileCache();
  // Makes the tile known; it is loaded later with `context` as the third value of its loadTile.
  virtual void registerTile(int slot, Resource* tile, void* context) = 0;
  virtual void unregisterTile(int slot, Resource* tile) = 0;
  // On return the tile's data is loaded and stays so until the tile is released.
  virtual void acquire(int slot, Resource* tile) = 0;
  virtual void release(int slot, Resource* tile, int flags) = 0;
  // Ends the slot's hold on the tile; comes before release.
  virtual void releaseFromSlot(int slot, Resource* tile) = 0;
  virtual int isLoaded(Resource* tile) = 0;
  // Bracket one texel fetch of a thread with a slot.
  virtual void beginFetch(int slot) = 0;
  virtual void endFetch(int slot) = 0;
  // Bracket registering a run of tiles, or a load outside a fetch.
  virtual void beginUpdate(int slot, int first, int second) = 0;
  virtual void endUpdate(int slot) = 0;
};

// The calling thread's slot in the renderer's per-thread tables.
class ThreadSlots {
 public:
  virtual ~ThreadSlots();
  // The calling thread's slot, or -1 when it has none.
  virtual int slot() = 0;
};

// A tile cache keeping the tiles no thread holds within a byte budget, dropping the least recently
// released first.
class BudgetTileCache final : public TileCache {
 public:
  BudgetTileCache(std::size_t budgetBytes, int slotCount);
  ~BudgetTileCache() override;

  void registerTile(int slot, Resource* tile, void* context) override;
  void unregisterTile(int slot, Resource* tile) override;
  void acquire(int slot, Resource* tile) override;
  void release(int slot, Resource* tile, int flags) override;
  void releaseFromSlot(int slot, Resource* tile) override;
  int isLoaded(Resource* tile) override;
  void beginFetch(int slot) override;
  void endFetch(int slot) override;
  void beginUpdate(int slot, int first, int second) override;
  void endUpdate(int slot) override;

  // What tests inspect: bytes loaded, loads done, tiles a slot holds, open brackets of a slot.
  std::size_t loadedBytes();
  int loadCount();
  int tilesHeld(int slot);
  int openBrackets(int slot);
  int registeredTiles();

 private:
  struct Entry {
    void* context = nullptr;
    int holders = 0;
    bool loaded = false;
    std::list<Resource*>::iterator idle;  // position among the idle tiles while loaded and unheld
  };
  struct SlotState {
    int held = 0;
    int brackets = 0;
  };

  SlotState* slotState(int slot);  // null for -1 or a slot outside the table
  void dropIdleBeyondBudget();

  std::mutex mutex;
  std::size_t budget;
  std::size_t bytes = 0;
  int loads = 0;
  std::unordered_map<Resource*, Entry> entries;
  std::list<Resource*> idleTiles;  // least recently released first
  std::vector<SlotState> slots;
};

// Hands each thread that asks a slot of its own, up to a count; later threads get -1.
class ThreadSlotTable final : public ThreadSlots {
 public:
  explicit ThreadSlotTable(int slotCount) : count(slotCount) {}
  int slot() override;

 private:
  std::mutex mutex;
  int count;
  std::unordered_map<std::thread::id, int> slotsByThread;
};

}  // namespace KUtils
