// CXJobRun: building the job's test and procedure, the passes over the data and the cross-
// validation samples, and the results record they fill.
#include "XJobRun.h"

#include "XBonferroniProc.h"
#include "XConsole.h"
#include "XException.h"
#include "XPAdjust.h"
#include "XSafeFile.h"
#include "XWestfallYoungProc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {
// The levels as numbers, level v at v - 1.
std::vector<double> Values(const CXStringVector& texts, int n) {
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int v = 1; v <= n; ++v)
        values[static_cast<std::size_t>(v - 1)] = atof(texts[v]);
    return values;
}
} // namespace

long long CXJobRun::StepTotal(int nullSamples, int crossValidations) {
    const long long b = std::max(nullSamples, 0);
    const long long j = std::max(crossValidations, 0);
    return (b + 1) * (j + 1);
}

void CXJobRun::Settle(CXJobSpec& spec, const CXJobMarks& marks, const CXMicroArray& data) {
    if (spec.enumerate && spec.DrawsNullSamples())
        spec.nullSamples = CountSplits(spec.bootstrap, data.GetSlides_A(), data.GetSlides_B());
    Check(spec, marks, data);
    if (spec.outputTitle.GetLength() == 0) spec.outputTitle = spec.dataTitle;
    spec.outputTitle += spec.TestSuffix();
}

void CXJobRun::Check(const CXJobSpec& spec, const CXJobMarks& marks, const CXMicroArray& data) {
    if (!marks.data && spec.dataTitle == "NoData") throw CXException("CXOmbrel::No data!");
    if (!marks.nullSamples && spec.IsWestfallYoung())
        throw CXException("CXOmbrel::#null samples should be given for Westfall Young.");
    const bool needsNullSamples = spec.testKind && spec.testKind->needsNullSamples;
    if (!marks.nullSamples && needsNullSamples)
        throw CXException("CXOmbrel::#null samples should be given for N-test.");
    if (!marks.test || !marks.procedure)
        throw CXException("CXOmbrel::Test method should be given.");

    // A count of null samples below 1 leaves the resampling procedures nothing to divide by.
    if (spec.IsWestfallYoung() && spec.nullSamples < 1)
        throw CXException("CXOmbrel::#null samples should be given for Westfall Young.");
    if (needsNullSamples && spec.nullSamples < 1)
        throw CXException("CXOmbrel::#null samples should be given for N-test.");
    if (spec.IsBonferroni() && spec.pValues == EPValues::kEstimated && spec.nullSamples < 1)
        throw CXException("CXOmbrel::#null samples should be given for estimated p-values.");
    // These tests have no null distribution of their own: every p-value would be 0.1.
    if (spec.IsExactBonferroni() && !spec.testKind->exactPValues)
        throw CXException("CXOmbrel::Exact p-values are not available for this test.");
    const int fewest = spec.testKind->fewestArrays;
    if (spec.crossValidations > 0 &&
        (spec.kA < 0 || spec.kB < 0 || data.GetSlides_A() - spec.kA < fewest ||
         data.GetSlides_B() - spec.kB < fewest))
        throw CXException("CXOmbrel::Cross-validation leaves too few arrays in a group.");
    // Each cross-validation sample holds a count per level; beyond a million they only fill the
    // memory and the report.
    const int drawn = spec.DrawsNullSamples() ? spec.nullSamples : 0;
    if (StepTotal(drawn, spec.crossValidations) > INT_MAX ||
        spec.crossValidations > kMaxCrossValidations)
        throw CXException("CXOmbrel::Too many null samples or cross-validation samples.");
}

CXJobRun::CXJobRun(const CXJobSpec& jobSpec, CXMicroArray& dataSet, Place where, CXRunLog& runLog,
                   CXProgress& reporter, CXWorkerPool& workers, CXRNG& generator,
                   WarningSink warnings)
    : spec(jobSpec), data(dataSet), place(std::move(where)), log(runLog), progress(reporter),
      warn(std::move(warnings)) {
    CreateTest();
    CreateProcedure();
    test->DrawFrom(generator);
    if (spec.bootstrap)
        test->SetReplacement();
    else
        test->SetNoReplacement();
    test->SetCompleteEnumeration(spec.enumerate);
    procedure->SetData(&data);
    procedure->SetTest(test.get());
    procedure->SetNullSamples(spec.nullSamples);
    procedure->SetWorkers(workers);
    if (spec.crossValidations > 0) {
        sampleRejects.ReSetVectorsVectorLength(spec.levels, spec.crossValidations);
        for (int v = 1; v <= spec.levels; ++v)
            for (int i = 1; i <= spec.crossValidations; ++i)
                sampleRejects[v][i] = 0;
    }
}

void CXJobRun::CreateTest() {
    CXTestShape shape;
    shape.nA = data.GetSlides_A();
    shape.nB = data.GetSlides_B();
    shape.kA = spec.kA;
    shape.kB = spec.kB;
    shape.power = spec.power;
    shape.prebuild = spec.IsBonferroni();
    test = spec.testKind->create(shape);
}

void CXJobRun::CreateProcedure() {
    if (spec.IsBonferroni())
        procedure = std::make_unique<CXBonferroniProc>(
            data.GetGenes(), spec.pValues == EPValues::kEstimated ? 1 : 0);
    else
        procedure = std::make_unique<CXWestfallYoungProc>(data.GetGenes());
}

int CXJobRun::CountSplits(bool bootstrap, int a, int b) {
    if (bootstrap)
        throw CXException("CXOmbrel::Complete enumeration ('all') takes permutations, not "
                          "bootstrap samples.");
    const long long splits = IXUTSTest::CountSplits(a, b, kMaxSplits);
    if (splits < 0)
        throw CXException(("CXOmbrel::Complete enumeration of " + std::to_string(a) + " and " +
                           std::to_string(b) +
                           " arrays needs more than 100000000 splits; give a number of "
                           "permutations instead.")
                              .c_str());
    return static_cast<int>(splits);
}

void CXJobRun::ComputeFullData() {
    started = std::chrono::steady_clock::now();
    progressFileName = spec.outputTitle + ".progress";
    // The job's own saves clear the stale temporary files of its report set; this, once a job,
    // those a killed run left for its progress file.
    CXSafeFile::RemoveStaleTemporaries(progressFileName);
    log << "\r\n*** Process a new job ... \r\n"
        << "         Compute statistics ... ";
    test->SetNoCrossValidation();
    progress.SetTotal(static_cast<int>(StepTotal(spec.nullSamples, spec.crossValidations)));
    progress.SetTimeStarted();
    procedure->ComputeStatistics();
    progress.EstimateUpdateRate(10);
    log << "done! \r\n";
    log.Flush();
    log << "         Compute adjusted p-values ... ";
    log.Flush();
    procedure->ComputeAdjPVals(progress, progressFileName);
    log << "done!\r\n";
    log.Flush();
    TakeResults(ComputeMeans());
}

void CXJobRun::CrossValidate() {
    ComputeRejects();
    TakeCrossValidationResults();
}

double CXJobRun::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The two group means of every gene and their ratio, by gene number, with their largest values
// (sought from 0), which fix the widths of the three columns.
CXJobRun::GeneMeans CXJobRun::ComputeMeans() const {
    GeneMeans m;
    const std::size_t n = static_cast<std::size_t>(data.GetGenes()) + 1;
    m.a.resize(n);
    m.b.resize(n);
    m.ratio.resize(n);
    for (int g = 1; g <= data.GetGenes(); ++g) {
        double sumA = 0;
        for (int j = 1; j <= data.GetSlides_A(); ++j)
            sumA += std::pow(2.0, data.Expression_A(g, j));
        double sumB = 0;
        for (int j = 1; j <= data.GetSlides_B(); ++j)
            sumB += std::pow(2.0, data.Expression_B(g, j));
        const std::size_t i = static_cast<std::size_t>(g);
        m.a[i] = sumA / data.GetSlides_A();
        m.b[i] = sumB / data.GetSlides_B();
        m.ratio[i] = m.a[i] / m.b[i];
        if (m.a[i] > m.largestA) m.largestA = m.a[i];
        if (m.b[i] > m.largestB) m.largestB = m.b[i];
        if (m.ratio[i] > m.largestRatio) m.largestRatio = m.ratio[i];
    }
    return m;
}

void CXJobRun::TakeResults(const GeneMeans& means) {
    CXJobResults& r = results;
    r = CXJobResults();
    r.jobNumber = place.number;
    r.firstLine = place.firstLine;
    r.jobFile = place.jobFile;
    r.dataFile = spec.dataFileName.GetPChar();
    r.samples = spec.sampleUse;
    r.genes = data.GetGenes();
    r.groupA = data.GetName_A().GetPChar();
    r.groupB = data.GetName_B().GetPChar();
    r.arraysA = data.GetSlides_A();
    r.arraysB = data.GetSlides_B();
    r.takenToLog2 = spec.logScale == 0;
    r.test = spec.TestTitle();
    r.testCode = spec.TestSuffix().GetPChar() + 1;
    r.testReportName = spec.testKind->ReportName(spec.power);
    r.procedure = spec.ProcedureTitle();
    r.estimatedPValues = spec.pValues == EPValues::kEstimated;
    r.exact = spec.IsExactBonferroni();
    r.nullSamples = spec.nullSamples;
    r.bootstrap = spec.bootstrap != 0;
    r.completeEnumeration = spec.enumerate;
    r.crossValidations = std::max(spec.crossValidations, 0);
    r.leftOutA = spec.kA;
    r.leftOutB = spec.kB;
    for (int i = 0; i < 4; ++i)
        r.seeds[i] = spec.seeds[i];
    r.freshStream = spec.freshStream;
    for (int v = 1; v <= spec.levels; ++v) {
        r.levels.emplace_back(spec.fwerLevels[v].GetPChar());
        r.proportions.emplace_back(spec.proportions[v].GetPChar());
    }
    r.report = spec.ReportFileName().GetPChar();
    r.table = r.report + ".tsv";
    r.record = r.report + ".json";
    r.picture = r.report + ".svg";
    if (r.HasNullSamples()) r.progress = progressFileName.GetPChar();
    r.version = ORVANEL_VERSION;

    const bool directed = spec.testKind->directed;
    std::vector<int> marginal(static_cast<std::size_t>(data.GetGenes()));
    r.rows.resize(static_cast<std::size_t>(data.GetGenes()));
    for (int p = 1; p <= data.GetGenes(); ++p) {
        const int g = procedure->IndexAt(p);
        const std::size_t i = static_cast<std::size_t>(g);
        CXGeneResult& row = r.rows[static_cast<std::size_t>(p - 1)];
        row.rank = p;
        row.index = g;
        row.gene = data.GetGeneNameAt(g).GetPChar();
        row.meanA = means.a[i];
        row.meanB = means.b[i];
        double sumA = 0;
        for (int j = 1; j <= data.GetSlides_A(); ++j)
            sumA += data.Expression_A(g, j);
        double sumB = 0;
        for (int j = 1; j <= data.GetSlides_B(); ++j)
            sumB += data.Expression_B(g, j);
        row.log2FoldChange = sumA / data.GetSlides_A() - sumB / data.GetSlides_B();
        row.statistic = procedure->GetStatisticAt(p);
        row.signedStatistic = directed && row.log2FoldChange < 0 ? -row.statistic : row.statistic;
        row.rawP = procedure->GetRawPValAt(p);
        row.reportAdjP = procedure->GetAdjPValAt(p);
        row.adjP = row.reportAdjP > 1 ? 1.0 : row.reportAdjP;
        row.count = procedure->GetCountAt(p);
        // Westfall and Young keep the step-down counts; the marginal count is exact in the
        // quotient, a whole number below 2^31 over another.
        marginal[static_cast<std::size_t>(p - 1)] =
            spec.IsBonferroni() || std::isnan(row.rawP)
                ? row.count
                : static_cast<int>(std::lround(row.rawP * spec.nullSamples));
    }
    // A complete enumeration holds the observed split already.
    if (r.HasNullSamples() && !spec.enumerate) {
        CountObservedAsNullSample(r, marginal, spec.IsWestfallYoung());
        warn(CXConsole::ReportMarksWarning(r));
    }
    std::vector<double> raw;
    for (const CXGeneResult& row : r.rows)
        raw.push_back(row.rawP);
    const std::vector<double> holm = HolmAdjust(raw);
    const std::vector<double> bh = BHAdjust(raw);
    const std::vector<double> by = BYAdjust(raw);
    for (std::size_t k = 0; k < r.rows.size(); ++k) {
        r.rows[k].holm = holm[k];
        r.rows[k].bh = bh[k];
        r.rows[k].by = by[k];
    }
}

void CXJobRun::TakeCrossValidationResults() {
    for (CXGeneResult& row : results.rows) {
        row.rejects.clear();
        for (int v = 1; v <= spec.levels; ++v)
            row.rejects.push_back(geneRejects[v][row.index]);
    }
    results.sampleRejects.clear();
    for (int v = 1; v <= spec.levels; ++v) {
        std::vector<int> counts;
        for (int i = 1; i <= spec.crossValidations; ++i)
            counts.push_back(sampleRejects[v][i]);
        results.sampleRejects.push_back(std::move(counts));
    }
    results.crossValidated = true;
}

void CXJobRun::ComputeRejects() {
    log << "\r\n*** Processing cross-validated samples: \r\n";
    geneRejects.ReSetVectorsVectorLength(spec.levels, data.GetGenes());
    for (int v = 1; v <= spec.levels; ++v)
        for (int g = 1; g <= data.GetGenes(); ++g)
            geneRejects[v][g] = 0;
    const std::vector<double> level = Values(spec.fwerLevels, spec.levels);
    test->SetCrossValidation();
    // Every cross-validation sample has its own, smaller set of splits.
    if (spec.enumerate && results.HasNullSamples())
        procedure->SetNullSamples(CountSplits(spec.bootstrap, data.GetSlides_A() - spec.kA,
                                              data.GetSlides_B() - spec.kB));
    for (int i = 1; i <= spec.crossValidations; ++i) {
        CXString number;
        number.Format(i, 5);
        log << number << ") ... ";
        progress.Reset();
        test->CreateNewCrossValidation();
        procedure->ComputeStatistics();
        procedure->ComputeAdjPVals(progress, progressFileName);
        for (int j = 1; j <= data.GetGenes(); ++j) {
            const int g = procedure->IndexAt(j);
            const double q = procedure->GetAdjPValAt(j);
            for (int v = 1; v <= spec.levels; ++v) {
                if (!(q <= level[static_cast<std::size_t>(v - 1)])) continue;
                ++geneRejects[v][g];
                ++sampleRejects[v][i];
            }
        }
        log << (i % 5 != 0 ? "done." : "done. \r\n");
        log.Flush();
    }
    log << "\r\n";
}
