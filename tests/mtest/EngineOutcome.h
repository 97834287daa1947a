// EngineOutcome: what a procedure run leaves for the suites that hold the batched engine against
// the serial loop, and their comparison to the bit.
#pragma once

#include "XRNG.h"
#include "XTSMTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

struct Outcome {
    std::vector<double> statistics;
    std::vector<int> counts;
    std::vector<double> raw;
    std::vector<double> adjusted;
};

inline bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Runs the procedure set up by the caller and collects every gene's results, and the stream's next
// draw, which shows that two runs took the same number of random numbers.
inline Outcome RunAndCollect(CXTSMTest& proc) {
    proc.ComputeStatistics();
    proc.ComputeAdjPVals();
    Outcome out;
    for (int i = 1; i <= proc.GetHypotheses(); ++i) {
        out.statistics.push_back(proc.GetStatisticAt(i));
        out.counts.push_back(proc.GetCountAt(i));
        out.raw.push_back(proc.GetRawPValAt(i));
        out.adjusted.push_back(proc.GetAdjPValAt(i));
    }
    out.raw.push_back(Drand());
    return out;
}

inline void ExpectSame(const Outcome& batched, const Outcome& serial) {
    ASSERT_EQ(batched.statistics.size(), serial.statistics.size());
    for (std::size_t i = 0; i < serial.statistics.size(); ++i)
        EXPECT_TRUE(SameBits(batched.statistics[i], serial.statistics[i])) << "statistic " << i;
    ASSERT_EQ(batched.counts, serial.counts);
    ASSERT_EQ(batched.raw.size(), serial.raw.size());
    for (std::size_t i = 0; i < serial.raw.size(); ++i)
        EXPECT_TRUE(SameBits(batched.raw[i], serial.raw[i])) << "raw p-value " << i;
    for (std::size_t i = 0; i < serial.adjusted.size(); ++i)
        EXPECT_TRUE(SameBits(batched.adjusted[i], serial.adjusted[i])) << "adjusted " << i;
}
