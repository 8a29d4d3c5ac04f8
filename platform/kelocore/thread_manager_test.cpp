/*
 * Tests the thread manager: runMultiThreaded calls an object once per index, each on its own
 * thread at the same time, caps the count at the processor count, runs nothing for zero or
 * negative counts and refuses a null object; threads are kept between runs while nested and
 * simultaneous runs still finish; procedures run on threads of their own, threads are reused, a
 * procedure can start another, and destroying the manager waits for them.
 */
#include <kelocore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Records every call; each call waits until all `expected` calls have arrived, so they must run at once.
class Recorder : public KUtils::MultiThreaded {
 public:
  explicit Recorder(int expected) : expected_(expected) {}

  int threadLoop(KUtils::ThreadData* data, int* jobCount, int threadIndex, int value) override {
    // Each call counts itself in and then spins until all expected calls have arrived; if the
    // indices ran one after another, the first would never return and the test would hang.
    arrived_.fetch_add(1);
    while (arrived_.load() < expected_)
      std::this_thread::yield();
    // Recording is done under the lock because the calls run on different threads.
    std::lock_guard<std::mutex> guard(lock_);
    indices.push_back(threadIndex);
    threadIds.insert(std::this_thread::get_id());
    values.push_back(value);
    userValues.push_back(data->userValue);
    recordIndices.push_back(data->threadIndex);
    // The job counter is recorded so the test can check that every run starts it at zero.
    jobCounts.push_back(*jobCount);
    return 0;
  }

  std::vector<int> indices, values, recordIndices, jobCounts;
  std::vector<int64_t> userValues;
  std::set<std::thread::id> threadIds;

 private:
  const int expected_;
  std::atomic<int> arrived_{0};
  std::mutex lock_;
};

TEST(ThreadManager, RunsTheObjectOnceOnEachThreadWithItsOwnIndex) {
  KUtils::ThreadManager manager;
  // Every size from one thread up to the processor count, each with a fresh recorder.
  for (int threads = 1; threads <= manager.numProcessors(); ++threads) {
    Recorder recorder(threads);
    EXPECT_EQ(manager.runMultiThreaded(threads, &recorder, int64_t(1) << 40, 7), threads);
    ASSERT_EQ(static_cast<int>(recorder.indices.size()), threads);
    // A set as large as the vector means no index was given twice.
    EXPECT_EQ(std::set<int>(recorder.indices.begin(), recorder.indices.end()).size(), recorder.indices.size());
    for (int index : recorder.indices) {
      EXPECT_GE(index, 0);
      EXPECT_LT(index, threads);
    }
    // As many distinct thread ids as calls means no two indices shared a thread.
    EXPECT_EQ(static_cast<int>(recorder.threadIds.size()), threads);
    // Each call's ThreadData carries the same index as was passed to that call.
    EXPECT_EQ(recorder.recordIndices, recorder.indices);
    for (int i = 0; i < threads; ++i) {
      EXPECT_EQ(recorder.values[i], 7);
      EXPECT_EQ(recorder.userValues[i], int64_t(1) << 40);
      EXPECT_EQ(recorder.jobCounts[i], 0);
    }
  }
}

TEST(ThreadManager, KeepsEveryIndexBelowTheProcessorCount) {
  KUtils::ThreadManager manager;
  Recorder recorder(manager.numProcessors());
  // Asking for three more than the processor count runs exactly numProcessors calls and returns
  // that number; the recorder waits for that many, so they must also run at once.
  EXPECT_EQ(manager.runMultiThreaded(manager.numProcessors() + 3, &recorder, 0, 1), manager.numProcessors());
  EXPECT_EQ(static_cast<int>(recorder.indices.size()), manager.numProcessors());
  for (int index : recorder.indices)
    EXPECT_LT(index, manager.numProcessors());
}

TEST(ThreadManager, RunsNothingForNoThreadsAndRefusesNoObject) {
  KUtils::ThreadManager manager;
  Recorder recorder(0);
  EXPECT_EQ(manager.runMultiThreaded(0, &recorder, 0, 1), 0);
  // A negative count runs nothing, as zero does.
  EXPECT_EQ(manager.runMultiThreaded(-4, &recorder, 0, 1), 0);
  EXPECT_TRUE(recorder.indices.empty());
  EXPECT_EQ(manager.runMultiThreaded(1, nullptr, 0, 1), -1);
}

// Runs a whole multi-threaded run of its own from inside each of its calls.
class NestedRun : public KUtils::MultiThreaded {
 public:
  NestedRun(KUtils::ThreadManager& manager, int inner) : manager_(manager), inner_(inner) {}
  int threadLoop(KUtils::ThreadData*, int*, int, int) override {
    Recorder recorder(inner_);
    // Each outer call starts a whole inner run while the outer threads are still busy; the totals
    // are atomic because the outer calls run at once.
    innerThreads.fetch_add(manager_.runMultiThreaded(inner_, &recorder, 0, 0));
    innerCalls.fetch_add(static_cast<int>(recorder.indices.size()));
    return 0;
  }
  std::atomic<int> innerThreads{0}, innerCalls{0};

 private:
  KUtils::ThreadManager& manager_;
  const int inner_;
};

TEST(ThreadManager, KeepsItsThreadsFromRunToRunAndStillRunsNestedAndSimultaneousRuns) {
  KUtils::ThreadManager manager;
  const int threads = std::min(4, manager.numProcessors());
  Recorder first(threads), second(threads);
  manager.runMultiThreaded(threads, &first, 0, 0);
  manager.runMultiThreaded(threads, &second, 0, 0);
  // The same thread ids in two runs shows that the threads are kept rather than made anew.
  EXPECT_EQ(first.threadIds, second.threadIds);
  // Every index of every run still gets a thread of its own, at once, while the kept threads are busy.
  NestedRun nested(manager, threads);
  EXPECT_EQ(manager.runMultiThreaded(threads, &nested, 0, 0), threads);
  // Each of the outer calls runs a full inner run, e.g. 4 outer calls of 4 inner threads give 16.
  EXPECT_EQ(nested.innerThreads.load(), threads * threads);
  EXPECT_EQ(nested.innerCalls.load(), threads * threads);
  NestedRun left(manager, threads), right(manager, threads);
  // Two outer runs are started at once from different threads, and both must still finish every
  // inner call.
  std::thread other([&] { manager.runMultiThreaded(threads, &left, 0, 0); });
  manager.runMultiThreaded(threads, &right, 0, 0);
  other.join();
  EXPECT_EQ(left.innerCalls.load() + right.innerCalls.load(), 2 * threads * threads);
}

class Procedure : public KUtils::ThreadProcedure {
 public:
  void run() override {
    // The sleep keeps the procedure running while the manager's scope ends, so the test sees
    // whether the destructor waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ranOn.set_value(std::this_thread::get_id());
  }
  std::promise<std::thread::id> ranOn;
};

TEST(ThreadManager, RunsAProcedureOnAThreadOfItsOwnAndWaitsForItWhenDestroyed) {
  Procedure procedure;
  std::future<std::thread::id> ranOn = procedure.ranOn.get_future();
  {
    KUtils::ThreadManager manager;
    EXPECT_TRUE(manager.runProcedure(&procedure));
    EXPECT_FALSE(manager.runProcedure(nullptr));
  }
  // Ready without waiting right after the scope: destroying the manager waited for the procedure.
  ASSERT_EQ(ranOn.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_NE(ranOn.get(), std::this_thread::get_id());
}

// Counts the procedures each thread has run: a thread kept for procedures runs more than one.
class CountingProcedure : public KUtils::ThreadProcedure {
 public:
  void run() override {
    // A thread_local counter, so the value reported is how many procedures this particular thread
    // has run.
    static thread_local int runsOnThisThread = 0;
    done.set_value(++runsOnThisThread);
  }
  std::promise<int> done;
};

TEST(ThreadManager, KeepsItsProcedureThreads) {
  // The procedures outlive the manager, which waits for their threads.
  CountingProcedure procedures[20];
  KUtils::ThreadManager manager;
  int mostOnOneThread = 0;
  for (CountingProcedure& procedure : procedures) {
    std::future<int> runs = procedure.done.get_future();
    ASSERT_TRUE(manager.runProcedure(&procedure));
    // Each procedure is awaited before the next starts, so a kept idle thread can take the next;
    // any value above 1 shows a reused thread.
    mostOnOneThread = std::max(mostOnOneThread, runs.get());
  }
  EXPECT_GT(mostOnOneThread, 1);
}

// A procedure that starts the next one of a chain, as a tree builder hands sub-trees to new workers.
class ChainedProcedure : public KUtils::ThreadProcedure {
 public:
  ChainedProcedure(KUtils::ThreadManager& manager, std::atomic<int>& ran, ChainedProcedure* next)
      : manager_(manager), ran_(ran), next_(next) {}
  void run() override {
    // The count is taken before the next is started, so once all have run it holds 3.
    ran_.fetch_add(1);
    if (next_)
      manager_.runProcedure(next_);
  }

 private:
  KUtils::ThreadManager& manager_;
  std::atomic<int>& ran_;
  ChainedProcedure* next_;
};

TEST(ThreadManager, LetsAProcedureStartAnother) {
  std::atomic<int> ran{0};
  auto manager = std::make_unique<KUtils::ThreadManager>();
  ChainedProcedure last(*manager, ran, nullptr);
  ChainedProcedure middle(*manager, ran, &last);
  ChainedProcedure first(*manager, ran, &middle);
  EXPECT_TRUE(manager->runProcedure(&first));
  // The manager goes first: it waits for the procedures, which must outlive their threads.
  manager.reset();
  EXPECT_EQ(ran.load(), 3);
}

}  // namespace
