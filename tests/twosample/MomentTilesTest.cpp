// CXMomentTiles against the serial step-down over the exact statistics of CXTTest and CXWelch:
// every count equal on data made to break the fused estimates' bounds, for permutations and
// bootstrap samples, and for tiles and lane groups that end part-way.
#include "XMomentTiles.h"
#include "XNullBatch.h"
#include "XTTest.h"
#include "XWelch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The order matters: a mixed set casts g % 5 to this type, so the five concrete kinds must stay
// first and Mixed last.
enum class Data { Normal, HugeOffset, Ties, Constant, NotFinite, Mixed };

struct Case {
    const char* name;
    Data data;
    int nA, nB;
    // Whatever is left out must still leave two slides a group for Welch: 3 + 4 with one out of
    // each gives 2 + 3.
    int leftOut;     // slides of each group out of every sample
    int genes;       // not a multiple of the tile's genes
    int nullSamples; // lane groups that end part-way, an odd number of them
    bool bootstrap;
    ESide side = ESide::TwoSided;
};

const Case kCases[] = {
    {"normal", Data::Normal, 9, 7, 0, 37, 29, false},
    {"huge offsets", Data::HugeOffset, 6, 6, 0, 21, 24, false},
    {"near ties", Data::Ties, 5, 8, 0, 19, 40, false},
    {"constant genes", Data::Constant, 4, 4, 0, 13, 17, false},
    {"NaN and infinities", Data::NotFinite, 7, 5, 0, 11, 23, false},
    {"slides left out", Data::Mixed, 8, 7, 2, 45, 31, false},
    {"one slide left out", Data::Mixed, 3, 4, 1, 9, 8, false},
    {"bootstrap", Data::Normal, 9, 7, 0, 37, 29, true},
    {"bootstrap, huge offsets", Data::HugeOffset, 6, 6, 0, 21, 24, true},
    {"bootstrap, near ties", Data::Ties, 5, 8, 0, 19, 40, true},
    {"bootstrap, slides left out", Data::Mixed, 8, 7, 2, 45, 31, true},
    {"upper", Data::Mixed, 8, 7, 2, 45, 31, false, ESide::Upper},
    {"lower, huge offsets", Data::HugeOffset, 6, 6, 0, 21, 24, false, ESide::Lower},
    {"lower, bootstrap", Data::Mixed, 8, 7, 0, 45, 31, true, ESide::Lower},
};

// One gene's values by the data's kind; gene g of a mixed set takes the kinds in turn.
std::vector<double> GeneValues(Data data, int g, int slides, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> small(0, 2);
    // Only the kind is replaced; g itself still picks the variant within it. Gene 6 of a mixed set
    // becomes HugeOffset (6 % 5 = 1) with offset 1e8 and spread 1e-4.
    if (data == Data::Mixed) data = static_cast<Data>(g % 5);
    std::vector<double> v(static_cast<std::size_t>(slides));
    for (int s = 0; s < slides; ++s) {
        double x = normal(rng);
        switch (data) {
        // At 1e8 a double still resolves steps of about 1.5e-8, so a spread of 1e-4 survives in
        // the values, but their squares near 1e16 are 2 apart and lose it entirely.
        case Data::HugeOffset:
            // Where the one-pass sums cancel and the serial statistic takes its second pass.
            x = (g % 2 == 0 ? 1e8 : -3e12) + (g % 3 == 0 ? 1e-4 : 1.0) * x;
            break;
        case Data::Ties:
            x = small(rng);
            break;
        // Even genes have no spread at all. Odd genes step from 1 to 2 halfway, which for 4 + 4
        // slides is the group boundary: the unpermuted groups differ in mean with zero variance,
        // while most permutations mix the two values.
        case Data::Constant:
            x = g % 2 == 0 ? 5.25 : (s < slides / 2 ? 1.0 : 2.0);
            break;
        case Data::NotFinite:
            // One slide per gene is spoiled, a different one from gene to gene, so the bad value
            // falls in either group.
            if (s == g % slides) x = g % 3 == 0 ? kNaN : (g % 3 == 1 ? kInf : -kInf);
            if (g % 4 == 3) x *= 1e200; // squares beyond the covered range
            break;
        default:
            // Every seventh gene gets a shift of 2 in its first half, so that some statistics are
            // large.
            x += g % 7 == 0 && s < slides / 2 ? 2.0 : 0.0;
            break;
        }
        v[static_cast<std::size_t>(s)] = x;
    }
    return v;
}

// Per gene, over all null samples: reach counts the gene's own statistic at or above its
// threshold, exceed the largest statistic among this gene and those after it.
struct Counts {
    std::vector<int> reach;
    std::vector<int> exceed;
    bool operator==(const Counts& o) const { return reach == o.reach && exceed == o.exceed; }
};

// Builds one case's genes, null samples and thresholds in the constructor, then counts them twice:
// Serial by plain loops and Tiled through CXMomentTiles. Both read the same thresholds and take
// exact statistics from Exact, so the counts can be compared for equality. The fixed seed gives
// both kinds of test the same genes and samples.
class Pass {
  public:
    Pass(const Case& c, ETiledMoments kind) : c(c), kind(kind), rng(20261222) {
        const int slides = c.nA + c.nB;
        if (kind == ETiledMoments::Welch)
            test = std::make_unique<CXWelch>(c.nA, c.nB, c.leftOut, c.leftOut, c.side);
        else
            test = std::make_unique<CXTTest>(c.nA, c.nB, c.leftOut, c.leftOut, c.side);
        for (int g = 0; g < c.genes; ++g) {
            const std::vector<double> v = GeneValues(c.data, g, slides, rng);
            values.insert(values.end(), v.begin(), v.end());
            // A repeated gene gives equal statistics across genes.
            if (g % 6 == 5) std::copy_n(&values[(g - 1) * slides], slides, &values[g * slides]);
        }
        // The views point into values, so they are made only after its last insert, which could
        // move the storage.
        views.resize(static_cast<std::size_t>(c.genes));
        for (int g = 0; g < c.genes; ++g)
            views[g] = {slides, &values[static_cast<std::size_t>(g) * slides]};
        inUse.assign(static_cast<std::size_t>(slides), 1);
        std::vector<int> pool;
        for (int s = 0; s < slides; ++s) {
            // With 8 + 7 slides and 2 left out, slides 0, 1, 8 and 9 are out and the pool holds
            // the other 11, which equals mA + mB.
            const bool out = s < c.leftOut || (s >= c.nA && s < c.nA + c.leftOut);
            inUse[s] = out ? 0 : 1;
            if (!out) pool.push_back(s);
        }
        const int mA = c.nA - c.leftOut;
        const int mB = c.nB - c.leftOut;
        batch.Reset(c.nullSamples, slides, mA, mB, c.bootstrap, false, inUse);
        std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
        for (int b = 0; b < c.nullSamples; ++b) {
            // The pool stays a permutation of the slides in use, so shuffling the previous order
            // again is enough.
            std::shuffle(pool.begin(), pool.end(), rng);
            std::vector<int> sample = pool;
            // Draws with replacement, repeated slides among them.
            if (c.bootstrap)
                for (int& s : sample)
                    s = pool[pick(rng)];
            std::copy(sample.begin(), sample.end(), batch.Positions());
            batch.Commit();
        }
        batch.Pad();
        for (int g = 0; g < batch.Groups(); ++g) {
            batch.CountGroup(g);
            groups.push_back(batch.Group(g));
        }
        // Thresholds at null statistics themselves, so that comparisons tie exactly, and NaN.
        threshold.resize(static_cast<std::size_t>(c.genes));
        // Gene e takes its own statistic from one null sample, so at least that comparison is an
        // exact tie unless the statistic is NaN. Genes 4, 9, 14 and so on get NaN, which no
        // statistic reaches, so their counts stay 0.
        for (int e = 0; e < c.genes; ++e) {
            const CXLaneGroup& g = groups[static_cast<std::size_t>(e) % groups.size()];
            threshold[e] = e % 5 == 4 ? kNaN : Exact(e, g, e % g.lanes);
        }
    }

    // Where the step-down's running largest statistic starts.
    double Lowest() const { return c.side == ESide::TwoSided ? 0 : -kInf; }

    double Exact(int slot, const CXLaneGroup& g, int lane) const {
        return test->ExactStatistic(views[static_cast<std::size_t>(slot)], g, lane, nullptr);
    }

    Counts Serial() const {
        Counts counts{std::vector<int>(views.size()), std::vector<int>(views.size())};
        for (const CXLaneGroup& g : groups)
            for (int l = 0; l < g.lanes; ++l) {
                double q = Lowest();
                // From the last gene to the first, q carries the largest statistic so far. A NaN
                // fails both comparisons and leaves q alone: with statistics 1.5, NaN, 0.7 in
                // visiting order and thresholds of 1, reach counts only the first gene but exceed
                // counts all three.
                for (int e = c.genes - 1; e >= 0; --e) {
                    const double s = Exact(e, g, l);
                    counts.reach[e] += s >= threshold[e];
                    q = s > q ? s : q;
                    counts.exceed[e] += q >= threshold[e];
                }
            }
        return counts;
    }

    // The groups in tasks of up to four, as the engine hands them out; -1 if not ready.
    Counts Tiled(int& exactCalls) const {
        Counts counts{std::vector<int>(views.size()), std::vector<int>(views.size())};
        CXMomentTiles tiles;
        CXLaneGroup shape = groups[0];
        tiles.Prepare(kind, c.side, views, shape);
        if (!tiles.Ready()) return {};
        // Two calls that meet at genes / 2, 18 of 37, show that preparing in separate ranges
        // covers every gene.
        tiles.PrepareGenes(0, c.genes / 2);
        tiles.PrepareGenes(c.genes / 2, c.genes);
        struct Context {
            const Pass* pass;
            const CXLaneGroup* groups;
            int* calls;
        };
        exactCalls = 0;
        for (std::size_t first = 0; first < groups.size(); first += 4) {
            const int count = static_cast<int>(std::min<std::size_t>(4, groups.size() - first));
            // The running largest belongs to a single null sample, so each task starts afresh,
            // while the counts add up over all tasks.
            double highest[4][kLanes];
            std::fill(&highest[0][0], &highest[0][0] + 4 * kLanes, Lowest());
            const Context context{this, &groups[first], &exactCalls};
            CXMomentTiles::Exact exact;
            exact.context = &context;
            // The lambda captures nothing and finds its data through the context pointer. Here g
            // counts from the task's first group, hence the context's groups start at first.
            exact.statistic = [](const void* p, int slot, int g, int lane) {
                const Context& x = *static_cast<const Context*>(p);
                ++*x.calls;
                return x.pass->Exact(slot, x.groups[g], lane);
            };
            const CXStepDownState state{highest, threshold.data(), counts.reach.data(),
                                        counts.exceed.data()};
            tiles.StepDown(&groups[first], count, state, exact);
        }
        return counts;
    }

  private:
    // Held by reference, so the case must outlive the pass.
    const Case& c;
    ETiledMoments kind;
    std::mt19937_64 rng;
    std::unique_ptr<IXUTSTest> test;
    std::vector<double> values;
    std::vector<CXGeneView> views;
    std::vector<int> inUse;
    CXNullBatch batch;
    std::vector<CXLaneGroup> groups;
    std::vector<double> threshold;
};
} // namespace

TEST(MomentTilesTest, CountsEqualTheSerialStepDown) {
    if (!MomentTilesRun()) GTEST_SKIP() << "no AVX-512 and FMA here";
    for (const ETiledMoments kind : {ETiledMoments::PooledT, ETiledMoments::Welch})
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (kind == ETiledMoments::Welch ? " Welch" : " t"));
            const Pass pass(c, kind);
            int exactCalls = 0;
            const Counts tiled = pass.Tiled(exactCalls);
            // Tiled returns empty counts when the tiles are not ready; stopping here keeps that
            // from showing up as a mere mismatch.
            ASSERT_FALSE(tiled.reach.empty());
            EXPECT_TRUE(tiled == pass.Serial());
            // The thresholds at null statistics leave comparisons open.
            EXPECT_GT(exactCalls, 0);
        }
}

TEST(MomentTilesTest, RefusedSizesAreNotTiled) {
    if (!MomentTilesRun()) GTEST_SKIP() << "no AVX-512 and FMA here";
    const std::vector<int> inUse(4, 1);
    const double values[4] = {1, 2, 3, 4};
    const std::vector<CXGeneView> genes{{4, values}};
    CXLaneGroup shape;
    shape.slides = 4;
    // With 3 + 1 slides the pooled variance still has 2 degrees of freedom, but a group of one has
    // no variance of its own, which Welch needs.
    shape.mA = 3;
    shape.mB = 1;
    shape.inUse = inUse.data();
    CXMomentTiles tiles;
    tiles.Prepare(ETiledMoments::PooledT, ESide::TwoSided, genes, shape);
    EXPECT_TRUE(tiles.Ready());
    // Welch needs two slides a group.
    tiles.Prepare(ETiledMoments::Welch, ESide::TwoSided, genes, shape);
    EXPECT_FALSE(tiles.Ready());
    // The switch outlives this test, so it is turned back on at the end; EXPECT rather than ASSERT
    // in between ensures that a failure does not skip that.
    AllowMomentTiles(false);
    tiles.Prepare(ETiledMoments::PooledT, ESide::TwoSided, genes, shape);
    EXPECT_FALSE(tiles.Ready());
    AllowMomentTiles(true);
}
