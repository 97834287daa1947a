// CXCommunicator: the processes of a run (one without MPI or without mpirun): which one this is,
// the sums of their integer counts, the failure they agree on and the share of items each takes.
// Only the main thread calls it; with MPI it is the one place that speaks MPI.
#pragma once

#include <string>
#include <vector>

class CXCommunicator final {
  public:
    // Starts MPI when the build has it and a launcher (mpirun, srun) started this process, with
    // MPI_THREAD_FUNNELED: the worker threads never call MPI. A run not started by a launcher is
    // one process of rank 0. Call once, first thing in main.
    static void Start(int& argc, char**& argv);
    // MPI_Finalize when started; safe to call twice.
    static void Stop();
    // Ends every process at once with this status (MPI_Abort), for a process that cannot go on.
    [[noreturn]] static void Abort(int status);
    static int Rank();
    static int Size();
    static bool IsRoot() { return Rank() == 0; }

    // Element-wise sum of the counts over all processes, the result on every process. Every
    // process passes a vector of the same length.
    static void Sum(std::vector<long long>& counts);
    static void Sum(std::vector<int>& counts);

    // The failure agreed by all: every process passes its own (empty when none); all get the
    // message of the lowest rank that failed, or an empty string when none did.
    static std::string AgreeOnFailure(const std::string& message);

    // Whether every process passed the same value, such as a checksum of what it read; the
    // answer is the same on every process.
    static bool AllEqual(unsigned long long value);

    // Which of `items` numbered 0..items-1 this process evaluates: contiguous blocks, the first
    // items % Size() processes one more, [First(items), First(items) + Count(items)).
    static int First(int items) { return FirstOf(items, Size(), Rank()); }
    static int Count(int items) { return CountOf(items, Size(), Rank()); }

    // The same for process `rank` of `size`; items >= 0, 0 <= rank < size.
    static int FirstOf(int items, int size, int rank) {
        const int extra = items % size;
        // rank * (items / size) <= items: no overflow for any item count.
        return rank * (items / size) + (rank < extra ? rank : extra);
    }
    static int CountOf(int items, int size, int rank) {
        return items / size + (rank < items % size ? 1 : 0);
    }
};
