// The communicator in one process (the test programs run without mpirun): rank 0 of 1 whose
// counts are the sums, and the arithmetic of the shares every process takes of the items.
#include "XCommunicator.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

TEST(Communicator, OneProcessIsRankZeroOfOne) {
    int argc = 1;
    char name[] = "test_mtest";
    char* args[] = {name, nullptr};
    char** argv = args;
    CXCommunicator::Start(argc, argv);
    EXPECT_EQ(CXCommunicator::Rank(), 0);
    EXPECT_EQ(CXCommunicator::Size(), 1);
    EXPECT_TRUE(CXCommunicator::IsRoot());

    std::vector<int> counts{3, 0, 7};
    CXCommunicator::Sum(counts);
    EXPECT_EQ(counts, (std::vector<int>{3, 0, 7}));
    std::vector<long long> wide{1LL << 40, -5};
    CXCommunicator::Sum(wide);
    EXPECT_EQ(wide, (std::vector<long long>{1LL << 40, -5}));

    EXPECT_EQ(CXCommunicator::AgreeOnFailure(""), "");
    EXPECT_EQ(CXCommunicator::AgreeOnFailure("Can't read the data file"),
              "Can't read the data file");
    EXPECT_EQ(CXCommunicator::First(12558), 0);
    EXPECT_EQ(CXCommunicator::Count(12558), 12558);
    CXCommunicator::Stop();
    CXCommunicator::Stop();
}

// Worked by hand: items / size each, the first items % size one more.
TEST(Communicator, SharesOfWorkedCases) {
    struct Case {
        int items, size, rank, first, count;
    };
    const Case cases[] = {
        {10, 3, 0, 0, 4},
        {10, 3, 1, 4, 3},
        {10, 3, 2, 7, 3},
        {12558, 4, 0, 0, 3140},
        {12558, 4, 1, 3140, 3140},
        {12558, 4, 2, 6280, 3139},
        {12558, 4, 3, 9419, 3139},
        {2, 4, 1, 1, 1},
        {2, 4, 2, 2, 0},
        {2, 4, 3, 2, 0},
        {0, 3, 2, 0, 0},
        {7, 1, 0, 0, 7},
        // rank * items would overflow an int.
        {INT_MAX, 7, 6, 1840700269, 306783378},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, rank " + std::to_string(c.rank) + " of " +
                     std::to_string(c.size));
        EXPECT_EQ(CXCommunicator::FirstOf(c.items, c.size, c.rank), c.first);
        EXPECT_EQ(CXCommunicator::CountOf(c.items, c.size, c.rank), c.count);
    }
}

// Against the shares dealt out one item at a time, for every small size: each process's block
// starts where the previous one ends, and the last ends at the last item.
TEST(Communicator, SharesCoverEveryItemOnce) {
    for (int size = 1; size <= 9; ++size)
        for (int items = 0; items <= 40; ++items) {
            SCOPED_TRACE(std::to_string(items) + " items over " + std::to_string(size));
            std::vector<int> dealt(static_cast<std::size_t>(size), 0);
            for (int i = 0; i < items; ++i)
                ++dealt[static_cast<std::size_t>(i % size)];
            int next = 0;
            for (int rank = 0; rank < size; ++rank) {
                EXPECT_EQ(CXCommunicator::FirstOf(items, size, rank), next);
                EXPECT_EQ(CXCommunicator::CountOf(items, size, rank),
                          dealt[static_cast<std::size_t>(rank)]);
                next += dealt[static_cast<std::size_t>(rank)];
            }
            EXPECT_EQ(next, items);
        }
}
