/*
 * Runs the loop: run sets up one zeroed flag per job, the manager calls threadLoop on each thread,
 * and every thread scans the jobs from 0, running those it claims under the spin lock.
 */
#include "runtime/multi_threaded_for.h"

#include <algorithm>
#include <new>

namespace KUtils {

MultiThreadedFor::MultiThreadedFor() : lock_(CriticalSection::initSpin) {}

bool MultiThreadedFor::run(ThreadManager* manager, int numJobs, int numThreads, int64_t userValue, int value) {
  if (!manager || numJobs < 0)
    return false;
  // The trailing () zeroes the flags; new (std::nothrow) answers null instead of throwing.
  jobDone_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(numJobs)]());
  if (!jobDone_)
    return false;
  numJobs_ = numJobs;
  manager->runMultiThreaded(numThreads, this, userValue, value);
  // With zero jobs there is nothing to check and the run counts as complete.
  const bool allClaimed = std::all_of(jobDone_.get(), jobDone_.get() + numJobs, [](unsigned char done) { return done; });
  jobDone_.reset();
  numJobs_ = 0;
  return allClaimed;
}

bool MultiThreadedFor::claim(int job, int* jobCount) {
  SpinLockGuard guard(lock_);
  if (jobDone_[job])
    return false;
  jobDone_[job] = 1;
  if (jobCount)
    ++*jobCount;
  return true;
}

int MultiThreadedFor::threadLoop(ThreadData* threadData, int* jobCount, int threadIndex, int value) {
  for (int job = 0; job < numJobs_; ++job) {
    if (claim(job, jobCount))
      processJob(job, threadData, threadIndex, value);
  }
  return threadData ? threadData->status : 0;
}

}  // namespace KUtils
