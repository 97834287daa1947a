// CXJobResults: one job's per-gene results in report order with the settings it ran with, built
// once by the job runner straight from the procedure; the tidy results table and the job record
// are written from it.
#pragma once

#include "XSampleUse.h"

#include <optional>
#include <string>
#include <vector>

struct CXGeneResult {
    int rank = 0;  // position in the report, 1 for the most significant gene
    int index = 0; // gene number in the data file
    std::string gene;
    double meanA = 0; // 2^x averaged over the group's log2 values x, as in the report
    double meanB = 0;
    std::vector<double> moreMeans; // of the groups after the second, as meanA
    double log2FoldChange = 0; // mean of group A's log2 values minus mean of group B's
    double statistic = 0;
    double signedStatistic = 0;
    double rawP = 0; // NaN where undefined
    double adjP = 0; // capped at 1
    // The report's adjusted value: over random null samples count / null samples, which does
    // not count the observed assignment; not capped.
    double reportAdjP = 0;
    double holm = 0;
    double bh = 0;
    double by = 0;
    int count = 0;            // with null samples only
    std::vector<int> rejects; // per level, with cross-validation only
};

struct CXJobResults {
    int jobNumber = 0;
    int firstLine = 0;
    std::string jobFile;
    std::string dataFile;
    int genes = 0;
    std::string groupA;
    std::string groupB;
    int arraysA = 0;
    int arraysB = 0;
    // The groups after the second of a design of several groups, and their arrays.
    std::vector<std::string> moreGroups;
    std::vector<int> moreArrays;
    bool takenToLog2 = false;
    std::optional<CXSampleUse> samples; // for a data set read from an expression matrix
    std::string test;                   // its name, such as "t-test" or "L_3 test"
    std::string testCode;            // the report suffix without its '_', such as "ttest" or "L3"
    std::string testReportName;      // as the report's "Test method" line names it
    std::string side;                // "upper" or "lower" for a one-sided test, else empty
    std::string procedure;           // "Westfall and Young", "Bonferroni" or "minP"
    std::string procedureReportName; // as the report's "Multiple testing procedure" line names it
    bool exact = false;              // unadjusted p-values from the test's exact distribution
    // The procedure line asked for estimated p-values; a Westfall and Young job that did not
    // has its report say they were computed exactly.
    bool estimatedPValues = false;
    int nullSamples = 0;
    bool bootstrap = false;
    bool completeEnumeration = false; // every split of the arrays once
    int crossValidations = 0;
    bool crossValidated = false; // the rows hold the rejections of the cross-validation pass
    int leftOutA = 0;
    int leftOutB = 0;
    int seeds[4] = {0, 0, 0, 0};
    bool freshStream = false; // from the seeds alone, not from where earlier jobs left the stream
    std::vector<std::string> levels; // as written in the job file
    std::vector<std::string> proportions;
    std::string report; // output file names
    std::string table;
    std::string record;
    std::string picture;
    std::string progress; // empty when the job has none
    // SHA-256 of the report, table and picture saved with the record, as lower-case hex.
    std::string reportSha256;
    std::string tableSha256;
    std::string pictureSha256;
    std::string version;
    double wallSeconds = 0;
    std::vector<CXGeneResult> rows;
    // With the cross-validation pass: per level, the genes each cross-validation sample rejected.
    std::vector<std::vector<int>> sampleRejects;

    // Every job but an exact Bonferroni one draws null samples.
    bool HasNullSamples() const { return !exact; }
};

// Over random null samples the observed assignment counts as one of them, as in a permutation
// test it must, so that no p-value is 0: (count + 1) / (null samples + 1).
double ResampledPValue(long long count, long long nullSamples);
// One of `genes` p-values adjusted by Bonferroni's rule, capped at 1.
double BonferroniPValue(int genes, double p);
// Rewrites the raw and adjusted p-values of a job over random null samples in that form:
// `marginal` holds for each row the null samples that reach the gene's own statistic. A step-down
// procedure's (Westfall and Young's, minP's) adjusted value of a rank is the largest of
// (count + 1) / (null samples + 1) over the ranks up to it, the rows' counts being the step-down
// counts; Bonferroni's adjusts the raw
// value. Undefined p-values stay undefined.
void CountObservedAsNullSample(CXJobResults& results, const std::vector<int>& marginal,
                               bool stepDown);

// A number as R's read.delim and Python's float() read it back exactly: the shortest text that
// rounds to the same double; "NA", "Inf" and "-Inf" for the values that are not finite.
std::string PlainNumber(double value);
