// RunAnalysis and RunJobFile: one job straight from values in memory, or every job of a job file,
// returned as results records: the entry of the R and Python packages. No file is written by an
// analysis, and its numbers are those of the same job in a job file, bit for bit.
#pragma once

#include "XJobResults.h"
#include "XJobSettings.h"
#include "XProgress.h"

#include <stdexcept>
#include <string>
#include <vector>

// Values that an analysis cannot take, with the message for the caller.
class CXAnalysisError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// The data of an analysis: genes x arrays, group A's arrays first, then group B's and those of
// the groups after it.
struct CXAnalysisData {
    int genes = 0;
    int arraysA = 0;
    int arraysB = 0;
    // Gene after gene: values[g * arrays + s] for gene g and array s, from 0, arrays being those
    // of every group. On the log2 scale unless the options take them to it.
    std::vector<double> values;
    std::vector<std::string> geneNames; // one per gene, or none for the default names
    std::string groupA = "A";
    std::string groupB = "B";
    // The groups after the first two, for the tests of several groups: their names and arrays,
    // as a job's Groups line names them after groups A and B.
    std::vector<std::string> moreGroups;
    std::vector<int> moreArrays;
    // The block (or pair) of every array, in the order of the values, for the paired and block
    // designs, which order each group's arrays by block as a sample sheet's block column does;
    // none: the i-th array of every group forms block i.
    std::vector<std::string> blocks;
};

struct CXAnalysisOptions {
    std::string test = "t"; // a package name of the test-kind table
    int power = 1;          // of the Lp test
    // The alternative: one-sided for the tests that take a side (the t, Welch and Wilcoxon).
    ESide side = ESide::TwoSided;
    EProcedure procedure = EProcedure::kWestfallYoung;
    EPValues pValues = EPValues::kEstimated;
    int nullSamples = 10000; // 0: every split once, the complete enumeration
    bool bootstrap = false;
    int crossValidations = 0;
    int leftOutA = 0;
    int leftOutB = 0;
    // FWER levels, each with the share of cross-validation samples that must reject a gene at
    // it, as a job file writes them ("0.05", "0.9").
    std::vector<std::string> levels = {"0.05"};
    std::vector<std::string> proportions;
    bool takeLog2 = false;
    int seeds[4] = {12, 34, 56, 78};
    int threads = 0; // 0: every processor the process may use
};

struct CXAnalysisOutcome {
    CXJobResults results;
    std::vector<std::string> warnings; // what the program would say on standard error
};

// Runs the analysis on the calling thread and the workers; the poll, when given, is asked at
// every step on the calling thread and may throw to stop the run, which then ends cleanly and
// lets the exception pass. Throws CXAnalysisError for data or options that cannot run, with the
// job's own message where the job's checks refuse them.
CXAnalysisOutcome RunAnalysis(const CXAnalysisData& data, const CXAnalysisOptions& options,
                              const CXProgress::Poll& poll = nullptr);

// Runs every job of a job file as the program does, in the current folder, writing the same
// files, and returns the record of every job that went through. Throws CXAnalysisError for a run
// the program refuses as a whole (a missing or UTF-16 job file); a failed job is in the run log.
std::vector<CXJobResults> RunJobFile(const std::string& title, int threads,
                                     const CXProgress::Poll& poll = nullptr);
