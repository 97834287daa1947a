// Run by mpirun with P processes: CXCommunicator's sums, agreed failures and shares of items
// checked on every process against values worked out from the ranks alone.
//
//   communicator_check P            the checks; exit 0 on every process when all hold
//   communicator_check P --abort    rank P - 1 aborts with status 3 while the others wait
//   communicator_check P --time-sum rank 0 prints the time of one Sum of 12,558 ints
#include "XCommunicator.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {
int failures = 0;

void Check(bool holds, const std::string& what) {
    if (holds) return;
    // The first few say what broke; a broken sum would fail thousands of times.
    if (++failures > 20) return;
    std::cerr << "communicator_check: rank " << CXCommunicator::Rank() << ": " << what << '\n';
}

// Every rank flags itself once: the sum is 1 everywhere only when the ranks are 0..P-1, each
// taken once.
void CheckRanks(int expected) {
    const int size = CXCommunicator::Size();
    const int rank = CXCommunicator::Rank();
    Check(size == expected, "size " + std::to_string(size));
    Check(rank >= 0 && rank < size, "rank out of range");
    Check(CXCommunicator::IsRoot() == (rank == 0), "IsRoot");
    std::vector<int> seen(static_cast<std::size_t>(size), 0);
    seen[static_cast<std::size_t>(rank)] = 1;
    CXCommunicator::Sum(seen);
    for (int r = 0; r < size; ++r)
        Check(seen[static_cast<std::size_t>(r)] == 1, "rank " + std::to_string(r) + " not once");
}

void CheckSums() {
    const long long size = CXCommunicator::Size();
    const long long rank = CXCommunicator::Rank();
    const long long rankSum = size * (size - 1) / 2;
    // Values past 2^32 catch a reduction in a narrower type.
    std::vector<long long> wide(1000);
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = (rank + 1) * (1LL << 40) - static_cast<long long>(i) * rank;
    CXCommunicator::Sum(wide);
    for (std::size_t i = 0; i < wide.size(); ++i)
        Check(wide[i] == (rankSum + size) * (1LL << 40) - static_cast<long long>(i) * rankSum,
              "long long sum at " + std::to_string(i));

    std::vector<int> counts(12558);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<int>(rank * 1000 + static_cast<long long>(i));
    CXCommunicator::Sum(counts);
    for (std::size_t i = 0; i < counts.size(); ++i)
        Check(counts[i] == static_cast<int>(rankSum * 1000 + size * static_cast<long long>(i)),
              "int sum at " + std::to_string(i));

    std::vector<int> none;
    CXCommunicator::Sum(none);
    Check(none.empty(), "empty sum");
}

// Messages of different lengths on different ranks, so that a wrong length or root shows.
std::string MessageOf(int rank) {
    return "rank " + std::to_string(rank) + " failed " + std::string(rank * 37 + 1, 'x');
}

void CheckFailures() {
    const int size = CXCommunicator::Size();
    const int rank = CXCommunicator::Rank();
    Check(CXCommunicator::AgreeOnFailure("").empty(), "a failure where none was");

    const int last = size - 1;
    const std::string one = CXCommunicator::AgreeOnFailure(rank == last ? MessageOf(rank) : "");
    Check(one == MessageOf(last), "one failing rank: \"" + one.substr(0, 40) + "\"");

    // Two ranks fail, the lower of them not rank 0 when there are enough ranks.
    const int low = size >= 3 ? 1 : 0;
    const bool fails = rank == low || rank == last;
    const std::string two = CXCommunicator::AgreeOnFailure(fails ? MessageOf(rank) : "");
    Check(two == MessageOf(low), "two failing ranks: \"" + two.substr(0, 40) + "\"");

    // A long message, longer on the failing rank than any buffer the others might guess.
    const std::string longText(1 << 20, static_cast<char>('a' + last % 26));
    Check(CXCommunicator::AgreeOnFailure(rank == last ? longText : "") == longText, "long message");
}

// Every item is taken by exactly one rank, and each rank's block is what First and Count say.
// One process with another value, in bits beyond 32, is seen by all; equal values by none.
void CheckAllEqual() {
    const int last = CXCommunicator::Size() - 1;
    const unsigned long long same = 0xFEDCBA9876543210ULL;
    Check(CXCommunicator::AllEqual(same), "equal values seen as different");
    const bool differ =
        !CXCommunicator::AllEqual(CXCommunicator::Rank() == last ? same ^ (1ULL << 63) : same);
    Check(differ == (last > 0), "one different value");
}

void CheckShares() {
    const int size = CXCommunicator::Size();
    for (const int items : {0, 1, 2, 3, 5, size - 1, size + 1, 12558}) {
        std::vector<int> taken(static_cast<std::size_t>(items), 0);
        const int first = CXCommunicator::First(items);
        const int count = CXCommunicator::Count(items);
        Check(first >= 0 && count >= 0 && first + count <= items,
              "block out of range for " + std::to_string(items));
        for (int i = first; i < first + count && i < items; ++i)
            ++taken[static_cast<std::size_t>(i)];
        CXCommunicator::Sum(taken);
        for (int i = 0; i < items; ++i)
            Check(taken[static_cast<std::size_t>(i)] == 1,
                  "item " + std::to_string(i) + " of " + std::to_string(items) + " taken " +
                      std::to_string(taken[static_cast<std::size_t>(i)]) + " times");
    }
}

void TimeSum() {
    std::vector<int> counts(12558, 1);
    const int rounds = 5000;
    CXCommunicator::Sum(counts); // the first reduction sets up the connections
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        CXCommunicator::Sum(counts);
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    if (CXCommunicator::IsRoot())
        std::cout << "communicator_check: one Sum of 12558 ints over " << CXCommunicator::Size()
                  << " processes: " << spent.count() / rounds << " us\n";
}
} // namespace

int main(int argc, char* argv[]) {
    CXCommunicator::Start(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: communicator_check PROCESSES [--abort | --time-sum]\n";
        CXCommunicator::Stop();
        return 1;
    }
    const int expected = std::atoi(argv[1]);
    const std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "--abort") {
        if (CXCommunicator::Rank() == CXCommunicator::Size() - 1) CXCommunicator::Abort(3);
        std::vector<int> never(1, 0);
        CXCommunicator::Sum(never); // waits for the rank that aborts
        CXCommunicator::Stop();
        return 0;
    }
    if (mode == "--time-sum") {
        TimeSum();
        CXCommunicator::Stop();
        return 0;
    }
    CheckRanks(expected);
    CheckSums();
    CheckFailures();
    CheckAllEqual();
    CheckShares();
    // Every rank ends with the same status, and rank 0 says so once.
    std::vector<int> total(1, failures);
    CXCommunicator::Sum(total);
    if (CXCommunicator::IsRoot())
        std::cout << "communicator_check: " << CXCommunicator::Size() << " processes, " << total[0]
                  << " failed checks\n";
    CXCommunicator::Stop();
    CXCommunicator::Stop();
    return total[0] == 0 ? 0 : 1;
}
