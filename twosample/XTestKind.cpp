// CXTestKind: the rows of the test-kind table and their look-ups; adding a test is one class
// and one row here.
#include "XTestKind.h"

#include "XBlockF.h"
#include "XCramer_vonMises.h"
#include "XEuclidean.h"
#include "XFTest.h"
#include "XKolmogorovSmirnov.h"
#include "XKruskalWallis.h"
#include "XL2Test.h"
#include "XLpTest.h"
#include "XPairedT.h"
#include "XSignedRank.h"
#include "XString.h"
#include "XTTest.h"
#include "XWelch.h"
#include "XWilcoxon.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Tests built from the group sizes and the arrays left out alone.
template <class Test> std::unique_ptr<IXUTSTest> Create(const CXTestShape& s) {
    return std::make_unique<Test>(s.nA, s.nB, s.kA, s.kB);
}

// Tests that take a side.
template <class Test> std::unique_ptr<IXUTSTest> CreateSided(const CXTestShape& s) {
    return std::make_unique<Test>(s.nA, s.nB, s.kA, s.kB, s.side);
}

// Tests of several groups, of groups A and B where the shape names none.
template <class Test> std::unique_ptr<IXUTSTest> CreateGroups(const CXTestShape& s) {
    return std::make_unique<Test>(s.groups.empty() ? std::vector<int>{s.nA, s.nB} : s.groups);
}

std::unique_ptr<IXUTSTest> CreateLp(const CXTestShape& s) {
    return std::make_unique<CXLpTest>(s.nA, s.nB, s.kA, s.kB, s.power, s.prebuild ? 1 : 0);
}

std::unique_ptr<IXUTSTest> CreateNormalizedN(const CXTestShape& s) {
    return std::make_unique<CXEuclidean>(s.nA, s.nB, s.kA, s.kB, EuclideanForm::Normalized);
}

std::vector<CXTestKind> Rows() {
    using K = ETestKind;
    // clang-format off
    return {
        {K::TTest, "T", {"t", "ttest"},
         "t-test \r\n", "_ttest", "t-test", "the t-test", "t",
         ESigned::ByLog2Means, true, true, false, 1, 0, K::TTest, CreateSided<CXTTest>, "t", EDesign::TwoSample},
        {K::KolmogorovSmirnov, "KS", {"k", "s", "ks", "kolmogorov", "smirnov", "kolmogorovsmirnov"},
         "Kolmogorov Smirnov", "_KS", "Kolmogorov-Smirnov", "the Kolmogorov-Smirnov test", "KS",
         ESigned::None, false, true, false, 1, 0, K::KolmogorovSmirnov, Create<CXKolmogorovSmirnov>, "ks", EDesign::TwoSample},
        {K::CramerVonMises, "CM", {"c", "m", "cm", "cvm", "cramer", "mises", "cramervonmises"},
         "Cramer-von Mises", "_CM", "Cramer-von Mises", "the Cramer-von Mises test", "CM",
         ESigned::None, false, true, false, 1, 0, K::CramerVonMises, Create<CXCramer_vonMises>, "cvm", EDesign::TwoSample},
        {K::Lp, "L", {"l", "lp", "lptest"},
         "L_{p} test", "_L{p}", "L_{p} test", "the Lp test with p = {p}", "L",
         ESigned::None, false, true, false, 1, 61, K::Lp, CreateLp, "lp", EDesign::TwoSample},
        {K::NTest, "EN", {"e", "n", "ntest", "euclidean"},
         "N-test with Euclidean kernel", "_E", "N-test with Euclidean kernel",
         "the N-test with Euclidean kernel", "E",
         ESigned::None, false, false, true, 1, 0, K::NormNTest, Create<CXEuclidean>, "ntest", EDesign::TwoSample},
        {K::NormNTest, "", {"e", "n", "ntest", "euclidean"},
         "Normalized N-test with Euclidean kernel", "_N", "Normalized N-test with Euclidean kernel",
         "the normalized N-test with Euclidean kernel", "E norm",
         ESigned::None, false, false, true, 1, 0, K::NormNTest, CreateNormalizedN, "ntest_normalized", EDesign::TwoSample},
        // The Welch test needs a variance of each group, so two arrays of each.
        {K::Welch, "W", {"w", "welch"},
         "", "_W", "Welch test", "the Welch test", "W",
         ESigned::ByLog2Means, true, false, false, 2, 0, K::Welch, CreateSided<CXWelch>, "welch", EDesign::TwoSample},
        {K::L2, "B", {"b"},
         "", "_B", "L2 test", "the L2 test", "B",
         ESigned::None, false, true, false, 1, 0, K::L2, Create<CXL2Test>, "l2", EDesign::TwoSample},
        // "Wilcoxon" begins with the Welch test's letter: the row takes R for rank sum.
        {K::Wilcoxon, "R", {"r", "ranksum"},
         "Wilcoxon rank-sum test", "_R", "Wilcoxon rank-sum test",
         "the Wilcoxon rank-sum test", "R",
         ESigned::ByUpperSide, true, true, false, 1, 0, K::Wilcoxon, CreateSided<CXWilcoxon>, "wilcoxon", EDesign::TwoSample},
        // The differences of the pairs need a variance, so two pairs.
        {K::PairedT, "P", {"p", "pairt", "paired"},
         "Paired t-test", "_P", "Paired t-test", "the paired t-test", "P",
         ESigned::ByUpperSide, true, true, false, 2, 0, K::PairedT, CreateSided<CXPairedT>, "pairt",
         EDesign::Paired},
        // "Signed" begins with the Kolmogorov-Smirnov test's letter: the row takes V, the name of
        // the statistic in R's wilcox.test. A single pair has its two flips.
        {K::SignedRank, "V", {"v"},
         "Wilcoxon signed-rank test", "_V", "Wilcoxon signed-rank test",
         "the Wilcoxon signed-rank test", "V",
         ESigned::ByUpperSide, true, true, false, 1, 0, K::SignedRank, CreateSided<CXSignedRank>,
         "signedrank", EDesign::Paired},
        // The tests of several groups: their p-values come from null samples alone.
        {K::FTest, "F", {"f", "ftest"},
         "F test", "_F", "F test", "the F test", "F",
         ESigned::None, false, false, false, 1, 0, K::FTest, CreateGroups<CXFTest>, "f", EDesign::Groups},
        // "Kruskal" begins with the Kolmogorov-Smirnov test's letter: the row takes H, its statistic.
        {K::KruskalWallis, "H", {"h", "hstatistic"},
         "Kruskal-Wallis test", "_H", "Kruskal-Wallis test", "the Kruskal-Wallis test", "H",
         ESigned::None, false, false, false, 1, 0, K::KruskalWallis, CreateGroups<CXKruskalWallis>, "kruskal",
         EDesign::Groups},
        // "Block" begins with the L2 test's letter: the row takes G, after F.
        {K::BlockF, "G", {"g", "gblock"},
         "Block F test", "_G", "Block F test", "the block F test", "G",
         ESigned::None, false, false, false, 1, 0, K::BlockF, CreateGroups<CXBlockF>, "blockf", EDesign::Blocks},
    };
    // clang-format on
}
} // namespace

std::string CXTestKind::WithPower(const char* text, int power) {
    std::string s = text;
    static const std::string kPlace = "{p}";
    if (const std::size_t at = s.find(kPlace); at != std::string::npos)
        s.replace(at, kPlace.size(), std::to_string(power));
    return s;
}

std::string CXTestKind::SentenceName(int power) const {
    std::string name = ConsoleName(power);
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

std::string CXTestKind::SideRefusal(ESide side, int power) const {
    return SentenceName(power) + " has no one-sided form: " + SideWord(side);
}

std::string CXTestKind::Word(int power) const {
    if (!TakesPower()) return word;
    return std::string(word) + (power <= 9 ? "" : " ") + std::to_string(power);
}

bool CXTestKind::IsNamedBy(const std::string& plain, const std::string& asWritten) const {
    if (std::find(words.begin(), words.end(), plain) != words.end()) return true;
    // The digit must follow the letter itself: "L-3" has a power of 1.
    return TakesPower() && asWritten.size() == 2 && asWritten[1] >= '1' && asWritten[1] <= '9';
}

const std::vector<CXTestKind>& TestKinds() {
    static const std::vector<CXTestKind> rows = Rows();
    return rows;
}

const CXTestKind& TestKindOf(ETestKind kind) {
    for (const CXTestKind& row : TestKinds())
        if (row.kind == kind) return row;
    throw std::logic_error("CXTestKind: a kind without a row");
}

const CXTestKind* TestKindByPackageName(const std::string& name) {
    for (const CXTestKind& row : TestKinds())
        if (name == row.packageName) return &row;
    return nullptr;
}

const CXTestKind* TestKindByLetter(char letter) {
    for (const CXTestKind& row : TestKinds())
        if (IsLetterAmong(letter, row.letters)) return &row;
    return nullptr;
}
