// The microarray data set: the three header forms, every reading failure, the all-or-nothing
// read, the orders and transforms, and the written form read back.
#include "XMicroArray.h"

#include "XException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace std::string_literals;

const std::string kReadFailed = "CXMicroArray::An exception ocurred when reading data.";
const std::string kCheck = "CXMicroArray::Reading error! \nPlease check ";
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const std::string kMark = "\xEF\xBB\xBF";

void ReadInto(CXMicroArray& data, const std::string& text) {
    std::istringstream in(text);
    in >> data;
}

CXMicroArray Read(const std::string& text) {
    CXMicroArray data(1, 1, 1);
    ReadInto(data, text);
    return data;
}

// The message of the failure, or "" when the text reads.
std::string ReadError(CXMicroArray& data, const std::string& text) {
    try {
        ReadInto(data, text);
    } catch (const CXException& e) {
        return e.GetMessage();
    }
    return "";
}

std::uint64_t Bits(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

std::string Write(const CXMicroArray& data) {
    std::ostringstream out;
    out << data;
    return out.str();
}

std::vector<double> Row(const CXMicroArray& data, int g) {
    std::vector<double> values;
    for (int s = 1; s <= data.GetSlides(); ++s)
        values.push_back(data.Expression(g, s));
    return values;
}

std::vector<std::string> GeneNames(const CXMicroArray& data) {
    std::vector<std::string> names;
    for (int g = 1; g <= data.GetGenes(); ++g)
        names.push_back(data.GetGeneNameAt(g).GetPChar());
    return names;
}

// A data set of one slide holding the given values, genes named g1, g2, ...
CXMicroArray OneSlide(const std::vector<double>& values) {
    CXMicroArray data(static_cast<int>(values.size()), 1, 0);
    for (int g = 1; g <= data.GetGenes(); ++g) {
        data.Expression(g, 1) = values[g - 1];
        data.GetGeneNameAt(g) = ("g" + std::to_string(g)).c_str();
    }
    return data;
}

void ExpectSameDataSet(const CXMicroArray& a, const CXMicroArray& b) {
    ASSERT_EQ(a.GetGenes(), b.GetGenes());
    ASSERT_EQ(a.GetSlides_A(), b.GetSlides_A());
    ASSERT_EQ(a.GetSlides_B(), b.GetSlides_B());
    EXPECT_STREQ(a.GetName_A().GetPChar(), b.GetName_A().GetPChar());
    EXPECT_STREQ(a.GetName_B().GetPChar(), b.GetName_B().GetPChar());
    EXPECT_EQ(GeneNames(a), GeneNames(b));
    for (int g = 1; g <= a.GetGenes(); ++g)
        EXPECT_EQ(Row(a, g), Row(b, g)) << "gene " << g;
}

// Genes, slides of A + B, the group names, the first gene's name and its values in slide order.
std::string Summary(const CXMicroArray& data) {
    std::ostringstream out;
    out << data.GetGenes() << " genes, " << data.GetSlides_A() << "+" << data.GetSlides_B() << " "
        << data.GetName_A() << "/" << data.GetName_B() << ", " << data.GetGeneNameAt(1) << ":";
    for (const double x : Row(data, 1))
        out << " " << x;
    return out.str();
}
} // namespace

TEST(MicroArrayReadTest, HeaderFormsGiveShapeNamesAndValues) {
    struct Case {
        const char* what;
        std::string text;
        std::string summary;
    } cases[] = {
        {"two fields keep the group names",
         "2 3\ngene1 1.5 1.7 2.0 2.2 2.1\ngene2 0.3 0.2 0.9 1.1 1.0\n",
         "2 genes, 2+3 Old A/Old B, gene1: 1.5 1.7 2 2.2 2.1"},
        {"count, name, count, name", "3,Control,2,Treated\nBRCA1,5.1,5.3,4.9,7.2,7.0\n",
         "1 genes, 3+2 Control/Treated, BRCA1: 5.1 5.3 4.9 7.2 7"},
        {"count, name, count, name with spaces", "3 Ctl 2 Trt\ng 1 2 3 4 5\n",
         "1 genes, 3+2 Ctl/Trt, g: 1 2 3 4 5"},
        {"name, name, count, count", "Ctl Trt 3 2\ng 1 2 3 4 5\n",
         "1 genes, 3+2 Ctl/Trt, g: 1 2 3 4 5"},
        {"count, count, name, name", "1;2;Ctl;Trt\ng;1;2;3\n", "1 genes, 1+2 Ctl/Trt, g: 1 2 3"},
        {"name, count, name, count", "Ctl 2 Trt 1\ng 1 2 3\n", "1 genes, 2+1 Ctl/Trt, g: 1 2 3"},
        {"interleaved labels", "Probe\tCtl\tTrt\tCtl\tTrt\tTrt\np1 10 20 11 21 22\n",
         "1 genes, 2+3 Ctl/Trt, p1: 10 11 20 21 22"},
        {"gene names labelled third", "A B Gene A B\n1 2 g 3 4\n", "1 genes, 2+2 A/B, g: 1 3 2 4"},
        {"three labels", "Gene X Y\ng 1 2\n", "1 genes, 1+1 X/Y, g: 1 2"},
        {"CR LF and separator lines before the header",
         "\r\n \t,;\r\n1 2\r\ng1 1 2 3\r\ng2 4 5 6\r\n", "2 genes, 1+2 Old A/Old B, g1: 1 2 3"},
        {"last line without a line end", "1 1\ng1 1 2\ng2 3 4",
         "2 genes, 1+1 Old A/Old B, g1: 1 2"},
        {"a blank line ends the data", "1 1\ng1 1 2\n\ng2 3 4 too many fields\n",
         "1 genes, 1+1 Old A/Old B, g1: 1 2"},
        {"a line of separators ends the data", "1 1\ng1 1 2\n ,;\t\r\ng2 3 4\n",
         "1 genes, 1+1 Old A/Old B, g1: 1 2"},
        {"runs of separators are one", "1 1\n  g1 ,; 1\t\t2 ;\n",
         "1 genes, 1+1 Old A/Old B, g1: 1 2"},
        {"signs and exponents, a comma splits", "2 3\ng +3 1e-3 1,5 -2.5\n",
         "1 genes, 2+3 Old A/Old B, g: 3 0.001 1 5 -2.5"},
        {"a gene name need not be a number", "Gene X Y\nNA 1 2\n", "1 genes, 1+1 X/Y, NA: 1 2"},
        // A string holds no zero byte: a field keeps its bytes before the first one, and a piece
        // that begins with one is no field.
        {"a zero byte ends a field", "1 1\ng\0h 1\0x 2\n"s, "1 genes, 1+1 Old A/Old B, g: 1 2"},
        {"a piece beginning with a zero byte is no field", "1 1\ng \0x 1 2\n"s,
         "1 genes, 1+1 Old A/Old B, g: 1 2"},
        {"a line of such pieces ends the data", "1 1\ng 1 2\n\0x \0\ng2 3\n"s,
         "1 genes, 1+1 Old A/Old B, g: 1 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXMicroArray data(1, 1, 1);
        data.SetGroupNames("Old A", "Old B");
        ReadInto(data, c.text);
        EXPECT_EQ(Summary(data), c.summary);
    }
}

TEST(MicroArrayReadTest, GroupAccessFollowsTheGroups) {
    const CXMicroArray data = Read("2 3\ngene1 1.5 1.7 2.0 2.2 2.1\ngene2 0.3 0.2 0.9 1.1 1.0\n");
    EXPECT_EQ(data.Expression_A(2, 2), 0.2);
    EXPECT_EQ(data.Expression_B(2, 1), 0.9);
    EXPECT_EQ(data.Expression_B(2, 3), 1.0);
    EXPECT_STREQ(data.GetGeneNameAt(2).GetPChar(), "gene2");
    EXPECT_EQ(data.GetArraysAt(2).GetSize(), 5);
    EXPECT_EQ(&data.GetExpressionsAt(2), &data[2]);
}

TEST(MicroArrayReadTest, FailuresGiveTheirMessages) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"no arrangement of four fields", "P Q R S\ng 1 2\n", kReadFailed},
        {"four names", "Gene A B D\ng 1 2 3\n", kReadFailed},
        {"a count of 0 in four fields", "0 Ctl 2 Trt\ng 1 2\n", kReadFailed},
        {"two negative counts in four fields", "-2 Ctl -3 Trt\ng\n", kReadFailed},
        {"a later label matching none", "Gene A A B B\n", kCheck + "the string: B."},
        // Equal labels would read with a group column as the gene names.
        {"the first two labels equal", "x x y x y\n1 2 3 4 5\n", kCheck + "the column names."},
        {"the first and third labels equal", "x y x\ng 1 2\n", kCheck + "the column names."},
        {"three equal labels", "x x x\ng 1 2\n", kCheck + "the column names."},
        // Gene names alone: no group to test.
        {"one label", "Gene\nx\ny\n", kCheck + "the column names."},
        {"a fifth field matching none", "Gene A B D E\n", kCheck + "the string: D."},
        {"the first three fields are the labels", "Probe Ctl Ctl Trt Trt\n",
         kCheck + "the string: Trt."},
        {"no label seen once", "A B C A B C\ng 1 2 3 4 5\n", kCheck + "the column names."},
        {"an empty file", "", kCheck + "the column names."},
        {"separator lines only", "\n ,\r\n\t\n", kCheck + "the column names."},
        {"a header and no data line", "2 3\n", kReadFailed},
        {"a header and a blank line", "2 3\n\ng 1 2 3 4 5\n", kReadFailed},
        {"a labels header and no data line", "Gene A B\r\n", kReadFailed},
        {"a two-field count of 0", "0 3\ng 1 2 3\n", kReadFailed},
        {"a negative two-field count", "-1 4\ng 1 2 3\n", kReadFailed},
        {"counts beyond the column range", "2000000000 2000000000\ng 1\n", kReadFailed},
        // Counts beyond an int would wrap into small ones that fit the data lines.
        {"a first count that wraps to 2", "4294967298 3\ng 1 2 3 4 5\n", kReadFailed},
        {"a second count that wraps to 1", "1 4294967297\ng 1 2\n", kReadFailed},
        {"a negative count that wraps to 1", "-4294967295 2\ng 1 2 3\n", kReadFailed},
        {"a wrapping count in four fields", "4294967298 Ctl 3 Trt\ng 1 2 3 4 5\n", kReadFailed},
        {"a number wrapping to 0 where a name goes", "Ctl 4294967296 2 1\ng 1 2 3\n", kReadFailed},
        {"a value missing on the third line", "1 1\ng1 1 2\ng2 1 2\ng3 1\n",
         "CXMicroArray::Reading error. Please check line3."},
        {"an extra field on the first line", "1 1\ng1 1 2 3\n",
         "CXMicroArray::Reading error. Please check line1."},
        {"a short line under column labels", "Probe Ctl Trt\np1 1 2\np2 1\n",
         "CXMicroArray::Reading error. Please check line2."},
        {"a wrong field count outranks a value that is no number", "1 1\ng NA 1 2\n",
         "CXMicroArray::Reading error. Please check line1."},
        // No row of two billion slides is made for a line that cannot hold them.
        {"counts near the column limit and a short line", "1000000000 1000000000\ng 1 2\n",
         "CXMicroArray::Reading error. Please check line1."},
        // Carriage returns alone do not end lines: the whole file is one header line.
        {"CR-only line ends", "1 1\rg1 1 2\rg2 3 4\r", kCheck + "the string: 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXMicroArray data(1, 1, 1);
        EXPECT_EQ(ReadError(data, c.text), c.message);
    }
}

// Every field that is a finite number as a whole keeps the value atof gave it, bit for bit, so
// that valid files give the same reports as before.
TEST(MicroArrayValueTest, NumbersReadAsAtofReadThem) {
    const char* const fields[] = {
        "1e5",
        "+3",
        "-2.5",
        "\f-2.5", // leading white space that is no separator
        "\v1",
        "0x1p3",
        "0X1.8P1",
        "0x1p-1074",
        ".5",
        "5.",
        "+.5",
        "-.5e-3",
        "5.e3",
        "1E5",
        "1e+05",
        "-0",
        "0.1",
        "0.3",
        "00000000000000000000000001",
        "1e-400", // underflows to 0
        "-1e-400",
        "1e-324",
        "4.9e-324",
        "1e-310",
        "2.4703282292062327e-324",  // just below half the least subnormal: 0
        "2.4703282292062328e-324",  // just above: the least subnormal
        "2.2250738585072011e-308",  // rounds to the largest subnormal
        "2.2250738585072014e-308",  // the least normal
        "-2.2250738585072014e-308", // the longest field from_chars reads
        "-2.22507385850720140e-308",
        "1.7976931348623157e308",
        "1.7976931348623158e308", // rounds down to the largest double
        "9007199254740993",       // halfway between two doubles: to even
        "9007199254740993.00000000001",
        "0.1000000000000000055511151231257827",
        "123456789012345678901234567890"};
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        const CXMicroArray data = Read(std::string("1 1\ng 7 ") + field + "\n");
        EXPECT_EQ(Bits(data.Expression(1, 2)), Bits(std::atof(field)));
    }
}

TEST(MicroArrayValueTest, AFieldThatIsNoFiniteNumberIsRefused) {
    const char* const fields[] = {
        "NA",   "n/a",       "-",        "1.5x",    "nan",   "NaN",    "-nan",
        "inf",  "-Infinity", "infinity", "nan(12)", "1e999", "-1e999", "1.7976931348623159e308",
        "0x",   "0x1p",      ".",        "+",       "1e",    "1e+",    "--1",
        "1..2", "1\v",       "1e5x"};
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        CXMicroArray data(1, 1, 1);
        EXPECT_EQ(ReadError(data, std::string("1 1\ng 7 ") + field + "\n"),
                  std::string("CXMicroArray::Not a number in line 1, column 3: ") + field);
    }
}

// The line counts gene lines from 1 as the line messages do; the column counts every field of
// the line from 1, the gene name included.
TEST(MicroArrayValueTest, RefusalNamesTheLineAndColumn) {
    struct Case {
        const char* what;
        std::string text;
        std::string where;
    } cases[] = {
        {"two counts, the first value", "2 3\ng NA 1 2 3 4\n", "line 1, column 2: NA"},
        {"two counts, the last column", "2 3\ng1 1 2 3 4 5\ng2 1 2 3 4 n/a\n",
         "line 2, column 6: n/a"},
        {"four fields", "Ctl 2 Trt 1\ng1 1 2 3\ng2 1 - 3\n", "line 2, column 3: -"},
        {"labels, before the gene names", "Ctl Gene Trt Ctl Trt\n1 p1 2 3 4\nNA p2 1 2 3\n",
         "line 2, column 1: NA"},
        {"labels, the last column", "Ctl Gene Trt Ctl Trt\n1 p1 2 3 1.5x\n",
         "line 1, column 5: 1.5x"},
        {"lines before the header are not counted", "\n \n1 1\ng1 1 2\ng2 1e999 2\n",
         "line 2, column 2: 1e999"},
        {"CR LF line ends", "1 1\r\ng1 1 2\r\ng2 1 NA\r\n", "line 2, column 3: NA"},
        {"the first refusal is reported", "1 1\ng1 x 2\ng2 y 2\n", "line 1, column 2: x"},
        {"a refusal before a short line", "1 1\ng1 x 2\ng2 1\n", "line 1, column 2: x"},
        {"the first refusal of a line", "1 2\ng1 1 inf NA\n", "line 1, column 3: inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXMicroArray data(1, 1, 1);
        EXPECT_EQ(ReadError(data, c.text), "CXMicroArray::Not a number in " + c.where);
    }
}

// Random doubles of every magnitude, subnormals included, printed in the forms files hold: each
// must read as strtod reads its text, bit for bit. The text runs to more than a megabyte, so that
// lines fall across the reader's blocks.
TEST(MicroArrayValueTest, RandomValuesInEveryFormReadAsStrtodReadsThem) {
    const char* const formats[] = {"%.17g", "%.12g", "%.6g", "%.3g",  "%.1g",   "%.17e",
                                   "%.10E", "%.0e",  "%.6f", "%.20f", "%+.15g", "%a"};
    const int perLine = 1000;
    const int linesPerFormat = 6;
    std::mt19937_64 rng(20240611);
    std::normal_distribution<double> expression(8.0, 2.0);
    std::uniform_int_distribution<int> decade(-30, 30);
    const auto draw = [&](int k) {
        if (k % 3 == 0) return expression(rng);
        if (k % 3 == 1) return expression(rng) * std::pow(10.0, decade(rng));
        double x = 0;
        const std::uint64_t bits = rng();
        std::memcpy(&x, &bits, sizeof x);
        return x;
    };

    std::string text = std::to_string(perLine / 2) + " " + std::to_string(perLine / 2) + "\n";
    std::vector<double> expected;
    char cell[400];
    for (const char* format : formats)
        for (int line = 0; line < linesPerFormat; ++line) {
            text += "g" + std::to_string(expected.size() / perLine + 1);
            for (int k = 0; k < perLine;) {
                std::snprintf(cell, sizeof cell, format, draw(k));
                const double value = std::strtod(cell, nullptr);
                if (!std::isfinite(value)) continue; // NaN bits, or a form that overflows
                text += "\t";
                text += cell;
                expected.push_back(value);
                ++k;
            }
            text += "\n";
        }
    const CXMicroArray data = Read(text);
    ASSERT_EQ(static_cast<std::size_t>(data.GetGenes()) * perLine, expected.size());
    int mismatches = 0;
    for (int g = 1; g <= data.GetGenes(); ++g)
        for (int s = 1; s <= perLine; ++s) {
            const double want = expected[static_cast<std::size_t>((g - 1) * perLine + s - 1)];
            if (Bits(data.Expression(g, s)) == Bits(want)) continue;
            if (++mismatches <= 10)
                ADD_FAILURE() << "gene " << g << ", slide " << s << ": " << std::hexfloat
                              << data.Expression(g, s) << " for " << want;
        }
    EXPECT_EQ(mismatches, 0);
}

// strtod follows the rounding mode and the locale's decimal point; a value must still read as
// strtod reads it when the program has changed the mode.
TEST(MicroArrayValueTest, ValuesFollowStrtodUnderAnotherRoundingMode) {
    const char* const fields[] = {"0.3", "-0.1", "8.123456", "0.7"};
    std::string text = "2 2\ng";
    for (const char* field : fields)
        text += std::string(" ") + field;
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    std::vector<double> upward;
    for (const char* field : fields)
        upward.push_back(std::strtod(field, nullptr));
    const CXMicroArray data = Read(text + "\n");
    std::fesetround(FE_TONEAREST);
    for (int s = 1; s <= 4; ++s) {
        SCOPED_TRACE(fields[s - 1]);
        EXPECT_NE(Bits(upward[s - 1]), Bits(std::strtod(fields[s - 1], nullptr)));
        EXPECT_EQ(Bits(data.Expression(1, s)), Bits(upward[s - 1]));
    }
}

// The reader takes its input in blocks, but leaves the stream where a reader of one byte at a
// time would: after the blank line that ends the data, after a failing line, or at end of input.
TEST(MicroArrayReadTest, StreamStandsRightAfterWhatWasRead) {
    struct Case {
        const char* what;
        std::string text;
        bool fails;
        bool atEnd;
        std::string rest;
    } cases[] = {
        {"a blank line ends the data", "1 1\ng 1 2\n\nnext 3 4\nlast\n", false, false, "next 3 4"},
        {"a line of separators ends the data", "1 1\r\ng 1 2\r\n \t\r\nnext\r\n", false, false,
         "next\r"},
        {"the end of input ends the data", "1 1\ng 1 2\n", false, true, ""},
        {"an unended last line", "1 1\ng 1 2", false, true, ""},
        {"a line with a field too few", "1 1\ng 1\nnext\n", true, false, "next"},
        {"a value that is no number", "1 1\ng 1 2\nh 1 x\nnext\n", true, false, "next"},
        {"a failing unended last line", "1 1\ng 1 x", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        CXMicroArray data(1, 1, 1);
        bool failed = false;
        try {
            in >> data;
        } catch (const CXException&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(in.eof(), c.atEnd);
        EXPECT_EQ(in.fail(), c.atEnd);
        in.clear();
        std::string rest;
        std::getline(in, rest);
        EXPECT_EQ(rest, c.rest);
    }
}

// A stream buffer that cannot seek and hands out at most a few bytes per read, as a pipe may:
// lines then end in every position of a read, and the last, unended line arrives in pieces.
class TrickleBuffer final : public std::streambuf {
  public:
    TrickleBuffer(std::string text, int most) : text(std::move(text)), most(most) {}

  protected:
    int_type underflow() override {
        if (next == text.size()) return traits_type::eof();
        char* const at = &text[next];
        setg(at, at, at + 1);
        ++next;
        return traits_type::to_int_type(*at);
    }
    std::streamsize xsgetn(char* out, std::streamsize n) override {
        if (gptr() != egptr()) {
            *out = *gptr();
            gbump(1);
            return 1;
        }
        const auto left = static_cast<std::streamsize>(text.size() - next);
        const std::streamsize got = std::min({n, left, static_cast<std::streamsize>(most)});
        std::memcpy(out, text.data() + next, static_cast<std::size_t>(got));
        next += static_cast<std::size_t>(got);
        return got;
    }

  private:
    std::string text;
    int most;
    std::size_t next = 0;
};

TEST(MicroArrayReadTest, ShortReadsGiveTheSameDataSet) {
    std::string wide = "3 4\r\nwide";
    for (int s = 0; s < 7; ++s)
        wide += "\t" + std::string(40, '1') + ".5e-3";
    const std::string texts[] = {
        "1 1\ng 1 2\nlonger_gene_name 3.25 4.5e1", // the unended line is the longest
        "Ctl Gene Trt Ctl Trt\r\n1 p1 2 3 4\r\n5 p2 6 7 8\r\n\r\nafter",
        "1 1\ng\0h 1\0x 2\n\0\nmore 1 2\n"s,
        wide + "\r\nnext 1 2 3 4 5 6 7\r\n",
    };
    for (const std::string& text : texts)
        for (const int most : {1, 2, 3, 7, 64}) {
            SCOPED_TRACE(text + " in reads of " + std::to_string(most));
            TrickleBuffer buffer(text, most);
            std::istream in(&buffer);
            CXMicroArray data(1, 1, 1);
            in >> data;
            ExpectSameDataSet(data, Read(text));
        }
}

// Spreadsheet exports begin with a byte-order mark; it must not become part of the first field.
TEST(MicroArrayReadTest, ByteOrderMarkIsSkippedForEveryHeaderForm) {
    const char* const texts[] = {
        "2 3\ngene1 1.5 1.7 2.0 2.2 2.1\n",
        "3,Control,2,Treated\nBRCA1,5.1,5.3,4.9,7.2,7.0\n",
        "Ctl Gene Trt Ctl Trt\n1 p1 2 3 4\n",
        "\r\n\n1 1\r\ng 1 2\r\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Summary(Read(kMark + text)), Summary(Read(text)));
    }
    CXMicroArray data(1, 1, 1);
    EXPECT_EQ(ReadError(data, kMark), kCheck + "the column names.");
    EXPECT_EQ(ReadError(data, kMark + "1 1\ng 1 NA\n"),
              "CXMicroArray::Not a number in line 1, column 3: NA");
}

TEST(MicroArrayReadTest, HugeLinesAndNamesAreHandled) {
    std::string wide = "1 1\ng";
    for (int i = 0; i < 1000000; ++i)
        wide += " 1";
    CXMicroArray data(1, 1, 1);
    EXPECT_EQ(ReadError(data, wide + "\n"), "CXMicroArray::Reading error. Please check line1.");

    const std::string longName(200000, 'n');
    const CXMicroArray named = Read("1 1\n" + longName + " 1 2\nshort 3 4\n");
    EXPECT_EQ(named.GetGeneNameAt(1).GetLength(), 200000);
    EXPECT_EQ(named.ComputeMaxLenGeneNames(), 200000);
    ExpectSameDataSet(Read(Write(named)), named);
}

// A failed read must leave the data set exactly as it was, so that a caller can go on with it.
TEST(MicroArrayReadTest, FailedReadLeavesTheDataSetAsItWas) {
    CXMicroArray data = Read("Ctl 1 Trt 2\nx 1 2 3\ny 4 5 6\n");
    data.AscSortExpressionsBySlide(1);
    data.DecSortExpressionsBySlide(1);
    const CXMicroArray before(data);
    const std::string failing[] = {
        "3 New 1 Other\na 1 2 3 4\nb 1 2 3\n",  // names given, then a line error
        "Gene P Q P\na 1 2 3\nb 1 2\n",         // labels, then a line error
        "Gene P Q R S\n",                       // a label matching none
        "4 4\n",                                // no data line
        "P Q R S\n",                            // no arrangement
        "1 1\na 1 2\nb 3 NA\n",                 // a value refused on the last line
        "Gene P Q P Q\na 1 2 3 4\nb 1 2 3 -\n", // the same under labels
        "4294967297 1\na 1 2\n",                // a count that would wrap
        "P P Q P Q\na 1 2 3 4\n",               // equal labels
    };
    for (const std::string& text : failing) {
        SCOPED_TRACE(text);
        EXPECT_NE(ReadError(data, text), "");
        ExpectSameDataSet(data, before);
        EXPECT_STREQ(data.GetGeneNameAt(1).GetPChar(), "y"); // the gene order kept too
    }
}

// The job runner's way of replacing its data set only once a new one is accepted.
TEST(MicroArrayReadTest, FreshReadTakesOverByMove) {
    CXMicroArray current = Read("Ctl Trt 2 1\nx 1 2 3\n");
    CXMicroArray fresh(1, 1, 1);
    fresh.SetGroupNames(current.GetName_A(), current.GetName_B());
    ReadInto(fresh, "1 2\na 7 8 9\nb 4 5 6\nc 1 2 3\n");
    const CXMicroArray expected(fresh);

    const CXSVector* firstRow = &fresh.GetArraysAt(1);
    current = std::move(fresh);
    ExpectSameDataSet(current, expected);
    EXPECT_STREQ(current.GetName_A().GetPChar(), "Ctl");
    EXPECT_EQ(&current.GetArraysAt(1), firstRow); // no gene was copied
    EXPECT_EQ(fresh.GetGenes(), 1);               // the old data set went the other way
    EXPECT_EQ(Row(fresh, 1), (std::vector<double>{1, 2, 3}));

    CXMicroArray moved(std::move(current));
    ExpectSameDataSet(moved, expected);
    EXPECT_EQ(current.GetGenes(), 0);
    ReadInto(current, "1 1\nq 1 2\n"); // a moved-from data set is still usable
    EXPECT_EQ(current.GetGenes(), 1);
}

TEST(MicroArrayCopyTest, CopiesAreDeepAndSwapExchangesAll) {
    CXMicroArray a = Read("Ctl Trt 1 1\nx 3 1\ny 1 2\nz 2 3\n");
    a.SetOutputFormat(8, 3);
    a.AscSortExpressionsBySlide(1); // y z x

    CXMicroArray copy(a);
    EXPECT_EQ(GeneNames(copy), (std::vector<std::string>{"y", "z", "x"}));
    EXPECT_EQ(copy.GetOutputWidth(), 8);
    EXPECT_EQ(copy.GetOutputPrecision(), 3);
    EXPECT_GT(copy.Compare(2, 3), 0); // sort slide 0: by name, "z" after "x"
    copy.Expression(1, 1) = 100;
    copy.GetGeneNameAt(1) = "changed";
    EXPECT_EQ(a.Expression(1, 1), 1);
    EXPECT_STREQ(a.GetGeneNameAt(1).GetPChar(), "y");

    CXMicroArray b(5, 2, 2);
    b = a; // different gene count: rebuilt
    ExpectSameDataSet(b, a);
    EXPECT_LT(b.Compare(2, 3), 0); // assignment takes the sort slide over: 2 < 3 on slide 1
    const CXMicroArray& self = b;
    b = self;
    ExpectSameDataSet(b, a);

    CXMicroArray c(2, 1, 0);
    const CXMicroArray aBefore(a), cBefore(c);
    a.SwapWith(c);
    ExpectSameDataSet(a, cBefore);
    ExpectSameDataSet(c, aBefore);
    EXPECT_EQ(c.GetOutputWidth(), 8);
    EXPECT_EQ(a.GetOutputWidth(), 20);
}

TEST(MicroArrayShapeTest, DefaultGeneNamesHaveLeadingZeros) {
    struct Case {
        int genes;
        const char *first, *last;
    } cases[] = {{1, "G_1", "G_1"},         {9, "G_1", "G_9"},       {10, "G_01", "G_10"},
                 {99, "G_01", "G_99"},      {100, "G_001", "G_100"}, {250, "G_001", "G_250"},
                 {1000, "G_0001", "G_1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.genes);
        const CXMicroArray built(c.genes, 2, 3);
        EXPECT_STREQ(built.GetGeneNameAt(1).GetPChar(), c.first);
        EXPECT_STREQ(built.GetGeneNameAt(c.genes).GetPChar(), c.last);
        CXMicroArray reset(3, 1, 1);
        reset.ReSetGenesSlides(c.genes, 2, 3);
        EXPECT_EQ(GeneNames(reset), GeneNames(built));
        EXPECT_EQ(reset.GetSlides(), 5);
        EXPECT_EQ(reset.GetArraysAt(c.genes).GetSize(), 5);
    }
    const CXMicroArray empty(0, 1, 1);
    EXPECT_EQ(empty.GetGenes(), 0);
    EXPECT_EQ(empty.ComputeMaxLenGeneNames(), 0);
    EXPECT_EQ(Write(empty), "1  1  A   B\r\n");
}

TEST(MicroArrayShapeTest, ReSetKeepsTheGeneOrderOnlyForAnUnchangedCount) {
    CXMicroArray data = OneSlide({3, 1, 2});
    data.AscSortExpressionsBySlide(1);
    data.AscSortExpressionsByGenes();
    data.ReSetGenesSlides(3, 1, 1);
    EXPECT_EQ(GeneNames(data), (std::vector<std::string>{"G_2", "G_3", "G_1"}));
    data.ReSetGenesSlides(4, 1, 1);
    EXPECT_EQ(GeneNames(data), (std::vector<std::string>{"G_1", "G_2", "G_3", "G_4"}));

    // A read of the same gene count keeps it as well, and still fills position g from the g-th
    // line: the order [2, 3, 1] puts a into gene 2, b into gene 3 and c into gene 1.
    CXMicroArray read = OneSlide({3, 1, 2});
    read.AscSortExpressionsBySlide(1);
    ReadInto(read, "1 1\na 1 1\nb 2 2\nc 3 3\n");
    EXPECT_EQ(GeneNames(read), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Row(read, 3), (std::vector<double>{3, 3}));
    read.UnSortExpressionsBySlides();
    EXPECT_EQ(GeneNames(read), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(Row(read, 1), (std::vector<double>{3, 3}));
}

TEST(MicroArraySortTest, GeneOrderByNameAndBySlide) {
    CXMicroArray data = Read("1 1\nkappa 3 0\nalpha 1 0\ndelta 2 0\nbeta 2 0\n");
    data.AscSortGeneNames();
    EXPECT_EQ(GeneNames(data), (std::vector<std::string>{"alpha", "beta", "delta", "kappa"}));
    data.DecSortGeneNames();
    EXPECT_EQ(GeneNames(data), (std::vector<std::string>{"kappa", "delta", "beta", "alpha"}));
    data.UnSortGeneNames();
    EXPECT_EQ(GeneNames(data), (std::vector<std::string>{"kappa", "alpha", "delta", "beta"}));
    data.DecSortExpressionsBySlide(1);
    EXPECT_STREQ(data.GetGeneNameAt(1).GetPChar(), "kappa");
    EXPECT_STREQ(data.GetGeneNameAt(4).GetPChar(), "alpha");
    data.UnSortExpressionsBySlides();
    EXPECT_STREQ(data.GetGeneNameAt(1).GetPChar(), "kappa");
}

// Values that are not numbers or infinite (log2 of 0 or of a negative value) must not break the
// sort: undefined values order first, equal infinities tie.
TEST(MicroArraySortTest, SlideSortCopesWithNaNAndInfinities) {
    const std::vector<double> values = {3, kNaN, -kInf, 2, kInf, -kInf, kNaN,
                                        2, kInf, 1,     0, kNaN, -kInf, 0.5};
    const std::vector<double> ascending = {kNaN, kNaN, kNaN, -kInf, -kInf, -kInf, 0,
                                           0.5,  1,    2,    2,     3,     kInf,  kInf};
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    CXMicroArray data = OneSlide(values);
    data.AscSortExpressionsBySlide(1);
    for (int g = 1; g <= data.GetGenes(); ++g)
        EXPECT_TRUE(same(data.Expression(g, 1), ascending[g - 1])) << g;
    data.DecSortExpressionsBySlide(1);
    for (int g = 1; g <= data.GetGenes(); ++g)
        EXPECT_TRUE(same(data.Expression(g, 1), ascending[ascending.size() - g])) << g;
    data.UnSortExpressionsBySlides();
    EXPECT_EQ(data.Expression(1, 1), 3);
}

TEST(MicroArraySortTest, ValueOrderOfEachGene) {
    CXMicroArray data = Read("2 2\ng1 4 1 3 2\ng2 0 9 8 7\n");
    data.AscSortExpressionsByGenes();
    EXPECT_EQ(Row(data, 1), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(data.Expression_B(2, 2), 9);
    data.UnSortExpressionsByGene(1);
    EXPECT_EQ(Row(data, 1), (std::vector<double>{4, 1, 3, 2}));
    data.DecSortExpressionsByGene(2);
    EXPECT_EQ(Row(data, 2), (std::vector<double>{9, 8, 7, 0}));
    data.UnSortExpressionsByGenes();
    EXPECT_EQ(Row(data, 2), (std::vector<double>{0, 9, 8, 7}));
}

TEST(MicroArrayTransformTest, RankNormalizeGivesRanksOverGenes) {
    CXMicroArray data = OneSlide({5, 1, 3});
    data.RankNormalize();
    const std::vector<double> slide = {data.Expression(1, 1), data.Expression(2, 1),
                                       data.Expression(3, 1)};
    EXPECT_EQ(slide, (std::vector<double>{1.0, 1.0 / 3, 2.0 / 3}));

    // A slide is sorted from the order the previous one left: slide 1 (2, 1, 3) leaves the genes
    // in the order 2, 1, 3, and the tied slide 2 keeps that order for its ranks.
    CXMicroArray tied = Read("1 1\nx 2 5\ny 1 5\nz 3 5\n");
    tied.RankNormalize();
    EXPECT_EQ(Row(tied, 1), (std::vector<double>{2.0 / 3, 2.0 / 3}));
    EXPECT_EQ(Row(tied, 2), (std::vector<double>{1.0 / 3, 1.0 / 3}));
    EXPECT_EQ(Row(tied, 3), (std::vector<double>{1.0, 1.0}));

    // Several slides with ties: each slide becomes a permutation of 1/n .. n/n that never
    // inverts two different values, and the gene order is natural again.
    const std::vector<std::vector<double>> slides = {
        {4, 4, 1, 7, 4, 0, 2, 9}, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 2, 2, 2, 2, 2, 2}};
    const int n = 8;
    CXMicroArray ranked(n, 2, 1);
    for (int g = 1; g <= n; ++g)
        for (int s = 1; s <= 3; ++s)
            ranked.Expression(g, s) = slides[s - 1][g - 1];
    ranked.CreateRanks();
    EXPECT_STREQ(ranked.GetGeneNameAt(1).GetPChar(), "G_1");
    for (int s = 1; s <= 3; ++s) {
        std::vector<bool> seen(n + 1, false);
        for (int g = 1; g <= n; ++g) {
            const double r = ranked.Expression(g, s) * n;
            const int k = static_cast<int>(std::lround(r));
            ASSERT_EQ(r, k);
            EXPECT_FALSE(seen[k]);
            seen[k] = true;
            for (int h = 1; h <= n; ++h) {
                if (slides[s - 1][g - 1] < slides[s - 1][h - 1]) {
                    EXPECT_LT(ranked.Expression(g, s), ranked.Expression(h, s));
                }
            }
        }
    }
}

TEST(MicroArrayTransformTest, Log2OfEveryValue) {
    CXMicroArray data = Read("3 2\ng1 1 2 8 0.5 1024\ng2 0 -1 4 0.25 3\n");
    data.ToLog2Expressions();
    EXPECT_EQ(Row(data, 1), (std::vector<double>{0, 1, 3, -1, 10}));
    EXPECT_EQ(data.Expression(2, 1), -kInf);
    EXPECT_TRUE(std::isnan(data.Expression(2, 2)));
    EXPECT_EQ(data.Expression(2, 3), 2);
    EXPECT_EQ(data.Expression(2, 4), -2);
    EXPECT_DOUBLE_EQ(data.Expression(2, 5), 1.5849625007211563);
}

TEST(MicroArrayWriteTest, WrittenFormPadsNamesAndFormatsValues) {
    CXMicroArray data = Read("1 Ctl 1 Trt\na 1.5 -2.25\nabc 0 10\n");
    data.SetExpressionWidth(6);
    data.SetExpressionPrecision(2);
    EXPECT_EQ(Write(data), "1  1  Ctl   Trt\r\na  \t  1.50\t -2.25\r\nabc\t  0.00\t 10.00\r\n");
    data.SetOutputFormat(3, 0);
    EXPECT_EQ(Write(data), "1  1  Ctl   Trt\r\na  \t  2\t -2\r\nabc\t  0\t 10\r\n");
    EXPECT_EQ(Write(Read("1 1\ng 0.1 2\n")),
              "1  1  A   B\r\ng\t      0.100000000000\t      2.000000000000\r\n");

    // Any width and precision are honoured, and the stream keeps its own settings.
    CXMicroArray wide = Read("1 1\ng -1.25 3\n");
    wide.SetOutputFormat(106, 101);
    std::ostringstream out;
    out.fill('*');
    out << wide << 0.5 << '|' << std::setw(3) << 7;
    EXPECT_EQ(out.str(), "1  1  A   B\r\ng\t  -1.25" + std::string(99, '0') + "\t   3." +
                             std::string(101, '0') + "\r\n0.5|**7");
}

TEST(MicroArrayWriteTest, WrittenFormReadsBack) {
    const char* const texts[] = {
        ("Ctl Trt 3 2\nBRCA1 5.123456789012 -5.3 4.9 7.2 7.0\nTP53 -0.000000000001 1e-5 12345.5 "
         "2 3\nsome_very_long_gene_name 0 0 0 0 0\n"),
        "Probe Ctl Trt Ctl Trt Trt\np1 10 20 11 21 22\np2 0.5 1.5 0.25 2.5 3.5\n",
        // Group names that a header of counts would take for counts are written as labels.
        "Probe 1 2 1 2\np1 10 20 11 21\n",
        "Gene 2x 99999999999 2x 2x\np1 10 20 11 21\n",
        "Probe Gene 2 Gene 2\np1 10 20 21 22\n",
        "Probe 1 0\np1 10 20\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const CXMicroArray data = Read(text);
        const CXMicroArray back = Read(Write(data));
        ASSERT_EQ(back.GetGenes(), data.GetGenes());
        EXPECT_EQ(back.GetSlides_A(), data.GetSlides_A());
        EXPECT_EQ(back.GetSlides_B(), data.GetSlides_B());
        EXPECT_STREQ(back.GetName_A().GetPChar(), data.GetName_A().GetPChar());
        EXPECT_STREQ(back.GetName_B().GetPChar(), data.GetName_B().GetPChar());
        EXPECT_EQ(GeneNames(back), GeneNames(data));
        for (int g = 1; g <= data.GetGenes(); ++g)
            for (int s = 1; s <= data.GetSlides(); ++s)
                EXPECT_NEAR(back.Expression(g, s), data.Expression(g, s), 5e-13);
    }
}
