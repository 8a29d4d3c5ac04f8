// A renderer resource: an object whose data the renderer's caches may load and drop on demand.
#pragma once

#include <cstddef>

namespace KUtils {

class Resource {
 public:
  Resource() = default;
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource();

  // The cache's classification of the resource; 0 for data that is never cached.
  virtual int resourceKind();
  // Loads the resource's data; the third value is the context the resource was registered with.
  // Returns the bytes loaded.
  virtual std::size_t loadTile(void* first, void* second, void* context);
  // Drops the resource's data; returns the bytes freed.
  virtual std::size_t unloadTile();
  // The cache's weight for the resource; 0 for data that is never cached.
  virtual int resourceWeight();

  // Left to the cache service that manages the resource.
  void* cacheLink = nullptr;
  void* cacheData = nullptr;
};

}  // namespace KUtils
