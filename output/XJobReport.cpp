// The job report, formed from the job's results record alone: the same record feeds the table,
// the job record and the picture, so the four files tell the same numbers.
#include "XJobReport.h"

#include <cmath>
#include <cstdlib>
#include <string>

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

// The levels or shares as numbers, as the job file wrote them.
std::vector<double> Values(const std::vector<std::string>& texts) {
    std::vector<double> values;
    for (const std::string& text : texts)
        values.push_back(std::atof(text.c_str()));
    return values;
}

int Levels(const CXJobResults& r) {
    return static_cast<int>(r.levels.size());
}

// Levels are counted from 1 here, as table columns are, so v must lie between 1 and Levels(r); 0
// would wrap to a huge index.
const std::string& LevelText(const CXJobResults& r, int v) {
    return r.levels[static_cast<std::size_t>(v - 1)];
}

// The column heading, whose length also sets the width of the counts below it in
// FillCrossValidationColumns, so both must take the name from here.
CXString RejectsName(const CXJobResults& r, int v) {
    return CXString(LevelText(r, v).c_str()) + "-Rejects";
}

// Expects a table already sized by ReportTable. Level v owns columns 2v + 7 (counts) and 2v + 8
// (shares): level 1 has 9 and 10, level 2 has 11 and 12. The names are set as soon as
// cross-validation is asked for, even while its columns are still hidden.
void NameColumns(CXTable& table, const CXJobResults& r) {
    table.GetColNameAt(0) = "No.";
    table.GetColNameAt(1) = "Index";
    table.GetColNameAt(2) = "Gene ID";
    table.GetColNameAt(3) = CXString("Mean ") + r.groupA.c_str();
    table.GetColNameAt(4) = CXString("Mean ") + r.groupB.c_str();
    table.GetColNameAt(5) = "Folder Mean";
    table.GetColNameAt(6) = "Statistic";
    table.GetColNameAt(7) = "Adj. P-Val";
    table.GetColNameAt(8) = r.bootstrap ? " Counts/Null Samples" : " Counts/Permutations";
    if (r.crossValidations > 0)
        for (int v = 1; v <= Levels(r); ++v) {
            table.GetColNameAt(2 * v + 7) = RejectsName(r, v);
            table.GetColNameAt(2 * v + 8) = CXString("%-") + RejectsName(r, v);
        }
}

// The widths of the mean columns follow their largest values, sought from 0.
struct MeanWidths {
    int a = 0;
    int b = 0;
    int ratio = 0;
};

// Each width is the integer digits of the largest value plus the point and the decimals: a largest
// mean of 1234.5 gives 4 + 5 = 9 for four decimals, a largest ratio of 12.3 gives 2 + 9 = 11 for
// eight. An undefined mean or ratio compares false and so never becomes the largest.
MeanWidths WidthsOf(const CXJobResults& r) {
    double largestA = 0;
    double largestB = 0;
    double largestRatio = 0;
    for (const CXGeneResult& row : r.rows) {
        const double ratio = row.meanA / row.meanB;
        if (row.meanA > largestA) largestA = row.meanA;
        if (row.meanB > largestB) largestB = row.meanB;
        if (ratio > largestRatio) largestRatio = ratio;
    }
    return {IntegerLog10Plus1(largestA) + 5, IntegerLog10Plus1(largestB) + 5,
            IntegerLog10Plus1(largestRatio) + 9};
}

void FillGeneColumns(CXTable& table, const CXJobResults& r) {
    const MeanWidths w = WidthsOf(r);
    // The first row stands for the largest statistic, which holds only while the rows are in
    // report order; with no rows there is nothing to read, hence the guard.
    const int ds = r.rows.empty() ? 1 : StatisticDecimals(r.rows[0].statistic);
    const CXString countsSuffix = CXString("/") + Number(r.nullSamples);
    const std::vector<double> level = Values(r.levels);
    // Table rows count from 1 and the record's rows from 0; r.rows must hold at least r.genes
    // entries.
    for (int p = 1; p <= r.genes; ++p) {
        const CXGeneResult& gene = r.rows[static_cast<std::size_t>(p - 1)];
        CXString* row = table[p];
        row[1] = Number(gene.index);
        row[2] = gene.gene.c_str();
        row[3] = Formatted(gene.meanA, w.a, 4);
        row[4] = Formatted(gene.meanB, w.b, 4);
        row[5] = Formatted(gene.meanA / gene.meanB, w.ratio, 8);
        row[6] = Formatted(gene.statistic, 8, ds);
        row[7] = AdjustedPValueText(gene.reportAdjP, r.genes, level);
        // An exact job has no counts over null samples, so its column 8 stays unfilled and is
        // hidden below.
        if (!r.exact) row[8] = Formatted(gene.count, "%6d") + countsSuffix;
    }
    // A default for the eight fixed columns; the calls after it override some of them, so they
    // must stay below it.
    for (int c = 1; c <= 8; ++c)
        table.Align(c, CXTable::kLeft);
    table.Align(3, CXTable::kCentre);
    table.Align(4, CXTable::kCentre);
    table.Align(5, CXTable::kCentre);
    table.Align(6, CXTable::kRight);
    if (r.exact) table.Align(8, CXTable::kHidden);
    // Hides the cross-validation columns until FillCrossValidationColumns gives them a visible
    // alignment.
    for (int c = 9; c <= table.GetCols(); ++c)
        table.Align(c, CXTable::kHidden);
}

// A gene is marked '+' when its share of the samples that reject it reaches the level's share
// and the whole data rejects it at that level.
void FillCrossValidationColumns(CXTable& table, const CXJobResults& r) {
    const int J = r.crossValidations;
    const std::vector<double> level = Values(r.levels);
    const std::vector<double> share = Values(r.proportions);
    for (int p = 1; p <= r.genes; ++p) {
        const CXGeneResult& gene = r.rows[static_cast<std::size_t>(p - 1)];
        CXString* row = table[p];
        for (int v = 1; v <= Levels(r); ++v) {
            const std::size_t k = static_cast<std::size_t>(v - 1);
            const int count = gene.rejects[k];
            const double f = static_cast<double>(count) / J;
            // With a share of 0.9 and 50 samples, a gene rejected in 45 of them is marked at level
            // 0.05 if its adjusted value is 0.03, but not if it is 0.06. An undefined adjusted
            // value compares false and is never marked.
            const bool marked = f >= share[k] && gene.reportAdjP <= level[k];
            row[2 * v + 8] = Formatted(f, "%10.8f");
            row[2 * v + 7] =
                RejectsText(count, RejectsWidth(RejectsName(r, v).GetLength(), J), J, marked);
        }
    }
    // Steps over the pairs of columns: counts to the left, shares centred. This also makes visible
    // what FillGeneColumns hid.
    for (int c = 9; c <= table.GetCols(); c += 2) {
        table.Align(c, CXTable::kLeft);
        if (c + 1 <= table.GetCols()) table.Align(c + 1, CXTable::kCentre);
    }
}

// A level gets as many stars as a p-value rejected there collects.
void WriteLegend(std::ostream& out, const CXJobResults& r) {
    // With levels 0.01, 0.05 and 0.1 the first gets three stars, the second two and the third one,
    // whatever their order in the job file. This must agree with the count of stars in
    // AdjustedPValueText.
    const std::vector<double> level = Values(r.levels);
    const int levels = Levels(r);
    for (int b = 1; b <= levels; ++b) {
        int stars = 0;
        for (const double other : level)
            if (other >= level[static_cast<std::size_t>(b - 1)]) ++stars;
        // Stars and blanks together always take levels + 4 characters, so the texts line up.
        out << CXString('*', stars) << CXString(' ', levels - stars + 4)
            << "Adjusted p-value less than or equal to " << LevelText(r, b) << "\r\n";
    }
}

void WriteJobDescription(std::ostream& out, const CXJobResults& r) {
    out << "\r\n"
        << "Seeds for random number generator: " << r.seeds[0] << "  " << r.seeds[1] << "  "
        << r.seeds[2] << "  " << r.seeds[3] << "\r\n\r\n";
    out << "Data file: " << r.dataFile << "\r\n"
        << "  Total genes: " << r.genes << "\r\n"
        << "  Total arrays in the first  group: " << r.arraysA << "\r\n"
        << "  Total arrays in the second group: " << r.arraysB << "\r\n"
        << "\r\n";
    out << "Multiple testing procedure: " << r.procedureReportName << "\r\n\r\n";
    out << "Test method: " << r.testReportName << "\r\n\r\n";
    if (!r.side.empty())
        out << "Alternative: one-sided, " << r.side
            << (r.side == "upper" ? " (group A above group B)" : " (group A below group B)")
            << "\r\n\r\n";
    if (r.estimatedPValues)
        out << "Adjusted or unadjusted p-values were estimated by using " << r.nullSamples
            << (r.bootstrap ? " bootstrapping samples \r\n" : " permutations \r\n");
    else
        out << "Unadjusted p-values were computed exactly \r\n";
    out << "\r\n";
}
} // namespace

int IntegerLog10Plus1(double v) {
    // The first test is negated so that it catches NaN as well as minus infinity. Both bounds come
    // before the cast, since converting a double outside int's range is undefined. The cast cuts
    // towards zero: 0.005 gives -1.3 and so -1.
    double d = std::log10(v) + 1;
    if (!(d > -1000)) d = -1000;
    if (d > 1000) d = 1000;
    return static_cast<int>(d);
}

// For 1000 genes a q of 25 prints as 0.02500000U, the unadjusted value; with levels 0.01, 0.05 and
// 0.1 a q of 0.03 prints as 0.03**. An undefined q gets neither mark nor stars.
CXString AdjustedPValueText(double q, int genes, const std::vector<double>& levels) {
    CXString text = q > 1 ? Formatted(q / genes, "%10.8f") + "U" : Formatted(q, "%.8g");
    int stars = 0;
    for (const double level : levels)
        if (q <= level) ++stars;
    return stars > 0 ? text + CXString('*', stars) : text;
}

// A largest statistic of 12.5 gives 8 - 2 = 6 decimals. An infinite one gives a negative number
// and so 1, as does an undefined one, for which s1 > 0 is false.
int StatisticDecimals(double s1) {
    const int decimals = s1 > 0 ? 8 - IntegerLog10Plus1(s1) : -1;
    return decimals < 0 ? 1 : decimals;
}

// For the 12 characters of "0.05-Rejects" and 50 samples d is 1, and the width is (12 - 2 - 1) / 2
// + 1 = 5 in integer division.
int RejectsWidth(int nameLength, int samples) {
    const int d = static_cast<int>(std::log10(samples + 1.0));
    return (nameLength - 2 * d - 1) / 2 + d;
}

// The mark goes on last, so a marked count stays in line with the unmarked ones.
CXString RejectsText(int count, int width, int samples, bool marked) {
    CXString text;
    text.Format(count, width);
    text += CXString("/") + Number(samples);
    return marked ? text + "+" : text;
}

// Counts of 2 and 4 have sum 6 and sum of squares 20, so the variance is (20 - 18) / 2 = 1; with 2
// of 10 arrays left out the spread is sqrt(1 * 8 / 2) = 2. The test for 0 comes first because
// leftOut is a divisor.
CXString SpreadText(double sum, double sumOfSquares, int samples, int arrays, int leftOut) {
    if (leftOut == 0) return "NA";
    const double variance = (sumOfSquares - sum * sum / samples) / samples;
    return Formatted(std::sqrt(variance * (arrays - leftOut) / leftOut), "%.8g");
}

// The table is sized before anything is written into it, with two columns per level once
// cross-validation is asked for. FillGeneColumns must run before FillCrossValidationColumns, or it
// would hide the columns that the latter has just shown.
CXTable ReportTable(const CXJobResults& r) {
    CXTable table(0, 1);
    table.ReSetRowsCols(r.genes, r.crossValidations > 0 ? 8 + 2 * Levels(r) : 8);
    NameColumns(table, r);
    for (int p = 1; p <= r.genes; ++p)
        table.GetRowNameAt(p) = Number(p);
    table.AdjustRowNames(CXTable::kLeft);
    FillGeneColumns(table, r);
    if (r.crossValidated) FillCrossValidationColumns(table, r);
    return table;
}

// Call it only once r.crossValidated is set, as WriteJobReport does: it reads r.sampleRejects by
// level and then by sample, and needs J counts for each level.
CXTable CrossValidationTable(const CXJobResults& r) {
    const int J = r.crossValidations;
    CXTable table(0, 1);
    table.ReSetRowsCols(J + 2, Levels(r));
    table.GetColNameAt(0) = "C.V. No.";
    table.SetNaturalRowNames();
    table.GetRowNameAt(J + 1) = "Mean";
    table.GetRowNameAt(J + 2) = "Std";
    for (int v = 1; v <= Levels(r); ++v) {
        const std::vector<int>& counts = r.sampleRejects[static_cast<std::size_t>(v - 1)];
        table.GetColNameAt(v) = LevelText(r, v).c_str();
        table.Align(v, CXTable::kRight);
        // Running sums in double give the mean and the spread in one pass, and keep the squares of
        // large counts from overflowing an int.
        double s = 0;
        double s2 = 0;
        for (int i = 1; i <= J; ++i) {
            const double x = counts[static_cast<std::size_t>(i - 1)];
            table.GetCellAt(i, v) = Number(counts[static_cast<std::size_t>(i - 1)]);
            s += x;
            s2 += x * x;
        }
        table.GetCellAt(J + 1, v) = Formatted(s / J, "%.8g");
        // The spread takes the arrays of both groups together, kept and left out alike.
        table.GetCellAt(J + 2, v) =
            SpreadText(s, s2, J, r.arraysA + r.arraysB, r.leftOutA + r.leftOutB);
    }
    return table;
}

void WriteJobReport(std::ostream& out, const CXJobResults& r) {
    CXTable table = ReportTable(r);
    out << table;
    out << "\r\n"
        << "  -------------------- \r\n"
        << "Unadjusted p-values are marked by the letter 'U'\r\n\r\n";
    WriteLegend(out, r);
    WriteJobDescription(out, r);
    if (r.crossValidated) {
        out << "Cross-validation: " << r.crossValidations << " leave-(" << r.leftOutA << ", "
            << r.leftOutB << ") cross-validation samples used \r\n"
            << "Mean numbers of genes identified at all levels of FWER across "
               "cross-validation samples\r\n";
        CXTable summary = CrossValidationTable(r);
        out << summary;
    }
    out << "\r\n";
}
