// The tests of several groups and the sampler's Groups and Blocks designs: the statistics
// against multtest and R (make_groups_reference.R), their ties under exchanges of whole groups,
// and the null samples drawn and enumerated against a brute-force listing of all arrangements.
#include "GeneValues.h"
#include "SamplerSupport.h"
#include "XBlockF.h"
#include "XException.h"
#include "XFTest.h"
#include "XKruskalWallis.h"
#include "XRNG.h"
#include "XSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

namespace {
// The groups of a sample as sets of slides: two samples that only reorder slides within a group
// are one arrangement.
std::vector<std::set<int>> GroupsOf(const std::vector<int>& sample, const std::vector<int>& sizes) {
    std::vector<std::set<int>> groups;
    std::size_t at = 0;
    for (const int size : sizes) {
        groups.emplace_back(sample.begin() + static_cast<long>(at),
                            sample.begin() + static_cast<long>(at) + size);
        at += static_cast<std::size_t>(size);
    }
    return groups;
}

CXSampler GroupsSampler(const std::vector<int>& sizes, EDesign design, bool enumerate) {
    const int n = std::accumulate(sizes.begin(), sizes.end(), 0);
    CXSampler s(sizes[0], n - sizes[0], 0, 0);
    s.SetDesign(design);
    s.SetGroupSizes(sizes);
    s.SetCompleteEnumeration(enumerate);
    s.BeginNullSamples();
    return s;
}
} // namespace

TEST(GroupsTests, StatisticsAreMulttestsAndKruskalTests) {
    const struct {
        std::vector<double> values;
        double f;      // groups of 4, 3 and 2 arrays
        double h;      // the same groups
        double blockf; // 3 treatments of 3 arrays, the j-th array of each in block j
    } cases[] = {
        {{6.12, 6.47, 5.83, 8.91, 9.36, 8.64, 7.10, 7.52, 7.70},
         1.40842113789309575,
         2.3777777777777800,
         70.96149312377210094},
        {{5, 6, 5, 6, 5, 6, 5, 7, 6}, 2.53846153846153877, 3.2333333333333312, 0.50000000000000056},
        {{9.83, 10.21, 9.56, 7.62, 8.04, 7.35, 5.11, 5.90, 6.30},
         6.03118718008154975,
         5.0777777777777757,
         66.15045176333435961},
        {{1, 2, 3, 1, 2, 3, 2, 2, 1}, 0.74468085106382997, 1.6571428571428564, 0.14285714285714277},
    };
    const CXFTest f({4, 3, 2});
    const CXKruskalWallis h({4, 3, 2});
    const CXBlockF blockf({3, 3, 3});
    const CXAssignment observed(4, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        CXSVector gene = Gene(c.values);
        EXPECT_NEAR(f.ComputeStatistic(gene, observed), c.f, 1e-13 * c.f);
        EXPECT_NEAR(blockf.ComputeStatistic(gene, CXAssignment(3, 6)), c.blockf, 1e-12 * c.blockf);
        gene.AscSort();
        EXPECT_NEAR(h.ComputeStatistic(gene, observed), c.h, 1e-13 * c.h);
    }
}

// Exchanging two whole groups of one size is the same arrangement for the F statistic: the same
// bits, so that a complete enumeration counts it as reaching the observed statistic.
TEST(GroupsTests, ExchangedGroupsGiveTheSameBits) {
    const CXSVector gene = Gene({0.1, 0.7, 0.3, 1.9, 2.6, 2.2, 5.3, 4.1, 4.4});
    const CXFTest f({3, 3, 3});
    const CXBlockF blockf({3, 3, 3});
    const CXAssignment observed(3, 6);
    const CXAssignment exchanged(9, 3, {7, 8, 9, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(f.ComputeStatistic(gene, observed), f.ComputeStatistic(gene, exchanged));
    EXPECT_EQ(blockf.ComputeStatistic(gene, observed), blockf.ComputeStatistic(gene, exchanged));
}

TEST(GroupsTests, CrossValidationSamplesAreRefused) {
    const CXFTest f({3, 2, 2});
    EXPECT_NO_THROW(f.CheckGroupSizes(CXAssignment(3, 4)));
    EXPECT_THROW(f.CheckGroupSizes(CXAssignment(2, 4)), CXException);
}

// Every arrangement of 2 + 2 + 1 slides (30) and every exchange within 3 blocks of 3 slides
// (216) once, the observed assignment first and again after the last; a skip lands where the
// steps do.
TEST(GroupsSampler, EnumerationListsEveryArrangementOnce) {
    const struct {
        std::vector<int> sizes;
        EDesign design;
        long long count;
    } cases[] = {
        {{2, 2, 1}, EDesign::Groups, 30},
        {{3, 3, 3}, EDesign::Blocks, 216},
        {{2, 2}, EDesign::Blocks, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(CXSampler::CountArrangements(c.design, c.sizes, 1000), c.count);
        EXPECT_EQ(CXSampler::CountArrangements(c.design, c.sizes, c.count - 1), -1);
        CXSampler s = GroupsSampler(c.sizes, c.design, true);
        CXRNG rng(12, 34, 56, 78);
        const std::vector<int> natural = SampleOf(s);
        std::set<std::vector<std::set<int>>> seen;
        std::vector<std::vector<int>> stepped;
        for (long long b = 0; b < c.count; ++b) {
            s.NextNullSample(rng);
            stepped.push_back(SampleOf(s));
            seen.insert(GroupsOf(stepped.back(), c.sizes));
        }
        EXPECT_EQ(stepped.front(), natural);
        EXPECT_EQ(static_cast<long long>(seen.size()), c.count);
        s.NextNullSample(rng);
        EXPECT_EQ(SampleOf(s), natural);
        for (const long long skip : {1LL, 7LL, c.count - 1, c.count + 2}) {
            CXSampler t = GroupsSampler(c.sizes, c.design, true);
            t.SkipNullSamples(rng, static_cast<unsigned long long>(skip));
            EXPECT_EQ(SampleOf(t), stepped[static_cast<std::size_t>((skip - 1) % c.count)]);
        }
    }
}

// Random null samples of a Blocks design: each block's slides stay in the block, one draw per
// exchange (k - 1 per block), the same samples from the same stream and after a skip; every
// exchange of a small design turns up.
TEST(GroupsSampler, BlockShufflesKeepTheBlocks) {
    const std::vector<int> sizes = {3, 3, 3};
    CXSampler s = GroupsSampler(sizes, EDesign::Blocks, false);
    EXPECT_EQ(s.NullScheme(), CXSampler::ENullScheme::BlockShuffles);
    EXPECT_EQ(s.DrawsPerNullSample(), 6u);
    CXRNG rng(12, 34, 56, 78);
    CXRNG start = rng;
    std::vector<std::vector<int>> drawn;
    std::set<std::vector<int>> distinct;
    for (int b = 0; b < 3000; ++b) {
        s.NextNullSample(rng);
        drawn.push_back(SampleOf(s));
        distinct.insert(drawn.back());
        for (int j = 1; j <= 3; ++j) {
            std::set<int> block;
            for (int g = 0; g < 3; ++g)
                block.insert(drawn.back()[static_cast<std::size_t>(g * 3 + j - 1)]);
            EXPECT_EQ(block, (std::set<int>{j, 3 + j, 6 + j}));
        }
    }
    EXPECT_EQ(distinct.size(), 216u);
    CXRNG skipped = start;
    skipped.Skip(6 * 3000);
    EXPECT_EQ(skipped.Next(), CXRNG(rng).Next());
    CXSampler t = GroupsSampler(sizes, EDesign::Blocks, false);
    CXRNG again = start;
    t.SkipNullSamples(again, 1234);
    EXPECT_EQ(SampleOf(t), drawn[1233]);
}

// A Groups design draws its permutations exactly as two groups of the same slides do.
TEST(GroupsSampler, GroupsPermuteAsTwoGroupsDo) {
    CXSampler groups = GroupsSampler({2, 3, 2}, EDesign::Groups, false);
    CXSampler two(2, 5, 0, 0);
    two.BeginNullSamples();
    CXRNG a(1, 2, 3, 4);
    CXRNG b(1, 2, 3, 4);
    for (int i = 0; i < 50; ++i) {
        groups.NextNullSample(a);
        two.NextNullSample(b);
        ASSERT_EQ(SampleOf(groups), SampleOf(two));
    }
}

// The batched statistics, lane by lane and a lane group at once, are the serial ones to the last
// bit, ties and all, over random assignments of each design.
TEST(GroupsTests, BatchedStatisticsAreTheSerialOnes) {
    const std::vector<int> sizes = {4, 4, 4};
    const CXFTest f(sizes);
    const CXKruskalWallis h(sizes);
    const CXBlockF blockf(sizes);
    CXRNG rng(5, 6, 7, 8);
    for (const EDesign design : {EDesign::Groups, EDesign::Blocks}) {
        CXSampler s = GroupsSampler(sizes, design, false);
        std::vector<int> positions;
        for (int l = 0; l < kLanes; ++l) {
            s.NextNullSample(rng);
            for (const int slide : SampleOf(s))
                positions.push_back(slide - 1);
        }
        CXLaneGroup group;
        group.lanes = kLanes;
        group.slides = 12;
        group.mA = 4;
        group.mB = 8;
        group.position = positions.data();
        for (const bool tied : {false, true}) {
            std::vector<double> values;
            for (int v = 0; v < 12; ++v)
                values.push_back(tied ? (v * 5) % 3 : 0.37 * ((v * 5) % 12) + 0.01 * v);
            CXSVector gene = Gene(values);
            CXSVector sorted = gene;
            sorted.AscSort();
            std::vector<int> order;
            std::vector<double> ascending;
            for (int p = 1; p <= 12; ++p) {
                order.push_back(sorted.IndexAt(p) - 1);
                ascending.push_back(sorted[p]);
            }
            CXGeneView view;
            view.slides = 12;
            view.values = values.data();
            view.order = order.data();
            view.sorted = ascending.data();
            std::vector<double> scratch(static_cast<std::size_t>(f.ScratchSize()));
            for (const IXUTSTest* test :
                 {static_cast<const IXUTSTest*>(&f), static_cast<const IXUTSTest*>(&h),
                  static_cast<const IXUTSTest*>(&blockf)}) {
                if (test == &blockf && design != EDesign::Blocks) continue;
                // Without and with what the pass prepares of the gene.
                std::vector<double> prepared(static_cast<std::size_t>(test->PreparedSize()));
                test->PrepareGene(view, prepared.data());
                for (const bool fromPass : {false, true}) {
                    view.prepared = fromPass ? prepared.data() : nullptr;
                    double value[kLanes];
                    double bound[kLanes];
                    test->EstimateBatch(view, group, value, bound, scratch.data());
                    for (int l = 0; l < kLanes; ++l) {
                        std::vector<int> drawn;
                        for (int p = 0; p < 12; ++p)
                            drawn.push_back(positions[static_cast<std::size_t>(l * 12 + p)] + 1);
                        const double serial = test->ComputeStatistic(
                            test->NeedSortData() ? sorted : gene, CXAssignment(12, 4, drawn));
                        EXPECT_EQ(value[l], serial) << l;
                        EXPECT_EQ(bound[l], 0);
                        EXPECT_EQ(test->ExactStatistic(view, group, l, scratch.data()), serial);
                    }
                }
            }
        }
    }
}
