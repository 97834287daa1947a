// CXWorkers: tasks handed out through one atomic counter; a generation number wakes the
// threads for each new set of tasks.
#include "XWorkers.h"

#include <new>
#include <sched.h>
#include <system_error>
#include <utility>

// Under a memory or per-user thread limit a thread may not start: an exception here would leave
// the threads already started running and the run would end or wait forever.
CXWorkers::CXWorkers(int count, const ThreadStarter& start) : requested(count < 1 ? 1 : count) {
    threads.reserve(static_cast<std::size_t>(requested - 1));
    for (int w = 1; w < requested; ++w) {
        try {
            threads.push_back(start([this, w] { Loop(w); }));
        } catch (const std::system_error&) {
            return;
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

std::thread CXWorkers::StartThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

CXWorkers::~CXWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void CXWorkers::Start(int tasks, std::function<void(int, int)> work) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        job = std::move(work);
        count = tasks;
        next.store(0);
        failure = nullptr;
        busy = static_cast<int>(threads.size());
        ++generation;
    }
    wake.notify_all();
}

void CXWorkers::Finish() {
    RunTasks(0);
    std::unique_lock<std::mutex> lock(mutex);
    idle.wait(lock, [this] { return busy == 0; });
    if (failure) std::rethrow_exception(failure);
}

void CXWorkers::RunTasks(int worker) {
    for (;;) {
        const int task = next.fetch_add(1);
        if (task >= count) return;
        try {
            job(task, worker);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
            next.store(count);
        }
    }
}

void CXWorkers::Loop(int worker) {
    long long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
        }
        RunTasks(worker);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            --busy;
        }
        idle.notify_one();
    }
}

int CXWorkers::AvailableThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}
