// Job files: the selection of each line's reader, every reader's settings and messages, and the
// set-up checks with their order.
#include "RunnerFixture.h"

#include "XJobReport.h"

#include "XProgress.h"

#include <cmath>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace {
using Check = std::function<void(const CXOmbrel&)>;
using K = ETestKind;
using P = EProcedure;
using V = EPValues;

// One row of the table below. The check runs after the set-up whatever its outcome, so a row with
// an error also shows which settings a refused line leaves behind.
struct LineCase {
    const char* line;  // added to a complete exact Bonferroni t-test job on small.marr
    const char* error; // message of the set-up, "" when it succeeds
    // Called even when the line fails, so it must hold a callable; an empty std::function would
    // throw here. Rows with nothing to compare use Unchecked().
    Check check;
};

// Builds a check of the four codes that the test and procedure lines set. The values are captured
// by copy, since the closure is kept in a table and runs long after this call has returned. For a
// refused line the expected codes are those of the job's own lines: 'Test: Durbin' must leave the
// t-test in force.
Check Codes(ETestKind test, int power, EProcedure procedure, EPValues pValues) {
    return [=](const CXOmbrel& r) {
        EXPECT_EQ(r.GetTestKind(), test);
        EXPECT_EQ(r.GetSettings().power, power);
        EXPECT_EQ(r.GetSettings().procedure, procedure);
        EXPECT_EQ(r.GetSettings().pValues, pValues);
    };
}

// The count is compared with what the runner reports, and bootstrap is given as 0 or 1. 'Null
// samples: 200 R' gives 200 and 1, while 'Permutations: 200 R' gives 200 and 0: the R counts after
// the one key and not after the other.
Check NullSamples(int count, int bootstrap) {
    return [=](const CXOmbrel& r) {
        EXPECT_EQ(r.GetNullSamples(), count);
        EXPECT_EQ(r.GetSettings().bootstrap, bootstrap != 0);
    };
}

// Compares the number of cross-validation samples and the group sizes kA and kB. A line that gives
// one size uses it for both groups, so '20, 2' becomes 20, 2, 2, and a line that gives none uses 1
// and 1.
Check CrossValidation(int count, int kA, int kB) {
    return [=](const CXOmbrel& r) {
        EXPECT_EQ(r.GetSettings().crossValidations, count);
        EXPECT_EQ(r.GetSettings().kA, kA);
        EXPECT_EQ(r.GetSettings().kB, kB);
    };
}

// Seeds are numbered from 1. Those a line does not give keep the defaults 12, 34, 56 and 78, so
// 'Seeds: 1 2' must yield 1, 2, 56, 78. The last argument tells whether the word 'fresh' was read;
// it may stand anywhere among the numbers and takes no seed's place.
Check Seeds(int s1, int s2, int s3, int s4, bool fresh = false) {
    return [=](const CXOmbrel& r) {
        EXPECT_EQ(r.GetSeed(1), s1);
        EXPECT_EQ(r.GetSeed(2), s2);
        EXPECT_EQ(r.GetSeed(3), s3);
        EXPECT_EQ(r.GetSeed(4), s4);
        EXPECT_EQ(r.GetSettings().freshStream, fresh);
    };
}

// Levels as "level/proportion" texts, then the output title after the set-up.
Check Reports(std::vector<std::string> levels, const std::string& title) {
    // The capture copies both the levels and the title, although the title comes in by reference;
    // a captured reference would dangle once the table is built.
    return [=](const CXOmbrel& r) {
        // A wrong number of levels must end the check here, because the loop below runs to the
        // runner's own count and would read past the expected list.
        ASSERT_EQ(r.GetLevels(), static_cast<int>(levels.size()));
        for (int v = 1; v <= r.GetLevels(); ++v) {
            // Levels and shares are compared as text, not as numbers: the runner has to keep them
            // as the job wrote them, so '0.5e-1' must not turn into '0.05'.
            const std::string text = std::string(r.GetSettings().fwerLevels[v].GetPChar()) + "/" +
                                     r.GetSettings().proportions[v].GetPChar();
            // The runner counts its levels from 1 and the vector from 0, hence the shift by one.
            EXPECT_EQ(text, levels[static_cast<std::size_t>(v - 1)]);
        }
        // The title already carries the suffix of the test, so a report line with the word 'myrun'
        // in a t-test job is expected as 'myrun_ttest'.
        EXPECT_STREQ(r.GetOutputTitle().GetPChar(), title.c_str());
    };
}

// For a failing line whose settings do not matter.
Check Unchecked() {
    // An empty lambda instead of an empty std::function, so the loop over the cases can call every
    // check without asking whether there is one.
    return [](const CXOmbrel&) {};
}

// The closure keeps the title as a bare pointer, so pass a string literal or something else that
// outlives the check. The counts are those of small.marr, 4 genes and 3 + 3 arrays; a failed data
// line must leave them untouched as well. A logScale of 1 means the values were taken as
// logarithms, 0 that they were raw.
Check Data(const char* title, int logScale) {
    return [=](const CXOmbrel& r) {
        EXPECT_STREQ(r.GetDataTitle().GetPChar(), title);
        EXPECT_EQ(r.GetSettings().logScale, logScale);
        EXPECT_EQ(r.GetGenes(), 4);
        EXPECT_EQ(r.GetSlides_A(), 3);
        EXPECT_EQ(r.GetSlides_B(), 3);
    };
}

// What a job without levels of its own reports at. The 0.80 is also the share of a level written
// without one: '0.05' becomes '0.05/0.80'. The definition must stay above kLineCases, which copies
// it while it is initialised; within one source file that happens in the order of definition.
const std::vector<std::string> kDefaultLevels = {"0.01/0.80", "0.025/0.80", "0.025/0.80",
                                                 "0.10/0.80"};

// The messages from here to kTooFew are compared whole by several tests, so a change of wording in
// the runner has to be made here too.
const char* const kWYNulls = "CXOmbrel::#null samples should be given for Westfall Young.";
const char* const kNTestNulls = "CXOmbrel::#null samples should be given for N-test.";
// Asked for when the procedure line carries 'ES'. An N-test without null samples is refused with
// its own message before this one is reached, as the order test below shows.
const char* const kEstimatedNulls =
    "CXOmbrel::#null samples should be given for estimated p-values.";
const char* const kNoTest = "CXOmbrel::Test method should be given.";
// Expected when the Welch test or an N-test meets exact p-values. Many rows of kLineCases want it
// because their base job is an exact one: the new test was read correctly, and the set-up then
// refuses the combination.
const char* const kNoExact = "CXOmbrel::Exact p-values are not available for this test.";
// With 3 arrays in a group, leaving out 3 leaves none and is refused. Leaving out 2 leaves 1,
// enough for the t-test but not for the Welch test. A negative size is refused too, unless the
// number of samples is 0: 'C: 5 -1' fails and 'C: 0 -1' passes.
const char* const kTooFew = "CXOmbrel::Cross-validation leaves too few arrays in a group.";

// Each line is read after the base job's own data, test and procedure lines, so it overrides what
// they set. A line no reader takes, such as 'Xylophone: W', must leave the t-test and succeed.
// Readers store values as they go: 'Seeds: -1 2147483647 0 x' fails at x, yet the first three
// seeds are already set and the fourth is still 78. Expected settings of a failing row follow from
// this, so a reader changed to store its values at the end would alter them.
const LineCase kLineCases[] = {
    // Selection of the reader by the first letter of the key's first word.
    {"// Test: W", "", Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    {"Xylophone: W", "", Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    {"  : W", "", Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    {"TEST=W", kNoExact, Codes(K::Welch, 1, P::kBonferroni, V::kExact)},
    {"t: Welch", kNoExact, Codes(K::Welch, 1, P::kBonferroni, V::kExact)},
    {"Test method = Welch", kNoExact, Codes(K::Welch, 1, P::kBonferroni, V::kExact)},
    {"Procedure: Holm", "CXOmbrel::Not a whole number: Holm", NullSamples(0, 0)},
    // Test method.
    {"Test: KS", "", Codes(K::KolmogorovSmirnov, 1, P::kBonferroni, V::kExact)},
    {"Test: Smirnov", "", Codes(K::KolmogorovSmirnov, 1, P::kBonferroni, V::kExact)},
    {"Test: cvm", "", Codes(K::CramerVonMises, 1, P::kBonferroni, V::kExact)},
    {"Test: Mises", "", Codes(K::CramerVonMises, 1, P::kBonferroni, V::kExact)},
    {"Test: L", "", Codes(K::Lp, 1, P::kBonferroni, V::kExact)},
    {"Test: L2", "", Codes(K::Lp, 2, P::kBonferroni, V::kExact)},
    {"Test: Lp 3", "", Codes(K::Lp, 3, P::kBonferroni, V::kExact)},
    {"Test: L 7", "", Codes(K::Lp, 7, P::kBonferroni, V::kExact)},
    {"Test: L7 // x", "", Codes(K::Lp, 7, P::kBonferroni, V::kExact)},
    {"Test: L12", "", Codes(K::Lp, 1, P::kBonferroni, V::kExact)},
    // A power below 1 or beyond what the exact sums of any design but 1 + 1 arrays can hold.
    {"Test: L0", "CXOmbrel::The power of the Lp test lies between 1 and 61: 0", Unchecked()},
    {"Test: L -4", "CXOmbrel::The power of the Lp test lies between 1 and 61: -4", Unchecked()},
    {"Test: L 62", "CXOmbrel::The power of the Lp test lies between 1 and 61: 62", Unchecked()},
    {"Test: L 2147483647", "CXOmbrel::The power of the Lp test lies between 1 and 61: 2147483647",
     Unchecked()},
    {"Test: L 2.5", "CXOmbrel::Not a whole number: 2.5", Unchecked()},
    // No digit after the letter: p = 1, not the letter's code.
    {"Test: Lp", "", Codes(K::Lp, 1, P::kBonferroni, V::kExact)},
    {"Test: Lp test", "", Codes(K::Lp, 1, P::kBonferroni, V::kExact)},
    {"Test: N-test", kNTestNulls, Codes(K::NTest, 1, P::kBonferroni, V::kExact)},
    {"Test: E", kNTestNulls, Codes(K::NTest, 1, P::kBonferroni, V::kExact)},
    {"Test: E normalized", kNTestNulls, Codes(K::NormNTest, 1, P::kBonferroni, V::kExact)},
    {"Test: N-test norm", kNTestNulls, Codes(K::NormNTest, 1, P::kBonferroni, V::kExact)},
    {"Test: E // norm", kNTestNulls, Codes(K::NTest, 1, P::kBonferroni, V::kExact)},
    {"Test: Welch", kNoExact, Codes(K::Welch, 1, P::kBonferroni, V::kExact)},
    {"Test: B", "", Codes(K::L2, 1, P::kBonferroni, V::kExact)},
    {"Test: Durbin", "CXOmbrel::Wrong test method!", Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    {"Test:", "CXOmbrel::Wrong test method!", Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    // Procedure.
    {"Multiple: Bonferroni exact", "", Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    {"Adjustment: B, ES", kEstimatedNulls, Codes(K::TTest, 1, P::kBonferroni, V::kEstimated)},
    {"M: b estimate", kEstimatedNulls, Codes(K::TTest, 1, P::kBonferroni, V::kEstimated)},
    {"M: B // ES", "", Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    {"Multiple: Westfall-Young", kWYNulls, Codes(K::TTest, 1, P::kWestfallYoung, V::kExact)},
    {"m: young, es", kWYNulls, Codes(K::TTest, 1, P::kWestfallYoung, V::kEstimated)},
    {"Multiple: Holm", "CXOmbrel::Wrong adjustment or multiple testing procedure!",
     Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    {"Adjustment:", "CXOmbrel::Wrong adjustment or multiple testing procedure!",
     Codes(K::TTest, 1, P::kBonferroni, V::kExact)},
    // Null samples.
    {"Null samples: 200 R", "", NullSamples(200, 1)},
    {"Null samples: 200 replacement", "", NullSamples(200, 1)},
    {"Null samples: 200", "", NullSamples(200, 0)},
    {"Null samples: 200 // R", "", NullSamples(200, 0)},
    {"Null samples:", "", NullSamples(0, 0)},
    {"Permutations: 200 R", "", NullSamples(200, 0)},
    {"Permutations: abc", "CXOmbrel::Not a whole number: abc", NullSamples(0, 0)},
    // Leading digits alone would run '1e9' as one permutation.
    {"Permutations: 1e9", "CXOmbrel::Not a whole number: 1e9", NullSamples(0, 0)},
    {"Null samples: 10x R", "CXOmbrel::Not a whole number: 10x", NullSamples(0, 0)},
    {"Null samples: // none", "CXOmbrel::Not a whole number: //", NullSamples(0, 0)},
    {"Null samples: +20", "", NullSamples(20, 0)},
    {"Null samples: -", "CXOmbrel::Not a whole number: -", NullSamples(0, 0)},
    // Cross-validation (3 + 3 arrays).
    {"Cross-validation: 20", "", CrossValidation(20, 1, 1)},
    {"Cross-validation: 20, 2", "", CrossValidation(20, 2, 2)},
    {"Cross-validation: 20 2 1", "", CrossValidation(20, 2, 1)},
    {"C: 5 // 2", "", CrossValidation(5, 1, 1)},
    {"C: 5 2 // 1", "", CrossValidation(5, 2, 2)},
    {"C: 0", "", CrossValidation(0, 1, 1)},
    {"C: 5, 0", "", CrossValidation(5, 0, 0)},
    {"C: 5 3", kTooFew, CrossValidation(5, 3, 3)},
    {"C: 5 1 3", kTooFew, CrossValidation(5, 1, 3)},
    {"C: 5 -1", kTooFew, CrossValidation(5, -1, -1)},
    {"C: 0 -1", "", CrossValidation(0, -1, -1)},
    {"C: 5 1.5", "CXOmbrel::Not a whole number: 1.5", CrossValidation(5, 1, 1)},
    {"C: 5 1 2b", "CXOmbrel::Not a whole number: 2b", CrossValidation(5, 1, 1)},
    // Seeds.
    {"Seeds: 1 2", "", Seeds(1, 2, 56, 78)},
    {"Seeds: 1, 2, 3, 4, 5", "", Seeds(1, 2, 3, 4)},
    {"S: 9 // 7", "CXOmbrel::Not a whole number: //", Seeds(9, 34, 56, 78)},
    {"Seeds: -1 2147483647 0 x", "CXOmbrel::Not a whole number: x", Seeds(-1, 2147483647, 0, 78)},
    {"Seeds: -1 +2 0 4", "", Seeds(-1, 2, 0, 4)},
    {"Seeds: 1 2 3 99999999999", "CXOmbrel::Number out of range: 99999999999", Seeds(1, 2, 3, 78)},
    {"Seeds:", "", Seeds(12, 34, 56, 78)},
    {"Seeds: 1 2 3 4 fresh", "", Seeds(1, 2, 3, 4, true)},
    {"Seeds: FRESH, 5", "", Seeds(5, 34, 56, 78, true)},
    {"Seeds: 1 fresh 2 3 4 5", "", Seeds(1, 2, 3, 4, true)},
    {"Seeds: 1 2 3 4 // fresh", "", Seeds(1, 2, 3, 4)},
    {"Seeds: 1 2 3 4 freshly", "", Seeds(1, 2, 3, 4)},
    {"Seeds: 1 freshly", "CXOmbrel::Not a whole number: freshly", Seeds(1, 34, 56, 78)},
    // Report levels and output title.
    {"Report: 0.01 0.05/0.9 myrun", "", Reports({"0.01/0.80", "0.05/0.9"}, "myrun_ttest")},
    {"Report: 0.05", "", Reports({"0.05/0.80"}, "small_ttest")},
    {"Report: myrun", "", Reports(kDefaultLevels, "myrun_ttest")},
    {"Report: 0.01 a b 0.05", "CXOmbrel::The output title must be one word without spaces: a b",
     Unchecked()},
    {"Report: 0.05 sp ace/r",
     "CXOmbrel::The output title must be one word without spaces: sp ace/r", Unchecked()},
    {"Report: 0.05 /data/run1/r",
     "CXOmbrel::The output title must not begin with '/': /data/run1/r", Unchecked()},
    {"Report: 0.05 ./r", "", Reports({"0.05/0.80"}, "./r_ttest")},
    // A share is a number in [0, 1]: 'abc' read as 0 would mark every rejected gene.
    {"Report: 0.05/abc", "CXOmbrel::Cross-validation shares lie between 0 and 1: abc", Unchecked()},
    {"Report: 0.05/1.5", "CXOmbrel::Cross-validation shares lie between 0 and 1: 1.5", Unchecked()},
    {"Report: 0.05/-1", "CXOmbrel::Cross-validation shares lie between 0 and 1: -1", Unchecked()},
    {"Report: 0.05/0 0.1/1", "", Reports({"0.05/0", "0.1/1"}, "small_ttest")},
    {"Output: a 0.01, 0.05/", "", Reports({"0.01/0.80", "0.05/0.80"}, "a_ttest")},
    {"Report: .05", "", Reports(kDefaultLevels, ".05_ttest")},
    {"R: 0.01 // 0.05 x", "", Reports({"0.01/0.80"}, "small_ttest")},
    {"Output:", "", Reports(kDefaultLevels, "small_ttest")},
    {"Report: 1 1.0 0.5e-1 run", "", Reports({"1/0.80", "1.0/0.80", "0.5e-1/0.80"}, "run_ttest")},
    // A level is a share: '5%' would star genes at "level 5".
    {"Report: 5% run", "CXOmbrel::FWER levels lie between 0 and 1: 5%", Unchecked()},
    {"Report: 0.01 5 run", "CXOmbrel::FWER levels lie between 0 and 1: 5", Unchecked()},
    {"Report: 0 run", "CXOmbrel::FWER levels lie between 0 and 1: 0", Unchecked()},
    {"Report: 0.05x/0.9", "CXOmbrel::FWER levels lie between 0 and 1: 0.05x", Unchecked()},
    {"Report: 1.5", "CXOmbrel::FWER levels lie between 0 and 1: 1.5", Unchecked()},
    // Data file lines (the job's own data line reads small.marr on the log scale first).
    {"Data: small raw", "", Data("small", 0)},
    {"Data: small log", "", Data("small", 1)},
    {"Data: small // raw", "", Data("small", 1)},
    {"File = small", "", Data("small", 1)},
    {"Data file = small: raw", "", Data("small", 1)},
    {"Data: PREVIOUS raw", "", Data("small", 1)},
    {"Data:", "CXOmbrel::No data file!", Data("small", 1)},
    {"f small", "CXOmbrel::No data file!", Data("small", 1)},
    {"Data: mydata raw", "CXOmbrel::Non-existing data file: mydata.marr", Data("small", 1)},
    {"Data: small.marr", "CXOmbrel::Non-existing data file: small.marr.marr", Data("small", 1)},
};
} // namespace

// Runs the whole table, comparing first the message and then the settings left behind.
TEST_F(RunnerTest, EachLineSetsItsReadersSettings) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.line);
        // A runner of its own for each line, since data, test and procedure outlive a job and
        // would let one row influence the next.
        CXOmbrel fresh;
        // The case comes last before the ';', so that it is read on top of a job which is complete
        // and would succeed without it.
        const std::string job =
            std::string("Data: small L\nTest: t\nMultiple: Bonferroni\n") + c.line + "\n;\n";
        EXPECT_EQ(SetUpFirstJob(fresh, job), c.error);
        c.check(fresh);
    }
}

// The same cells are read twice through one runner, which also shows that a second reading of
// small replaces the converted values of the first.
TEST_F(RunnerTest, RawValuesAreTakenToLog2) {
    EXPECT_EQ(SetUpFirstJob("Data: small raw\nTest: t\nM: B\n;\n"), "");
    // The rows of the data set count genes and the columns count the arrays of one group, both
    // from 1. A tolerance of a few units in the last place is allowed because the value went
    // through a logarithm.
    EXPECT_DOUBLE_EQ(runner.GetData().Expression_A(1, 1), std::log2(6.12));
    EXPECT_DOUBLE_EQ(runner.GetData().Expression_B(4, 3), std::log2(6.45));
    EXPECT_EQ(SetUpFirstJob("Data: small L\nTest: t\nM: B\n;\n"), "");
    // Values on the log scale are stored as they were read, so they must agree exactly and not
    // just nearly.
    EXPECT_EQ(runner.GetData().Expression_A(1, 1), 6.12);
}

// Asking for the data set of the previous job is an error while there is none, in whatever case
// the word is written.
TEST_F(RunnerTest, PreviousDataSetNeedsOneInMemory) {
    for (const char* line : {"Data: PREV", "Data: prev", "Data: Prev", "Data: PREVIOUS"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(SetUpFirstJob(std::string(line) + "\nTest: t\nM: B\n;\n"),
                  "CXOmbrel::No data file!");
        // The failed request must not leave its word behind as the title of a data set.
        EXPECT_STREQ(runner.GetDataTitle().GetPChar(), "NoData");
    }
}

// Covers files that cannot be opened and files that break off or make no sense while being read.
// Either way the reader may not touch the data set in memory before the new one is complete.
TEST_F(RunnerTest, DataFileThatCannotBeReadLeavesTheDataSetInMemory) {
    // A directory exists under the name of a data file, so a test for existence alone would accept
    // it.
    fs::create_directory(dir / "folder.marr");
    Write("short.marr", "2 2\ng1 1 2 3 4\ng2 1 2 3\n");
    Write("nogroup.marr", "Gene\ng1\ng2\n");
    // Here the header gives each count followed by its group's name: one array of Ctl and two of
    // Trt, which makes the three values of gene x.
    Write("other.marr", "1 Ctl 2 Trt\nx 1 2 3\n");
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"Data: folder", "CXOmbrel::Non-existing data file: folder.marr"},
        {"Data: missing raw", "CXOmbrel::Non-existing data file: missing.marr"},
        {"Data: short raw", "CXMicroArray::Reading error. Please check line2."},
        {"Data: nogroup raw", "CXMicroArray::Reading error! \nPlease check the column names."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The first job loads small, the second fails on its data line, and the third names no
        // data file, so its report tells which data set was still in memory.
        const std::string log = RunJobs("Data: small L\nTest: t\nM: B\n;\n" + std::string(c.line) +
                                        "\nTest: t\nM: B\n;\nTest: t\nM: B\nReport: after\n;\n");
        EXPECT_NE(log.find(ExceptionLine(c.error)), std::string::npos) << log;
        // The third job works on the whole first data set under its own name.
        Data("small", 1)(runner);
        // The group names come from the header of the file, which a failed reading may already
        // have parsed; they must still be those of small.marr.
        EXPECT_STREQ(runner.GetData().GetName_A().GetPChar(), "Normal");
        EXPECT_NE(Read("after_ttest.ub").find("Data file: small.marr\r\n  Total genes: 4\r\n"),
                  std::string::npos);
    }
    // A readable file replaces the data set and its group names.
    RunJobs("Data: small L\nTest: t\nM: B\n;\nData: other\nTest: t\nM: B\n;\n");
    EXPECT_STREQ(runner.GetDataTitle().GetPChar(), "other");
    EXPECT_EQ(runner.GetGenes(), 1);
    EXPECT_STREQ(runner.GetData().GetName_B().GetPChar(), "Trt");
}

// A header with the two counts and no names leaves the names of the data set before it in place,
// and they reach the column headings of the report.
TEST_F(RunnerTest, TwoFieldHeaderKeepsTheGroupNamesInForce) {
    Write("plain.marr", "3 3\ng1 1 2 3 4 5 6\n");
    RunJobs("Data: small L\nTest: t\nM: B\n;\nData: plain L\nTest: t\nM: B\n;\n");
    EXPECT_STREQ(runner.GetDataTitle().GetPChar(), "plain");
    EXPECT_STREQ(runner.GetData().GetName_A().GetPChar(), "Normal");
    EXPECT_STREQ(ReportTable(runner.GetResults()).GetColNameAt(4).GetPChar(), "Mean Tumour");
}

// Several jobs here have more than one fault, and the message tells which check comes first.
// 'Test: E' with 'M: WY' and no null samples must complain about Westfall-Young, not the N-test;
// with 'M: B ES' and N = 0 the N-test comes before estimated p-values. An N-test that has its null
// samples goes on to the check for exact p-values. The cross-validation limit is tested on both
// sides: 1000000 samples pass and 1000001 do not.
TEST_F(RunnerTest, SetUpChecksComeInOrder) {
    const struct {
        const char* jobs;
        const char* error;
    } cases[] = {
        {";\n", "CXOmbrel::No data!"},
        {"Test: t\nM: WY\nN: 10\n;\n", "CXOmbrel::No data!"},
        // Before any job has set them, the test and procedure codes are none.
        {"Data: small\n;\n", kNoTest},
        {"Data: small\nTest: t\n;\n", kNoTest},
        {"Data: small\nM: B\n;\n", kNoTest},
        {"Data: small\nTest: t\nM: WY\n;\n", kWYNulls},
        {"Data: small\nTest: E\nM: WY\n;\n", kWYNulls},
        {"Data: small\nTest: E\nM: B\n;\n", kNTestNulls},
        {"Data: small\nTest: t\nM: WY\nN: 0\n;\n", kWYNulls},
        {"Data: small\nTest: t\nM: WY\nP: -5\n;\n", kWYNulls},
        {"Data: small\nTest: N\nM: B ES\nN: 0\n;\n", kNTestNulls},
        {"Data: small\nTest: t\nM: B ES\n;\n", kEstimatedNulls},
        {"Data: small\nTest: t\nM: B ES\nN: 0\n;\n", kEstimatedNulls},
        {"Data: small\nTest: W\nM: B\n;\n", kNoExact},
        {"Data: small\nTest: E\nM: B\nN: 10\n;\n", kNoExact},
        {"Data: small\nTest: E norm\nM: B\nN: 10\n;\n", kNoExact},
        {"Data: small\nTest: t\nM: B\nC: 2 3\n;\n", kTooFew},
        // The Welch test needs two arrays of each group in every sample.
        {"Data: small\nTest: W\nM: WY\nN: 10\nC: 3 2\n;\n", kTooFew},
        {"Data: small\nTest: W\nM: WY\nN: 10\nC: 3 1 2\n;\n", kTooFew},
        {"Data: small\nTest: W\nM: WY\nN: 10\nC: 3 1\n;\n", ""},
        {"Data: small\nTest: t\nM: B\nC: 1000001\n;\n",
         "CXOmbrel::Too many null samples or cross-validation samples."},
        {"Data: small\nTest: t\nM: B\nC: 1000000\n;\n", ""},
        {"Data: small\nTest: t\nM: WY\nN: 2147483647\n;\n",
         "CXOmbrel::Too many null samples or cross-validation samples."},
        {"Data: small\nTest: t\nM: WY\nN: 100000\nC: 100000\n;\n",
         "CXOmbrel::Too many null samples or cross-validation samples."},
        // Exact p-values need no null samples, but the summary table has two rows more than
        // there are samples.
        {"Data: small\nTest: t\nM: B\nC: 2147483646\n;\n",
         "CXOmbrel::Too many null samples or cross-validation samples."},
        // Complete jobs.
        {"Data: small\nTest: t\nM: B\n;\n", ""},
        {"Data: small\nTest: E\nM: WY\nN: 10\n;\n", ""},
        {"Data: small\nTest: W\nM: B ES\nN: 10\n;\n", ""},
        {"Data: small\nTest: t\nM: WY\nN: 10\nC: 3 2\n;\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        // A runner with a history would already have data, a test and a procedure, and the first
        // rows could then never see 'No data!' or 'Test method should be given'.
        CXOmbrel fresh;
        EXPECT_EQ(SetUpFirstJob(fresh, c.jobs), c.error);
    }
}

// The codes of test and procedure outlive their job, but these checks do not take over its count
// of null samples. Job 2 runs KS under the Westfall-Young of job 1 and lacks null samples. Job 3
// has them but asks an N-test for exact p-values. Job 4 keeps the N-test and is refused for want
// of null samples, although job 3 gave 10.
TEST_F(RunnerTest, ChecksLookAtTheCodesOfEarlierJobs) {
    // The second job has no procedure or null-sample line of its own.
    const std::string log = RunJobs("Data: small\nTest: t\nM: WY\nN: 10\n;\n"
                                    "Test: KS\n;\n"
                                    "Test: E\nM: B\nN: 10\n;\n"
                                    "M: B\n;\n");
    EXPECT_NE(log.find(ExceptionLine(kWYNulls)), std::string::npos);
    EXPECT_NE(log.find(ExceptionLine(kNoExact)), std::string::npos);
    EXPECT_NE(log.find(ExceptionLine(kNTestNulls)), std::string::npos);
}

// The output title is the word of the report line, or else the name of the data file, followed by
// the suffix of the test. The Lp test adds its power, so 'L 3' gives small_L3.
TEST_F(RunnerTest, SetUpBuildsTheJobsObjects) {
    const struct {
        const char* lines;
        const char* title;
    } cases[] = {
        {"Test: t\nM: WY\nN: 10\n", "small_ttest"}, {"Test: KS\nM: B\n", "small_KS"},
        {"Test: CM\nM: B\n", "small_CM"},           {"Test: L 3\nM: B\n", "small_L3"},
        {"Test: E\nM: WY\nN: 10\n", "small_E"},     {"Test: E N\nM: WY\nN: 10\n", "small_N"},
        {"Test: W\nM: WY\nN: 10\n", "small_W"},     {"Test: B\nM: B\n", "small_B"},
        {"Test: KS\nM: B\nR: myrun\n", "myrun_KS"}, {"Test: L2\nM: B\nO: tumour\n", "tumour_L2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(SetUpFirstJob(std::string("Data: small\n") + c.lines + ";\n"), "");
        EXPECT_STREQ(runner.GetOutputTitle().GetPChar(), c.title);
        // Both pointers are asserted, not just expected, because the lines below follow them.
        ASSERT_NE(runner.GetTest(), nullptr);
        ASSERT_NE(runner.GetProcedure(), nullptr);
        EXPECT_EQ(runner.GetProcedure()->GetHypotheses(), 4);
        EXPECT_EQ(runner.GetTest()->GetSampleSize_A(), 3);
        EXPECT_EQ(runner.GetTest()->GetSampleSize_B(), 3);
    }
    EXPECT_EQ(SetUpFirstJob("Data: small\nT: t\nM: WY\nN: 500 R\n;\n"), "");
    EXPECT_EQ(runner.GetProcedure()->GetNullSamples(), 500);
}

// Rejections are counted per level and cross-validation sample. The job names no levels, so the
// four default ones and its 5 samples make a table of 4 by 5.
TEST_F(RunnerTest, CrossValidationJobZeroesItsPerSampleCounts) {
    EXPECT_EQ(SetUpFirstJob("Data: small\nT: t\nM: WY\nN: 10\nC: 5\n;\n"), "");
    const CXFLVectors<int>& counts = runner.GetSampleRejects();
    // The two sizes are asserted before the loops, which index from 1 and would otherwise run
    // outside a smaller table.
    ASSERT_EQ(counts.GetVectors(), 4);
    ASSERT_EQ(counts.GetVectorLength(), 5);
    for (int v = 1; v <= 4; ++v)
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(counts[v][i], 0);
}

// The first job changes seeds, title, levels and cross-validation, the second mentions none of
// them, and the checks look at the runner after the second.
TEST_F(RunnerTest, EveryJobStartsFromTheDefaults) {
    RunJobs("Data: small\nT: t\nM: WY\nN: 10\nS: 1 2 3 4\nR: 0.05 first\nC: 3\n;\n"
            "T: t\nM: B\n;\n");
    Seeds(12, 34, 56, 78)(runner);
    Reports(kDefaultLevels, "small_ttest")(runner);
    // Without a cross-validation line both group sizes are 0; the size of 1 comes from reading a
    // line that leaves them out, as 'C: 0' does in the table above.
    CrossValidation(0, 0, 0)(runner);
    // The extension follows the procedure: uwy for Westfall-Young and ub for Bonferroni.
    EXPECT_TRUE(Exists("first_ttest.uwy"));
    EXPECT_TRUE(Exists("small_ttest.ub"));
}

// A reader that fails ends its whole job, up to its ';' line: none of its lines may run as a
// job of their own on the previous data set or settings.
TEST_F(RunnerTest, FailedReaderEndsItsWholeJob) {
    // Four files that open but cannot be read, each broken in its header: nothing at all, control
    // bytes, carriage returns alone, and five words where counts and names are expected. The
    // directory and file cases above do not reach these paths.
    Write("empty.marr", "");
    Write("garbage.marr", "\x01\x02 hello\nworld\n");
    Write("cronly.marr", "\r\r\r");
    Write("badheader.marr", "a b c d e\ng 1 2 3 4\n");
    const struct {
        const char* lines; // the second job's lines before its last ones
        const char* error;
    } cases[] = {
        {"Data: missing", "CXOmbrel::Non-existing data file: missing.marr"},
        {"Data: empty", "CXMicroArray::Reading error! \nPlease check the column names."},
        {"Data: garbage", "CXMicroArray::An exception ocurred when reading data."},
        {"Data: cronly", "CXMicroArray::Reading error! \nPlease check the column names."},
        {"Data: badheader", "CXMicroArray::Reading error! \nPlease check the string: d."},
        {"Seeds: 1 2 3 99999999999", "CXOmbrel::Number out of range: 99999999999"},
        {"Test: Durbin", "CXOmbrel::Wrong test method!"},
        {"Permutations: 1e9", "CXOmbrel::Not a whole number: 1e9"},
        {"Report: 5% second", "CXOmbrel::FWER levels lie between 0 and 1: 5%"},
    };
    // The log is compared as a whole, so these texts must match the runner's output to the blank;
    // a change there has to be repeated here and in the test of the unclosed job.
    const std::string header = "Input file: jobs.txt. \r\n  All input file read in. \r\n";
    const std::string job = "\r\n*** Process a new job ... \r\n"
                            "         Compute statistics ... done! \r\n"
                            "         Compute adjusted p-values ... done!\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // The failing job would write to this very name if its remaining lines were run, and the
        // old contents would be gone.
        Write("first_ttest.ub", "a good report of an earlier run");
        CXOmbrel fresh;
        // Three jobs: one that succeeds, one whose first line fails while its later lines look
        // like a complete job, and one that succeeds without a data line. Should the reader go on
        // after the failing line, 'R: first' would put a report over the one written above.
        Write("jobs.txt", std::string("Data: small\nT: t\nM: B\nR: kept\n;\n") + c.lines +
                              "\nData: second\nT: t\nM: B\nR: first\n;\nT: KS\nM: B\n;\n");
        fresh.Start("jobs");
        while (!fresh.NoJobs())
            fresh.ProcessNext();
        // One job text, one exception line, one job text. A failed job gets no heading of its own,
        // and a second exception line would betray that its remaining lines were read.
        EXPECT_EQ(Read("jobs.mtlog"),
                  header + job + ExceptionLine(c.error) + job + "\r\n  All jobs were done!\r\n");
        EXPECT_EQ(fresh.GetFailedJobs(), 1);
        EXPECT_EQ(Read("first_ttest.ub"), "a good report of an earlier run");
        // The next job uses the data set read last with success.
        EXPECT_NE(Read("small_KS.ub").find("Data file: small.marr\r\n"), std::string::npos);
        // Removed so that the next case cannot pass on the report left by this one.
        fs::remove(dir / "small_KS.ub");
    }
}

// The three bytes of the UTF-8 mark stand before the first key. Were they taken as part of it, the
// letter that selects the reader would be wrong and the data line would be lost.
TEST_F(RunnerTest, JobFileWithByteOrderMarkReadsAsWithout) {
    const std::string jobs = "Data: small\nT: t\nM: B\n;\n";
    EXPECT_EQ(RunJobs(jobs), RunJobs("\xEF\xBB\xBF" + jobs));
    // Two runs that fail in the same way would also give equal logs, so the count of failed jobs
    // must be 0 as well.
    EXPECT_EQ(runner.GetFailedJobs(), 0);
}

// Tests the limit from both sides: 100 levels are read, and one more on the same line is refused.
// The levels may repeat; they are counted, not compared.
TEST_F(RunnerTest, AtMostAHundredLevels) {
    std::string line = "R:";
    for (int v = 1; v <= 100; ++v)
        line += " 0.05";
    EXPECT_EQ(SetUpFirstJob("Data: small\nT: t\nM: B\n" + line + "\n;\n"), "");
    EXPECT_EQ(runner.GetLevels(), 100);
    EXPECT_EQ(SetUpFirstJob("Data: small\nT: t\nM: B\n" + line + " 0.05\n;\n"),
              "CXOmbrel::At most 100 FWER levels can be reported.");
}

// The end of the file closes a job just as a ';' does. What follows the last ';' starts a job only
// if it holds a line for one of the readers: a comment, blanks and 'xyz' must not add a job to the
// log.
TEST_F(RunnerTest, UnclosedLastJobRunsAndTrailingCommentsDoNothing) {
    const std::string header = "Input file: jobs.txt. \r\n  All input file read in. \r\n";
    const std::string job = "\r\n*** Process a new job ... \r\n"
                            "         Compute statistics ... done! \r\n"
                            "         Compute adjusted p-values ... done!\r\n";
    const std::string end = "\r\n  All jobs were done!\r\n";
    EXPECT_EQ(RunJobs("Data: small\nT: t\nM: B\nR: open"), header + job + end);
    EXPECT_TRUE(Exists("open_ttest.ub"));
    EXPECT_EQ(RunJobs("Data: small\nT: t\nM: B\n;\n// done\n   \nxyz\n"), header + job + end);
    // Here the end of the file closes the second job instead of the first, and it still runs on
    // the data of the job before it.
    EXPECT_EQ(RunJobs("Data: small\nT: t\nM: B\n;\nT: KS\nM: B"), header + job + job + end);
}

// Westfall-Young without null samples is refused during the set-up, which must happen before
// anything is announced or written under the job's title.
TEST_F(RunnerTest, FailedSetUpWritesNoHeaderAndNoProgressFile) {
    const std::string log = RunJobs("Data: small\nT: t\nM: WY\nR: failed\n;\n");
    EXPECT_EQ(log.find("*** Process a new job"), std::string::npos);
    EXPECT_FALSE(Exists("failed_ttest.progress"));
    EXPECT_FALSE(Exists("failed_ttest.uwy"));
}

// The total is one more than the null samples, 1001 for 1000 of them. With cross-validation the
// same amount falls due for the whole data set and again for every sample, so 3 samples make (3 +
// 1) * 1001 = 4004.
TEST_F(RunnerTest, ProgressTotalCoversNullSamplesAndCrossValidation) {
    RunJobs("Data: small\nT: t\nM: WY\nN: 1000\n;\n");
    EXPECT_EQ(runner.GetProgress().GetTotal(), 1001);
    EXPECT_STREQ(runner.GetProgressFileName().GetPChar(), "small_ttest.progress");
    EXPECT_TRUE(Exists("small_ttest.progress"));
    RunJobs("Data: small\nT: t\nM: WY\nN: 1000\nC: 3\n;\n");
    EXPECT_EQ(runner.GetProgress().GetTotal(), 4004);
}

// Every bad job is followed by a good one, which must still write its report. The key 'Bootstrap'
// begins with a letter no reader answers to, so that line sets nothing and the job lacks null
// samples. A power of 61 passes the range check of the test line and is refused later, by the test
// itself.
TEST_F(RunnerTest, BadInputGivesAnExceptionLineAndTheOtherJobsRun) {
    fs::create_directory(dir / "data.marr");
    const struct {
        const char* job;
        const char* error;
    } cases[] = {
        {"Data: small\nBootstrap: 100\nT: t\nM: WY\n;\n", kWYNulls},
        {"Data: small\nT: t\nM: WY\nN: 99999999999999\n;\n",
         "CXOmbrel::Number out of range: 99999999999999"},
        {"Data: small\nT: t\nM: B\nC: 5 -99999999999999999999\n;\n",
         "CXOmbrel::Number out of range: -99999999999999999999"},
        {"Data: small\nT: t\nM: WY\nN: 2000000000\nC: 2\n;\n",
         "CXOmbrel::Too many null samples or cross-validation samples."},
        {"Data: small\nT: t\nM: WY\nN: -3\n;\n", kWYNulls},
        // The exact distribution refuses a power its lattice sums cannot hold.
        {"Data: small\nT: L 61\nM: B\n;\n", "CXLpTest::"},
        {"Data: data\nT: t\nM: B\n;\n", "CXOmbrel::Non-existing data file: data.marr"},
        {"Data: small\nT: t\nM: B\nR: nowhere/x\n;\n",
         "CXOmbrel::Can't write the report file: nowhere/x_ttest.ub"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        const std::string log =
            RunJobs(std::string(c.job) + "Data: small\nT: t\nM: B\nR: next\n;\n");
        // The expected text is searched for without its end, so a row may give just the beginning
        // of a message, as the one with 'CXLpTest::' does.
        EXPECT_NE(log.find(std::string("  *** Exception occurred: ") + c.error), std::string::npos)
            << log;
        EXPECT_NE(log.find("All jobs were done!"), std::string::npos);
        EXPECT_TRUE(Exists("next_ttest.ub"));
        // A report left here would hide that the good job of the next case did not run.
        fs::remove(dir / "next_ttest.ub");
    }
}

// An allocation that fails inside a job is named as such, and the next job runs.
TEST_F(RunnerTest, AllocationFailureIsLoggedAsOutOfMemory) {
    // Uses the seeding step, which every job passes after its lines have been read, as the place
    // to throw from inside a job.
    struct Failing : CXOmbrel {
        std::function<void()> fail;
        void SetRNGSeeds() override {
            // The exchange empties the member before the stored function is called, so it throws
            // in the first job and the second goes through. Calling it directly would make both
            // jobs fail, as the exception leaves no chance to clear it afterwards.
            if (fail) std::exchange(fail, nullptr)();
            CXOmbrel::SetRNGSeeds();
        }
    };
    // The first throws bad_alloc itself. The second asks for a vector longer than its max_size,
    // for which the library throws length_error instead; the log must name both as lack of memory.
    const std::function<void()> failures[] = {
        [] { throw std::bad_alloc(); },
        [] { std::vector<double>(std::vector<double>().max_size() + 1); },
    };
    for (const auto& failure : failures) {
        Failing r;
        r.fail = failure;
        Write("jobs.txt", "Data: small\nT: t\nM: B\n;\nT: KS\nM: B\n;\n");
        r.Start("jobs");
        while (!r.NoJobs())
            r.ProcessNext();
        const std::string log = Read("jobs.mtlog");
        EXPECT_NE(log.find(ExceptionLine("CXOmbrel::Out of memory.")), std::string::npos) << log;
        EXPECT_EQ(r.GetFailedJobs(), 1);
        // The second job has no data line, so its report also shows that the data set read before
        // the failure is still usable.
        EXPECT_TRUE(Exists("small_KS.ub"));
    }
}

// Every job knows its ordinal and the line of the job file it begins at, whatever the line ends,
// blank lines, carriage returns inside a line or a byte-order mark.
TEST_F(RunnerTest, JobsKnowTheirNumberAndFirstLine) {
    // Notes number and line at the seeding step. A job whose reader fails does not get that far
    // and leaves no entry, but it still uses up its number.
    struct Recording : CXOmbrel {
        std::vector<std::pair<int, int>> jobs;
        void SetRNGSeeds() override {
            jobs.emplace_back(GetJobNumber(), GetJobFirstLine());
            CXOmbrel::SetRNGSeeds();
        }
    };
    const std::string job = "Data: small\nT: t\nM: B\n;\n";
    const struct {
        std::string text;
        std::vector<std::pair<int, int>> jobs;
    } cases[] = {
        {job + job, {{1, 1}, {2, 5}}},
        {"\n\n  \n" + job + "\n// next\n\n" + job, {{1, 4}, {2, 9}}},
        {"\r\n\r\nData: small\r\nT: t\r\nM: B\r\n;\r\nT: KS\r\nM: B\r\n;", {{1, 3}, {2, 7}}},
        {"\xEF\xBB\xBF" + job + "T: Durbin\n;\n" + job, {{1, 1}, {3, 7}}},
        // A carriage return alone splits a line but does not end it.
        {"Data: small\rT: t\rM: B\r;\rT: KS\nM: B\n;\n", {{1, 1}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Recording r;
        Write("jobs.txt", c.text);
        r.Start("jobs");
        while (!r.NoJobs())
            r.ProcessNext();
        EXPECT_EQ(r.jobs, c.jobs);
    }
}

// 'all' null samples: every split of the arrays once, also for each cross-validation sample;
// refused for bootstrap samples and beyond 10^8 splits.
TEST_F(RunnerTest, CompleteEnumerationUsesEverySplitOnce) {
    std::string wide = "20 20\ng";
    for (int s = 1; s <= 40; ++s)
        wide += " " + std::to_string(s);
    Write("wide.marr", wide + "\n");
    const struct {
        const char* jobs;
        const char* error;
        int nullSamples;
    } cases[] = {
        {"Data: small\nT: t\nM: WY\nP: all\n;\n", "", 20},
        {"Data: small\nT: KS\nM: B ES\nNull samples: ALL\n;\n", "", 20},
        {"Data: small\nT: t\nM: WY\nP: all\nC: 2 1\n;\n", "", 20},
        {"Data: small\nT: t\nM: WY\nN: all R\n;\n",
         "CXOmbrel::Complete enumeration ('all') takes permutations, not bootstrap samples.", 0},
        {"Data: wide\nT: t\nM: WY\nP: all\n;\n",
         "CXOmbrel::Complete enumeration of 20 and 20 arrays needs more than 100000000 splits; "
         "give a number of permutations instead.",
         0},
        {"Data: small\nT: t\nM: WY\nP: alll\n;\n", "CXOmbrel::Not a whole number: alll", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        CXOmbrel fresh;
        EXPECT_EQ(SetUpFirstJob(fresh, c.jobs), c.error);
        // After a refusal the count of null samples is not defined by this test, so it is compared
        // for the successful jobs alone.
        if (*c.error == 0) {
            EXPECT_EQ(fresh.GetNullSamples(), c.nullSamples);
        }
    }
    // The counts are out of the 20 splits of 3 + 3 arrays; with 6 arrays the observed split of
    // the strongest gene is reached by itself and its mirror image alone.
    RunJobs("Data: small\nT: t\nM: WY\nP: all\nC: 3\nR: 0.05 run\n;\n");
    const std::string report = Read("run_ttest.uwy");
    EXPECT_NE(report.find("     2/20"), std::string::npos) << report;
    EXPECT_NE(Read("run_ttest.uwy.json").find("\"complete_enumeration\": true"), std::string::npos);
}

// 'all' and a count stay in force for later jobs, but mean nothing to an exact Bonferroni job,
// which draws no null sample: neither may refuse it.
TEST_F(RunnerTest, CarriedOverNullSamplesBindOnlyJobsThatDrawThem) {
    // Five jobs in one file. The first enumerates small. The second and third run exact Bonferroni
    // on 20 + 20 arrays, which could not be enumerated. The fourth asks for 2000000000 null
    // samples with cross-validation and is refused. The fifth is exact again and must not inherit
    // that refusal.
    std::string wide = "20 20\ng";
    for (int s = 1; s <= 40; ++s)
        wide += " " + std::to_string(s);
    Write("wide.marr", wide + "\n");
    const std::string log = RunJobs("Data: small\nT: t\nM: WY\nP: all\n;\n"
                                    "Data: wide\nT: KS\nM: B\nR: exact\n;\n"
                                    "T: KS\nM: B\nC: 2\nR: exactcv\n;\n"
                                    "Data: small\nT: t\nM: WY\nN: 2000000000\nC: 2\n;\n"
                                    "T: t\nM: B\nC: 2\nR: big\n;\n");
    // The one failure is the fourth job. The reports below show that the three exact jobs around
    // it got through, including the one that follows it directly.
    EXPECT_EQ(runner.GetFailedJobs(), 1) << log;
    EXPECT_TRUE(Exists("exact_KS.ub"));
    EXPECT_TRUE(Exists("exactcv_KS.ub"));
    EXPECT_TRUE(Exists("big_ttest.ub"));
}
