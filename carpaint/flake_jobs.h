// Numbered jobs of the flake tree's build, shared out to the renderer's threads.
#pragma once

#include <kelocore.h>

#include <atomic>
#include <new>

#include "runtime/multi_threaded_for.h"

// Runs body(job) for jobs 0 .. jobCount - 1 on up to threadCount threads of the manager, or in the calling thread
// without a manager or with fewer than two threads. False when a job ran out of memory (std::bad_alloc or a store's
// out-of-memory text) or jobs were left undone.
template <class Body>
bool runFlakeJobs(KUtils::ThreadManager* manager, int threadCount, int jobCount, Body body) {
  class Jobs final : public KUtils::MultiThreadedFor {
   public:
    explicit Jobs(Body& body) : body_(body) {}
    bool failed() const { return failed_.load(); }
    void processJob(int job, KUtils::ThreadData*, int, int) override {
      try {
        body_(job);
      } catch (const std::bad_alloc&) {
        failed_.store(true);
      } catch (const char*) {
        failed_.store(true);
      }
    }

   private:
    Body& body_;
    std::atomic<bool> failed_{false};
  };
  Jobs jobs(body);
  if (!manager || threadCount < 2) {
    for (int job = 0; job < jobCount; ++job)
      jobs.processJob(job, nullptr, 0, 0);
    return !jobs.failed();
  }
  return jobs.run(manager, jobCount, threadCount, 0, 1) && !jobs.failed();
}
