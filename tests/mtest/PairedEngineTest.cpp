// The paired tests through the batched engine against the serial loop: every count, raw and
// adjusted p-value equal to the bit for random and enumerated flips, both procedures, every side,
// several thread counts and the kernels' plain copies, on genes that strain the flip kernel.
#include "../twosample/SampledTest.h"
#include "EngineOutcome.h"
#include "XBonferroniProc.h"
#include "XMicroArray.h"
#include "XPairedT.h"
#include "XRNG.h"
#include "XSignedRank.h"
#include "XWestfallYoungProc.h"
#include "XWorkerPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr int kPairs = 7;

// Differences of every awkward kind: plain and shifted normal, small integers full of ties and
// zeros, equal differences (no spread), a pair equal throughout (every difference zero), values
// near 1e8 with a spread of 1e-3 and of 1e-9, differences near 2^-120 and near 2^90, repeated
// genes, one with a NaN and one with an infinity.
CXMicroArray MakeData() {
    const int genes = 40;
    CXMicroArray data(genes, kPairs, kPairs);
    std::mt19937 random(20261222);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_int_distribution<int> small(0, 2);
    for (int g = 1; g <= genes; ++g)
        for (int i = 1; i <= kPairs; ++i) {
            double a = 0;
            double b = 0;
            switch (g % 10) {
            case 0:
                a = normal(random) + (g < 15 ? 1.2 : 0.0);
                b = normal(random);
                break;
            case 1:
                a = small(random);
                b = small(random);
                break;
            case 2:
                b = normal(random);
                a = g == 2 ? b + 0.5 : b;
                break;
            case 3:
                a = 1e8 + 1e-3 * normal(random);
                b = 1e8 + (g == 13 ? 1e-9 : 1e-3) * normal(random);
                break;
            case 4:
                a = 0x1p-120 * normal(random);
                b = 0x1p-120 * normal(random);
                break;
            case 5:
                a = 0x1p90 * normal(random);
                b = 0x1p90 * normal(random);
                break;
            case 6:
                a = normal(random) * 100;
                b = normal(random) * 100 + 20;
                break;
            default:
                a = data.Expression(g - 1, i);
                b = data.Expression(g - 1, kPairs + i);
                break; // the gene above once more
            }
            data.Expression(g, i) = a;
            data.Expression(g, kPairs + i) = b;
        }
    data.Expression(16, 3) = std::numeric_limits<double>::quiet_NaN();
    data.Expression(26, 9) = std::numeric_limits<double>::infinity();
    return data;
}

using Factory = std::function<std::unique_ptr<IXUTSTest>(ESide)>;

// threads 0: one thread, and the kernels' plain copies where the processor has AVX2.
Outcome RunOnce(const Factory& make, ESide side, bool westfallYoung, bool enumerate, bool serial,
                int threads) {
    CXWorkerPool workers(threads > 0 ? threads : 1);
    AllowAvx2(threads > 0);
    CXMicroArray data = MakeData();
    Sampled<IXUTSTest> test(make(side));
    test.sampler.SetDesign(EDesign::Paired);
    test.SetCompleteEnumeration(enumerate);
    RestartStream(11, 22, 33, 44);
    return RunProcedure(westfallYoung, data, *test.test, test.sampler,
                        enumerate       ? 1 << kPairs
                        : westfallYoung ? 203
                                        : 37,
                        serial, workers);
}
} // namespace

TEST(PairedEngineTest, BatchedCountsEqualTheSerialLoop) {
    const struct {
        const char* name;
        Factory make;
    } kinds[] = {
        {"paired t", [](ESide s) { return std::make_unique<CXPairedT>(kPairs, kPairs, 0, 0, s); }},
        {"signed rank",
         [](ESide s) { return std::make_unique<CXSignedRank>(kPairs, kPairs, 0, 0, s); }},
    };
    for (const auto& kind : kinds)
        for (const ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower})
            for (const bool westfallYoung : {true, false})
                for (const bool enumerate : {false, true}) {
                    SCOPED_TRACE(std::string(kind.name) + " " + SideWord(side) +
                                 (westfallYoung ? " WY" : " Bonf") +
                                 (enumerate ? " all flips" : " random flips"));
                    const Outcome serial =
                        RunOnce(kind.make, side, westfallYoung, enumerate, true, 1);
                    for (const int threads : {1, 2, 3, 0})
                        ExpectSame(
                            RunOnce(kind.make, side, westfallYoung, enumerate, false, threads),
                            serial);
                }
    AllowAvx2(true);
}
