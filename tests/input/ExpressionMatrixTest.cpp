// Expression matrices: quirky files each read to the data set of a hand-made data file, the
// refusals name the line, column or sample, and the round trip through a written data file.
#include "XExpressionMatrix.h"

#include "XException.h"
#include "XSampleGroups.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Format = CXExpressionMatrix::Format;

// Several cases append a line such as "X1,other\n" or "S5,trt\n" to this sheet, so it has to keep
// its final line feed.
const std::string kSheet = "sample,group\nS1,ctrl\nS2,ctrl\nS3,trt\nS4,trt\n";

CXSampleGroups Sheet(const std::string& text) {
    std::istringstream in(text);
    // A single tab anywhere in the text makes the whole sheet tab-separated, so a comma sheet
    // passed here must not hold a tab, not even inside a field.
    return CXSampleGroups::ReadSheet(in, text.find('\t') != std::string::npos ? '\t' : ',');
}

// A class file carries no sample names: its labels go to the matrix's sample columns by position.
// Under the header S1 S3 S2 S4, the labels "ctrl trt ctrl trt" put S1 and S2 in ctrl.
CXSampleGroups ClassFile(const std::string& text) {
    std::istringstream in(text);
    return CXSampleGroups::ReadClassFile(in);
}

// With an empty gene name no gene column is asked for, and the cases then expect the first column
// to name the genes. With drop false a missing value refuses the whole matrix; with true it costs
// only that gene.
CXMatrixOptions Options(const std::string& gene = "", bool drop = false) {
    CXMatrixOptions options;
    options.groupA = "ctrl";
    options.groupB = "trt";
    options.geneColumn = gene;
    options.dropMissing = drop;
    return options;
}

// Groups after ctrl and trt, and the arrays ordered by the sheet's blocks.
CXMatrixOptions GroupOptions(std::vector<std::string> more, bool byBlock) {
    // Starting from Options() keeps ctrl as group A and trt as group B, so the further groups can
    // only come after them.
    CXMatrixOptions options = Options();
    options.moreGroups = std::move(more);
    options.byBlock = byBlock;
    return options;
}

// S1 and S4 form pair p2, S2 and S3 pair p1.
const std::string kPairSheet = "sample,group,pair\nS1,ctrl,p2\nS2,ctrl,p1\nS3,trt,p1\nS4,trt,p2\n";

// The text comes from memory without a file name, so each case has to state its format; choosing
// one from a name and content is tested separately at the end.
CXExpressionMatrix ReadMatrix(const std::string& text, Format format, const CXSampleGroups& groups,
                              const CXMatrixOptions& options) {
    std::istringstream in(text);
    return CXExpressionMatrix::Read(in, format, groups, options);
}

CXMicroArray ReadMarr(const std::string& text) {
    // The empty shape is a placeholder: the stream operator takes counts, names and values from
    // the text. Expected data thus comes in through CXMicroArray's own text form, not through
    // CXExpressionMatrix::Read.
    CXMicroArray data(0, 0, 0);
    std::istringstream in(text);
    in >> data;
    return data;
}

// Names, group names and sizes, and every value bit for bit.
void ExpectSameDataSet(const CXMicroArray& a, const CXMicroArray& b) {
    // The shape checks are fatal because the loops below index b with a's counts, and a smaller b
    // would be read out of range. A fatal failure leaves only this helper; the calling test goes
    // on with its next case.
    ASSERT_EQ(a.GetGenes(), b.GetGenes());
    ASSERT_EQ(a.GetSlides_A(), b.GetSlides_A());
    ASSERT_EQ(a.GetSlides_B(), b.GetSlides_B());
    EXPECT_STREQ(a.GetName_A().GetPChar(), b.GetName_A().GetPChar());
    EXPECT_STREQ(a.GetName_B().GetPChar(), b.GetName_B().GetPChar());
    for (int g = 1; g <= a.GetGenes(); ++g) {
        EXPECT_STREQ(a.GetGeneNameAt(g).GetPChar(), b.GetGeneNameAt(g).GetPChar()) << g;
        // Slides run from 1 through group A and on into group B. Further groups are counted with
        // B: a header "2 3 ctrl trt" gives slides 1 to 5, the last being the array of the third
        // group.
        for (int s = 1; s <= a.GetSlides(); ++s) {
            const double x = a.Expression(g, s);
            const double y = b.Expression(g, s);
            // Comparing bytes tells -0 from 0, which == would call equal. The case that reads "-0"
            // depends on this.
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << "gene " << g << " slide " << s;
        }
    }
}

// Each case pairs a matrix, its grouping and options with the data file text that must give the
// same data set.
struct QuirkCase {
    const char* what;
    Format format;
    std::string matrix;
    std::string groups; // a sample sheet, or a class file when it begins with a digit
    CXMatrixOptions options;
    std::string marr;
};

// Two arrays of ctrl, then two of trt. All eight values differ, so a swapped row or column shows
// up in the comparison.
const std::string kPlainMarr = "2 2 ctrl trt\ng1 1 2 3 4\ng2 5 6 7 8.5\n";

// Within a group the arrays keep the matrix's column order, not the sheet's. For the header
// S3,S1,S4,S2 and the row 3,1,4,2, ctrl takes S1 and S2 and trt takes S3 and S4, giving 1 2 3 4,
// although the sheet lists S4 before S3.
std::vector<QuirkCase> QuirkCases() {
    // Separators inside a gene name become underscores one by one, so the comma and space after "g
    // 1" give two. In the pair case ctrl's columns S1 and S2 set the block order p2, p1; trt then
    // follows with S4 (p2) before S3 (p1), which turns 1 2 3 4 into 1 2 4 3.
    return {
        {"plain CSV", Format::Csv, "gene,S1,S2,S3,S4\ng1,1,2,3,4\ng2,5,6,7,8.5\n", kSheet,
         Options(), kPlainMarr},
        {"R write.csv: quoted names, blank first header cell", Format::Csv,
         "\"\",\"S1\",\"S2\",\"S3\",\"S4\"\n\"g1\",1,2,3,4\n\"g2\",5,6,7,8.5\n", kSheet, Options(),
         kPlainMarr},
        {"R write.table: header one field short", Format::Tsv,
         "S1\tS2\tS3\tS4\ng1\t1\t2\t3\t4\ng2\t5\t6\t7\t8.5\n", kSheet, Options(), kPlainMarr},
        {"byte-order mark and CR LF", Format::Csv,
         "\xEF\xBB\xBFgene,S1,S2,S3,S4\r\ng1,1,2,3,4\r\ng2,5,6,7,8.5\r\n",
         "\xEF\xBB\xBFsample,group\r\nS1,ctrl\r\nS2,ctrl\r\nS3,trt\r\nS4,trt\r\n", Options(),
         kPlainMarr},
        {"embedded commas, quotes, spaces and a line feed in names", Format::Csv,
         "gene,S1,S2,S3,S4\n\"g 1, \"\"a\"\"\",1,2,3,4\n\"g\n2\",5,6,7,8.5\n", kSheet, Options(),
         "2 2 ctrl trt\ng_1__\"a\" 1 2 3 4\ng_2 5 6 7 8.5\n"},
        {"samples in any order, groups interleaved", Format::Csv,
         "gene,S3,S1,S4,S2\ng1,3,1,4,2\ng2,7,5,8.5,6\n",
         "sample,group\nS4,trt\nS2,ctrl\nS3,trt\nS1,ctrl\n", Options(), kPlainMarr},
        {"annotation columns and a chosen gene column", Format::Csv,
         "probe,symbol,S1,S2,desc,S3,S4\np1,g1,1,2,kinase,3,4\np2,g2,5,6,,7,8.5\n", kSheet,
         Options("symbol"), kPlainMarr},
        {"a third group left out", Format::Tsv,
         "gene\tS1\tX1\tS2\tS3\tS4\ng1\t1\t9\t2\t3\t4\ng2\t5\t9\t6\t7\t8.5\n",
         kSheet + "X1,other\n", Options(), kPlainMarr},
        {"group order as the job names it", Format::Csv,
         "gene,S1,S2,S3,S4\ng1,3,4,1,2\ng2,7,8.5,5,6\n",
         "sample,group\nS1,trt\nS2,trt\nS3,ctrl\nS4,ctrl\n", Options(), kPlainMarr},
        {"missing values dropped", Format::Csv,
         "gene,S1,S2,S3,S4\ng1,1,2,3,4\nbad,NA,1,1,1\nbad2,1,,1,1\ng2,5,6,7,8.5\nbad3,1,1,NaN,1\n",
         kSheet, Options("", true), kPlainMarr},
        {"blank lines and spaces around fields", Format::Csv,
         "gene, S1, S2, S3, S4\n\ng1, 1, 2, 3, 4\n\ng2, 5, 6, 7, 8.5\n\n", kSheet, Options(),
         kPlainMarr},
        {"GCT with a CLS file of numbers", Format::Gct,
         "#1.2\n2\t4\nName\tDescription\tS1\tS2\tS3\tS4\ng1\tna\t1\t2\t3\t4\ng2\tna\t5\t6\t7\t8."
         "5\n",
         "4 2 1\n# ctrl trt\n0 0 1 1\n", Options(), kPlainMarr},
        {"GCT with a CLS file of names out of order", Format::Gct,
         "#1.2\r\n2\t4\r\nName\tDescription\tS1\tS3\tS2\tS4\r\ng1\tx\t1\t3\t2\t4\r\n"
         "g2\tx\t5\t7\t6\t8.5\r\n",
         "4 2 1\n# trt ctrl\nctrl trt ctrl trt\n", Options(), kPlainMarr},
        {"a third group named by the job follows group B", Format::Csv,
         "gene,X1,S1,S2,S3,S4\ng1,9,1,2,3,4\ng2,9.5,5,6,7,8.5\n", kSheet + "X1,other\n",
         GroupOptions({"other"}, false), "2 3 ctrl trt\ng1 1 2 3 4 9\ng2 5 6 7 8.5 9.5\n"},
        {"arrays ordered by the pair column, group A's order of pairs first", Format::Csv,
         "gene,S1,S2,S3,S4\ng1,1,2,3,4\ng2,5,6,7,8.5\n", kPairSheet, GroupOptions({}, true),
         "2 2 ctrl trt\ng1 1 2 4 3\ng2 5 6 8.5 7\n"},
        {"an incomplete block column means nothing to a design without blocks", Format::Csv,
         "gene,S1,S2,S3,S4\ng1,1,2,3,4\ng2,5,6,7,8.5\n",
         "sample,group,block\nS1,ctrl,\nS2,ctrl,b1\nS3,trt\nS4,trt,b1\n", Options(), kPlainMarr},
        {"a pair column without a paired design keeps the column order", Format::Csv,
         "gene,S1,S2,S3,S4\ng1,1,2,3,4\ng2,5,6,7,8.5\n", kPairSheet, Options(), kPlainMarr},
        {"numbers as atof reads them", Format::Csv,
         "gene,S1,S2,S3,S4\ng1,+1,2e0,0.3,1e-310\ng2,-0,6.000000000000000000001,7,8.5\n", kSheet,
         Options(), "2 2 ctrl trt\ng1 +1 2e0 0.3 1e-310\ng2 -0 6.000000000000000000001 7 8.5\n"},
    };
}

TEST(ExpressionMatrix, QuirkyFilesReadToTheDataSetOfAHandMadeDataFile) {
    for (const QuirkCase& c : QuirkCases()) {
        // The helper's failure lines are the same for every case, so the trace is what tells which
        // case failed.
        SCOPED_TRACE(c.what);
        // The cast matters for the sheet that begins with a byte-order mark: where char is signed,
        // \xEF is negative, and std::isdigit is undefined for such a value.
        const CXSampleGroups groups = std::isdigit(static_cast<unsigned char>(c.groups[0]))
                                          ? ClassFile(c.groups)
                                          : Sheet(c.groups);
        const CXExpressionMatrix matrix = ReadMatrix(c.matrix, c.format, groups, c.options);
        ExpectSameDataSet(matrix.DataSet(), ReadMarr(c.marr));
    }
}

// One matrix mixes both groups, a sample of a third group, two annotation columns and a gene with
// a missing value, so that each kind of omission must be recorded in its own place.
TEST(ExpressionMatrix, TheUseOfSamplesAndColumnsIsKept) {
    const CXExpressionMatrix matrix =
        ReadMatrix("probe,symbol,S3,S1,X1,desc,S2,S4\np1,g1,3,1,0,a,2,4\np2,g2,7,5,0,b,NA,8\n",
                   Format::Csv, Sheet(kSheet + "X1,other\n"), Options("symbol", true));
    const CXSampleUse& use = matrix.Use();
    EXPECT_EQ(use.groupA, (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(use.groupB, (std::vector<std::string>{"S3", "S4"}));
    // X1 is a sample of the sheet whose group the options don't name, so it counts as a left-out
    // sample and not as a left-out column.
    EXPECT_EQ(use.leftOut, (std::vector<std::string>{"X1"}));
    // Text columns unknown to the sheet are listed here, without the chosen gene column symbol. A
    // column of numbers unknown to the sheet is refused instead, as the S5 case below expects.
    EXPECT_EQ(use.columnsLeftOut, (std::vector<std::string>{"probe", "desc"}));
    EXPECT_EQ(use.droppedGenes, 1);
    // Of the two gene lines, p2 has NA under S2 and is dropped, which leaves one.
    EXPECT_EQ(matrix.Genes(), 1);
}

struct RefusalCase {
    const char* what;
    Format format;
    std::string matrix;
    std::string groups;
    CXMatrixOptions options;
    // The whole text is compared, including the class name in front, so a case also fixes which
    // class refuses the input.
    std::string message;
};

TEST(ExpressionMatrix, RefusalsNameTheLineColumnOrSample) {
    const std::string head = "gene,S1,S2,S3,S4\n";
    // Dropping covers missing values only: "1.5x" is refused even with it on. Some block cases
    // hold two faults and so fix which is reported first. With ctrl in b1 and b2 and trt in b1 and
    // b3, the lack of ctrl in b3 comes before the lack of trt in b2; with both trt arrays in b1,
    // the doubled array comes before b2's missing one.
    const std::vector<RefusalCase> cases = {
        {"missing value", Format::Csv, head + "g1,1,2,3,4\ng2,1,NA,3,4\n", kSheet, Options(),
         "CXExpressionMatrix::Missing value in line 3, column 3 (S2) (a job may drop such "
         "genes)."},
        {"empty value", Format::Csv, head + "g1,1,2,,4\n", kSheet, Options(),
         "CXExpressionMatrix::Missing value in line 2, column 4 (S3) (a job may drop such "
         "genes)."},
        {"not a number, even when dropping", Format::Csv, head + "g1,1,2,3,1.5x\n", kSheet,
         Options("", true), "CXExpressionMatrix::Not a number in line 2, column 5 (S4): 1.5x"},
        {"infinity", Format::Csv, head + "g1,1,2,3,inf\n", kSheet, Options(),
         "CXExpressionMatrix::Not a number in line 2, column 5 (S4): inf"},
        {"short line", Format::Csv, head + "g1,1,2,3,4\ng2,1,2,3\n", kSheet, Options(),
         "CXExpressionMatrix::Line 3 has 4 fields, the header 5."},
        {"sheet sample not in the matrix", Format::Csv, head + "g1,1,2,3,4\n", kSheet + "S5,trt\n",
         Options(), "CXGroupSelection::Sample S5 of the sample sheet is not in the matrix."},
        {"matrix sample not in the sheet", Format::Csv, "gene,S1,S2,S3,S4,S5\ng1,1,2,3,4,5\n",
         kSheet, Options(),
         "CXGroupSelection::Sample S5 of the matrix is not in the sample sheet (give it a group "
         "of its own there to leave it out)."},
        {"unknown group", Format::Csv, head + "g1,1,2,3,4\n",
         "sample,group\nS1,ctrl\nS2,ctrl\nS3,treated\nS4,treated\n", Options(),
         "CXGroupSelection::Group trt has no samples; the groups are ctrl, treated."},
        {"no such gene column", Format::Csv, head + "g1,1,2,3,4\n", kSheet, Options("symbol"),
         "CXGroupSelection::The matrix has no column symbol."},
        {"sample twice in the sheet", Format::Csv, head + "g1,1,2,3,4\n", kSheet + "S1,trt\n",
         Options(), "CXSampleGroups::Sample S1 is named twice in the sample sheet."},
        {"sample twice in the matrix", Format::Csv, "gene,S1,S2,S3,S4,S1\ng1,1,2,3,4,5\n", kSheet,
         Options(), "CXGroupSelection::Sample S1 is two columns of the matrix."},
        {"empty gene name", Format::Csv, head + ",1,2,3,4\n", kSheet, Options(),
         "CXExpressionMatrix::Line 2 has no gene name."},
        {"open quote", Format::Csv, head + "\"g1,1,2,3,4\n", kSheet, Options(),
         "CXDelimitedReader::A quoted field opened in line 2 is never closed."},
        {"no genes left", Format::Csv, head + "g1,NA,2,3,4\n", kSheet, Options("", true),
         "CXExpressionMatrix::Every gene has a missing value."},
        {"GCT gene count", Format::Gct,
         "#1.2\n3\t4\nName\tDescription\tS1\tS2\tS3\tS4\ng1\tx\t1\t2\t3\t4\n",
         "4 2 1\n# ctrl trt\n0 0 1 1\n", Options(),
         "CXExpressionMatrix::The GCT file announces 3 genes but has 1."},
        {"a block without an array of group A", Format::Csv, head + "g1,1,2,3,4\n",
         "sample,group,block\nS1,ctrl,b1\nS2,ctrl,b2\nS3,trt,b1\nS4,trt,b3\n",
         GroupOptions({}, true), "CXGroupSelection::Block b3 has no array of group ctrl."},
        {"a block without an array of group B", Format::Csv, "gene,S1,S2,S3,S4,S5\ng1,1,2,3,4,5\n",
         "sample,group,block\nS1,ctrl,b1\nS2,ctrl,b2\nS3,trt,b1\nS4,x,b2\nS5,x,b1\n",
         GroupOptions({"x"}, true), "CXGroupSelection::Block b2 has no array of group trt."},
        {"two arrays of a group in one block", Format::Csv, head + "g1,1,2,3,4\n",
         "sample,group,block\nS1,ctrl,b1\nS2,ctrl,b2\nS3,trt,b1\nS4,trt,b1\n",
         GroupOptions({}, true), "CXGroupSelection::Block b1 has two arrays of group trt."},
        {"a sample without its block", Format::Csv, head + "g1,1,2,3,4\n",
         "sample,group,subject\nS1,ctrl,b1\nS2,ctrl,\nS3,trt,b1\nS4,trt,b2\n",
         GroupOptions({}, true), "CXGroupSelection::Sample S2 of the sample sheet has no block."},
        {"a third group without samples", Format::Csv, head + "g1,1,2,3,4\n", kSheet,
         GroupOptions({"none"}, false),
         "CXGroupSelection::Group none has no samples; the groups are ctrl, trt."},
        {"a group named twice", Format::Csv, head + "g1,1,2,3,4\n", kSheet,
         GroupOptions({"ctrl"}, false), "CXGroupSelection::Name two different groups to compare."},
        {"CLS sample count", Format::Gct,
         "#1.2\n1\t4\nName\tDescription\tS1\tS2\tS3\tS4\ng1\tx\t1\t2\t3\t4\n",
         "3 2 1\n# ctrl trt\n0 0 1\n", Options(),
         "CXGroupSelection::The class file labels 3 samples, the matrix has 4."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading the groups belongs inside the try, because a sample named twice is already
        // refused there, before the matrix is looked at.
        try {
            const CXSampleGroups groups = std::isdigit(static_cast<unsigned char>(c.groups[0]))
                                              ? ClassFile(c.groups)
                                              : Sheet(c.groups);
            ReadMatrix(c.matrix, c.format, groups, c.options);
            // Reached only when nothing was thrown; without it, a faulty input that reads would
            // pass unnoticed. The failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const CXException& e) {
            EXPECT_EQ(std::string(e.GetMessage()), c.message);
        }
    }
}

// The import writes every value in digits that read back to it: any double, any name kind.
TEST(ExpressionMatrix, TheWrittenDataFileReadsBackBitForBit) {
    // A fixed seed makes a failure repeatable, as the standard defines this generator's output
    // exactly.
    std::mt19937_64 random(7);
    std::ostringstream csv;
    csv << "gene,S1,S2,S3,S4\n";
    for (int g = 0; g < 200; ++g) {
        csv << "g" << g;
        for (int s = 0; s < 4; ++s) {
            double x = 0;
            // Raw random bits reach every exponent, subnormals included. About one draw in 2048
            // has all exponent bits set and is an infinity or NaN; it is drawn again, since the
            // import refuses such values.
            do {
                const std::uint64_t bits = random();
                std::memcpy(&x, &bits, sizeof x);
            } while (!std::isfinite(x));
            char text[40];
            // Seventeen significant digits identify any double, so the text loses nothing before
            // the import sees it. The longest form has 24 characters, as in a negative value with
            // a three-digit exponent, and fits the buffer.
            std::snprintf(text, sizeof text, "%.17g", x);
            csv << "," << text;
        }
        csv << "\n";
    }
    // Group names that a header of counts cannot hold are written as labels.
    for (const bool numbered : {false, true}) {
        // With groups called 1 and 2, a header of counts and names would consist of four numbers,
        // leaving counts and names indistinguishable.
        const std::string groups = numbered ? "sample,group\nS1,1\nS2,1\nS3,2\nS4,2\n" : kSheet;
        CXMatrixOptions options = Options();
        // The options must follow the sheet's names, or the selection would refuse ctrl as a group
        // without samples.
        if (numbered) {
            options.groupA = "1";
            options.groupB = "2";
        }
        // Held by value, because the matrix it is taken from is a temporary that ends with this
        // statement.
        const CXMicroArray data =
            ReadMatrix(csv.str(), Format::Csv, Sheet(groups), options).DataSet();
        CXMicroArray written(data);
        // The default output has a fixed number of decimals, which would turn tiny values into 0.
        // The setting is made on a copy, so data stays untouched as the reference.
        written.SetExpressionPrecision(CXMicroArray::kRoundTrip);
        std::ostringstream out;
        out << written;
        ExpectSameDataSet(ReadMarr(out.str()), data);
    }
}

// The extensions do not weigh the same: .gct and .tsv decide alone, whatever the content, while
// .txt leaves the choice to the content.
TEST(ExpressionMatrix, FormatsByExtensionThenContent) {
    EXPECT_EQ(CXExpressionMatrix::FormatOf("a.gct", ""), Format::Gct);
    EXPECT_EQ(CXExpressionMatrix::FormatOf("a.txt", "#1.2"), Format::Gct);
    EXPECT_EQ(CXExpressionMatrix::FormatOf("a.tsv", "g,a,b"), Format::Tsv);
    EXPECT_EQ(CXExpressionMatrix::FormatOf("a.txt", "g\ta\tb"), Format::Tsv);
    EXPECT_EQ(CXExpressionMatrix::FormatOf("a.txt", "g,a,b"), Format::Csv);
    // A .csv name gives way to tabs in the content, unlike .tsv above, which holds against commas.
    EXPECT_EQ(CXExpressionMatrix::FormatOf("a.CSV", "g\ta\tb"), Format::Tsv);
    EXPECT_TRUE(CXExpressionMatrix::IsMatrixFile("dir.x/expr.CSV"));
    // Only the file's own extension counts, in either letter case; a dot in a directory name must
    // not be taken for one.
    EXPECT_FALSE(CXExpressionMatrix::IsMatrixFile("dir.csv/expr"));
}
} // namespace
