// CXWorkerPool: the workers of one run, owned by whoever runs the jobs and passed to the
// procedures; a forked child gets workers of its own.
#pragma once

#include "XWorkers.h"

#include <memory>
#include <sys/types.h>

class CXWorkerPool final {
  public:
    // threads >= 1 in all, the calling thread included; 0 means every available processor.
    explicit CXWorkerPool(int threads);
    CXWorkerPool(const CXWorkerPool&) = delete;
    CXWorkerPool& operator=(const CXWorkerPool&) = delete;

    // The workers of this process.
    CXWorkers& Workers();
    // Fewer threads started than asked for: the system had no more to give.
    bool Short() const { return workers->Threads() < workers->Requested(); }
    int Threads() const { return workers->Threads(); }
    int Requested() const { return workers->Requested(); }

  private:
    std::unique_ptr<CXWorkers> workers;
    pid_t owner;
};
