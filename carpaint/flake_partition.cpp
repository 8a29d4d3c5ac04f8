#include "carpaint/flake_partition.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "carpaint/flake_jobs.h"

FlakeBox itemBox(const FlakeBuildItem* items, int count) {
  FlakeBox box;
  for (int a = 0; a < 3; ++a)
    box.min[a] = box.max[a] = items[0].pos[a];
  for (int i = 1; i < count; ++i)
    box.widen(items[i].pos);
  return box;
}

int partitionItems(FlakeBuildItem* items, int count, int axis, float split) {
  int end = count;
  for (int i = 0; i < end;) {
    if (items[i].pos[axis] > split)
      std::swap(items[i], items[--end]);
    else
      ++i;
  }
  return end;
}

// The in-place rule, with k the count not above the split, keeps the items not above it in the front [0, k) where
// they are, and fills each hole an item above it leaves there (the j-th from the front) with the j-th item not above
// it from the back of the rear [k, n). Every item examined above the split goes to the last free place at the back:
// the j-th hole's item (j from 0) right in front of where the (j - 1)-th item from the back came from (or at n - 1),
// and an item above the split in the rear one place to the front, or, at k itself, right in front of where the last
// item from the back came from (or at n - 1 when there is none). So each item's place follows from counts and from
// where the items not above the split lie in the rear, and pieces of a part can be placed independently.
namespace {

constexpr int piece = 16384;

struct Piece {
  int task;
  int begin;
  int end;
  int notAbove = 0;
  FlakeBox box[2];
  int frontHoles = 0;    // items above the split in [begin, end) ∩ [0, k)
  int rearFillers = 0;   // items not above the split in [begin, end) ∩ [k, n)
  int firstHole = 0;     // rank of the piece's first hole, front to back
  int firstFiller = 0;   // rank of the piece's last filler, back to front (the count of fillers behind the piece)
};

bool above(const FlakeBuildItem& item, const PartitionTask& task) { return item.pos[task.axis] > task.split; }

// The positions of a task's fillers in the order of their ranks (back to front), from a given rank on.
class FillerWalk {
 public:
  // `from` is a piece of the task at or in front of the filler of that rank.
  FillerWalk(const std::vector<Piece>& pieces, size_t from, const PartitionTask& task, int rank)
      : pieces_(pieces), task_(task), piece_(from) {
    // Ranks fall towards the back: the first piece from here whose first rank is not above it holds the rank.
    while (rank < pieces_[piece_].firstFiller)
      ++piece_;
    enter();
    for (int skip = rank - pieces_[piece_].firstFiller; skip > 0; --skip)
      next();
  }

  int next() {
    for (;;) {
      for (; at_ >= low_; --at_)
        if (!above(task_.in[at_], task_))
          return at_--;
      --piece_;
      enter();
    }
  }

 private:
  void enter() {
    at_ = pieces_[piece_].end - 1;
    low_ = std::max(pieces_[piece_].begin, task_.notAbove);
  }

  const std::vector<Piece>& pieces_;
  const PartitionTask& task_;
  size_t piece_;
  int at_ = 0;
  int low_ = 0;
};

}  // namespace

bool partitionInParallel(std::vector<PartitionTask>& tasks, KUtils::ThreadManager* manager, int threadCount) {
  std::vector<Piece> pieces;
  std::vector<int> lastFillerAt;
  try {
    lastFillerAt.resize(tasks.size());
    for (size_t t = 0; t < tasks.size(); ++t)
      for (int begin = 0; begin < tasks[t].count; begin += piece) {
        Piece p;
        p.task = static_cast<int>(t);
        p.begin = begin;
        p.end = std::min(tasks[t].count, begin + piece);
        pieces.push_back(p);
      }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int pieceCount = static_cast<int>(pieces.size());

  // Counts and boxes of both sides, piece by piece.
  if (!runFlakeJobs(manager, threadCount, pieceCount, [&](int job) {
        Piece& p = pieces[static_cast<size_t>(job)];
        const PartitionTask& task = tasks[static_cast<size_t>(p.task)];
        for (int i = p.begin; i < p.end; ++i) {
          const bool isAbove = above(task.in[i], task);
          p.notAbove += !isAbove;
          p.box[isAbove].widen(task.in[i].pos);
        }
      }))
    return false;

  for (PartitionTask& task : tasks) {
    task.notAbove = 0;
    task.sideBox[0] = task.sideBox[1] = FlakeBox();
  }
  for (const Piece& p : pieces) {
    PartitionTask& task = tasks[static_cast<size_t>(p.task)];
    task.notAbove += p.notAbove;
    task.sideBox[0].widen(p.box[0]);
    task.sideBox[1].widen(p.box[1]);
  }
  // Holes front to back, fillers back to front.
  for (Piece& p : pieces) {
    const PartitionTask& task = tasks[static_cast<size_t>(p.task)];
    const int k = task.notAbove;
    if (p.end <= k) {
      p.frontHoles = (p.end - p.begin) - p.notAbove;
    } else if (p.begin >= k) {
      p.rearFillers = p.notAbove;
    } else {
      int frontNotAbove = 0;
      for (int i = p.begin; i < k; ++i)
        frontNotAbove += !above(task.in[i], task);
      p.frontHoles = (k - p.begin) - frontNotAbove;
      p.rearFillers = p.notAbove - frontNotAbove;
    }
  }
  int holes = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && pieces[i].task != pieces[i - 1].task)
      holes = 0;
    pieces[i].firstHole = holes;
    holes += pieces[i].frontHoles;
  }
  int fillers = 0;
  for (size_t i = pieces.size(); i-- > 0;) {
    if (i + 1 < pieces.size() && pieces[i].task != pieces[i + 1].task)
      fillers = 0;
    pieces[i].firstFiller = fillers;
    fillers += pieces[i].rearFillers;
  }
  // The rear's items above the split in front of the last filler shift up to k itself; the one at k goes to the
  // place just in front of that filler (or to n - 1 when there is none).
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const PartitionTask& task = tasks[static_cast<size_t>(p.task)];
    int& at = lastFillerAt[static_cast<size_t>(p.task)];
    if (i == 0 || p.task != pieces[i - 1].task)
      at = task.count;
    if (at == task.count && p.rearFillers > 0)
      for (at = std::max(p.begin, task.notAbove); above(task.in[at], task);)
        ++at;
  }

  return runFlakeJobs(manager, threadCount, pieceCount, [&](int job) {
    const Piece& p = pieces[static_cast<size_t>(job)];
    const PartitionTask& task = tasks[static_cast<size_t>(p.task)];
    const int n = task.count;
    const int k = task.notAbove;
    const int lastFiller = lastFillerAt[static_cast<size_t>(p.task)];
    if (p.begin >= k) {
      for (int i = p.begin; i < p.end; ++i)
        if (above(task.in[i], task))
          task.out[i == k ? lastFiller - 1 : i - 1] = task.in[i];
      return;
    }
    // The fillers from rank firstHole - 1 on, walked back to front from the piece that holds that rank.
    FillerWalk fillers(pieces, static_cast<size_t>(job), task, std::max(0, p.firstHole - 1));
    int before = p.firstHole == 0 ? n : fillers.next();
    for (int i = p.begin; i < p.end; ++i) {
      const FlakeBuildItem& item = task.in[i];
      const bool isAbove = above(item, task);
      if (i >= k) {
        if (isAbove)
          task.out[i == k ? lastFiller - 1 : i - 1] = item;
      } else if (!isAbove) {
        task.out[i] = item;
      } else {
        const int filler = fillers.next();
        task.out[i] = task.in[filler];
        task.out[before - 1] = item;
        before = filler;
      }
    }
  });
}
