// CXWorkers: a fixed set of threads that run the tasks of one batch of null samples while the
// calling thread draws the next batch; the calling thread then takes its share of what is left.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CXWorkers final {
  public:
    // Starts one thread running the function; throws std::system_error (or std::bad_alloc)
    // when the system has no thread to give, as std::thread does.
    using ThreadStarter = std::function<std::thread(std::function<void()>)>;

    // threads >= 1 in all, the calling thread included. Threads that cannot be started are done
    // without: the tasks run on those that could, Threads() of them.
    explicit CXWorkers(int threads, const ThreadStarter& start = StartThread);
    ~CXWorkers();
    CXWorkers(const CXWorkers&) = delete;
    CXWorkers& operator=(const CXWorkers&) = delete;

    int Threads() const { return static_cast<int>(threads.size()) + 1; }
    // The threads asked for, at least Threads().
    int Requested() const { return requested; }

    // Tasks 0..count - 1, each run once as job(task, worker) by one of the threads, worker
    // 0..Threads() - 1 naming it; returns at once. Every Start needs its Finish.
    void Start(int count, std::function<void(int, int)> job);
    // Runs tasks on the calling thread (worker 0) until none is left, waits for the others and
    // rethrows the first exception a task threw; the tasks not yet begun then never run.
    void Finish();

    // The processors this process may run on (its CPU affinity), at least 1.
    static int AvailableThreads();

  private:
    static std::thread StartThread(std::function<void()> body);
    void Loop(int worker);
    void RunTasks(int worker);

    int requested = 1;
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::function<void(int, int)> job;
    std::atomic<int> next{0};
    int count = 0;
    long long generation = 0;
    int busy = 0; // threads still running tasks of the current generation
    bool stopping = false;
    std::exception_ptr failure;
};
