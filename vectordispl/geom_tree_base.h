// What every geometry tree answers its owner: its memory, and a build from the faces it was given.
#pragma once

namespace KUtils {

class KeloProgress;
class ThreadManager;

class GeomTreeBase {
 public:
  virtual ~GeomTreeBase() = default;
  virtual void freeMem() = 0;
  virtual long long getMemUsage() = 0;
  // The third argument is the renderer's own and has no effect.
  virtual void buildTree(KeloProgress* progress, ThreadManager* threadManager, int unused = 0) = 0;
};

}  // namespace KUtils
