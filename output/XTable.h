// CXTable: a rectangular table of text cells with row and column names, written as aligned text
// or as a LaTeX table body, and able to write R plot scripts of its numeric rows and columns.
#pragma once

#include "XArray.h"
#include "XQuickSort.h"
#include "XString.h"
#include "XStringVector.h"
#include "XVector.h"

#include <iosfwd>
#include <vector>

class CXTable final : public IXQuickSort {
  public:
    // Alignment codes of a column; any other code writes nothing for the column.
    static constexpr int kHidden = -1;
    static constexpr int kLeft = 0;
    static constexpr int kCentre = 1;
    static constexpr int kRight = 3;

    CXTable(int rows, int cols);
    CXTable(const CXTable& other) = default;
    CXTable& operator=(const CXTable& other) = default;
    ~CXTable() override = default;

    // Data rows are counted 1..rows through the presentation order; column 0 is the row name.
    // Positions are not checked.
    CXString* operator[](int i) { return GetRowAt(i); }
    const CXString* operator[](int i) const { return GetRowAt(i); }
    CXString* GetRowAt(int i) { return cells[StorageRow(i)].data(); }
    const CXString* GetRowAt(int i) const { return cells[StorageRow(i)].data(); }
    CXString& GetCellAt(int i, int j) { return cells[StorageRow(i)][j]; }
    const CXString& GetCellAt(int i, int j) const { return cells[StorageRow(i)][j]; }
    CXString& operator()(int i, int j) { return GetCellAt(i, j); }
    const CXString& operator()(int i, int j) const { return GetCellAt(i, j); }
    CXString& GetRowNameAt(int i) { return GetCellAt(i, 0); }
    const CXString& GetRowNameAt(int i) const { return GetCellAt(i, 0); }
    // Column 0 is the corner name; not affected by the presentation order.
    CXString& GetColNameAt(int j) { return cells[0][j]; }
    const CXString& GetColNameAt(int j) const { return cells[0][j]; }
    CXString& GetFieldNameAt(int j) { return GetColNameAt(j); }
    const CXString& GetFieldNameAt(int j) const { return GetColNameAt(j); }
    int GetRows() const { return rows; }
    int GetCols() const { return cols; }

    // A change of either count empties every cell and name, hides the row names and names the
    // columns Col_1.. (zero-padded); unchanged counts only restore the natural row order.
    void ReSetRowsCols(int newRows, int newCols);
    void SetNaturalRowNames();
    void SetNaturalColNames();
    void SetRowNames(const CXStringVector& names);
    void SetColNames(const CXStringVector& names);

    // Fill data rows 1..min(rows, n) of a column from v(1..n) and empty the rows after them.
    void SetVectorAt(int col, const CXVector<int>& v);
    void SetVectorAt(int col, const CXVector<double>& v, const char* format);
    // One fixed-point width for the whole column, without decimals when every value is whole at
    // this precision; the column becomes centred.
    void SetVectorAt(int col, const CXVector<double>& v, int precision);

    void Align(int col, int code) { alignment[col] = code; }
    void Adjust(int col, int code) { Align(col, code); }
    void AdjustRowNames(int code) { Align(0, code); }
    int GetAlignment(int col) const { return alignment[col]; }
    void SetDelimitWord(const CXString& word) { delimiter = word; }
    void SetEndLineWord(const CXString& word) { endLine = word; }
    const CXString& GetDelimitWord() const { return delimiter; }
    const CXString& GetEndLineWord() const { return endLine; }
    void SetLatexTable();
    void SetColNameFlag(int flag) { colNameFlag = flag; }
    int GetColNameFlag() const { return colNameFlag; }

    // Sort the presentation order by the text of one column (0 = the row names), in byte order.
    void AscSortBy(int col);
    void DecSortBy(int col);
    int Compare(int a, int b) const override;

    // R plot scripts. The Rows forms plot rows x and y over the columns, the Cols forms columns
    // over the rows; s is inserted into the plotting call unchanged. An empty table writes nothing.
    void PlotOnRows(std::ostream& os, int x, int y, const CXString& s) const;
    void PlotOnCols(std::ostream& os, int x, int y, const CXString& s) const;
    void PlotOnRows(std::ostream& os, int x, const CXVector<int>& ys, const CXString& s) const;
    void PlotOnCols(std::ostream& os, int x, const CXVector<int>& ys, const CXString& s) const;
    void PlotOnRows(std::ostream& os, int x, int y1, int y2, const CXString& s) const;
    void PlotOnCols(std::ostream& os, int x, int y1, int y2, const CXString& s) const;
    void PlotOnRows(std::ostream& os, int x, int y1, int y2, int y3, const CXString& s) const;
    void PlotOnCols(std::ostream& os, int x, int y1, int y2, int y3, const CXString& s) const;
    void PlotOnRows(std::ostream& os, int x, int y1, int y2, int y3, int y4,
                    const CXString& s) const;
    void PlotOnCols(std::ostream& os, int x, int y1, int y2, int y3, int y4,
                    const CXString& s) const;
    void PointsOnRows(std::ostream& os, int x, int y, const CXString& s) const;
    void PointsOnCols(std::ostream& os, int x, int y, const CXString& s) const;
    void LinesOnRows(std::ostream& os, int x, int y, const CXString& s) const;
    void LinesOnCols(std::ostream& os, int x, int y, const CXString& s) const;
    void HistogramOnRow(std::ostream& os, int r, const CXString& s) const;
    void HistogramOnCol(std::ostream& os, int c, const CXString& s) const;

    // Writes the table as text; columns whose width comes out 0 are hidden in the table itself.
    friend std::ostream& operator<<(std::ostream& os, CXTable& table);

  private:
    // Which family of plot operations is at work: the points of a series are the columns of a
    // row, or the rows of a column.
    enum class Series { Row, Col };
    struct Range {
        double min;
        double max;
        void Widen(const Range& other) {
            if (other.min < min) min = other.min;
            if (other.max > max) max = other.max;
        }
    };

    int StorageRow(int i) const { return IndexAt(i); }
    void Write(std::ostream& os);
    void FillColumn(int col, int m, const CXString* texts);
    void EmptyColumnFrom(int col, int first);

    bool IsEmpty() const { return rows == 0 || cols == 0; }
    int Points(Series family) const;
    const CXString& PointAt(Series family, int series, int k) const;
    const CXString& SeriesName(Series family, int series) const;
    Range RangeOf(Series family, int series) const;
    void WriteBounds(std::ostream& os, const CXString& name, const Range& range) const;
    void WriteVector(std::ostream& os, Series family, int series, const CXString& name) const;
    void WritePlotFrame(std::ostream& os, Series family, int x, int y, const char* call,
                        const CXString& s) const;
    void WriteSeriesPlot(std::ostream& os, Series family, int x, const CXVector<int>& ys,
                         const CXString& s) const;
    void WriteTwoVectorCall(std::ostream& os, Series family, int x, int y, const char* call,
                            const CXString& s) const;
    void WriteHistogram(std::ostream& os, Series family, int line, const CXString& s) const;

    int rows = 0;
    int cols = 0;
    // Storage row 0 holds the column names (corner at column 0); storage row r holds the row name
    // and cells of row r. Each storage row has cols + 1 entries.
    std::vector<std::vector<CXString>> cells;
    int sortColumn = 0;
    CXArray<int> alignment;
    CXString delimiter;
    CXString endLine;
    int colNameFlag = 1;
};

std::ostream& operator<<(std::ostream& os, CXTable& table);
