// A parallel loop over numbered jobs on the renderer's thread manager: each thread claims the next job nobody has
// taken yet, under the loop's lock, and runs it.
#pragma once

#include <kelocore.h>

#include <cstdint>
#include <memory>

#include "runtime/critical_section.h"

namespace KUtils {

class MultiThreadedFor : public MultiThreaded {
 public:
  MultiThreadedFor();

  // Runs jobs 0 .. numJobs - 1 on `numThreads` threads of the manager, each job once; `userValue` and `value` are
  // handed through to the manager. Answers true when every job was claimed, false for a negative job count, no
  // manager, no memory for the job flags or jobs left over (no threads to run them). One run at a time per object.
  bool run(ThreadManager* manager, int numJobs, int numThreads, int64_t userValue, int value);

  int threadLoop(ThreadData* threadData, int* jobCount, int threadIndex, int value) override;

 protected:
  // The job body; runs on many threads at once, so it must guard whatever it shares.
  virtual void processJob(int job, ThreadData* threadData, int threadIndex, int value) = 0;

 private:
  // Claims the job for the calling thread if nobody has yet.
  bool claim(int job, int* jobCount);

  CriticalSection lock_;
  std::unique_ptr<unsigned char[]> jobDone_;
  int numJobs_ = 0;
};

}  // namespace KUtils
