// Tests of RunAnalysis and RunJobFile: an analysis of values in memory gives the very table of the
// same job run by the program from a job file, refuses what cannot run with a message, and stops
// cleanly when its poll throws.
#include "ProgramFixture.h"
#include "XAnalysis.h"
#include "XResultsTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// The refusal messages further down quote these sizes: 30 genes by 6 + 5 = 11 arrays make 330
// values. Changing a count here means changing those texts too.
constexpr int kGenes = 30;
constexpr int kA = 6;
constexpr int kB = 5;

// Values of three decimals, so that the rank tests meet ties, with the first genes shifted.
CXAnalysisData Data() {
    // Values are stored gene by gene, the arrays of group A before those of group B. The start
    // value is fixed, so each call returns the same data.
    CXAnalysisData d;
    d.genes = kGenes;
    d.arraysA = kA;
    d.arraysB = kB;
    d.groupA = "Normal";
    d.groupB = "Tumour";
    unsigned state = 12345;
    for (int g = 0; g < kGenes; ++g) {
        d.geneNames.push_back("G" + std::to_string(g + 1));
        for (int s = 0; s < kA + kB; ++s) {
            // The product is meant to wrap around, which is well defined for unsigned arithmetic.
            state = state * 1103515245u + 12345u;
            const double shift = g < 5 && s < kA ? 1.5 : 0.0;
            // The remainder, 0 to 3999, becomes a multiple of 0.01 from 0 to 4: 1234 gives 123.4,
            // rounded to 123, then 1.23. So coarse a grid makes equal values likely. The first
            // five genes get 1.5 more in group A.
            d.values.push_back(std::round(((state >> 8) % 4000) / 10.0) / 100.0 + shift);
        }
    }
    return d;
}

// The data as a .marr file: values with three decimals read back to the same doubles.
std::string MarrText(const CXAnalysisData& d) {
    std::ostringstream out;
    out << d.arraysA << " " << d.groupA << " " << d.arraysB << " " << d.groupB << "\n";
    const int width = d.arraysA + d.arraysB;
    for (int g = 0; g < d.genes; ++g) {
        out << d.geneNames[static_cast<std::size_t>(g)];
        for (int s = 0; s < width; ++s) {
            char text[32];
            // Seventeen significant digits are enough to restore any double exactly, and the
            // longest such text, 24 characters, fits the buffer. Fewer digits could give the
            // program slightly different data and so another table.
            std::snprintf(text, sizeof text, "%.17g",
                          d.values[static_cast<std::size_t>(g * width + s)]);
            out << "\t" << text;
        }
        out << "\n";
    }
    return out.str();
}

std::string Table(const CXJobResults& r) {
    std::ostringstream out;
    WriteResultsTable(out, r);
    return out.str();
}

// The job lines and the options must describe the same analysis, since the test compares the
// tables that the two produce.
struct Job {
    const char* name;
    const char* lines; // the job's lines after its data file line
    const char* table; // the table it writes
    CXAnalysisOptions options;
};

// The seeds and the level repeat the "S: 5 6 7 8" and "R: 0.05" lines of the job file. The thread
// count does not: 3 here against "-j 2" for the program, so equal tables also show that the number
// of threads leaves the result unchanged.
CXAnalysisOptions Options(const char* test, EProcedure procedure, EPValues p, int nullSamples) {
    CXAnalysisOptions o;
    o.test = test;
    o.procedure = procedure;
    o.pValues = p;
    o.nullSamples = nullSamples;
    o.seeds[0] = 5;
    o.seeds[1] = 6;
    o.seeds[2] = 7;
    o.seeds[3] = 8;
    o.levels = {"0.05"};
    o.threads = 3;
    return o;
}

std::vector<Job> Jobs() {
    using P = EProcedure;
    using V = EPValues;
    // A null sample count of 0 stands for "N: all" in the two enumerated jobs, and for no sampling
    // where a Bonferroni job takes exact p-values.
    std::vector<Job> jobs = {
        {"ttest", "Test: t\nM: WY\nN: 200\n", "j_ttest.uwy.tsv",
         Options("t", P::kWestfallYoung, V::kEstimated, 200)},
        {"ks", "Test: KS\nM: B\n", "j_KS.ub.tsv", Options("ks", P::kBonferroni, V::kExact, 0)},
        {"cvm", "Test: C\nM: B ES\nN: 40\n", "j_CM.ub.tsv",
         Options("cvm", P::kBonferroni, V::kEstimated, 40)},
        {"welch", "Test: W\nM: WY\nN: 100 R\n", "j_W.uwy.tsv",
         Options("welch", P::kWestfallYoung, V::kEstimated, 100)},
        {"l3", "Test: L3\nM: WY\nN: 60\nC: 3 1 1\n", "j_L3.uwy.tsv",
         Options("lp", P::kWestfallYoung, V::kEstimated, 60)},
        {"enumerated", "Test: t\nM: WY\nN: all\n", "j_ttest.uwy.tsv",
         Options("t", P::kWestfallYoung, V::kEstimated, 0)},
        {"ntest", "Test: E\nM: WY\nN: 30\n", "j_E.uwy.tsv",
         Options("ntest", P::kWestfallYoung, V::kEstimated, 30)},
        {"minp", "Test: t\nM: minP\nN: 150\n", "j_ttest.ump.tsv",
         Options("t", P::kMinP, V::kEstimated, 150)},
        {"minp enumerated", "Test: R\nM: minP\nN: all\n", "j_R.ump.tsv",
         Options("wilcoxon", P::kMinP, V::kExact, 0)},
        {"wilcoxon lower", "Test: R lower\nM: B\n", "j_R_lower.ub.tsv",
         Options("wilcoxon", P::kBonferroni, V::kExact, 0)},
    };
    // These settings go by position: the last entry is the lower-sided one, 3 is welch with its
    // "R" after N, and 4 is l3 with its "C: 3 1 1". An entry inserted before them shifts the
    // indices, and one appended at the end takes over the side.
    jobs.back().options.side = ESide::Lower;
    jobs[3].options.bootstrap = true;
    jobs[4].options.power = 3;
    jobs[4].options.crossValidations = 3;
    jobs[4].options.leftOutA = 1;
    jobs[4].options.leftOutB = 1;
    jobs[4].options.levels = {"0.05"};
    jobs[4].options.proportions = {"0.5"};
    return jobs;
}

class AnalysisTest : public ProgramRun {};

TEST_F(AnalysisTest, GivesTheTableOfTheSameJobInAJobFile) {
    const CXAnalysisData data = Data();
    Write("d.marr", MarrText(data));
    for (const Job& job : Jobs()) {
        SCOPED_TRACE(job.name);
        // A job with cross-validations reports a level and a proportion, "0.05/0.5", matching the
        // proportions set in its options. The "j" is the prefix of the table's file name.
        const std::string report =
            job.options.crossValidations > 0 ? "R: 0.05/0.5 j\n" : "R: 0.05 j\n";
        Write("jobs.txt", std::string("Data: d\n") + job.lines + "S: 5 6 7 8\n" + report + ";\n");
        // Must be fatal: several jobs write the same file name, such as j_ttest.uwy.tsv, so after
        // a failed run the comparison could read the table of an earlier job.
        ASSERT_EQ(Run("-j 2 jobs"), 0) << errors;
        const CXAnalysisOutcome outcome = RunAnalysis(data, job.options);
        EXPECT_EQ(Table(outcome.results), Read(job.table));
    }
}

TEST_F(AnalysisTest, RunsAJobFileAndReturnsEveryRecord) {
    Write("d.marr", MarrText(Data()));
    // Only the first job has a Data line; the others rely on it. The third asks for a test that
    // does not exist, so it yields no record and does not stop the two before it.
    Write("jobs.txt", "Data: d\nTest: t\nM: WY\nN: 50\nR: 0.05 a\n;\nTest: KS\nM: B\nR: 0.05 b\n;\n"
                      "Test: nosuch\nM: B\nR: c\n;\n");
    const std::filesystem::path here = std::filesystem::current_path();
    // The job file and its data are named without a folder, so the run has to start in the
    // fixture's directory. The old directory is put back before the assertions, because a failing
    // ASSERT_EQ leaves the test at once.
    std::filesystem::current_path(dir);
    const std::vector<CXJobResults> jobs = RunJobFile("jobs", 2);
    std::filesystem::current_path(here);
    ASSERT_EQ(jobs.size(), 2u); // the third job fails, as in the run log
    EXPECT_EQ(Table(jobs[0]), Read("a_ttest.uwy.tsv"));
    EXPECT_EQ(Table(jobs[1]), Read("b_KS.ub.tsv"));
    EXPECT_THROW(RunJobFile((dir / "nosuch").string(), 1), CXAnalysisError);
}

TEST(AnalysisRefusals, TellWhatCannotRun) {
    struct Case {
        const char* name;
        void (*spoil)(CXAnalysisData&, CXAnalysisOptions&);
        const char* message;
    };
    // Messages count from 1: with 11 arrays per gene, index 13 is 1 x 11 + 2, so gene 2, array 3.
    const Case cases[] = {
        {"missing value", [](CXAnalysisData& d, CXAnalysisOptions&) { d.values[13] = NAN; },
         "the value of gene 2, array 3 is missing or not finite"},
        {"wrong count", [](CXAnalysisData& d, CXAnalysisOptions&) { d.values.pop_back(); },
         "the data hold 329 values, not genes x arrays = 30 x 11"},
        {"empty group",
         [](CXAnalysisData& d, CXAnalysisOptions&) {
             // 11 + 0 keeps the total at 330 values, so the count check passes and the empty group
             // is what gets reported.
             d.arraysB = 0;
             d.arraysA = 11;
         },
         "each group needs at least one array; the groups have 11 and 0"},
        {"names", [](CXAnalysisData& d, CXAnalysisOptions&) { d.geneNames.pop_back(); },
         "there are 29 gene names for 30 genes"},
        {"test", [](CXAnalysisData&, CXAnalysisOptions& o) { o.test = "wilcox"; },
         "no test is named \"wilcox\"; the tests are t, ks, cvm, lp, ntest, ntest_normalized, "
         "welch, l2, wilcoxon, pairt, signedrank, f, kruskal, blockf"},
        {"power",
         [](CXAnalysisData&, CXAnalysisOptions& o) {
             o.test = "lp";
             o.power = 62;
         },
         "the power of the Lp test lies between 1 and 61"},
        {"side",
         [](CXAnalysisData&, CXAnalysisOptions& o) {
             o.test = "ks";
             o.side = ESide::Upper;
         },
         "The Kolmogorov-Smirnov test has no one-sided form: upper"},
        {"side of a test with a power",
         [](CXAnalysisData&, CXAnalysisOptions& o) {
             o.test = "lp";
             o.power = 3;
             o.side = ESide::Lower;
         },
         "The Lp test with p = 3 has no one-sided form: lower"},
        {"level", [](CXAnalysisData&, CXAnalysisOptions& o) { o.levels = {"5%"}; },
         "FWER levels lie between 0 and 1: 5%"},
        {"exact",
         [](CXAnalysisData&, CXAnalysisOptions& o) {
             o.test = "welch";
             o.procedure = EProcedure::kBonferroni;
             o.pValues = EPValues::kExact;
         },
         "Exact p-values are not available for this test."},
        {"splits",
         [](CXAnalysisData& d, CXAnalysisOptions& o) {
             // The 20 and 20 arrays can be split in about 1.4 x 10^11 ways, far above the limit.
             // One gene with 40 values keeps the data consistent, and 0 null samples asks for the
             // enumeration.
             d = CXAnalysisData();
             d.genes = 1;
             d.arraysA = d.arraysB = 20;
             d.values.assign(40, 1.0);
             o.nullSamples = 0;
         },
         "Complete enumeration of 20 and 20 arrays needs more than 100000000 splits; give a "
         "number of permutations instead."},
        {"bootstrap splits",
         [](CXAnalysisData&, CXAnalysisOptions& o) {
             o.nullSamples = 0;
             o.bootstrap = true;
         },
         "every split once (0 null samples) takes permutations, not bootstrap samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh data and options that can run, so its one change is the only
        // reason for a refusal.
        CXAnalysisData d = Data();
        CXAnalysisOptions o = Options("t", EProcedure::kWestfallYoung, EPValues::kEstimated, 20);
        c.spoil(d, o);
        try {
            RunAnalysis(d, o);
            // Reached only if RunAnalysis returns. An exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << "not refused";
        } catch (const CXAnalysisError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// A poll that throws, as an interrupt from the caller's console does, ends the run between null
// samples; the exception reaches the caller and the next analysis runs as if none had stopped.
TEST(AnalysisPoll, ThrowingStopsTheRunAndTheNextRunsAlike) {
    // A type unrelated to CXAnalysisError, so the check shows that the caller's own exception
    // arrives unchanged.
    struct Stop {};
    const CXAnalysisData d = Data();
    const CXAnalysisOptions o = Options("t", EProcedure::kWestfallYoung, EPValues::kEstimated, 500);
    int last = 0;
    int total = 0;
    EXPECT_THROW(RunAnalysis(d, o,
                             [&](int step, int steps) {
                                 last = step;
                                 total = steps;
                                 if (step == 100) throw Stop();
                             }),
                 Stop);
    // The step is stored before the throw, so 100 also shows that no poll followed it. The total
    // is one more than the 500 null samples.
    EXPECT_EQ(last, 100);
    EXPECT_EQ(total, 501);
    // Two complete runs after the stopped one must agree, so nothing the stop left behind may leak
    // into the first of them.
    const std::string first = Table(RunAnalysis(d, o).results);
    EXPECT_EQ(Table(RunAnalysis(d, o).results), first);
}

TEST(AnalysisWarnings, TellOfTooFewNullSamplesAndOfValuesWithoutLog2) {
    CXAnalysisData d = Data();
    // Gene 1 gets a value without a logarithm. Unlike a NaN this is not refused: the run goes on
    // and warns, with the gene counted in the text.
    d.values[0] = -1;
    CXAnalysisOptions o = Options("t", EProcedure::kWestfallYoung, EPValues::kEstimated, 10);
    o.takeLog2 = true;
    const CXAnalysisOutcome outcome = RunAnalysis(d, o);
    // Fatal because both entries are indexed below. Their order is fixed: the log2 warning first,
    // then the one on the 10 null samples, too few for the level 0.05.
    ASSERT_EQ(outcome.warnings.size(), 2u);
    EXPECT_NE(outcome.warnings[0].find("1 gene of the data have values of 0 or below"),
              std::string::npos);
    EXPECT_NE(outcome.warnings[1].find("at least"), std::string::npos);
}
} // namespace
