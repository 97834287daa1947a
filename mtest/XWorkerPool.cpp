// CXWorkerPool: the workers started once, and again in a child forked after they started.
#include "XWorkerPool.h"

#include <unistd.h>

CXWorkerPool::CXWorkerPool(int threads)
    : workers(std::make_unique<CXWorkers>(threads > 0 ? threads : CXWorkers::AvailableThreads())),
      owner(getpid()) {}

CXWorkers& CXWorkerPool::Workers() {
    // A child forked from a process with workers has their object but not their threads, which
    // it would wait for forever, nor can it join them: the copy is left as it is.
    if (owner != getpid()) {
        const int requested = workers->Requested();
        static_cast<void>(workers.release());
        workers = std::make_unique<CXWorkers>(requested);
        owner = getpid();
    }
    return *workers;
}
