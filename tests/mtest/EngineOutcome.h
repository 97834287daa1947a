// EngineOutcome: what a procedure run leaves for the suites that hold the batched engine against
// the serial loop, and their comparison to the bit.
#pragma once

#include "XBonferroniProc.h"
#include "XMicroArray.h"
#include "XRNG.h"
#include "XSampler.h"
#include "XTSMTest.h"
#include "XWestfallYoungProc.h"
#include "XWorkerPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

// Westfall and Young's or Bonferroni's estimated p-values over the data with the test and sampler
// the caller set up, the engine serial or batched on the workers; every gene's results, and the
// stream's next draw, which shows that two runs took the same number of random numbers.
inline Outcome RunProcedure(bool westfallYoung, CXMicroArray& data, const IXUTSTest& test,
                            CXSampler& sampler, int nullSamples, bool serial,
                            CXWorkerPool& workers) {
    std::unique_ptr<CXTSMTest> proc;
    if (westfallYoung)
        proc = std::make_unique<CXWestfallYoungProc>(data.GetGenes());
    else
        proc = std::make_unique<CXBonferroniProc>(data.GetGenes(), 1);
    proc->SetData(&data);
    proc->SetTest(test, sampler, DefaultRNG());
    proc->SetNullSamples(nullSamples);
    proc->SetSerialEvaluation(serial);
    proc->SetWorkers(workers);
    proc->ComputeStatistics();
    proc->ComputeAdjPVals();
    Outcome out;
    for (int i = 1; i <= proc->GetHypotheses(); ++i) {
        out.statistics.push_back(proc->GetStatisticAt(i));
        out.counts.push_back(proc->GetCountAt(i));
        out.raw.push_back(proc->GetRawPValAt(i));
        out.adjusted.push_back(proc->GetAdjPValAt(i));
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
