// A kd-tree over triangles with a nearest-hit ray query. Splits are chosen by a surface-area cost that also weighs
// cutting off empty space; a node whose every split would cost more than the leaf becomes a leaf, so faces that no
// plane separates (stacked copies, say) cannot make the tree grow without end. Faces that straddle a split plane are
// clipped to each side. Subtrees may be built on the renderer's threads.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <kelocore.h>
#include <windows.h>

#include "runtime/critical_section.h"
#include "runtime/sequence.h"
#include "vectordispl/geom_tree_base.h"
#include "vectordispl/sd_face_groups.h"
#include "vectordispl/sd_record_pool.h"
#include "vectordispl/sd_tree_types.h"

namespace KUtils {

template <class Tree>
class SDBuildThread;

// Face: a triangle with p0, e1, e2 and n (TexFace). FaceBlock and NodeBlock: the block capacities of the face pool
// and of the node and leaf-list pools.
template <class Face, int FaceBlock, int NodeBlock>
class SDTree : public GeomTreeBase {
 public:
  using Node = SDNode<Face>;
  using Record = SDFaceRecord<Face>;
  using RecordPool = SDRecordPool<Face>;
  using Ray = SDRay<Face>;
  using Hit = SDHit<Face>;
  using Worker = SDBuildThread<SDTree>;

  static constexpr int kMaxLevel = 60;
  // Nodes in a subtree that a query asks for whole (32 cache lines).
  static constexpr uint32_t kSubtreeAskedWhole = 128;
  // Bytes of a pool block besides its elements.
  static constexpr long long kBlockHeader = 32;

  SDTree();
  ~SDTree() override;
  SDTree(const SDTree&) = delete;
  SDTree& operator=(const SDTree&) = delete;

  // A new face for the next build; many threads may add at once. May throw as a pool does.
  Face* newFace() { return faces_.newElementLocked(); }
  int faceCount() { return faces_.countLocked(); }

  // Builds the tree over every face added. progress and threadManager may be null; subtrees go to worker threads
  // only with a thread manager. May throw as a pool does (also when a worker ran out), after every worker returned.
  void buildTree(KeloProgress* progress, ThreadManager* threadManager, int unused = 0) override;
  // Releases every pool, the workers and their records: the tree is empty and queries answer 0 until the next build.
  // Not while a build runs.
  void freeMem() override;
  // Bytes in the blocks of the face, node and leaf-list pools and in the leaves' face groups.
  long long getMemUsage() override;

  // 1 when some face was hit, the nearest one in the ray's hit record. Any number of threads may query at once
  // once the build is done.
  int intersectRay(Ray& ray) const;

  // What the last build made.
  struct Statistics {
    int maxDepth, leafCount, depthSum, nodeCount, leafFaceCount;
  };
  Statistics statistics();
  const SDBox& sceneBox() const { return sceneBox_; }

 private:
  friend class SDBuildThread<SDTree>;

  // Builds `node` over the first `count` records of `pool`, whose boxes make up `faces`.
  void buildNode(Node* node, SDBox box, RecordPool& pool, int count, SDBox faces, int depth, KeloProgress* progress,
                 RecordPool& spare, int level);
  void makeLeaf(Node* node, RecordPool& pool, int count, int depth);
  // Moves the finished tree's nodes into one block in depth-first order: a ray's way down then stays within a few
  // pages, and a node's lower child's children follow it. Without memory for the copy the tree stays as built; when
  // the new block cannot be had, the tree is left empty and the pool's exception propagates.
  void layOutNodesInDepthOrder();
  // The first idle worker, marked busy; null when all are busy.
  Worker* claimWorker();
  // Gives a claimed worker back without running it.
  void releaseWorker(Worker& worker);
  void startWorker(Worker& worker);
  // The end of a worker's run: under the tree lock, so that the builder sees the count and the signal together.
  void workerDone(Worker& worker, bool failed);
  void waitForWorkers(KeloProgress* progress);
  bool stopped(KeloProgress* progress) const { return (progress && progress->isAborted()) || failed_.load(); }
  void logStatistics(KeloProgress* progress);
  void noteDepth(int depth);

  float leafGrowth_ = 2.0f;
  float minNodeSize_ = 0.0f;
  int maxLevel_ = kMaxLevel;
  int threading_ = 1;
  Node* root_ = nullptr;
  SDBox sceneBox_;
  Sequence<Face> faces_{FaceBlock};
  Sequence<Node> nodes_{NodeBlock};
  Sequence<Face*> leafLists_{NodeBlock};
  // Each leaf's faces again, packed for the query to rule most of them out without reading them.
  SDFaceGroupStore faceGroups_;
  CriticalSection treeLock_{CriticalSection::initSpin};
  std::atomic<int> maxDepth_{0};
  std::atomic<int> leafCount_{0};
  std::atomic<int> depthSum_{0};
  int activeWorkers_ = 0;  // under treeLock_
  std::vector<std::unique_ptr<Worker>> workers_;
  HANDLE done_ = nullptr;
  ThreadManager* threadManager_ = nullptr;
  // This build hands subtrees to workers.
  bool threadedBuild_ = false;
  // A worker ran out of memory: every builder stops, and the build throws when all have returned.
  std::atomic<bool> failed_{false};
};

// One worker of a threaded build: it builds the subtree handed to it from the records in its own pool.
template <class Tree>
class SDBuildThread : public ThreadProcedure {
 public:
  explicit SDBuildThread(Tree* owner) : tree(owner) {}
  void run() override;

  Tree* tree;
  int busy = 0;  // under the tree lock
  KeloProgress* progress = nullptr;
  typename Tree::RecordPool records;
  SDBox box;
  SDBox faces;  // the union of the boxes of the records handed over
  typename Tree::Node* node = nullptr;
  int depth = 0;
  int level = 0;
};

}  // namespace KUtils

#include "vectordispl/sd_tree_build.h"
#include "vectordispl/sd_tree_query.h"
