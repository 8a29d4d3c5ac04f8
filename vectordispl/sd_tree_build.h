// Building the face tree (included by sd_tree.h).
#pragma once

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "runtime/processors.h"

namespace KUtils {

namespace sdtree {

// The widening of a box bound: 2^(e - 13) for the bound's binary exponent e (0 for a zero bound).
inline float widening(float bound) {
  // frexp gives bound = m * 2^e with m in [0.5, 1), so the widening is between 2^-13 and 2^-12 of
  // the bound's magnitude: for 1.0, e = 1 and the widening is 2^-12. It is always positive, so
  // subtracting it from a minimum and adding it to a maximum both move the bound outward, whatever
  // its sign.
  int e = 0;
  std::frexp(bound, &e);
  return std::ldexp(1.0f, e - 13);
}

// Half the surface of a box of width w on the split axis and w0, w1 on the other two.
inline float halfArea(float w, float w0, float w1) { return w * w0 + w0 * w1 + w * w1; }

// The boxes of the parts of a face below and above the plane at `position` on `axis`; a corner on the plane joins
// both, and so does each edge's crossing point.
template <class Face>
void clipFaceToPlane(const Face& f, int axis, float position, SDBox& lower, SDBox& upper) {
  // Each box starts empty and grows only from the corners and crossings that lie on its side.
  lower = SDBox();
  upper = SDBox();
  float p[3][3];
  for (int a = 0; a < 3; ++a) {
    p[0][a] = f.p0[a];
    p[1][a] = f.p0[a] + f.e1[a];
    p[2][a] = f.p0[a] + f.e2[a];
  }
  // Signed distances of the three corners from the plane along the axis; the other corners'
  // distances are taken from d0 plus the edge component.
  const float d0 = f.p0[axis] - position;
  const float d1 = d0 + f.e1[axis];
  const float d2 = d0 + f.e2[axis];
  const float d[3] = {d0, d1, d2};
  for (int i = 0; i < 3; ++i) {
    // A corner with d exactly 0 passes both tests and joins both boxes.
    if (d[i] <= 0.0f) lower.grow(p[i]);
    if (d[i] >= 0.0f) upper.grow(p[i]);
  }
  auto crossing = [&](const float from[3], const float edge[3], float s) {
    float q[3];
    for (int a = 0; a < 3; ++a) q[a] = from[a] + edge[a] * s;
    // The crossing is put exactly on the plane, so rounding in from + edge * s cannot leave it
    // just off either side.
    q[axis] = position;
    lower.grow(q);
    upper.grow(q);
  };
  // The product is negative only for corners strictly on opposite sides, so the edge's component
  // on the axis is nonzero and the division is defined; with d0 = -1 and e1 on the axis 2, s =
  // 0.5, the edge's midpoint.
  if (d0 * d1 < 0.0f) crossing(p[0], f.e1, -d0 / f.e1[axis]);
  if (d1 * d2 < 0.0f) {
    const float e21[3] = {f.e2[0] - f.e1[0], f.e2[1] - f.e1[1], f.e2[2] - f.e1[2]};
    // The edge from p1 to p2 is e2 - e1.
    crossing(p[1], e21, -d1 / e21[axis]);
  }
  if (d2 * d0 < 0.0f) {
    const float back[3] = {-f.e2[0], -f.e2[1], -f.e2[2]};
    // The edge from p2 back to p0 is -e2.
    crossing(p[2], back, -d2 / back[axis]);
  }
}

}  // namespace sdtree

template <class F, int FB, int NB>
SDTree<F, FB, NB>::SDTree() = default;

template <class F, int FB, int NB>
SDTree<F, FB, NB>::~SDTree() {
  // Releases every pool and the workers, as freeMem does.
  freeMem();
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::freeMem() {
  faces_.freeAllLocked();
  nodes_.freeAllLocked();
  leafLists_.freeAllLocked();
  faceGroups_.freeAllLocked();
  // Destroys the workers and their record pools; a threaded build after this creates them anew.
  workers_.clear();
  root_ = nullptr;
}

template <class F, int FB, int NB>
long long SDTree<F, FB, NB>::getMemUsage() {
  long long bytes = 0;
  // Each block is counted by its capacity, not by how many elements it holds, plus the fixed
  // header.
  faces_.forEachBlockLocked([&](const auto& b) { bytes += b.capacity * (long long)sizeof(F) + kBlockHeader; });
  nodes_.forEachBlockLocked([&](const auto& b) { bytes += b.capacity * (long long)sizeof(Node) + kBlockHeader; });
  leafLists_.forEachBlockLocked([&](const auto& b) { bytes += b.capacity * (long long)sizeof(F*) + kBlockHeader; });
  return bytes + faceGroups_.bytesLocked();
}

template <class F, int FB, int NB>
typename SDTree<F, FB, NB>::Statistics SDTree<F, FB, NB>::statistics() {
  // The node count comes from the node pool and the leaf face count from the leaf lists, so a face
  // clipped into two leaves counts twice.
  return {maxDepth_.load(), leafCount_.load(), depthSum_.load(), nodes_.countLocked(), leafLists_.countLocked()};
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::buildTree(KeloProgress* progress, ThreadManager* threadManager, int) {
  // The faces added stay; only what the previous build made is dropped.
  nodes_.freeAllLocked();
  leafLists_.freeAllLocked();
  faceGroups_.freeAllLocked();
  maxDepth_ = leafCount_ = depthSum_ = 0;
  failed_ = false;
  // The root is allocated before the face count is checked, so the tree has a root even when no
  // face was added.
  root_ = nodes_.newElementLocked();
  sceneBox_ = SDBox();
  const int n = faces_.countLocked();
  if (n < 1) return;
  if (progress) {
    progress->setCurrent(0);
    // The total starts at the face count and grows as clipping keeps a face on both sides of a
    // split.
    progress->setTotal(n);
  }
  {
    SpinLockGuard guard(treeLock_);
    activeWorkers_ = 0;
  }
  threadManager_ = threadManager;
  // Subtrees go to workers only when threading is on and a manager was given.
  threadedBuild_ = threading_ && threadManager;

  // The root's records: this local pool, or in a threaded build the first worker's pool.
  RecordPool ownRecords;
  RecordPool* records = &ownRecords;
  if (threadedBuild_) {
    if (workers_.empty()) {
      // Workers are made once per tree and reused by later builds until freeMem destroys them.
      const int count = getNumProcessors();
      if (progress) progress->log(30000, "Creating and initializing %i thread(s).\n", count);
      for (int i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>(this));
    }
    for (auto& worker : workers_) {
      worker->tree = this;
      worker->progress = progress;
    }
    if (progress)
      progress->log(30000, "Allocating memory for build data of %i faces (%i bytes, %.1f MB).\n", n, n * 32,
                    n * 32 * (1.0 / 1048576.0));
    {
      // No worker runs between builds, so none is busy; the first one takes the root.
      SpinLockGuard guard(treeLock_);
      for (auto& worker : workers_) worker->busy = 0;
      // Marked busy so that claimWorker never hands out the worker whose pool holds the root's
      // records.
      workers_[0]->busy = 1;
    }
    records = &workers_[0]->records;
  }

  if (progress) progress->log(30000, "Initializing face build data.\n");
  // k counts down from n - 1; abort is checked whenever k is a multiple of 5000, so with n = 10001
  // at the first face, at k = 5000 and at k = 0.
  int k = n - 1;
  bool aborted = false;
  for (const auto* block = faces_.firstBlock(); block && !aborted; block = block->next) {
    for (int i = 0; i < block->used; ++i, --k) {
      F* face = &block->elements[i];
      Record record{face, SDBox()};
      float corner[3];
      for (int a = 0; a < 3; ++a) corner[a] = face->p0[a];
      // A record's box bounds the face's three corners: p0, p0 + e1 and p0 + e2.
      record.box.grow(corner);
      for (int a = 0; a < 3; ++a) corner[a] = face->p0[a] + face->e1[a];
      record.box.grow(corner);
      for (int a = 0; a < 3; ++a) corner[a] = face->p0[a] + face->e2[a];
      record.box.grow(corner);
      // push may throw when a block cannot be allocated.
      records->push(record);
      sceneBox_.grow(record.box);
      if (k % 5000 == 0 && progress && progress->checkAbort()) {
        // Reading faces stops; the build goes on with the records pushed so far.
        aborted = true;
        break;
      }
    }
  }
  // The faces' tight box is kept for the split choice, while the scene box is widened outward so
  // no face lies on its outer boundary.
  const SDBox faces = sceneBox_;
  for (int a = 0; a < 3; ++a) {
    sceneBox_.min[a] -= sdtree::widening(sceneBox_.min[a]);
    sceneBox_.max[a] += sdtree::widening(sceneBox_.max[a]);
  }

  if (threadedBuild_) {
    if (progress) progress->log(30000, "Creating 'done' event.\n");
    // Manual-reset and unsignalled; workerDone pulses it when the last worker ends.
    done_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (progress) progress->log(30000, "Starting first thread.\n");
    Worker& first = *workers_[0];
    first.box = sceneBox_;
    first.faces = faces;
    first.node = root_;
    first.depth = 1;
    first.level = 1;
    // The first worker builds the whole tree, handing upper subtrees to other workers as it goes.
    startWorker(first);
    if (progress) progress->log(30000, "Waiting for thread completion.\n");
    waitForWorkers(progress);
    if (progress) progress->log(30000, "Releasing thread resources.\n");
    CloseHandle(done_);
    done_ = nullptr;
    // Records are dropped but each pool keeps its blocks for the next build.
    for (auto& worker : workers_) worker->records.reset();
    // Thrown only here, after every worker has returned.
    if (failed_) throw _SequenceBlock<Record>::outOfMemory;
  } else {
    // One pool serves both as the node's records and as the spare: upper records are pushed past
    // the node's records and popped back once the lower child is done.
    buildNode(root_, sceneBox_, ownRecords, ownRecords.count(), faces, 1, progress, ownRecords, 1);
  }
  layOutNodesInDepthOrder();
  logStatistics(progress);
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::layOutNodesInDepthOrder() {
  const int count = nodes_.countLocked();
  // Fewer than three nodes is a root with no children, nothing to reorder.
  if (count < 3) return;
  // The same nodes with each inner node's link holding the index of its children instead of their address.
  std::vector<Node> ordered;
  // Pairs of children still to place, with their parent's index: at most one waiting per level, and two more.
  std::vector<std::pair<const Node*, int>> pending;
  try {
    ordered.reserve(size_t(count));
    pending.reserve(kMaxLevel + 3);
  } catch (const std::bad_alloc&) {
    // Without memory for the copy the tree keeps its current layout.
    return;  // the tree serves as it was built
  }
  ordered.push_back(*root_);
  // The root takes index 0; children are always placed in pairs right after one another.
  pending.emplace_back(root_->children(), 0);
  while (!pending.empty()) {
    const auto [children, parent] = pending.back();
    pending.pop_back();
    const int first = int(ordered.size());
    ordered.push_back(children[0]);
    ordered.push_back(children[1]);
    // The axis stays in the link's two low bits, with the first child's index above them.
    ordered[size_t(parent)].link = (uintptr_t(first) << 2) | uintptr_t(ordered[size_t(parent)].axis());
    // The lower child's subtree comes first, right after the pair.
    if (!children[1].isLeaf()) pending.emplace_back(children[1].children(), first + 1);
    // Pushed last so it is popped first: the walk goes depth first, lower children before upper.
    // For example, the root's children take 1 and 2 and the lower child's children then take 3 and
    // 4.
    if (!children[0].isLeaf()) pending.emplace_back(children[0].children(), first);
  }
  nodes_.freeAllLocked();
  root_ = nullptr;
  // One contiguous run for all nodes; if it throws, the tree is already empty, with root_ null.
  Node* laidOut = nodes_.newRunLocked(count);
  // Children come after their parent: counting from the end, a node's children are counted before it.
  for (int i = count - 1; i >= 0; --i) {
    Node& node = laidOut[i] = ordered[size_t(i)];
    if (node.isLeaf()) continue;
    Node* children = laidOut + (node.link >> 2);
    // below counts every node in the subtree under this one: 2 for an inner node with two leaf
    // children.
    node.below = 2 + (children[0].isLeaf() ? 0 : children[0].below) + (children[1].isLeaf() ? 0 : children[1].below);
    // The index becomes the children's address again, with the axis bits kept.
    node.link = reinterpret_cast<uintptr_t>(children) | (node.link & 3);
  }
  root_ = laidOut;
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::logStatistics(KeloProgress* progress) {
  if (!progress) return;
  const Statistics s = statistics();
  progress->log(20000, "SDTree statistics:\n");
  progress->openGroup();
  progress->log(20000, "Total number of faces stored: %i", faces_.countLocked());
  progress->log(20000, "Max tree depth: %i", s.maxDepth);
  // An early abort leaves no leaf to average over.
  const float leaves = float(s.leafCount);
  // Depth sum over leaf count gives the mean depth of leaves.
  progress->log(20000, "Average tree depth: %g", s.leafCount ? double(float(s.depthSum) / leaves) : 0.0);
  progress->log(20000, "Number of tree nodes: %i", s.nodeCount);
  progress->log(20000, "Number of tree faces: %i", s.leafFaceCount);
  progress->log(20000, "Number of tree leafs: %i", s.leafCount);
  progress->log(20000, "Average faces/leaf: %g", s.leafCount ? double(float(s.leafFaceCount) / leaves) : 0.0);
  progress->closeGroup();
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::waitForWorkers(KeloProgress* progress) {
  for (;;) {
    {
      SpinLockGuard guard(treeLock_);
      if (activeWorkers_ == 0) return;
    }
    // A signal only shortens the wait: the count, read under the lock, decides.
    if (MsgWaitForMultipleObjects(1, &done_, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) continue;
    if (progress) {
      progress->processPending();
      // Progress is the number of faces placed in leaf lists so far.
      progress->setCurrent(leafLists_.countLocked());
      // Setting the abort makes stopped() true for every builder.
      if (progress->checkAbort()) progress->setAbort(1);
    }
  }
}

template <class F, int FB, int NB>
typename SDTree<F, FB, NB>::Worker* SDTree<F, FB, NB>::claimWorker() {
  SpinLockGuard guard(treeLock_);
  // With as many active as there are workers none can be idle.
  if (int(workers_.size()) <= activeWorkers_) return nullptr;
  for (auto& worker : workers_) {
    const int wasBusy = worker->busy;
    // A busy worker stays busy; the first idle one found is marked and returned.
    worker->busy = 1;
    if (!wasBusy) return worker.get();
  }
  return nullptr;
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::releaseWorker(Worker& worker) {
  // The worker never ran, so its pool can be emptied before taking the lock.
  worker.records.reset();
  SpinLockGuard guard(treeLock_);
  worker.busy = 0;
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::startWorker(Worker& worker) {
  {
    SpinLockGuard guard(treeLock_);
    // Counted before the worker is handed over, so the count cannot reach zero while this worker
    // is still to run.
    ++activeWorkers_;
  }
  threadManager_->runProcedure(&worker);
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::workerDone(Worker& worker, bool failed) {
  worker.records.reset();
  // Set before the count is lowered, so the builder sees it once the count reaches zero.
  if (failed) failed_ = true;
  SpinLockGuard guard(treeLock_);
  worker.busy = 0;
  if (--activeWorkers_ == 0) PulseEvent(done_);
}

template <class Tree>
void SDBuildThread<Tree>::run() {
  bool failed = false;
  try {
    // The worker's own pool is both the records and the spare, as for the unthreaded root.
    tree->buildNode(node, box, records, records.count(), faces, depth, progress, records, level);
  } catch (const char*) {
    // Out of memory on this thread: the builder throws it once every worker has returned.
    OutputDebugString("[SDTree] Error!\n");
    failed = true;
  }
  tree->workerDone(*this, failed);
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::noteDepth(int depth) {
  int seen = maxDepth_.load();
  // A failed exchange reloads seen; the loop ends once the stored maximum is at least depth.
  while (depth > seen && !maxDepth_.compare_exchange_weak(seen, depth)) {
  }
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::makeLeaf(Node* node, RecordPool& pool, int count, int depth) {
  // One contiguous list per leaf, holding each record's face pointer.
  F** list = leafLists_.newRunLocked(count);
  for (int i = 0; i < count; ++i) {
    list[i] = pool[i].face;
    // The faces lie anywhere in the face pool: ask for them all before packing them.
    __builtin_prefetch(list[i]);
  }
  uint32_t firstGroup = 0;
  // One group per four faces, the last one partly filled: 5 faces take 2 groups.
  const bool edgeNormals = packFaces(list, count, faceGroups_.newRunLocked((count + 3) / 4, firstGroup));
  // The first group's index and the edge-normal flag share one word.
  node->makeLeaf(count, list, firstGroup | (edgeNormals ? Node::kEdgeNormals : 0));
  ++leafCount_;
  depthSum_ += depth;
}

template <class F, int FB, int NB>
void SDTree<F, FB, NB>::buildNode(Node* node, SDBox box, RecordPool& pool, int count, SDBox faces, int depth,
                                  KeloProgress* progress, RecordPool& spare, int level) {
  // Noted even for nodes that then do nothing.
  noteDepth(depth);
  // An empty or stopped node is left as it is, not made a leaf.
  if (count < 1 || stopped(progress)) return;

  // Before half the maximum level the leaf limit grows linearly: with leafGrowth 2 and depth 3 it
  // is 7. From depth 30 (maxLevel 60) it grows quadratically: depth 30 gives 61, depth 40 gives
  // 881.
  const int limit = 2 * depth < maxLevel_ ? int(float(depth) * leafGrowth_ + 1.0f)
                                          : int(float(depth * (depth - maxLevel_ / 2 + 1)) * leafGrowth_ + 1.0f);
  float diagonal = 0.0f;
  for (int a = 0; a < 3; ++a) diagonal += (box.max[a] - box.min[a]) * (box.max[a] - box.min[a]);
  const float minSize = std::max(minNodeSize_, 1e-6f);
  // The squared diagonal is compared to the squared minimum size, never below 1e-6.
  if (faces.empty() || count <= limit || level > maxLevel_ || diagonal < minSize * minSize) {
    makeLeaf(node, pool, count, depth);
    return;
  }

  // The split: empty space cut off on either side, or the midpoint of the faces' box, by surface-area cost.
  float centre[3];
  // The midpoint of the faces' box, not of the node's box.
  for (int a = 0; a < 3; ++a) centre[a] = (faces.min[a] + faces.max[a]) * 0.5f;
  int left[3] = {0, 0, 0}, right[3] = {0, 0, 0};
  {
    // Counted in locals, without branches: this pass reads every record of the node.
    int l0 = 0, l1 = 0, l2 = 0, r0 = 0, r1 = 0, r2 = 0;
    const float c0 = centre[0], c1 = centre[1], c2 = centre[2];
    pool.visitFirst(count, [&](const Record& r) {
      // A record reaching the centre from either side counts on both, as it would be clipped to
      // both.
      l0 += c0 >= r.box.min[0];
      l1 += c1 >= r.box.min[1];
      l2 += c2 >= r.box.min[2];
      r0 += r.box.max[0] >= c0;
      r1 += r.box.max[1] >= c1;
      r2 += r.box.max[2] >= c2;
      return true;
    });
    left[0] = l0, left[1] = l1, left[2] = l2, right[0] = r0, right[1] = r1, right[2] = r2;
  }
  double best = double(1e36f);
  int axis = -1;
  float position = 0.0f;
  int childDepth = depth;
  float leafCost = 0.0f;
  for (int a = 0; a < 3; ++a) {
    // An axis on which the faces have no extent cannot separate them.
    if (faces.max[a] - faces.min[a] < 1e-6f) continue;
    const int a0 = (a + 1) % 3, a1 = (a + 2) % 3;
    const float w0 = box.max[a0] - box.min[a0], w1 = box.max[a1] - box.min[a1];
    const float c = float(count);
    if (faces.min[a] > box.min[a]) {
      // Cutting off empty space below the faces costs only the remaining part; the empty side
      // holds nothing. Strict < lets an earlier choice win a tie.
      const float cost = c * sdtree::halfArea(box.max[a] - faces.min[a], w0, w1);
      if (double(cost) < best) best = cost, axis = a, position = faces.min[a], childDepth = depth;
    }
    if (box.max[a] > faces.max[a]) {
      const float cost = c * sdtree::halfArea(faces.max[a] - box.min[a], w0, w1);
      if (double(cost) < best) best = cost, axis = a, position = faces.max[a], childDepth = depth;
    }
    const float cost = float(left[a]) * sdtree::halfArea(centre[a] - box.min[a], w0, w1) +
                       float(right[a]) * sdtree::halfArea(box.max[a] - centre[a], w0, w1);
    // <= lets the midpoint win a tie on its axis; only a midpoint split adds to depth, so level
    // counts every split but depth only these.
    if (double(cost) <= best) best = cost, axis = a, position = centre[a], childDepth = depth + 1;
    // halfArea is symmetric, so the leaf cost is the same from any axis; for a unit cube with 10
    // faces it is 30, and a midpoint split with 6 faces on each side costs 24 and is taken.
    if (axis == a) leafCost = c * sdtree::halfArea(box.max[a] - box.min[a], w0, w1);
  }
  // A split that costs at least what the leaf does only copies faces: faces that no plane separates stay together.
  if (axis < 0 || best >= double(leafCost)) {
    makeLeaf(node, pool, count, depth);
    return;
  }

  // Both children in one run: children is the lower and children + 1 the upper.
  Node* children = nodes_.newRunLocked(2);
  node->makeInner(axis, position, children);
  SDBox lowerBox = box, upperBox = box;
  lowerBox.max[axis] = position;
  upperBox.min[axis] = position;

  Worker* worker = nullptr;
  // Only nodes with more than 1500 records are offered to a worker.
  if (threadedBuild_ && count > 1500) worker = claimWorker();
  RecordPool& upper = worker ? worker->records : spare;
  // The spare may already hold ancestors' pending upper records; this node's start here.
  const int upperBefore = upper.count();

  // The children's face boxes are gathered on the way, so that neither child reads its records again for them.
  SDBox lowerFaces, upperFaces;
  int lower = 0;
  const bool partitioned = pool.visitFirst(count, [&](const Record& read) {
    // Copied first, because the write to pool[lower] may land on the slot just read; lower never
    // passes the index being read, so no unread record is overwritten.
    const Record record = read;
    // A record touching the plane from below goes lower only; one touching from above goes upper
    // only.
    if (record.box.max[axis] <= position) {
      pool[lower++] = record;
      lowerFaces.grow(record.box);
    } else if (record.box.min[axis] >= position) {
      upper.push(record);
      upperFaces.grow(record.box);
    } else {
      Record below = record, above = record;
      sdtree::clipFaceToPlane(*record.face, axis, position, below.box, above.box);
      // Kept within the record's box, which earlier splits may already have clipped.
      below.box.intersect(record.box);
      above.box.intersect(record.box);
      int kept = 0;
      if (!above.box.emptyOn(axis)) upper.push(above), upperFaces.grow(above.box), ++kept;
      if (!below.box.emptyOn(axis)) pool[lower++] = below, lowerFaces.grow(below.box), ++kept;
      // A face kept on both sides adds one to the total; kept on neither side, it takes one away.
      if (progress) progress->setTotal(progress->getTotal() + (kept - 1));
    }
    return !(progress && progress->isAborted());
  });
  if (!partitioned) {
    // On abort a claimed worker is given back unused.
    if (worker) releaseWorker(*worker);
    return;
  }
  const int upperCount = upper.count() - upperBefore;

  if (worker) {
    worker->box = upperBox;
    worker->faces = upperFaces;
    worker->node = children + 1;
    worker->depth = childDepth;
    worker->level = level + 1;
    worker->progress = progress;
    startWorker(*worker);
    // The worker builds the upper child meanwhile; this thread does not wait for it.
    buildNode(children, lowerBox, pool, lower, lowerFaces, childDepth, progress, spare, level + 1);
    return;
  }
  buildNode(children, lowerBox, pool, lower, lowerFaces, childDepth, progress, spare, level + 1);
  // After an abort the upper records are left in the spare.
  if (stopped(progress)) return;
  // The upper records back at the front of the pool, last pushed first.
  for (int i = 0; i < upperCount; ++i) pool[i] = spare.pop();
  buildNode(children + 1, upperBox, pool, upperCount, upperFaces, childDepth, progress, spare, level + 1);
}

}  // namespace KUtils
