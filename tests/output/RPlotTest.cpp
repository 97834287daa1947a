// Tests of the R plot scripts that CXTable writes for its rows and columns: the vector layout,
// the names, the bounds, the multi-series colours, symbols and legend, and, when R is installed,
// that R parses the script.
#include "XTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {
//            c 1   c2     c3
// gene 1       1    2      3
// log(ratio) A 0.5  1.50  -2
// s3          10   20     30
// s4          -7    4      5
CXTable Fixture() {
    CXTable table(4, 3);
    // Spaces and parentheses in these names are there to be dropped: the expected scripts turn
    // "gene 1" into gene1 and "log(ratio) A" into logratioA, which then serve as parts of R
    // variable names.
    const char* rowNames[] = {"gene 1", "log(ratio) A", "s3", "s4"};
    const char* colNames[] = {"c 1", "c2", "c3"};
    // Cells are held as text. "1.50" has a trailing zero on purpose, to show where a script copies
    // the cell (1.50) and where it prints a computed number (1.5).
    const char* cells[4][3] = {
        {"1", "2", "3"}, {"0.5", "1.50", "-2"}, {"10", "20", "30"}, {"-7", "4", "5"}};
    // The table counts rows and columns from 1 and the C arrays from 0, hence the - 1 on each
    // array index.
    for (int i = 1; i <= 4; ++i) {
        table.GetRowNameAt(i) = rowNames[i - 1];
        for (int j = 1; j <= 3; ++j)
            table(i, j) = cells[i - 1][j - 1];
    }
    for (int j = 1; j <= 3; ++j)
        table.GetColNameAt(j) = colNames[j - 1];
    return table;
}

using Script = std::function<void(const CXTable&, std::ostream&)>;

// Runs one plot call against a string stream, so that a whole script can be compared byte for
// byte, line ends included.
std::string ScriptOf(const CXTable& table, const Script& script) {
    std::ostringstream os;
    script(table, os);
    return os.str();
}

// Builds the list of y rows or columns for the vector forms of the plot calls. CXVector is filled
// from index 1, so i starts there and moves on after each value.
CXVector<int> Lines(std::initializer_list<int> ys) {
    CXVector<int> v(static_cast<int>(ys.size()));
    int i = 1;
    for (const int y : ys)
        v.GetAt(i++) = y;
    return v;
}

// Replaces every occurrence of from, which must not be empty or the loop would never end. The
// search resumes behind the inserted text because to may itself contain from: the LaTeX line end
// does contain "\r\n", and searching from the same place again would match it forever.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Script for row 1 as x and rows 3 and 4 as y. Row 3 spans 10 to 30 and row 4 spans -7 to 5, so
// yBounds is -7 to 30. The legend sits at the lower x bound and the upper y bound, (1, 30).
// Colours count up from 2 and symbols from 16, one step for each series.
const char* const kTwoSeries =
    " xgene1Bounds <- c( 1, 3 ) \r\n"
    " yBounds <- c( -7, 30 ) \r\n"
    "\r\n"
    " plot( xgene1Bounds, yBounds, xlab=\"gene1\", ylab=\"yName\", \r\n"
    "  xlim=xgene1Bounds, ylim=yBounds, log=\"\" ) \r\n"
    "\r\n"
    " xgene1 <- c( 1, 2, 3 ) \r\n"
    " ys3 <- c( 10, 20, 30 ) \r\n"
    " ys4 <- c( -7, 4, 5 ) \r\n"
    " lines( xgene1, ys3, type=\"l\", col=2, lwd=2 )\r\n"
    " points( xgene1, ys3, pch=16, mkh=0, col=2, cex=0.7 )\r\n"
    "\r\n"
    " lines( xgene1, ys4, type=\"l\", col=3, lwd=2 )\r\n"
    " points( xgene1, ys4, pch=17, mkh=0, col=3, cex=0.7 )\r\n"
    "\r\n"
    " legend( 1, 30, c(\"ys3\", \"ys4\"), col=c(2, 3), marks=c(16, 17) )\r\n"
    "\r\n";
} // namespace

// The y bounds come from 0.5, 1.50 and -2 compared as numbers: the smallest is the last cell, and
// the largest is printed as 1.5, not as the cell's text. The caller's "col=4" goes in as the last
// argument of plot.
TEST(RPlot, OneSeriesFrameOnRows) {
    const std::string expected =
        " xgene1Bounds <- c( 1, 3 ) \r\n"
        " ylogratioABounds <- c( -2, 1.5 ) \r\n"
        "\r\n"
        " plot( xgene1Bounds, ylogratioABounds, xlab=\"gene1\", ylab=\"logratioA\", \r\n"
        "  xlim=xgene1Bounds, ylim=ylogratioABounds, col=4 ) \r\n"
        "\r\n";
    EXPECT_EQ(ScriptOf(Fixture(),
                       [](const CXTable& t, std::ostream& os) { t.PlotOnRows(os, 1, 2, "col=4"); }),
              expected);
}

// Column 1 holds 1, 0.5, 10, -7 and column 3 holds 3, -2, 30, 5, which gives the two bounds. The
// comma before the caller's options is written even when they are empty, so the call ends in ",
// )".
TEST(RPlot, OneSeriesFrameOnColsHasNoSpaceAfterPlot) {
    const std::string expected = " xc1Bounds <- c( -7, 10 ) \r\n"
                                 " yc3Bounds <- c( -2, 30 ) \r\n"
                                 "\r\n"
                                 " plot(xc1Bounds, yc3Bounds, xlab=\"c1\", ylab=\"c3\", \r\n"
                                 "  xlim=xc1Bounds, ylim=yc3Bounds,  ) \r\n"
                                 "\r\n";
    EXPECT_EQ(
        ScriptOf(Fixture(), [](const CXTable& t, std::ostream& os) { t.PlotOnCols(os, 1, 3, ""); }),
        expected);
}

// The y range covers every series: here the minimum is the first value of the second one.
TEST(RPlot, SeveralSeriesGetTheirColoursSymbolsAndLegend) {
    EXPECT_EQ(ScriptOf(Fixture(), [](const CXTable& t,
                                     std::ostream& os) { t.PlotOnRows(os, 1, 3, 4, "log=\"\""); }),
              kTwoSeries);
}

// Column 1 is plotted twice, as first and third series. A repeated column is not merged: its
// vector is written again with the same values, and it gets a colour, a symbol and a legend entry
// of its own. The x values stay in row order, 3, -2, 30, 5, unsorted.
TEST(RPlot, SeveralSeriesOnCols) {
    const std::string expected =
        " xc3Bounds <- c( -2, 30 ) \r\n"
        " yBounds <- c( -7, 20 ) \r\n"
        "\r\n"
        " plot( xc3Bounds, yBounds, xlab=\"c3\", ylab=\"yName\", \r\n"
        "  xlim=xc3Bounds, ylim=yBounds,  ) \r\n"
        "\r\n"
        " xc3 <- c( 3, -2, 30, 5 ) \r\n"
        " yc1 <- c( 1, 0.5, 10, -7 ) \r\n"
        " yc2 <- c( 2, 1.50, 20, 4 ) \r\n"
        " yc1 <- c( 1, 0.5, 10, -7 ) \r\n"
        " lines( xc3, yc1, type=\"l\", col=2, lwd=2 )\r\n"
        " points( xc3, yc1, pch=16, mkh=0, col=2, cex=0.7 )\r\n"
        "\r\n"
        " lines( xc3, yc2, type=\"l\", col=3, lwd=2 )\r\n"
        " points( xc3, yc2, pch=17, mkh=0, col=3, cex=0.7 )\r\n"
        "\r\n"
        " lines( xc3, yc1, type=\"l\", col=4, lwd=2 )\r\n"
        " points( xc3, yc1, pch=18, mkh=0, col=4, cex=0.7 )\r\n"
        "\r\n"
        " legend( -2, 20, c(\"yc1\", \"yc2\", \"yc1\"), col=c(2, 3, 4), marks=c(16, 17, 18) )\r\n"
        "\r\n";
    // The first number is the x column, 3; the numbers after it are the y columns in drawing
    // order, 1, 2, 1.
    EXPECT_EQ(ScriptOf(Fixture(), [](const CXTable& t,
                                     std::ostream& os) { t.PlotOnCols(os, 3, 1, 2, 1, ""); }),
              expected);
}

// The overloads that take two, three or four y numbers must write the same text as the one that
// takes a CXVector, so the vector form serves here as the expected value.
TEST(RPlot, FixedCountFormsEqualTheVectorForm) {
    const CXTable table = Fixture();
    const auto vectorForm = [&](bool rows, std::initializer_list<int> ys) {
        return ScriptOf(table, [&](const CXTable& t, std::ostream& os) {
            rows ? t.PlotOnRows(os, 2, Lines(ys), "s") : t.PlotOnCols(os, 2, Lines(ys), "s");
        });
    };
    EXPECT_EQ(
        ScriptOf(table, [](const CXTable& t, std::ostream& os) { t.PlotOnRows(os, 2, 1, 3, "s"); }),
        vectorForm(true, {1, 3}));
    EXPECT_EQ(ScriptOf(table, [](const CXTable& t,
                                 std::ostream& os) { t.PlotOnRows(os, 2, 1, 3, 4, "s"); }),
              vectorForm(true, {1, 3, 4}));
    // Descending numbers show that the order of the arguments is kept: a form that sorted them
    // would hand the colours and symbols to other series.
    EXPECT_EQ(ScriptOf(table, [](const CXTable& t,
                                 std::ostream& os) { t.PlotOnRows(os, 2, 4, 3, 2, 1, "s"); }),
              vectorForm(true, {4, 3, 2, 1}));
    EXPECT_EQ(
        ScriptOf(table, [](const CXTable& t, std::ostream& os) { t.PlotOnCols(os, 2, 1, 3, "s"); }),
        vectorForm(false, {1, 3}));
    EXPECT_EQ(ScriptOf(table, [](const CXTable& t,
                                 std::ostream& os) { t.PlotOnCols(os, 2, 3, 1, 2, "s"); }),
              vectorForm(false, {3, 1, 2}));
}

// Vectors copy the text of the cells, so 1.50 stays 1.50 here. Points and lines put a comma before
// the caller's options, while hist adds none, which is why the histogram case passes ", breaks=2"
// with its own comma.
TEST(RPlot, PointsLinesAndHistogramsWriteCellsUnchanged) {
    struct Case {
        const char* what;
        Script script;
        const char* expected;
    };
    const Case cases[] = {
        {"points on rows",
         [](const CXTable& t, std::ostream& os) { t.PointsOnRows(os, 2, 3, "pch=3"); },
         " xlogratioA <- c( 0.5, 1.50, -2 ) \r\n"
         " ys3 <- c( 10, 20, 30 ) \r\n"
         " points( xlogratioA, ys3, pch=3 ) \r\n\r\n"},
        {"lines on cols",
         [](const CXTable& t, std::ostream& os) { t.LinesOnCols(os, 2, 3, "lty=2"); },
         " xc2 <- c( 2, 1.50, 20, 4 ) \r\n"
         " yc3 <- c( 3, -2, 30, 5 ) \r\n"
         " lines( xc2, yc3, lty=2 ) \r\n\r\n"},
        {"points on cols", [](const CXTable& t, std::ostream& os) { t.PointsOnCols(os, 1, 1, ""); },
         " xc1 <- c( 1, 0.5, 10, -7 ) \r\n"
         " yc1 <- c( 1, 0.5, 10, -7 ) \r\n"
         " points( xc1, yc1,  ) \r\n\r\n"},
        {"lines on rows", [](const CXTable& t, std::ostream& os) { t.LinesOnRows(os, 4, 1, ""); },
         " xs4 <- c( -7, 4, 5 ) \r\n"
         " ygene1 <- c( 1, 2, 3 ) \r\n"
         " lines( xs4, ygene1,  ) \r\n\r\n"},
        {"histogram on row",
         [](const CXTable& t, std::ostream& os) { t.HistogramOnRow(os, 1, ", breaks=2"); },
         " xgene1 <- c( 1, 2, 3 ) \r\n"
         " hist( xgene1 , breaks=2 ) \r\n\r\n"},
        {"histogram on col",
         [](const CXTable& t, std::ostream& os) { t.HistogramOnCol(os, 2, ""); },
         " xc2 <- c( 2, 1.50, 20, 4 ) \r\n"
         " hist( xc2  ) \r\n\r\n"},
    };
    const CXTable table = Fixture();
    for (const Case& c : cases)
        EXPECT_EQ(ScriptOf(table, c.script), c.expected) << c.what;
}

// The break comes after the comma of a fifth value and only when another value follows: 5 values
// stay on one line, 6 break once, and 12 break after the 5th and the 10th.
TEST(RPlot, VectorsBreakTheLineAfterEveryFifthValue) {
    struct Case {
        int n;
        const char* vector;
    };
    const Case cases[] = {
        {1, " x1 <- c( 1 ) \r\n"},
        {5, " x1 <- c( 1, 2, 3, 4, 5 ) \r\n"},
        {6, " x1 <- c( 1, 2, 3, 4, 5,         \r\n6 ) \r\n"},
        {12, " x1 <- c( 1, 2, 3, 4, 5,         \r\n6, 7, 8, 9, 10,         \r\n11, 12 ) \r\n"},
    };
    for (const Case& c : cases) {
        // One row of n cells holding 1 to n. No row name is set, and the vector is expected to be
        // called x1.
        CXTable table(1, c.n);
        for (int j = 1; j <= c.n; ++j)
            table(1, j).Format(j, "%d");
        // A histogram script has a single vector followed by one fixed line, so the layout of the
        // vector can be checked by itself.
        const std::string script = ScriptOf(
            table, [](const CXTable& t, std::ostream& os) { t.HistogramOnRow(os, 1, ""); });
        EXPECT_EQ(script, std::string(c.vector) + " hist( x1  ) \r\n\r\n") << c.n << " values";
    }
}

TEST(RPlot, EmptyTableWritesNothing) {
    const Script scripts[] = {
        [](const CXTable& t, std::ostream& os) { t.PlotOnRows(os, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.PlotOnCols(os, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.PlotOnRows(os, 1, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.PlotOnCols(os, 1, 1, 1, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.PointsOnRows(os, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.PointsOnCols(os, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.LinesOnRows(os, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.LinesOnCols(os, 1, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.HistogramOnRow(os, 1, "s"); },
        [](const CXTable& t, std::ostream& os) { t.HistogramOnCol(os, 1, "s"); },
    };
    const CXTable noRows(0, 3);
    const CXTable noCols(3, 0);
    for (const Script& script : scripts) {
        EXPECT_EQ(ScriptOf(noRows, script), "");
        EXPECT_EQ(ScriptOf(noCols, script), "");
    }
}

// The same expected text serves three line ends. It includes the break inside the plot call and
// the blank lines, so a line end written as a fixed "\r\n" in any of these places would show as a
// difference.
TEST(RPlot, EveryLineEndIsTheTablesEndLineWord) {
    CXTable table = Fixture();
    table.SetEndLineWord("\n");
    EXPECT_EQ(ScriptOf(table, [](const CXTable& t,
                                 std::ostream& os) { t.PlotOnRows(os, 1, 3, 4, "log=\"\""); }),
              Replaced(kTwoSeries, "\r\n", "\n"));
    // Switching to LaTeX takes the place of the "\n" set above: each line now ends in a space, two
    // backslashes, a space, \hline and "\r\n".
    table.SetLatexTable();
    EXPECT_EQ(ScriptOf(table, [](const CXTable& t,
                                 std::ostream& os) { t.PlotOnRows(os, 1, 3, 4, "log=\"\""); }),
              Replaced(kTwoSeries, "\r\n", " \\\\ \\hline\r\n"));
}

// R is an optional tool here: without Rscript on the path the test is skipped.
TEST(RPlot, RParsesTheScript) {
    // Only the exit status of the shell's lookup counts, so its output is thrown away.
    if (std::system("command -v Rscript > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Rscript is not installed";

    const CXTable table = Fixture();
    // The process id in the name keeps test runs going on at the same time from sharing a script
    // file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("orvanel_rplot_" + std::to_string(getpid()) + ".R");
    {
        // The inner block closes the stream, and so flushes the script to disk, before Rscript
        // opens it. Binary mode keeps the "\r\n" line ends as written.
        std::ofstream os(file, std::ios::binary);
        // All calls append to one script, so one R start checks them together, with empty and
        // filled options, on rows and on columns.
        table.PlotOnRows(os, 1, 2, "");
        table.PointsOnRows(os, 1, 2, "pch=3");
        table.LinesOnRows(os, 1, 2, "");
        table.PlotOnCols(os, 1, 3, "");
        table.PlotOnRows(os, 1, 2, 3, 4, "");
        table.PlotOnCols(os, 3, 1, 2, "log=\"\"");
        table.HistogramOnCol(os, 2, ", breaks=3");
        table.HistogramOnRow(os, 3, "");
    }
    // The single quotes are for the shell and the double quotes inside them for R's string. parse
    // only reads the syntax and runs nothing, so no plot is drawn; a syntax error makes Rscript
    // end with a nonzero status.
    const std::string command =
        "Rscript -e 'invisible(parse(file=\"" + file.string() + "\"))' > /dev/null 2>&1";
    // The status is kept so that the script can be removed before the check, whatever the outcome.
    const int status = std::system(command.c_str());
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0) << "R could not parse the script";
}
