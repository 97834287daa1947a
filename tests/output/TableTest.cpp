// Tests of CXTable: shaping, names, column filling, sorting, the text and LaTeX writer, against
// small outputs worked out by hand.
#include "XTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Takes a non-const table because writing can change it: a column found empty is set to kHidden.
// Two calls on the same table may therefore give different text.
std::string Written(CXTable& table) {
    std::ostringstream os;
    os << table;
    return os.str();
}

// Every name and cell in storage order: "corner|col names" then one "row name|cells" per row.
std::string Dump(const CXTable& table) {
    // Cells are read directly and not through the writer, so hidden columns appear too and no
    // alignment changes. Column 0 holds the row names, and after a sort table(i, j) follows the
    // sorted order.
    std::string out;
    for (int j = 0; j <= table.GetCols(); ++j)
        out += std::string(j ? "|" : "") + table.GetColNameAt(j).GetPChar();
    for (int i = 1; i <= table.GetRows(); ++i) {
        out += "\n";
        for (int j = 0; j <= table.GetCols(); ++j)
            out += std::string(j ? "|" : "") + table(i, j).GetPChar();
    }
    return out;
}

// CXVector counts from 1 and std::vector from 0, hence the shift by one when copying.
template <typename T> CXVector<T> Vector(const std::vector<T>& values) {
    CXVector<T> v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v.GetAt(static_cast<int>(i) + 1) = values[i];
    return v;
}

// One row "1 2 3" under the names a, b, c, row names hidden.
CXTable ThreeColumns() {
    CXTable table(1, 3);
    table.AdjustRowNames(CXTable::kHidden);
    const char* names[] = {"a", "b", "c"};
    for (int j = 1; j <= 3; ++j) {
        table.GetColNameAt(j) = names[j - 1];
        table(1, j).Format(j, "%d");
    }
    return table;
}
} // namespace

TEST(TableWrite, NewTablePadsEmptyCellsToTheirNames) {
    CXTable table(2, 3);
    // The cells are empty, but no column vanishes: the natural names "1", "2", "3" and the row
    // names give each column a width of 1, so each empty text is written as one blank.
    EXPECT_EQ(Written(table), " \t1\t2\t3\r\n"
                              "1\t \t \t \r\n"
                              "2\t \t \t \r\n");
}

TEST(TableWrite, AlignsInTheColumnWidth) {
    struct Case {
        int code;
        const char* expected;
    };
    // "abcde" makes the column 5 wide, so "ab" has 3 blanks to place: all after it, all before it,
    // or, when centred, 1 before and 2 after, the odd blank going right.
    const Case cases[] = {
        {CXTable::kLeft, "ab   \r\nabcde\r\n"},
        {CXTable::kCentre, " ab  \r\nabcde\r\n"},
        {CXTable::kRight, "   ab\r\nabcde\r\n"},
    };
    for (const Case& c : cases) {
        CXTable table(2, 1);
        table.AdjustRowNames(CXTable::kHidden);
        table.SetColNameFlag(0);
        table(1, 1) = "ab";
        table(2, 1) = "abcde";
        table.Align(1, c.code);
        EXPECT_EQ(Written(table), c.expected) << "code " << c.code;
    }
}

TEST(TableWrite, ColumnNamesWidenTheirColumnOnlyWhenWritten) {
    CXTable table = ThreeColumns();
    table.GetColNameAt(2) = "long";
    table.Align(2, CXTable::kCentre);
    // The name "long" makes column 2 four wide, so the centred "2" gets 1 blank before and 2
    // after. Without the header line the name no longer counts and the width falls back to 1.
    EXPECT_EQ(Written(table), "a\tlong\tc\r\n1\t 2  \t3\r\n");
    // Only the flag 1 asks for the header line.
    for (const int flag : {0, 2, -1}) {
        table.SetColNameFlag(flag);
        EXPECT_EQ(Written(table), "1\t2\t3\r\n") << "flag " << flag;
    }
}

TEST(TableWrite, HiddenAndUnknownCodes) {
    struct Case {
        int col;
        int code;
        const char* expected;
    };
    // With kHidden on column 3, column b becomes the last one shown and is followed directly by
    // the end-line word. With code 7, column 3 still counts as shown, so the delimiter after b
    // stays.
    const Case cases[] = {
        {2, CXTable::kHidden, "a\tc\r\n1\t3\r\n"},
        {3, CXTable::kHidden, "a\tb\r\n1\t2\r\n"},
        // A code outside the table writes neither text nor delimiter; as the last shown column
        // only the end-line word.
        {2, 2, "a\tc\r\n1\t3\r\n"},
        {3, 7, "a\tb\t\r\n1\t2\t\r\n"},
    };
    for (const Case& c : cases) {
        CXTable table = ThreeColumns();
        table.Align(c.col, c.code);
        EXPECT_EQ(Written(table), c.expected) << "column " << c.col << " code " << c.code;
    }
}

TEST(TableWrite, EmptyColumnVanishesAndStaysHidden) {
    CXTable table = ThreeColumns();
    // Both the name and the cell must be emptied; either one alone would still give the column a
    // width.
    table.GetColNameAt(2) = "";
    table(1, 2) = "";
    EXPECT_EQ(Written(table), "a\tc\r\n1\t3\r\n");
    EXPECT_EQ(table.GetAlignment(2), CXTable::kHidden);
    // New text does not bring the column back, because the earlier write stored kHidden as its
    // alignment. Only a call of Align with a visible code shows it again, with the empty name
    // padded to the width of "x".
    table(1, 2) = "x";
    EXPECT_EQ(Written(table), "a\tc\r\n1\t3\r\n");
    table.Align(2, CXTable::kLeft);
    EXPECT_EQ(Written(table), "a\t \tc\r\n1\tx\t3\r\n");
}

TEST(TableWrite, EmptyLastColumnLeavesADelimiterOnlyInTheFirstWrite) {
    CXTable table = ThreeColumns();
    table.GetColNameAt(3) = "";
    table(1, 3) = "";
    // The first write still takes column 3 for the last one, so column 2 gets its delimiter before
    // column 3 turns out empty. That write hides column 3, and the second one ends each line after
    // column 2.
    EXPECT_EQ(Written(table), "a\tb\t\r\n1\t2\t\r\n");
    EXPECT_EQ(Written(table), "a\tb\r\n1\t2\r\n");
}

TEST(TableWrite, NothingShownWritesNothing) {
    CXTable hidden(2, 2);
    // Starts at 0 because the row names are a column of their own and would otherwise still be
    // written.
    for (int j = 0; j <= 2; ++j)
        hidden.Align(j, CXTable::kHidden);
    EXPECT_EQ(Written(hidden), "");

    CXTable empty(0, 0);
    EXPECT_EQ(Written(empty), "");

    // Columns that all come out empty vanish at once, header and rows alike.
    CXTable blank(3, 1);
    blank.AdjustRowNames(CXTable::kHidden);
    blank.GetColNameAt(1) = "";
    // The first write finds the column empty and hides it; the second starts with it already
    // hidden. Both paths must leave out the end-line words as well, not just the cells.
    EXPECT_EQ(Written(blank), "");
    EXPECT_EQ(Written(blank), "");
}

TEST(TableWrite, LatexBody) {
    CXTable table(2, 2);
    table.GetColNameAt(0) = "id";
    table.GetColNameAt(1) = "a";
    table.GetColNameAt(2) = "bb";
    table.GetRowNameAt(1) = "g1";
    table.GetRowNameAt(2) = "g2";
    table(1, 1) = "1.5";
    table(1, 2) = "x";
    table(2, 1) = "22";
    table(2, 2) = "yyy";
    // Hiding the row names first shows that SetLatexTable itself brings column 0 back, left
    // aligned. The other columns are centred: "22" in a width of 3 gets its single blank on the
    // right.
    table.AdjustRowNames(CXTable::kHidden);
    table.SetLatexTable();
    EXPECT_EQ(table.GetAlignment(0), CXTable::kLeft);
    EXPECT_EQ(Written(table), "id &  a  & bb  \\\\ \\hline\r\n"
                              "g1 & 1.5 &  x  \\\\ \\hline\r\n"
                              "g2 & 22  & yyy \\\\ \\hline\r\n");
}

TEST(TableWrite, OwnDelimiterAndEndLineWords) {
    CXTable table = ThreeColumns();
    table.SetDelimitWord(" | ");
    table.SetEndLineWord(";\n");
    EXPECT_EQ(Written(table), "a | b | c;\n1 | 2 | 3;\n");
}

TEST(TableShape, ConstructorClampsNegativeCounts) {
    CXTable table(-2, -3);
    EXPECT_EQ(table.GetRows(), 0);
    EXPECT_EQ(table.GetCols(), 0);
    table.ReSetRowsCols(-1, 2);
    EXPECT_EQ(table.GetRows(), 0);
    EXPECT_EQ(table.GetCols(), 2);
}

TEST(TableShape, ReshapeNamesColumnsZeroPaddedAndEmptiesEverything) {
    CXTable table(0, 1);
    // The number of digits in the column count sets the padding: 12 columns give "Col_01", 8
    // columns give "Col_1". Unlike the constructor, which names columns "1", "2" and so on, a
    // reshape leaves the row names empty and hidden.
    table.ReSetRowsCols(5, 12);
    EXPECT_EQ(table.GetRows(), 5);
    EXPECT_EQ(table.GetCols(), 12);
    EXPECT_EQ(table.GetAlignment(0), CXTable::kHidden);
    EXPECT_STREQ(table.GetColNameAt(0).GetPChar(), "");
    EXPECT_STREQ(table.GetColNameAt(1).GetPChar(), "Col_01");
    EXPECT_STREQ(table.GetColNameAt(12).GetPChar(), "Col_12");
    for (int i = 1; i <= 5; ++i)
        for (int j = 0; j <= 12; ++j)
            EXPECT_EQ(table(i, j).GetLength(), 0);
    for (int j = 1; j <= 12; ++j)
        EXPECT_EQ(table.GetAlignment(j), CXTable::kLeft);

    table.ReSetRowsCols(2, 8);
    EXPECT_STREQ(table.GetColNameAt(1).GetPChar(), "Col_1");
    EXPECT_STREQ(table.GetColNameAt(8).GetPChar(), "Col_8");
}

TEST(TableShape, UnchangedCountsOnlyRestoreTheNaturalOrder) {
    CXTable table(3, 1);
    table(1, 1) = "b";
    table(2, 1) = "c";
    table(3, 1) = "a";
    table.Align(1, CXTable::kRight);
    table.AscSortBy(1);
    EXPECT_STREQ(table(1, 1).GetPChar(), "a");

    // Equal counts keep cells, names and alignments and only undo the sort: a, b, c goes back to
    // the stored b, c, a. The row names 1 to 3 stay with their rows throughout.
    table.ReSetRowsCols(3, 1);
    EXPECT_EQ(Dump(table), "|1\n1|b\n2|c\n3|a");
    EXPECT_EQ(table.GetAlignment(1), CXTable::kRight);

    // A change of the row count alone rebuilds every row.
    table.ReSetRowsCols(2, 1);
    EXPECT_EQ(Dump(table), "|Col_1\n|\n|");
    EXPECT_EQ(table.GetAlignment(1), CXTable::kLeft);
}

TEST(TableNames, RowAndColumnNames) {
    CXTable table(3, 3);
    table.AdjustRowNames(CXTable::kHidden);
    table.Align(2, CXTable::kRight);
    // Two names for three rows and columns: the third keeps its natural name "3". Setting row
    // names also shows column 0 again, while the alignment of column 2 is left alone.
    CXStringVector names(2);
    names[1] = "a";
    names[2] = "b";
    table.SetRowNames(names);
    table.SetColNames(names);
    EXPECT_EQ(Dump(table), "|a|b|3\na|||\nb|||\n3|||");
    EXPECT_EQ(table.GetAlignment(0), CXTable::kLeft);
    EXPECT_EQ(table.GetAlignment(2), CXTable::kRight);

    // Surplus names are ignored: of the five, the first three are used and "n3" ends in the last
    // column.
    CXStringVector many(5);
    for (int i = 1; i <= 5; ++i)
        many[i] = CXString("n") + CXString(std::to_string(i).c_str());
    table.SetColNames(many);
    EXPECT_STREQ(table.GetColNameAt(3).GetPChar(), "n3");

    // Natural names follow the presentation order: the row shown first is named 1.
    table.AscSortBy(0);
    table.DecSortBy(0);
    EXPECT_STREQ(table.GetRowNameAt(1).GetPChar(), "b");
    table.AdjustRowNames(CXTable::kHidden);
    table.SetNaturalRowNames();
    table.SetNaturalColNames();
    EXPECT_EQ(table.GetAlignment(0), CXTable::kLeft);
    EXPECT_EQ(Dump(table), "|1|2|3\n1|||\n2|||\n3|||");
    table.ReSetRowsCols(3, 3);
    EXPECT_EQ(Dump(table), "|1|2|3\n2|||\n1|||\n3|||");
}

TEST(TableFill, IntegerAndFormattedColumns) {
    CXTable table(3, 2);
    table(3, 1) = "old";
    // A vector shorter than the column empties the remaining cells, so "old" disappears; in a
    // longer one the values beyond the last row are dropped, here the 4.
    table.SetVectorAt(1, Vector<int>({7, -12}));
    table.SetVectorAt(2, Vector<double>({0.5, 2, 3, 4}), "%.2f");
    EXPECT_EQ(Dump(table), "|1|2\n1|7|0.50\n2|-12|2.00\n3||3.00");
    EXPECT_EQ(table.GetAlignment(1), CXTable::kLeft);
}

TEST(TableFill, OneFixedPointWidthPerColumn) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> values;
        int precision;
        std::vector<const char*> expected;
    };
    // The width is that of the longest number plus one place in front, which a minus sign may
    // take: 14 gives width 3, 14.000 gives 7. Decimals appear for the whole column as soon as one
    // value needs them, so 14 beside 2.5 becomes 14.000.
    const std::vector<Case> cases = {
        {{2, 14, 7}, 3, {"  2", " 14", "  7"}},
        {{2.5, 14}, 3, {"  2.500", " 14.000"}},
        {{0.25, -0.5}, 2, {" 0.25", "-0.50"}},
        {{1000, 3}, 1, {" 1000", "    3"}},
        // Whole at the precision means a fraction below half its last decimal.
        {{2.0004}, 3, {" 2"}},
        {{2.9999}, 3, {" 3.000"}},
        // An infinite value takes no part in the width.
        {{inf, 2.5}, 1, {" inf", " 2.5"}},
    };
    for (const Case& c : cases) {
        // One row more than there are values, so the "old" text in the last row shows that
        // leftover cells are emptied.
        CXTable table(static_cast<int>(c.expected.size()) + 1, 1);
        table(table.GetRows(), 1) = "old";
        table.SetVectorAt(1, Vector<double>(c.values), c.precision);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_STREQ(table(static_cast<int>(i) + 1, 1).GetPChar(), c.expected[i])
                << "value " << c.values[i] << " precision " << c.precision;
        EXPECT_EQ(table(table.GetRows(), 1).GetLength(), 0);
        EXPECT_EQ(table.GetAlignment(1), CXTable::kCentre);
    }
}

TEST(TableSort, ByTheTextOfAColumn) {
    CXTable table(3, 2);
    table(1, 2) = "10";
    table(2, 2) = "9";
    table(3, 2) = "100";
    table.AdjustRowNames(CXTable::kHidden);
    table.Align(1, CXTable::kHidden);
    table.SetColNameFlag(0);

    // Cells compare as text and not as numbers, so "10" comes before "100" and both before "9".
    // The row names move with their rows: the second row shown is the one named 3.
    table.AscSortBy(2);
    EXPECT_EQ(Written(table), "10 \r\n100\r\n9  \r\n");
    EXPECT_STREQ(table.GetRowNameAt(1).GetPChar(), "1");
    EXPECT_STREQ(table.GetRowNameAt(2).GetPChar(), "3");
    EXPECT_STREQ(table[3][2].GetPChar(), "9");

    table.DecSortBy(2);
    EXPECT_EQ(Written(table), "9  \r\n100\r\n10 \r\n");
    table.DecSortBy(0);
    EXPECT_STREQ(table.GetRowNameAt(1).GetPChar(), "3");
}

TEST(TableSort, LongColumnSortsLikeTheStandardSort) {
    const int n = 200;
    CXTable table(n, 1);
    std::vector<std::string> texts;
    for (int i = 1; i <= n; ++i) {
        // The remainders repeat after 113 rows, so the 200 rows contain equal texts. Only the
        // texts are compared below, so the order among equal rows is left open.
        texts.push_back(std::to_string((i * 7919) % 113));
        table(i, 1) = texts.back().c_str();
    }
    table.AscSortBy(1);
    std::sort(texts.begin(), texts.end());
    for (int i = 1; i <= n; ++i)
        ASSERT_STREQ(table(i, 1).GetPChar(), texts[i - 1].c_str()) << "position " << i;
}

TEST(TableCopy, CopiesAreDeepAndComplete) {
    CXTable table = ThreeColumns();
    table.ReSetRowsCols(3, 2);
    table(1, 1) = "b";
    table(2, 1) = "c";
    table(3, 1) = "a";
    table.AscSortBy(1);
    table.SetLatexTable();
    table.SetColNameFlag(0);
    // Writing once before taking the reference text settles which columns are hidden; otherwise a
    // later write could differ from the first for that reason alone.
    Written(table); // hides the empty columns
    const std::string original = Written(table);

    CXTable copy(table);
    EXPECT_EQ(Written(copy), original);
    copy(1, 1) = "changed";
    EXPECT_EQ(Written(table), original);

    // The target starts with another shape, so the assignment must replace its counts as well as
    // its cells.
    CXTable assigned(7, 9);
    assigned = table;
    EXPECT_EQ(assigned.GetRows(), 3);
    EXPECT_EQ(assigned.GetCols(), 2);
    EXPECT_EQ(Written(assigned), original);
    EXPECT_EQ(assigned.GetColNameFlag(), 0);

    CXTable& self = assigned;
    // Self-assignment must keep the content; releasing the old cells before copying would lose
    // them.
    assigned = self;
    EXPECT_EQ(Written(assigned), original);
}
