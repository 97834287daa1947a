// CXTestKind: the one table of the two-sample tests a job may name, a row per test with every
// fact the readers, the set-up checks, the report, the result files and the console need.
#pragma once

#include "XSide.h"
#include "XUTSTest.h"

#include <memory>
#include <string>
#include <vector>

enum class ETestKind {
    TTest,
    KolmogorovSmirnov,
    CramerVonMises,
    Lp,
    NTest,
    NormNTest,
    Welch,
    L2,
    Wilcoxon,
    PairedT,
    SignedRank,
    FTest,
    KruskalWallis,
    BlockF
};

// What a test is built for: the group sizes, the arrays left out per cross-validation sample,
// the power of a test that takes one, and whether the exact null distribution is built ahead
// (for procedures that read exact p-values of every gene).
struct CXTestShape {
    int nA = 0;
    int nB = 0;
    int kA = 0;
    int kB = 0;
    int power = 1;
    bool prebuild = false;
    ESide side = ESide::TwoSided;
    // The slides of every group for the tests of several groups; empty for groups A and B alone.
    std::vector<int> groups;
};

// Where a job's signed statistic (group A minus group B) takes its sign from: none for a test
// that only tells a difference; the difference of the groups' log2 means; or the test's own
// upper-side statistic, whose sign need not be that of the means.
enum class ESigned { None, ByLog2Means, ByUpperSide };

struct CXTestKind {
    ETestKind kind;
    // First letters of a job line's test word that select the row, upper case; none for a row
    // reached only as the normalized form of another.
    const char* letters;
    // Words, lower case without '-' and '_', that name the test without a warning.
    std::vector<std::string> words;
    // Texts in which "{p}" stands for the power: the report's "Test method:" line (verbatim,
    // blank names and trailing spaces included), the file-name suffix, the title of the result
    // files, the name in console warnings and the word those warnings suggest.
    const char* reportName;
    const char* suffix;
    const char* title;
    const char* consoleName;
    const char* word;
    ESigned sign;
    // The test takes a one-sided alternative: its create builds the upper and lower forms.
    bool takesSide;
    // Unadjusted p-values can be computed exactly, without null samples.
    bool exactPValues;
    // Every job of the test needs a count of null samples, whatever the procedure.
    bool needsNullSamples;
    // The fewest arrays each group keeps in a cross-validation sample.
    int fewestArrays;
    // The largest power that may follow the letter ("L3", "Lp 3"); 0 for a test without one.
    // For the Lp test (m + n) x lcm^p must fit 64 bits for some lcm >= 2.
    int maxPower;
    // The row a second word beginning with 'N' selects ("E norm"); the row itself when none.
    ETestKind normalized;
    std::unique_ptr<IXUTSTest> (*create)(const CXTestShape& shape);
    // The name the R and Python packages give the test, as their `test` argument takes it.
    const char* packageName;
    // How the null samples treat the slides: exchanged between the groups, flipped in pairs,
    // exchanged among several groups or within blocks.
    EDesign design;

    bool TakesPower() const { return maxPower > 0; }
    bool Signed() const { return sign != ESigned::None; }
    bool Takes(ESide side) const { return side == ESide::TwoSided || takesSide; }
    // The test compares several groups laid one after the other rather than groups A and B.
    bool TakesGroups() const { return design == EDesign::Groups || design == EDesign::Blocks; }
    // The test reads pairs or blocks, which a sample sheet's block column gives.
    bool TakesBlocks() const { return design == EDesign::Paired || design == EDesign::Blocks; }
    // Why a side the test does not take is refused, for the job's and the analysis's messages.
    std::string SideRefusal(ESide side, int power) const;
    // A text of the row with "{p}" replaced by the power.
    static std::string WithPower(const char* text, int power);
    std::string Suffix(int power) const { return WithPower(suffix, power); }
    std::string Title(int power) const { return WithPower(title, power); }
    std::string ReportName(int power) const { return WithPower(reportName, power); }
    std::string ConsoleName(int power) const { return WithPower(consoleName, power); }
    // The console name to begin a sentence with.
    std::string SentenceName(int power) const;
    // The word to write for this test: a power of one digit joins the letter, a longer one
    // follows a space, since "L12" reads as L with a power of 1.
    std::string Word(int power) const;
    // Whether a job line's word names this test, as written.
    bool IsNamedBy(const std::string& plain, const std::string& asWritten) const;
};

// Every row, in the order of ETestKind.
const std::vector<CXTestKind>& TestKinds();
const CXTestKind& TestKindOf(ETestKind kind);
// The row a job line's test word selects by its first letter, any case; nullptr for none.
const CXTestKind* TestKindByLetter(char letter);
// The row of a package name, as written; nullptr for none.
const CXTestKind* TestKindByPackageName(const std::string& name);
