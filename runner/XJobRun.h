// CXJobRun: one job's run, from its checked settings and its data set to its results record:
// the test and the procedure, the pass over the whole data and the cross-validation pass.
#pragma once

#include "XFLVectors.h"
#include "XJobReader.h"
#include "XJobResults.h"
#include "XJobSettings.h"
#include "XMicroArray.h"
#include "XProgress.h"
#include "XRNG.h"
#include "XRunLog.h"
#include "XSampler.h"
#include "XString.h"
#include "XTSMTest.h"
#include "XUTSTest.h"
#include "XWorkerPool.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CXJobRun {
  public:
    // The most splits a complete enumeration runs through, and the most cross-validation
    // samples a job may ask for.
    static constexpr long long kMaxSplits = 100000000;
    static constexpr int kMaxCrossValidations = 1000000;

    // Where the job stands in the job file, for its record.
    struct Place {
        int number = 0;
        int firstLine = 0;
        std::string jobFile;
    };
    using WarningSink = std::function<void(const std::string&)>;

    // Builds the job's test and procedure over data, which outlives the run. The log and the
    // progress reporter are the run's as a whole: the job writes on from where the last left
    // them. The workers and the generator, which the test draws from, outlive the run.
    CXJobRun(const CXJobSettings& settings, CXMicroArray& data, Place place, CXRunLog& log,
             CXProgress& progress, CXWorkerPool& workers, CXRNG& generator, WarningSink warn);
    CXJobRun(const CXJobRun&) = delete;
    CXJobRun& operator=(const CXJobRun&) = delete;

    // Completes the settings of a job whose lines were read, from its data set, and checks
    // them: the count of splits for 'all' null samples and the output title with its test.
    static void Settle(CXJobSettings& settings, const CXJobMarks& marks, const CXMicroArray& data);

    // With complete enumeration: the splits of a arrays and b arrays; refused beyond kMaxSplits
    // and for bootstrap samples.
    static int CountSplits(bool bootstrap, int a, int b);
    // With complete enumeration of a paired design: the 2^pairs flips, refused beyond
    // kMaxSplits.
    static int CountFlips(int pairs);
    // The slides of every group of the data set: the sheet's groups for a matrix, else groups A
    // and B.
    static std::vector<int> GroupSizes(const CXJobSettings& settings, const CXMicroArray& data);
    // The progress reporter counts the steps of a whole job, (null samples + 1) x
    // (cross-validation samples + 1), in an int; a negative count means none.
    static long long StepTotal(int nullSamples, int crossValidations);

    // The run keeps no progress file: its caller takes the progress from the reporter's poll.
    void WriteNoFiles() { writesFiles = false; }

    // The pass over the whole data, which fills the record.
    void ComputeFullData();
    bool CrossValidates() const { return settings.crossValidations > 0; }
    // The cross-validation pass; the record gains its counts.
    void CrossValidate();

    // The record as the passes left it; saving it stamps the checksums of the files written.
    CXJobResults& Results() { return results; }
    const CXJobResults& Results() const { return results; }
    // Seconds since the pass over the whole data began.
    double Seconds() const;

    const IXUTSTest& Test() const { return *test; }
    const CXSampler& Sampler() const { return *sampler; }
    const CXTSMTest& Procedure() const { return *procedure; }
    const CXString& ProgressFileName() const { return progressFileName; }
    const CXFLVectors<int>& GeneRejects() const { return geneRejects; }
    const CXFLVectors<int>& SampleRejects() const { return sampleRejects; }

  private:
    // Refuses a paired design whose groups do not pair up, and what it cannot draw yet:
    // bootstrap and cross-validation samples.
    static void CheckPairs(const CXJobSettings& settings, const CXMicroArray& data);
    // Refuses a design of several groups that its data set does not fit, what it cannot draw
    // (bootstrap and cross-validation samples) and an enumeration beyond kMaxSplits; returns the
    // count of its complete enumeration, or 0 without one.
    static int CheckGroups(const CXJobSettings& settings, const CXMicroArray& data);
    static void Check(const CXJobSettings& settings, const CXJobMarks& marks,
                      const CXMicroArray& data);

    struct GeneMeans {
        std::vector<double> a, b, ratio; // by gene number
        std::vector<std::vector<double>> more; // per group after the second, by gene number
        double largestA = 0;
        double largestB = 0;
        double largestRatio = 0;
    };

    void CreateTest();
    void CreateProcedure();
    GeneMeans ComputeMeans() const;
    // The full-data results of the job in report order, taken before the cross-validation pass
    // reuses the procedure; the tidy table and the job record are written from them.
    void TakeResults(const GeneMeans& means);
    // The statistic of gene g signed as group A minus group B, for the table and the record.
    double SignedStatistic(int g, double statistic, double log2FoldChange) const;
    void ComputeRejects();
    void TakeCrossValidationResults();

    const CXJobSettings settings;
    CXMicroArray& data;
    const Place place;
    CXRunLog& log;
    CXProgress& progress;
    WarningSink warn;
    CXRNG& generator;
    std::unique_ptr<IXUTSTest> test;
    std::unique_ptr<IXUTSTest> upperTest; // for the sign of a test that gives its own
    std::unique_ptr<CXSampler> sampler;
    std::unique_ptr<CXTSMTest> procedure;
    bool writesFiles = true;
    CXString progressFileName; // empty for a run without files
    CXFLVectors<int> geneRejects{1, 1};
    CXFLVectors<int> sampleRejects{1, 1};
    CXJobResults results;
    std::chrono::steady_clock::time_point started;
};
