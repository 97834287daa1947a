// CXTable: shaping, names, filling columns, sorting by a column, the aligned text writer, the
// delimited text reader and the R plot script writers.
#include "XTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>

namespace {
CXString NumberText(int n) {
    CXString text;
    text.Format(n, "%d");
    return text;
}

// Counts digits by dividing by ten until one digit is left: 120 goes to 12, then 1, which makes 3.
// Zero counts as one digit, and n is expected not to be negative.
int DecimalDigits(int n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

// Any other code, kHidden among them, makes the line writer skip both the column's text and the
// delimiter after it.
bool IsWrittenCode(int code) {
    return code == CXTable::kLeft || code == CXTable::kCentre || code == CXTable::kRight;
}

void Append(std::string& out, const CXString& text) {
    out.append(text.GetPChar(), static_cast<std::size_t>(text.GetLength()));
}

// `width` is never below the text's length: it is the longest text of the column.
void AppendAligned(std::string& out, const CXString& text, int width, int code) {
    // Centring puts the odd space on the right: a text of 5 in a width of 8 has a pad of 3, with 1
    // space before and 2 after. A negative pad would turn into a huge count in the casts below.
    const int pad = width - text.GetLength();
    const int before = code == CXTable::kRight ? pad : (code == CXTable::kCentre ? pad / 2 : 0);
    out.append(static_cast<std::size_t>(before), ' ');
    Append(out, text);
    out.append(static_cast<std::size_t>(pad - before), ' ');
}
} // namespace

// Sizes below zero are taken as 0. Row 0 of the cells holds the column names and column 0 the row
// names, hence the one extra in each direction; the sort range starts at 1, which leaves the name
// row out of it. The cells are sized from rows and cols, so both must be initialised before them.
CXTable::CXTable(int nRows, int nCols)
    : IXQuickSort(1, std::max(nRows, 0)), rows(std::max(nRows, 0)), cols(std::max(nCols, 0)),
      cells(static_cast<std::size_t>(rows) + 1,
            std::vector<CXString>(static_cast<std::size_t>(cols) + 1)),
      alignment(0, cols), delimiter("\t"), endLine("\r\n") {
    for (int j = 0; j <= cols; ++j)
        alignment[j] = kLeft;
    SetNaturalRowNames();
    SetNaturalColNames();
}

// A new shape drops every text, names included, hides the row names and numbers the columns
// afresh. With the same shape the cells, names and alignment all stay, so a caller that wants an
// empty table must clear it itself.
void CXTable::ReSetRowsCols(int newRows, int newCols) {
    newRows = std::max(newRows, 0);
    newCols = std::max(newCols, 0);
    // Comes before the early return, so that the sort base is given the row count even when the
    // shape is unchanged.
    ReSetLength(newRows);
    if (newRows == rows && newCols == cols) return;

    rows = newRows;
    cols = newCols;
    cells.assign(static_cast<std::size_t>(rows) + 1,
                 std::vector<CXString>(static_cast<std::size_t>(cols) + 1));
    alignment.ReSetSize(cols + 1);
    alignment[0] = kHidden;
    for (int j = 1; j <= cols; ++j)
        alignment[j] = kLeft;

    if (cols == 0) return;
    char format[32];
    // The doubled percent sign leaves a format for the second step: 12 columns have 2 digits, so
    // the format becomes Col_%02d and the names run from Col_01 to Col_12, all of one length.
    std::snprintf(format, sizeof format, "Col_%%0%dd", DecimalDigits(cols));
    for (int j = 1; j <= cols; ++j)
        cells[0][j].Format(j, format);
}

void CXTable::SetNaturalRowNames() {
    for (int i = 1; i <= rows; ++i)
        GetRowNameAt(i) = NumberText(i);
    AdjustRowNames(kLeft);
}

void CXTable::SetNaturalColNames() {
    for (int j = 1; j <= cols; ++j)
        GetColNameAt(j) = NumberText(j);
}

// Surplus names are ignored and rows without one get their number: with 3 names for 5 rows, the
// last two are called 4 and 5.
void CXTable::SetRowNames(const CXStringVector& names) {
    const int given = std::min(rows, names.GetStrings());
    for (int i = 1; i <= rows; ++i)
        GetRowNameAt(i) = i <= given ? names[i] : NumberText(i);
    AdjustRowNames(kLeft);
}

void CXTable::SetColNames(const CXStringVector& names) {
    const int given = std::min(cols, names.GetStrings());
    for (int j = 1; j <= cols; ++j)
        GetColNameAt(j) = j <= given ? names[j] : NumberText(j);
}

// Clears what an earlier, longer vector left below a shorter one. A first row past the end does
// nothing, so callers pass m + 1 without a check.
void CXTable::EmptyColumnFrom(int col, int first) {
    for (int i = first; i <= rows; ++i)
        GetCellAt(i, col) = CXString();
}

void CXTable::SetVectorAt(int col, const CXVector<int>& v) {
    const int m = std::min(rows, v.GetSize());
    for (int i = 1; i <= m; ++i)
        GetCellAt(i, col).Format(v.GetAt(i), "%d");
    EmptyColumnFrom(col, m + 1);
}

void CXTable::SetVectorAt(int col, const CXVector<double>& v, const char* format) {
    const int m = std::min(rows, v.GetSize());
    for (int i = 1; i <= m; ++i)
        GetCellAt(i, col).Format(v.GetAt(i), format);
    EmptyColumnFrom(col, m + 1);
}

// Picks one width and one number of decimals for the whole column. With precision 2, the values
// 0.5 and 12.25 give 2 digits, 2 decimals and a width of 6; 3 and 120 are whole and give 3 digits,
// no decimals and a width of 4. The width leaves room for a sign and, with decimals, for the
// point.
void CXTable::SetVectorAt(int col, const CXVector<double>& v, int precision) {
    const int m = std::min(rows, v.GetSize());
    // Half a unit of the last decimal: a fraction below it would print as zeros only. With
    // precision 2 that is 0.005.
    const double tolerance = 0.5 * std::pow(10.0, -precision);
    double big = 0;
    bool whole = true;
    for (int i = 1; i <= m; ++i) {
        const double a = std::fabs(v.GetAt(i));
        // An infinite value would make the digit count overflow; it prints wider anyway.
        if (std::isfinite(a) && a > big) big = a;
        // Written as a negated comparison so that NaN, and infinity whose difference from its
        // floor is NaN, count as not whole. A value just under an integer, such as 2.999, also
        // keeps its decimals.
        if (!(a - std::floor(a) < tolerance)) whole = false;
    }
    // Below 1 the logarithm is negative, or minus infinity for 0, so one digit is set directly.
    const int digits = big < 1 ? 1 : static_cast<int>(std::log10(big) + 1);
    const int decimals = whole ? 0 : precision;
    const int width = whole ? digits + 1 : precision + digits + 2;
    for (int i = 1; i <= m; ++i)
        GetCellAt(i, col).Format(v.GetAt(i), width, decimals);
    EmptyColumnFrom(col, m + 1);
    Align(col, kCentre);
}

// Changes only the settings; the rows take this form when Write runs. The line end is shared with
// the plot script writers, so it changes there too.
void CXTable::SetLatexTable() {
    delimiter = " & ";
    endLine = " \\\\ \\hline\r\n";
    AdjustRowNames(kLeft);
    for (int j = 1; j <= cols; ++j)
        Align(j, kCentre);
}

void CXTable::AscSortBy(int col) {
    // Must be set before the sort starts, since Compare takes its column from here.
    sortColumn = col;
    AscSort();
}

void CXTable::DecSortBy(int col) {
    sortColumn = col;
    DecSort();
}

int CXTable::Compare(int a, int b) const {
    return CompareStrings(GetCellAt(a, sortColumn), GetCellAt(b, sortColumn));
}

// Measures first, then writes, because padding needs the longest text of each column. It is not
// const: a column found to be empty is marked hidden in the alignment itself and stays hidden for
// later calls until it is aligned again.
void CXTable::Write(std::ostream& os) {
    // Trailing hidden columns are cut off so that the line end follows the last shown one: with 4
    // columns of which 3 and 4 are hidden, last is 2. It reaches -1 when all are hidden.
    int last = cols;
    while (last >= 0 && alignment[last] == kHidden)
        --last;
    if (last < 0) return;

    std::vector<int> width(static_cast<std::size_t>(last) + 1, 0);
    bool anyShown = false;
    for (int j = 0; j <= last; ++j) {
        if (alignment[j] == kHidden) continue;
        // The name counts towards the width only when names are written, so without them a column
        // that has a name but no cell text is hidden.
        int w = colNameFlag == 1 ? cells[0][j].GetLength() : 0;
        for (int r = 1; r <= rows; ++r)
            w = std::max(w, cells[r][j].GetLength());
        width[j] = w;
        if (w == 0)
            alignment[j] = kHidden;
        else
            anyShown = true;
    }
    // Every column has vanished: there is no line to write.
    if (!anyShown) return;

    std::string line;
    const auto writeLine = [&](const std::vector<CXString>& row) {
        // One buffer serves all the lines, so each call has to clear it first.
        line.clear();
        for (int j = 0; j <= last; ++j) {
            const int code = alignment[j];
            if (IsWrittenCode(code)) AppendAligned(line, row[j], width[j], code);
            if (j == last)
                Append(line, endLine);
            else if (IsWrittenCode(code))
                Append(line, delimiter);
        }
        // An unformatted write, so a field width or fill set on the stream does not disturb the
        // line.
        os.write(line.data(), static_cast<std::streamsize>(line.size()));
    };
    if (colNameFlag == 1) writeLine(cells[0]);
    // StorageRow finds the row of cells that belongs at place i, which makes the output follow the
    // sort order. The measuring loop can do without it, as a maximum does not depend on order.
    for (int i = 1; i <= rows; ++i)
        writeLine(cells[StorageRow(i)]);
}

std::ostream& operator<<(std::ostream& os, CXTable& table) {
    table.Write(os);
    return os;
}

// R plot scripts ---------------------------------------------------------------------------------

namespace {
// A script name: prefix, table name and suffix with everything but ASCII letters and digits gone.
CXString ScriptName(const char* prefix, const CXString& name, const char* suffix) {
    // The prefix makes the result start with a letter, as an R variable must: x, "12" and Bounds
    // give x12Bounds.
    return (CXString(prefix) + name + CXString(suffix)).EliminateNonAlNums();
}
} // namespace

// A row series has one point per column, a column series one per row. This and the two methods
// below are what lets the script writers serve both directions with the same code.
int CXTable::Points(Series family) const {
    return family == Series::Row ? cols : rows;
}

const CXString& CXTable::PointAt(Series family, int series, int k) const {
    return family == Series::Row ? GetCellAt(series, k) : GetCellAt(k, series);
}

const CXString& CXTable::SeriesName(Series family, int series) const {
    return family == Series::Row ? GetRowNameAt(series) : GetColNameAt(series);
}

CXTable::Range CXTable::RangeOf(Series family, int series) const {
    // Starting from the first point rather than from 0 keeps 0 out of the range unless a cell
    // holds it. At least one point is needed, so the callers return early for an empty table.
    Range range{atof(PointAt(family, series, 1)), atof(PointAt(family, series, 1))};
    for (int k = 2; k <= Points(family); ++k) {
        const double value = atof(PointAt(family, series, k));
        range.Widen(Range{value, value});
    }
    return range;
}

void CXTable::WriteBounds(std::ostream& os, const CXString& name, const Range& range) const {
    os << ' ' << name << " <- c( " << range.min << ", " << range.max << " ) " << endLine;
}

// Five values to a script line, so that long rows stay readable.
void CXTable::WriteVector(std::ostream& os, Series family, int series, const CXString& name) const {
    const int n = Points(family);
    os << ' ' << name << " <- c( ";
    // The last value is written after the loop, as it closes the vector instead of taking a comma.
    // The break comes after a comma, where R reads on: 7 values break after the fifth, 5 values
    // not at all.
    for (int k = 1; k < n; ++k) {
        os << PointAt(family, series, k) << ", ";
        if (k % 5 == 0) os << "        " << endLine;
    }
    os << PointAt(family, series, n) << " ) " << endLine;
}

void CXTable::WritePlotFrame(std::ostream& os, Series family, int x, int y, const char* call,
                             const CXString& s) const {
    // Plots just the two corner points of the ranges, which sets up the axes; the data itself is
    // not written here. The call text brings its own opening bracket, and s goes in as further
    // arguments before the closing one.
    if (IsEmpty()) return;
    const CXString& xName = SeriesName(family, x);
    const CXString& yName = SeriesName(family, y);
    const CXString xBounds = ScriptName("x", xName, "Bounds");
    const CXString yBounds = ScriptName("y", yName, "Bounds");
    WriteBounds(os, xBounds, RangeOf(family, x));
    WriteBounds(os, yBounds, RangeOf(family, y));
    os << endLine;
    os << call << xBounds << ", " << yBounds << ", xlab=\"" << xName.EliminateNonAlNums()
       << "\", ylab=\"" << yName.EliminateNonAlNums() << "\", " << endLine;
    os << "  xlim=" << xBounds << ", ylim=" << yBounds << ", " << s << " ) " << endLine << endLine;
}

// Series v is drawn in colour v + 1 with symbol v + 15, in lines, points and legend alike.
void CXTable::WriteSeriesPlot(std::ostream& os, Series family, int x, const CXVector<int>& ys,
                              const CXString& s) const {
    if (IsEmpty()) return;
    const int k = ys.GetSize();
    const CXString& xName = SeriesName(family, x);
    const CXString xBounds = ScriptName("x", xName, "Bounds");
    const CXString xVector = ScriptName("x", xName, "");
    std::vector<CXString> yVectors;
    // Reads the first entry of ys, so the list must not be empty. The range is then widened over
    // all the series, so that each fits into the one frame.
    Range yRange = RangeOf(family, ys.GetAt(1));
    for (int v = 1; v <= k; ++v) {
        yVectors.push_back(ScriptName("y", SeriesName(family, ys.GetAt(v)), ""));
        yRange.Widen(RangeOf(family, ys.GetAt(v)));
    }
    const Range xRange = RangeOf(family, x);

    WriteBounds(os, xBounds, xRange);
    WriteBounds(os, "yBounds", yRange);
    os << endLine;
    os << " plot( " << xBounds << ", yBounds, xlab=\"" << xName.EliminateNonAlNums()
       << "\", ylab=\"yName\", " << endLine;
    os << "  xlim=" << xBounds << ", ylim=yBounds, " << s << " ) " << endLine << endLine;

    // The vectors have to be defined in the script before the lines and points calls that name
    // them.
    WriteVector(os, family, x, xVector);
    for (int v = 1; v <= k; ++v)
        WriteVector(os, family, ys.GetAt(v), yVectors[v - 1]);
    // Two series get colours 2 and 3 and symbols 16 and 17; the legend loops below repeat the same
    // sums and must change together with these.
    for (int v = 1; v <= k; ++v) {
        const CXString& yVector = yVectors[v - 1];
        os << " lines( " << xVector << ", " << yVector << ", type=\"l\", col=" << v + 1
           << ", lwd=2 )" << endLine;
        os << " points( " << xVector << ", " << yVector << ", pch=" << v + 15
           << ", mkh=0, col=" << v + 1 << ", cex=0.7 )" << endLine << endLine;
    }

    // The smallest x and the largest y place the legend at the top left corner of the data.
    os << " legend( " << xRange.min << ", " << yRange.max << ", c(";
    for (int v = 1; v <= k; ++v)
        os << '"' << yVectors[v - 1] << (v < k ? "\", " : "\"), ");
    os << "col=c(";
    for (int v = 1; v <= k; ++v)
        os << (v > 1 ? ", " : "") << v + 1;
    os << "), marks=c(";
    for (int v = 1; v <= k; ++v)
        os << (v > 1 ? ", " : "") << v + 15;
    os << ") )" << endLine << endLine;
}

// R's points and lines draw on a plot that is already open, so the script must hold a plot call
// before this text. The vectors are written again here, so the piece does not rely on earlier
// definitions.
void CXTable::WriteTwoVectorCall(std::ostream& os, Series family, int x, int y, const char* call,
                                 const CXString& s) const {
    if (IsEmpty()) return;
    const CXString xVector = ScriptName("x", SeriesName(family, x), "");
    const CXString yVector = ScriptName("y", SeriesName(family, y), "");
    WriteVector(os, family, x, xVector);
    WriteVector(os, family, y, yVector);
    os << call << xVector << ", " << yVector << ", " << s << " ) " << endLine << endLine;
}

void CXTable::WriteHistogram(std::ostream& os, Series family, int line, const CXString& s) const {
    if (IsEmpty()) return;
    const CXString xVector = ScriptName("x", SeriesName(family, line), "");
    WriteVector(os, family, line, xVector);
    // No comma is put before s, so arguments must bring their own: ", breaks=20" works as it
    // stands.
    os << " hist( " << xVector << " " << s << " ) " << endLine << endLine;
}

namespace {
// Turns the fixed lists of the overloads below into the vector that the series plot takes; the
// index starts at 1, as CXVector counts from there.
CXVector<int> Lines(std::initializer_list<int> ys) {
    CXVector<int> v(static_cast<int>(ys.size()));
    int i = 1;
    for (const int y : ys)
        v.GetAt(i++) = y;
    return v;
}
} // namespace

// Writes the frame only; PointsOnRows or LinesOnRows with the same x and y add the data.
void CXTable::PlotOnRows(std::ostream& os, int x, int y, const CXString& s) const {
    WritePlotFrame(os, Series::Row, x, y, " plot( ", s);
}
void CXTable::PlotOnCols(std::ostream& os, int x, int y, const CXString& s) const {
    WritePlotFrame(os, Series::Col, x, y, " plot(", s);
}
// Unlike the overload with a single y, this one writes the frame, the data and the legend in one
// go.
void CXTable::PlotOnRows(std::ostream& os, int x, const CXVector<int>& ys,
                         const CXString& s) const {
    WriteSeriesPlot(os, Series::Row, x, ys, s);
}
void CXTable::PlotOnCols(std::ostream& os, int x, const CXVector<int>& ys,
                         const CXString& s) const {
    WriteSeriesPlot(os, Series::Col, x, ys, s);
}
// The overloads with two to four y series only pack their numbers and pass them on, so the order
// given decides colours and symbols.
void CXTable::PlotOnRows(std::ostream& os, int x, int y1, int y2, const CXString& s) const {
    PlotOnRows(os, x, Lines({y1, y2}), s);
}
void CXTable::PlotOnCols(std::ostream& os, int x, int y1, int y2, const CXString& s) const {
    PlotOnCols(os, x, Lines({y1, y2}), s);
}
void CXTable::PlotOnRows(std::ostream& os, int x, int y1, int y2, int y3, const CXString& s) const {
    PlotOnRows(os, x, Lines({y1, y2, y3}), s);
}
void CXTable::PlotOnCols(std::ostream& os, int x, int y1, int y2, int y3, const CXString& s) const {
    PlotOnCols(os, x, Lines({y1, y2, y3}), s);
}
void CXTable::PlotOnRows(std::ostream& os, int x, int y1, int y2, int y3, int y4,
                         const CXString& s) const {
    PlotOnRows(os, x, Lines({y1, y2, y3, y4}), s);
}
void CXTable::PlotOnCols(std::ostream& os, int x, int y1, int y2, int y3, int y4,
                         const CXString& s) const {
    PlotOnCols(os, x, Lines({y1, y2, y3, y4}), s);
}
void CXTable::PointsOnRows(std::ostream& os, int x, int y, const CXString& s) const {
    WriteTwoVectorCall(os, Series::Row, x, y, " points( ", s);
}
void CXTable::PointsOnCols(std::ostream& os, int x, int y, const CXString& s) const {
    WriteTwoVectorCall(os, Series::Col, x, y, " points( ", s);
}
void CXTable::LinesOnRows(std::ostream& os, int x, int y, const CXString& s) const {
    WriteTwoVectorCall(os, Series::Row, x, y, " lines( ", s);
}
void CXTable::LinesOnCols(std::ostream& os, int x, int y, const CXString& s) const {
    WriteTwoVectorCall(os, Series::Col, x, y, " lines( ", s);
}
void CXTable::HistogramOnRow(std::ostream& os, int r, const CXString& s) const {
    WriteHistogram(os, Series::Row, r, s);
}
void CXTable::HistogramOnCol(std::ostream& os, int c, const CXString& s) const {
    WriteHistogram(os, Series::Col, c, s);
}
