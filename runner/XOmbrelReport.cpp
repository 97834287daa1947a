// CXOmbrel: the result table and the report file of a job, and the cross-validation pass with
// its summary columns and table.
#include "XOmbrelReport.h"

#include "XCommunicator.h"
#include "XOmbrel.h"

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
CXString Formatted(int n, const char* format) {
    CXString text;
    text.Format(n, format);
    return text;
}

CXString Number(int n) {
    return Formatted(n, "%d");
}

CXString Formatted(double value, const char* format) {
    CXString text;
    text.Format(value, format);
    return text;
}

CXString Formatted(double value, int width, int precision) {
    CXString text;
    text.Format(value, width, precision);
    return text;
}

// The levels or proportions as numbers, level v at v - 1.
std::vector<double> Values(const CXStringVector& texts, int n) {
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int v = 1; v <= n; ++v)
        values[static_cast<std::size_t>(v - 1)] = atof(texts[v]);
    return values;
}
} // namespace

int IntegerLog10Plus1(double v) {
    double d = std::log10(v) + 1;
    if (!(d > -1000)) d = -1000;
    if (d > 1000) d = 1000;
    return static_cast<int>(d);
}

CXString AdjustedPValueText(double q, int genes, const std::vector<double>& levels) {
    CXString text = q > 1 ? Formatted(q / genes, "%10.8f") + "U" : Formatted(q, "%.8g");
    int stars = 0;
    for (const double level : levels)
        if (q <= level) ++stars;
    return stars > 0 ? text + CXString('*', stars) : text;
}

int StatisticDecimals(double s1) {
    const int decimals = s1 > 0 ? 8 - IntegerLog10Plus1(s1) : -1;
    return decimals < 0 ? 1 : decimals;
}

int RejectsWidth(int nameLength, int samples) {
    const int d = static_cast<int>(std::log10(samples + 1.0));
    return (nameLength - 2 * d - 1) / 2 + d;
}

CXString RejectsText(int count, int width, int samples, bool marked) {
    CXString text;
    text.Format(count, width);
    text += CXString("/") + Number(samples);
    return marked ? text + "+" : text;
}

CXString SpreadText(double sum, double sumOfSquares, int samples, int arrays, int leftOut) {
    if (leftOut == 0) return "NA";
    const double variance = (sumOfSquares - sum * sum / samples) / samples;
    return Formatted(std::sqrt(variance * (arrays - leftOut) / leftOut), "%.8g");
}

void CXOmbrel::SetOutputTable() {
    const int cols = spec.crossValidations > 0 ? 8 + 2 * spec.levels : 8;
    resultTable.ReSetRowsCols(genes, cols);
    resultTable.GetColNameAt(0) = "No.";
    resultTable.GetColNameAt(1) = "Index";
    resultTable.GetColNameAt(2) = "Gene ID";
    resultTable.GetColNameAt(3) = CXString("Mean ") + data.GetName_A();
    resultTable.GetColNameAt(4) = CXString("Mean ") + data.GetName_B();
    resultTable.GetColNameAt(5) = "Folder Mean";
    resultTable.GetColNameAt(6) = "Statistic";
    resultTable.GetColNameAt(7) = "Adj. P-Val";
    resultTable.GetColNameAt(8) = spec.bootstrap ? " Counts/Null Samples" : " Counts/Permutations";
    if (spec.crossValidations > 0)
        for (int v = 1; v <= spec.levels; ++v) {
            resultTable.GetColNameAt(2 * v + 7) = spec.fwerLevels[v] + "-Rejects";
            resultTable.GetColNameAt(2 * v + 8) = CXString("%-") + spec.fwerLevels[v] + "-Rejects";
        }
    for (int r = 1; r <= genes; ++r)
        resultTable.GetRowNameAt(r) = Number(r);
    resultTable.AdjustRowNames(CXTable::kLeft);
}

// The two group means of every gene and their ratio, by gene number, with their largest values
// (sought from 0), which fix the widths of the three columns.
CXOmbrel::GeneMeans CXOmbrel::ComputeMeans() const {
    GeneMeans m;
    const std::size_t n = static_cast<std::size_t>(genes) + 1;
    m.a.resize(n);
    m.b.resize(n);
    m.ratio.resize(n);
    for (int g = 1; g <= genes; ++g) {
        double sumA = 0;
        for (int j = 1; j <= nA; ++j)
            sumA += std::pow(2.0, data.Expression_A(g, j));
        double sumB = 0;
        for (int j = 1; j <= nB; ++j)
            sumB += std::pow(2.0, data.Expression_B(g, j));
        const std::size_t i = static_cast<std::size_t>(g);
        m.a[i] = sumA / nA;
        m.b[i] = sumB / nB;
        m.ratio[i] = m.a[i] / m.b[i];
        if (m.a[i] > m.largestA) m.largestA = m.a[i];
        if (m.b[i] > m.largestB) m.largestB = m.b[i];
        if (m.ratio[i] > m.largestRatio) m.largestRatio = m.ratio[i];
    }
    return m;
}

void CXOmbrel::SetOutput() {
    const GeneMeans means = ComputeMeans();
    const int wA = IntegerLog10Plus1(means.largestA) + 5;
    const int wB = IntegerLog10Plus1(means.largestB) + 5;
    const int wR = IntegerLog10Plus1(means.largestRatio) + 9;
    const int ds = StatisticDecimals(procedure->GetStatisticAt(1));

    const bool exactBonferroni = spec.IsExactBonferroni();
    const CXString countsSuffix = CXString("/") + Number(spec.nullSamples);
    const std::vector<double> level = Values(spec.fwerLevels, spec.levels);
    for (int p = 1; p <= genes; ++p) {
        const int g = procedure->IndexAt(p);
        const std::size_t i = static_cast<std::size_t>(g);
        CXString* row = resultTable[p];
        row[1] = Number(g);
        row[2] = data.GetGeneNameAt(g);
        row[3] = Formatted(means.a[i], wA, 4);
        row[4] = Formatted(means.b[i], wB, 4);
        row[5] = Formatted(means.ratio[i], wR, 8);
        row[6] = Formatted(procedure->GetStatisticAt(p), 8, ds);
        row[7] = AdjustedPValueText(procedure->GetAdjPValAt(p), genes, level);
        if (!exactBonferroni) row[8] = Formatted(procedure->GetCountAt(p), "%6d") + countsSuffix;
    }

    TakeResults(means);

    for (int c = 1; c <= 8; ++c)
        resultTable.Align(c, CXTable::kLeft);
    resultTable.Align(3, CXTable::kCentre);
    resultTable.Align(4, CXTable::kCentre);
    resultTable.Align(5, CXTable::kCentre);
    resultTable.Align(6, CXTable::kRight);
    if (exactBonferroni) resultTable.Align(8, CXTable::kHidden);
    for (int c = 9; c <= resultTable.GetCols(); ++c)
        resultTable.Align(c, CXTable::kHidden);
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
    const CXSafeFile::Writer report = [this](std::ostream& out) {
        out << resultTable;
        out << "\r\n"
            << "  -------------------- \r\n"
            << "Unadjusted p-values are marked by the letter 'U'\r\n\r\n";
        WriteLegend(out);
        WriteJobDescription(out);
        if (cvSummaryReady) {
            out << "Cross-validation: " << spec.crossValidations << " leave-(" << spec.kA << ", "
                << spec.kB << ") cross-validation samples used \r\n"
                << "Mean numbers of genes identified at all levels of FWER across "
                   "cross-validation samples\r\n";
            out << cvTable;
        }
        out << "\r\n";
    };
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
    r.genes = genes;
    r.groupA = data.GetName_A().GetPChar();
    r.groupB = data.GetName_B().GetPChar();
    r.arraysA = nA;
    r.arraysB = nB;
    r.takenToLog2 = spec.logScale == 0;
    r.test = TestTitle();
    r.testCode = TestSuffix().GetPChar() + 1;
    r.procedure = ProcedureTitle();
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
    std::vector<int> marginal(static_cast<std::size_t>(genes));
    r.rows.resize(static_cast<std::size_t>(genes));
    for (int p = 1; p <= genes; ++p) {
        const int g = procedure->IndexAt(p);
        const std::size_t i = static_cast<std::size_t>(g);
        CXGeneResult& row = r.rows[static_cast<std::size_t>(p - 1)];
        row.rank = p;
        row.index = g;
        row.gene = data.GetGeneNameAt(g).GetPChar();
        row.meanA = means.a[i];
        row.meanB = means.b[i];
        double sumA = 0;
        for (int j = 1; j <= nA; ++j)
            sumA += data.Expression_A(g, j);
        double sumB = 0;
        for (int j = 1; j <= nB; ++j)
            sumB += data.Expression_B(g, j);
        row.log2FoldChange = sumA / nA - sumB / nB;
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

// A level gets as many stars as a p-value rejected there collects.
void CXOmbrel::WriteLegend(std::ostream& out) const {
    const std::vector<double> level = Values(spec.fwerLevels, spec.levels);
    for (int b = 1; b <= spec.levels; ++b) {
        int stars = 0;
        for (const double other : level)
            if (other >= level[static_cast<std::size_t>(b - 1)]) ++stars;
        out << CXString('*', stars) << CXString(' ', spec.levels - stars + 4)
            << "Adjusted p-value less than or equal to " << spec.fwerLevels[b] << "\r\n";
    }
}

void CXOmbrel::WriteJobDescription(std::ostream& out) const {
    out << "\r\n"
        << "Seeds for random number generator: " << spec.seeds[0] << "  " << spec.seeds[1] << "  "
        << spec.seeds[2] << "  " << spec.seeds[3] << "\r\n\r\n";
    out << "Data file: " << spec.dataFileName << "\r\n"
        << "  Total genes: " << genes << "\r\n"
        << "  Total arrays in the first  group: " << nA << "\r\n"
        << "  Total arrays in the second group: " << nB << "\r\n"
        << "\r\n";
    out << "Multiple testing procedure: "
        << (spec.IsBonferroni() ? "Bonferroni adjustment \r\n"
                                : "Westfall and Young algorithm \r\n")
        << "\r\n";
    out << "Test method: " << spec.testKind->ReportName(spec.power) << "\r\n\r\n";
    if (spec.pValues == EPValues::kEstimated)
        out << "Adjusted or unadjusted p-values were estimated by using " << spec.nullSamples
            << (spec.bootstrap ? " bootstrapping samples \r\n" : " permutations \r\n");
    else
        out << "Unadjusted p-values were computed exactly \r\n";
    out << "\r\n";
}

void CXOmbrel::ComputeRejects() {
    g_oslog << "\r\n*** Processing cross-validated samples: \r\n";
    geneRejects.ReSetVectorsVectorLength(spec.levels, genes);
    for (int v = 1; v <= spec.levels; ++v)
        for (int g = 1; g <= genes; ++g)
            geneRejects[v][g] = 0;
    const std::vector<double> level = Values(spec.fwerLevels, spec.levels);
    test->SetCrossValidation();
    // Every cross-validation sample has its own, smaller set of splits.
    if (spec.enumerate && results.HasNullSamples())
        procedure->SetNullSamples(CountSplits(nA - spec.kA, nB - spec.kB));
    for (int i = 1; i <= spec.crossValidations; ++i) {
        CXString number;
        number.Format(i, 5);
        g_oslog << number << ") ... ";
        g_progress.Reset();
        test->CreateNewCrossValidation();
        procedure->ComputeStatistics();
        procedure->ComputeAdjPVals(g_progress, progressFileName);
        for (int j = 1; j <= genes; ++j) {
            const int g = procedure->IndexAt(j);
            const double q = procedure->GetAdjPValAt(j);
            for (int v = 1; v <= spec.levels; ++v) {
                if (!(q <= level[static_cast<std::size_t>(v - 1)])) continue;
                ++geneRejects[v][g];
                ++sampleRejects[v][i];
            }
        }
        g_oslog << (i % 5 != 0 ? "done." : "done. \r\n");
        FlushLog();
    }
    g_oslog << "\r\n";
}

void CXOmbrel::SetOutput_CV() {
    const int J = spec.crossValidations;
    const std::vector<double> level = Values(spec.fwerLevels, spec.levels);
    const std::vector<double> share = Values(spec.proportions, spec.levels);
    std::vector<int> width(static_cast<std::size_t>(spec.levels));
    for (int v = 1; v <= spec.levels; ++v)
        width[static_cast<std::size_t>(v - 1)] =
            RejectsWidth(resultTable.GetColNameAt(2 * v + 7).GetLength(), J);

    for (int r = 1; r <= genes; ++r) {
        CXString* row = resultTable[r];
        // The full-data results as computed: the table shows q / genes for a q above 1.
        const std::size_t at = static_cast<std::size_t>(r - 1);
        const int g = results.rows[at].index;
        const double q = results.rows[at].reportAdjP;
        for (int v = 1; v <= spec.levels; ++v) {
            const std::size_t k = static_cast<std::size_t>(v - 1);
            const int count = geneRejects[v][g];
            const double f = static_cast<double>(count) / J;
            row[2 * v + 8] = Formatted(f, "%10.8f");
            row[2 * v + 7] = RejectsText(count, width[k], J, f >= share[k] && q <= level[k]);
        }
    }
    for (int c = 9; c <= resultTable.GetCols(); c += 2) {
        resultTable.Align(c, CXTable::kLeft);
        if (c + 1 <= resultTable.GetCols()) resultTable.Align(c + 1, CXTable::kCentre);
    }

    cvTable.ReSetRowsCols(J + 2, spec.levels);
    cvTable.GetColNameAt(0) = "C.V. No.";
    cvTable.SetNaturalRowNames();
    cvTable.GetRowNameAt(J + 1) = "Mean";
    cvTable.GetRowNameAt(J + 2) = "Std";
    for (int v = 1; v <= spec.levels; ++v) {
        cvTable.GetColNameAt(v) = spec.fwerLevels[v];
        cvTable.Align(v, CXTable::kRight);
        cvTable.SetVectorAt(v, sampleRejects[v]);
        double s = 0;
        double s2 = 0;
        for (int i = 1; i <= J; ++i) {
            const double x = sampleRejects[v][i];
            s += x;
            s2 += x * x;
        }
        cvTable.GetCellAt(J + 1, v) = Formatted(s / J, "%.8g");
        cvTable.GetCellAt(J + 2, v) = SpreadText(s, s2, J, nA + nB, spec.kA + spec.kB);
    }
    cvSummaryReady = true;
    TakeCrossValidationResults();
}
