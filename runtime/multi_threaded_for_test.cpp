/*
 * Checks that each job runs exactly once whatever the job and thread counts, that a single thread
 * runs them in order, that a loop object can run again, and which runs report failure. CountingFor
 * records per-job run counts, each thread's final job counter and the order the jobs ran in.
 */
#include "runtime/multi_threaded_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Counts how often each job ran and what each thread's own job counter ended at.
class CountingFor : public KUtils::MultiThreadedFor {
 public:
  explicit CountingFor(int jobs) : runs(static_cast<size_t>(jobs)) {}

  // Runs after the base loop has ended for this thread, so *jobCount holds that thread's count.
  int threadLoop(KUtils::ThreadData* data, int* jobCount, int threadIndex, int value) override {
    const int result = MultiThreadedFor::threadLoop(data, jobCount, threadIndex, value);
    std::lock_guard<std::mutex> guard(lock_);
    threadJobCounts.push_back(*jobCount);
    ++loops;
    return result;
  }

  std::vector<std::atomic<int>> runs;
  std::vector<int> threadJobCounts;
  std::vector<int> order;
  int loops = 0;
  std::atomic<int> wrongArguments{0};

 protected:
  void processJob(int job, KUtils::ThreadData* data, int threadIndex, int value) override {
    runs[job].fetch_add(1);
    // The manager is expected to pass through userValue 0 and value 1 from run, and a ThreadData
    // whose index matches threadIndex.
    if (value != 1 || data->userValue != 0 || data->threadIndex != threadIndex)
      wrongArguments.fetch_add(1);
    std::lock_guard<std::mutex> guard(lock_);
    order.push_back(job);
  }

 private:
  std::mutex lock_;
};

int sum(const std::vector<int>& values) {
  int total = 0;
  for (int value : values)
    total += value;
  return total;
}

TEST(MultiThreadedFor, EveryJobRunsExactlyOnce) {
  KUtils::ThreadManager manager;
  const int all = manager.numProcessors();
  const struct { int jobs, threads; } cases[] = {
      {0, all}, {1, all}, {3, all + 2}, {1000, all}, {257, 2}, {all, all},
  };
  for (const auto& c : cases) {
    CountingFor loop(c.jobs);
    EXPECT_TRUE(loop.run(&manager, c.jobs, c.threads, 0, 1)) << c.jobs << " jobs on " << c.threads;
    for (int job = 0; job < c.jobs; ++job)
      EXPECT_EQ(loop.runs[job].load(), 1) << job;
    EXPECT_EQ(sum(loop.threadJobCounts), c.jobs);
    // The test expects one threadLoop per requested thread, capped at the processor count.
    EXPECT_EQ(loop.loops, std::min(c.threads, all));
    EXPECT_EQ(loop.wrongArguments.load(), 0);
  }
}

TEST(MultiThreadedFor, OneThreadRunsTheJobsInOrder) {
  KUtils::ThreadManager manager;
  CountingFor loop(20);
  EXPECT_TRUE(loop.run(&manager, 20, 1, 0, 1));
  ASSERT_EQ(loop.order.size(), 20u);
  for (int job = 0; job < 20; ++job)
    EXPECT_EQ(loop.order[job], job);
  // One thread claims all twenty jobs, so its counter ends at 20.
  EXPECT_EQ(loop.threadJobCounts, std::vector<int>{20});
}

TEST(MultiThreadedFor, RunsAgainAfterARun) {
  KUtils::ThreadManager manager;
  CountingFor loop(50);
  EXPECT_TRUE(loop.run(&manager, 50, 4, 0, 1));
  // run frees its flags at the end, so the second run claims every job again.
  EXPECT_TRUE(loop.run(&manager, 50, 4, 0, 1));
  for (int job = 0; job < 50; ++job)
    EXPECT_EQ(loop.runs[job].load(), 2) << job;
}

TEST(MultiThreadedFor, ReportsARunThatCannotDoItsJobs) {
  KUtils::ThreadManager manager;
  CountingFor loop(5);
  EXPECT_FALSE(loop.run(&manager, -1, 4, 0, 1));
  EXPECT_EQ(loop.loops, 0);
  EXPECT_FALSE(loop.run(nullptr, 5, 4, 0, 1));
  // No threads claim the five jobs, so they stay unclaimed and run answers false.
  EXPECT_FALSE(loop.run(&manager, 5, 0, 0, 1));
  for (int job = 0; job < 5; ++job)
    EXPECT_EQ(loop.runs[job].load(), 0) << job;
  // No jobs and no threads: nothing was left undone.
  EXPECT_TRUE(loop.run(&manager, 0, 0, 0, 1));
}

}  // namespace
