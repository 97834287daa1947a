// The batched null sample engine against the serial loop, one null sample at a time through each
// test's own ComputeStatistic: every count, raw and adjusted p-value equal to the bit, for every
// test, both kinds of null samples, cross-validation and deletion, and several thread counts.
#include "../twosample/SampledTest.h"
#include "EngineOutcome.h"
#include "XBonferroniProc.h"
#include "XCramer_vonMises.h"
#include "XEuclidean.h"
#include "XException.h"
#include "XKolmogorovSmirnov.h"
#include "XL2Test.h"
#include "XLpTest.h"
#include "XMicroArray.h"
#include "XMomentTiles.h"
#include "XNullEngine.h"
#include "XRNG.h"
#include "XSlideWeights.h"
#include "XTTest.h"
#include "XWelch.h"
#include "XWestfallYoungProc.h"
#include "XWilcoxon.h"
#include "XWorkerPool.h"
#include "XWorkers.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {
using Factory = std::function<std::unique_ptr<IXUTSTest>(int, int, int, int)>;

// The pooled t statistic estimated roughly: within a relative 1e-3 of the exact value, up or down
// by a deterministic pattern, with that bound. The engine must settle every comparison that the
// rough value cannot, so its counts stay the exact ones.
class RoughTTest final : public IXUTSTest {
  public:
    RoughTTest(int nA, int nB, int kA, int kB) : IXUTSTest(nA, nB, kA, kB) {}
    bool EvaluatesInBatches() const override { return true; }
    void EstimateBatch(const CXGeneView& gene, const CXLaneGroup& group, double* value,
                       double* bound, double* scratch) const override {
        IXUTSTest::EstimateBatch(gene, group, value, bound, scratch);
        for (int l = 0; l < group.lanes; ++l) {
            const double size = 1e-3 * std::fabs(value[l]) + 1e-300;
            value[l] += size * (static_cast<double>((l * 7 + gene.slides) % 5) - 2.0) / 2.0;
            bound[l] = size;
        }
    }
};

struct TestKind {
    const char* name;
    Factory make;
};

const TestKind kKinds[] = {
    {"t", [](int a, int b, int ka, int kb) { return std::make_unique<CXTTest>(a, b, ka, kb); }},
    {"t, rough estimates",
     [](int a, int b, int ka, int kb) { return std::make_unique<RoughTTest>(a, b, ka, kb); }},
    {"Welch", [](int a, int b, int ka, int kb) { return std::make_unique<CXWelch>(a, b, ka, kb); }},
    {"t upper", [](int a, int b, int ka,
                   int kb) { return std::make_unique<CXTTest>(a, b, ka, kb, ESide::Upper); }},
    {"Welch lower", [](int a, int b, int ka,
                       int kb) { return std::make_unique<CXWelch>(a, b, ka, kb, ESide::Lower); }},
    {"KS", [](int a, int b, int ka,
              int kb) { return std::make_unique<CXKolmogorovSmirnov>(a, b, ka, kb); }},
    {"CvM", [](int a, int b, int ka,
               int kb) { return std::make_unique<CXCramer_vonMises>(a, b, ka, kb); }},
    {"L1",
     [](int a, int b, int ka, int kb) { return std::make_unique<CXLpTest>(a, b, ka, kb, 1, 0); }},
    {"L3",
     [](int a, int b, int ka, int kb) { return std::make_unique<CXLpTest>(a, b, ka, kb, 3, 0); }},
    {"L2", [](int a, int b, int ka, int kb) { return std::make_unique<CXL2Test>(a, b, ka, kb); }},
    {"Wilcoxon",
     [](int a, int b, int ka, int kb) {
         return std::make_unique<CXWilcoxon>(a, b, ka, kb, ESide::TwoSided);
     }},
    {"Wilcoxon lower",
     [](int a, int b, int ka, int kb) {
         return std::make_unique<CXWilcoxon>(a, b, ka, kb, ESide::Lower);
     }},
    {"N", [](int a, int b, int ka, int kb) { return std::make_unique<CXEuclidean>(a, b, ka, kb); }},
    {"N norm",
     [](int a, int b, int ka, int kb) {
         return std::make_unique<CXEuclidean>(a, b, ka, kb, EuclideanForm::Normalized);
     }},
};

constexpr int kA = 6;
constexpr int kB = 5;

// Genes of every awkward kind: shifted and plain normal values, small integers full of ties,
// values far from 0 with a small spread, a constant gene, a gene that is constant within each
// group, repeated genes (equal statistics across genes), one with a NaN and one with an infinity.
CXMicroArray MakeData() {
    const int genes = 48;
    CXMicroArray data(genes, kA, kB);
    std::mt19937 random(20261221);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::uniform_int_distribution<int> small(0, 3);
    for (int g = 1; g <= genes; ++g)
        for (int s = 1; s <= kA + kB; ++s) {
            double v = 0;
            switch (g % 6) {
            case 0:
                v = normal(random) + (s <= kA && g < 20 ? 1.5 : 0.0);
                break;
            case 1:
                v = small(random);
                break;
            case 2:
                // Far from 0 with a small spread, where the t and Welch statistics take their
                // second pass over a group.
                v = g == 8    ? 1e8 + normal(random)
                    : g == 14 ? 5 + 1e-6 * normal(random)
                              : 1e6 + 1e-3 * normal(random);
                break;
            case 3:
                v = g == 3 ? 7.0 : normal(random);
                break;
            case 4:
                v = g == 4 ? (s <= kA ? 1.0 : 2.0) : normal(random) * 100;
                break;
            default:
                v = data.Expression(g - 1, s);
                break; // the gene above once more
            }
            data.Expression(g, s) = v;
        }
    data.Expression(10, 2) = std::numeric_limits<double>::quiet_NaN();
    data.Expression(16, 7) = std::numeric_limits<double>::infinity();
    return data;
}

enum class Design { Full, CrossValidation, DeleteOne };

// One procedure run with the engine serial (the reference) or batched on `threads` threads.
// threads 0: one thread, and the kernels' plain copies where the processor has AVX2; threads 2:
// the per-gene vector kernels where the processor would take the register tiles.
Outcome RunOnce(const TestKind& kind, bool westfallYoung, bool bootstrap, Design design,
                bool serial, int threads, int nullSamples = 0) {
    CXWorkerPool workers(threads > 0 ? threads : 1);
    AllowAvx2(threads > 0);
    AllowMomentTiles(threads != 2);
    CXMicroArray data = MakeData();
    const bool cv = design == Design::CrossValidation;
    Sampled<IXUTSTest> test(kind.make(kA, kB, cv ? 2 : 0, cv ? 1 : 0));
    if (bootstrap) test.SetReplacement();
    // Every run from the very same state of the stream.
    RestartStream(11, 22, 33, 44);
    if (cv) test.SetCrossValidation();
    if (design == Design::DeleteOne) test.DeleteSlide(3);
    return RunProcedure(westfallYoung, data, *test.test, test.sampler,
                        nullSamples > 0 ? nullSamples
                        : westfallYoung ? 203
                                        : 37,
                        serial, workers);
}
} // namespace

TEST(NullEngineTest, BatchedCountsEqualTheSerialLoopForEveryTestAndThreadCount) {
    const Design designs[] = {Design::Full, Design::CrossValidation, Design::DeleteOne};
    for (const TestKind& kind : kKinds)
        for (const bool westfallYoung : {true, false})
            for (const bool bootstrap : {false, true})
                for (const Design design : designs) {
                    SCOPED_TRACE(std::string(kind.name) + (westfallYoung ? " WY" : " Bonf") +
                                 (bootstrap ? " bootstrap" : " permutations") + " design " +
                                 std::to_string(static_cast<int>(design)));
                    const Outcome serial = RunOnce(kind, westfallYoung, bootstrap, design, true, 1);
                    for (const int threads : {1, 2, 3, 8, 0})
                        ExpectSame(RunOnce(kind, westfallYoung, bootstrap, design, false, threads),
                                   serial);
                }
    AllowAvx2(true);
    AllowMomentTiles(true);
}

// More null samples a gene than one batch holds: Bonferroni's genes then take several batches.
// Exact Bonferroni: the tied genes' p-values, counted on the workers, equal at every thread count
// the gene-aware p-value taken on this thread, and so do the untied genes' exact ones.
TEST(NullEngineTest, ExactPValuesOfTiedGenesOnEveryThreadCount) {
    for (const TestKind& kind : kKinds)
        for (const bool crossValidation : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (crossValidation ? " CV" : " full"));
            std::vector<double> reference;
            for (const int threads : {1, 3, 8}) {
                CXWorkerPool workers(threads);
                CXMicroArray data = MakeData();
                Sampled<IXUTSTest> test(
                    kind.make(kA, kB, crossValidation ? 2 : 0, crossValidation ? 1 : 0));
                RestartStream(5, 6, 7, 8);
                if (crossValidation) test.SetCrossValidation();
                CXBonferroniProc proc(data.GetGenes(), 0);
                proc.SetData(&data);
                proc.SetTest(*test.test, test.sampler, DefaultRNG());
                proc.SetWorkers(workers);
                proc.ComputeStatistics();
                proc.ComputeAdjPVals();
                std::vector<double> raw;
                for (int i = 1; i <= proc.GetHypotheses(); ++i) {
                    raw.push_back(proc.GetRawPValAt(i));
                    EXPECT_TRUE(SameBits(proc.GetAdjPValAt(i), data.GetGenes() * raw.back())) << i;
                }
                if (threads == 1) {
                    data.AscSortExpressionsByGenes();
                    for (int i = 1; i <= proc.GetHypotheses(); ++i)
                        EXPECT_TRUE(SameBits(
                            raw[static_cast<std::size_t>(i - 1)],
                            test.ComputeGenePValue(proc.GetSampleAt(i), proc.GetStatisticAt(i))))
                            << i;
                    reference = raw;
                    continue;
                }
                ASSERT_EQ(raw.size(), reference.size());
                for (std::size_t i = 0; i < raw.size(); ++i)
                    EXPECT_TRUE(SameBits(raw[i], reference[i])) << i;
            }
        }
}

namespace {
// Every gene is tied here, and its count fails with a message naming the gene's first value;
// gene g holds g everywhere, so that the statistic ranks the genes by their number.
class FailingTiedTest final : public IXUTSTest {
  public:
    FailingTiedTest() : IXUTSTest(2, 2, 0, 0) {}
    double ComputeStatistic(const CXSVector& values, const CXAssignment&) const override {
        return values[1];
    }
    bool HasTiedPValue(const CXSVector&, const CXAssignment&) const override { return true; }
    double TiedPValue(const CXSVector& gene, const CXAssignment&) const override {
        throw CXException(("count of gene " + std::to_string(static_cast<int>(gene[1]))).c_str());
    }
};
} // namespace

// Tied genes whose counts fail on the workers: the job fails with the best-ranked gene's
// message on any number of threads, not with whichever worker failed first.
TEST(NullEngineTest, FailedTiedCountsPassOnTheBestRankedGenesFailure) {
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        CXWorkerPool workers(threads);
        CXMicroArray data(40, 2, 2);
        for (int g = 1; g <= 40; ++g)
            for (int s = 1; s <= 4; ++s)
                data.Expression(g, s) = g;
        const FailingTiedTest test;
        CXSampler sampler(test);
        CXBonferroniProc proc(data.GetGenes(), 0);
        proc.SetData(&data);
        proc.SetTest(test, sampler, DefaultRNG());
        proc.SetWorkers(workers);
        proc.ComputeStatistics();
        try {
            proc.ComputeAdjPVals();
            ADD_FAILURE() << "no failure passed on";
        } catch (const CXException& e) {
            EXPECT_STREQ(e.GetMessage(), "count of gene 40");
        }
    }
}

TEST(NullEngineTest, GenesWithMoreNullSamplesThanABatchHolds) {
    for (const TestKind& kind : {kKinds[0], kKinds[1], kKinds[3]}) {
        SCOPED_TRACE(kind.name);
        const Outcome serial = RunOnce(kind, false, false, Design::Full, true, 1, 700);
        for (const int threads : {1, 3})
            ExpectSame(RunOnce(kind, false, false, Design::Full, false, threads, 700), serial);
    }
}

TEST(NullEngineTest, WorkersRunEveryTaskOnceAndPassOnTheFirstFailure) {
    for (const int threads : {1, 3, 8}) {
        CXWorkers workers(threads);
        std::vector<int> seen(1000, 0);
        workers.Start(1000, [&](int task, int worker) {
            ASSERT_LT(worker, threads);
            ++seen[static_cast<std::size_t>(task)];
        });
        workers.Finish();
        EXPECT_EQ(seen, std::vector<int>(1000, 1));
        workers.Start(100, [](int task, int) {
            if (task == 17) throw std::runtime_error("task 17");
        });
        EXPECT_THROW(workers.Finish(), std::runtime_error);
        // The workers stay usable after a failure.
        int ran = 0;
        workers.Start(1, [&](int, int) { ++ran; });
        workers.Finish();
        EXPECT_EQ(ran, 1);
    }
}

// Under a memory or thread limit the system gives fewer threads than asked for: the workers run
// every task on those it gave.
TEST(NullEngineTest, WorkersRunOnTheThreadsThatCouldBeStarted) {
    for (const int given : {0, 2}) {
        SCOPED_TRACE(given);
        int started = 0;
        const CXWorkers::ThreadStarter limited = [&](std::function<void()> body) {
            if (started == given)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(std::move(body));
        };
        CXWorkers workers(8, limited);
        EXPECT_EQ(workers.Threads(), given + 1);
        EXPECT_EQ(workers.Requested(), 8);
        std::vector<int> seen(1000, 0);
        workers.Start(1000, [&](int task, int worker) {
            ASSERT_LE(worker, given);
            ++seen[static_cast<std::size_t>(task)];
        });
        workers.Finish();
        EXPECT_EQ(seen, std::vector<int>(1000, 1));
    }
}

// A run started with `taskset -c 0,1` (or under a batch system's CPU set) uses those processors.
TEST(WorkersAffinity, AvailableThreadsFollowTheCpuSetGiven) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    if (CPU_COUNT(&original) < 2) GTEST_SKIP() << "one processor only";
    cpu_set_t two;
    CPU_ZERO(&two);
    int added = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && added < 2; ++cpu)
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &two);
            ++added;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int available = CXWorkers::AvailableThreads();
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(available, 2);
    EXPECT_EQ(CXWorkers::AvailableThreads(), CPU_COUNT(&original));
}

// A child forked after the workers started has none of their threads: it must get its own
// instead of waiting for threads that are not there.
TEST(WorkersFork, ChildOfAProcessWithWorkersRunsTasks) {
    CXWorkerPool pool(4);
    pool.Workers().Start(4, [](int, int) {});
    pool.Workers().Finish();
    const pid_t child = fork();
    if (child == 0) {
        int ran = 0;
        CXWorkers& workers = pool.Workers();
        workers.Start(8, [&](int, int) { __atomic_add_fetch(&ran, 1, __ATOMIC_RELAXED); });
        workers.Finish();
        _exit(ran == 8 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

namespace {
// The pooled t statistic of the base class, batched, recording every null sample it stores:
// the workers' null samples must be the very ones of the serial stream.
class RecordingTest final : public IXUTSTest {
  public:
    RecordingTest(int nA, int nB) : IXUTSTest(nA, nB, 0, 0) {}
    bool EvaluatesInBatches() const override { return true; }
    void StoreNullSample(const CXAssignment& a, CXNullBatch& batch) const override {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stored.emplace_back(a.Drawn(), a.Drawn() + a.SizeA() + a.SizeB());
        }
        IXUTSTest::StoreNullSample(a, batch);
    }
    mutable std::mutex mutex;
    mutable std::vector<std::vector<int>> stored;
};

using Scheme = CXSampler::ENullScheme;

// Three groups of the data set's slides, and three treatments in three blocks of its first nine.
std::vector<int> GroupSizes(EDesign design) {
    if (design == EDesign::Groups) return {kA, 3, kB - 3};
    if (design == EDesign::Blocks) return {3, 3, 3};
    return {};
}

// The test's groups A and B: a paired design pairs the first kB slides of each group.
RecordingTest MakeTest(EDesign design) {
    if (design == EDesign::Paired) return RecordingTest(kB, kB);
    if (design == EDesign::Blocks) return RecordingTest(3, 6);
    return RecordingTest(kA, kB);
}

void Configure(CXSampler& s, Scheme scheme, EDesign design) {
    s.SetDesign(design);
    if (!GroupSizes(design).empty()) s.SetGroupSizes(GroupSizes(design));
    s.SetReplacement(scheme == Scheme::Replacement);
    s.SetCompleteEnumeration(scheme == Scheme::Enumeration);
}

std::vector<int> Drawn(const CXAssignment& a) {
    return {a.Drawn(), a.Drawn() + a.SizeA() + a.SizeB()};
}

struct DrawCase {
    Scheme scheme;
    EDesign design;
    bool westfallYoung;
    int threads;
    int blockSamples;
};

// The counts of one engine pass, every null sample it stored, and where it left the sampler and
// the generator.
struct Pass {
    std::vector<int> exceed;
    std::vector<int> reach;
    std::vector<std::vector<int>> stored;
    std::vector<int> last;
    double next = 0;
};

Pass RunPass(const DrawCase& c, bool serial, const std::vector<const CXSVector*>& genes,
             const std::vector<double>& threshold) {
    RecordingTest test = MakeTest(c.design);
    CXSampler sampler(test);
    Configure(sampler, c.scheme, c.design);
    CXRNG rng(5, 6, 7, 8);
    CXWorkerPool pool(c.threads);
    CXNullEngine engine(test, sampler, rng, pool.Workers(), serial);
    engine.SetBlockSamples(c.blockSamples);
    engine.SetGenes(genes);
    Pass pass;
    const auto ignore = [](int) {};
    if (c.westfallYoung) {
        sampler.BeginNullSamples();
        engine.StepDown(203, threshold, pass.exceed, pass.reach, ignore);
    } else {
        engine.Marginal(37, threshold, pass.reach, ignore);
    }
    pass.stored = test.stored;
    pass.last = Drawn(sampler.Current());
    pass.next = rng.Next();
    return pass;
}

// The null samples of the one stream, drawn in order as the serial loop draws them.
std::vector<std::vector<int>> SerialStream(const DrawCase& c, int genes) {
    RecordingTest test = MakeTest(c.design);
    CXSampler sampler(test);
    Configure(sampler, c.scheme, c.design);
    CXRNG rng(5, 6, 7, 8);
    std::vector<std::vector<int>> drawn;
    const int passes = c.westfallYoung ? 1 : genes;
    for (int p = 0; p < passes; ++p) {
        sampler.BeginNullSamples();
        for (int b = 0; b < (c.westfallYoung ? 203 : 37); ++b) {
            sampler.NextNullSample(rng);
            drawn.push_back(Drawn(sampler.Current()));
        }
    }
    return drawn;
}
} // namespace

// Workers that draw their own blocks give the serial stream's null samples, its counts and its
// end: for every scheme, several thread counts and block lengths.
TEST(NullEngineTest, ParallelDrawingGivesTheSerialStream) {
    CXMicroArray data = MakeData();
    std::vector<CXSVector> rows;
    for (int g = 1; g <= 24; ++g)
        rows.push_back(data.GetArraysAt(g));
    std::vector<const CXSVector*> genes;
    std::vector<double> threshold;
    for (const CXSVector& row : rows) {
        genes.push_back(&row);
        threshold.push_back(0.4 * static_cast<double>(genes.size() % 5));
    }
    std::vector<DrawCase> cases;
    const std::pair<Scheme, EDesign> schemes[] = {
        {Scheme::Permutation, EDesign::TwoSample}, {Scheme::Replacement, EDesign::TwoSample},
        {Scheme::Enumeration, EDesign::TwoSample}, {Scheme::PairFlips, EDesign::Paired},
        {Scheme::Enumeration, EDesign::Paired},    {Scheme::Permutation, EDesign::Groups},
        {Scheme::Enumeration, EDesign::Groups},    {Scheme::BlockShuffles, EDesign::Blocks},
        {Scheme::Enumeration, EDesign::Blocks}};
    for (const auto& [scheme, design] : schemes)
        for (const bool westfallYoung : {true, false})
            for (const int threads : {2, 3, 8})
                for (const int blockSamples : {1, 80, 4096})
                    cases.push_back({scheme, design, westfallYoung, threads, blockSamples});
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "scheme " << static_cast<int>(c.scheme) << " design "
                     << static_cast<int>(c.design) << (c.westfallYoung ? " WY" : " B")
                     << " threads " << c.threads << " block " << c.blockSamples);
        const Pass reference = RunPass(c, true, genes, threshold);
        Pass parallel = RunPass(c, false, genes, threshold);
        EXPECT_EQ(parallel.exceed, reference.exceed);
        EXPECT_EQ(parallel.reach, reference.reach);
        EXPECT_EQ(parallel.last, reference.last);
        EXPECT_TRUE(SameBits(parallel.next, reference.next));
        std::vector<std::vector<int>> stream = SerialStream(c, static_cast<int>(genes.size()));
        std::sort(stream.begin(), stream.end());
        std::sort(parallel.stored.begin(), parallel.stored.end());
        EXPECT_EQ(parallel.stored, stream);
    }
}
