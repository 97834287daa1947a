// CXOmbrel: the job's results record taken from the procedure, the cross-validation pass, and
// the saving of the job's files, which the writers in output/ form from the record.
#include "XOmbrel.h"

#include "XCommunicator.h"
#include "XJobReport.h"

#include "XConsole.h"
#include "XException.h"
#include "XJobPicture.h"
#include "XJobRecord.h"
#include "XPAdjust.h"
#include "XProgress.h"
#include "XResultsTable.h"
#include "XSafeFile.h"
#include "XSha256.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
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

// The two group means of every gene and their ratio, by gene number, with their largest values
// (sought from 0), which fix the widths of the three columns.
CXOmbrel::GeneMeans CXOmbrel::ComputeMeans() const {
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

void CXOmbrel::SetOutput() {
    TakeResults(ComputeMeans());
}

CXString CXOmbrel::ReportFileName() const {
    return spec.outputTitle + (spec.IsBonferroni() ? ".ub" : ".uwy");
}

CXException CXOmbrel::WriteError(const CXString& name) {
    return CXException((CXString("CXOmbrel::Can't write the report file: ") + name).GetPChar());
}

CXException CXOmbrel::ReportWriteError() const {
    return WriteError(ReportFileName());
}

// The report replaces an earlier one only once it has been written whole: a failure leaves the
// earlier report as it was and fails the job, which would otherwise count as done.
// The first process of a cluster run alone writes; all agree on how that went, so that a report
// it cannot write fails the job on every process before the next step.
void CXOmbrel::Save() {
    const std::string failure =
        CXCommunicator::AgreeOnFailure(Attempt([this] { WriteReportFiles(); }));
    if (failure.empty()) return;
    if (failure[0] == '?') throw std::runtime_error("unknown failure");
    throw CXException(failure.c_str() + 1);
}

void CXOmbrel::WriteReportFiles() {
    // The other processes of a cluster run write nothing and need not form the texts.
    if (!CXSafeFile::WritesFiles()) return;
    const CXSafeFile::Writer report = [this](std::ostream& out) { WriteJobReport(out, results); };
    WriteResultFiles(report);
}

std::string CXOmbrel::TestTitle() const {
    return spec.testKind->Title(spec.power);
}

std::string CXOmbrel::ProcedureTitle() const {
    return spec.IsBonferroni() ? "Bonferroni" : "Westfall and Young";
}

void CXOmbrel::TakeResults(const GeneMeans& means) {
    CXJobResults& r = results;
    r = CXJobResults();
    r.jobNumber = jobNumber;
    r.firstLine = jobFirstLine;
    r.jobFile = (fileTitle + ".txt").GetPChar();
    r.dataFile = spec.dataFileName.GetPChar();
    r.samples = spec.sampleUse;
    r.genes = data.GetGenes();
    r.groupA = data.GetName_A().GetPChar();
    r.groupB = data.GetName_B().GetPChar();
    r.arraysA = data.GetSlides_A();
    r.arraysB = data.GetSlides_B();
    r.takenToLog2 = spec.logScale == 0;
    r.test = TestTitle();
    r.testCode = TestSuffix().GetPChar() + 1;
    r.testReportName = spec.testKind->ReportName(spec.power);
    r.procedure = ProcedureTitle();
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
    r.report = ReportFileName().GetPChar();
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
        Warn(CXConsole::ReportMarksWarning(r));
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

void CXOmbrel::TakeCrossValidationResults() {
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

// The tidy table, the picture and the job record go beside the report as one set, replaced
// together or not at all; failing to write any of them fails the job as the report would. The
// record, formed and renamed last, lists the others' checksums, so that a reader can tell a
// whole set from a mix of two saves.
void CXOmbrel::WriteResultFiles(const std::function<void(std::ostream&)>& report) {
    results.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - jobStarted).count();
    CXJobResults& r = results;
    std::vector<CXSafeFile::File> files = {
        {ReportFileName(), ""}, {r.table.c_str(), ""}, {r.picture.c_str(), ""}};
    const CXSafeFile::Writer writers[] = {
        report,
        [&r](std::ostream& out) { WriteResultsTable(out, r); },
        [&r](std::ostream& out) { WriteJobPicture(out, r); },
    };
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!CXSafeFile::Form(writers[i], files[i].text)) throw WriteError(files[i].name);
    r.reportSha256 = Sha256Hex(files[0].text);
    r.tableSha256 = Sha256Hex(files[1].text);
    r.pictureSha256 = Sha256Hex(files[2].text);
    files.push_back({r.record.c_str(), ""});
    if (!CXSafeFile::Form([&r](std::ostream& out) { WriteJobRecord(out, r); }, files[3].text))
        throw WriteError(files[3].name);
    if (const auto failed = CXSafeFile::WriteSet(files)) throw WriteError(files[*failed].name);
}

void CXOmbrel::ComputeRejects() {
    log << "\r\n*** Processing cross-validated samples: \r\n";
    geneRejects.ReSetVectorsVectorLength(spec.levels, data.GetGenes());
    for (int v = 1; v <= spec.levels; ++v)
        for (int g = 1; g <= data.GetGenes(); ++g)
            geneRejects[v][g] = 0;
    const std::vector<double> level = Values(spec.fwerLevels, spec.levels);
    test->SetCrossValidation();
    // Every cross-validation sample has its own, smaller set of splits.
    if (spec.enumerate && results.HasNullSamples())
        procedure->SetNullSamples(
            CountSplits(data.GetSlides_A() - spec.kA, data.GetSlides_B() - spec.kB));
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

void CXOmbrel::SetOutput_CV() {
    TakeCrossValidationResults();
}
