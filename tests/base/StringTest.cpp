// Strings, exceptions and number formatting.
#include "XException.h"
#include "XString.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {
// Uses the reported length rather than stopping at a terminator, so each comparison also checks
// GetLength.
std::string S(const CXString& s) {
    return std::string(s.GetPChar(), s.GetLength());
}
} // namespace

// The length constructor has to start from zeros: twelve steps give "012" only from "000", with
// one carry out of the last digit at the tenth step.
TEST(StringTest, CounterCountsInDecimalAndWrapsWithoutGrowing) {
    CXString c(3);
    for (int i = 0; i < 12; ++i)
        ++c;
    EXPECT_EQ(S(c), "012");
    CXString a("099");
    ++a;
    EXPECT_EQ(S(a), "100");
    // The carry out of the leftmost digit is dropped, so the text returns to zeros at its old
    // length.
    CXString b("999");
    ++b;
    EXPECT_EQ(S(b), "000");
    EXPECT_EQ(b.GetLength(), 3);
    // Digits have to be compared as unsigned bytes. As a signed char \xff is -1, below '9', and
    // would be stepped to a zero byte instead of carrying into the '1'.
    CXString high("1\xff");
    ++high;
    EXPECT_EQ(S(high), "20"); // a byte above '9' wraps like a '9'
    CXString d("0009");
    ++d;
    EXPECT_EQ(S(d), "0010");
}

TEST(StringTest, FixedWidthFormat) {
    // Width is a minimum and pads on the left: 2.5 with 10 decimals already fills its 12
    // characters. Halves round to even and keep their sign, so -0.5 without decimals is "-0",
    // padded to 3. A width of -4 counts as 0, and a precision of -3 turns 1.25 into "1", padded to
    // 2.
    struct Case {
        double value;
        int width, precision;
        const char* expected;
    } cases[] = {
        {3.14159, 8, 3, "   3.142"},
        {2.5, 12, 10, "2.5000000000"},
        {-0.5, 3, 0, " -0"},
        {1.0 / 3.0, 0, 2, "0.33"},
        // Out-of-range widths and precisions are clamped to 0..99.
        {1.5, -4, 1, "1.5"},
        {1.25, 2, -3, " 1"},
    };
    for (const Case& c : cases) {
        CXString s;
        s.Format(c.value, c.width, c.precision);
        EXPECT_EQ(S(s), c.expected) << c.value << " " << c.width << " " << c.precision;
    }
    CXString big;
    // Both arguments become 99, and the 101 characters of the number exceed that width, so no
    // padding is added.
    big.Format(1.0, 150, 150);
    EXPECT_EQ(big.GetLength(), 101); // "1." and 99 decimals
    CXString i;
    i.Format(42, 5);
    EXPECT_EQ(S(i), "   42");
    i.Format(42, 0);
    EXPECT_EQ(S(i), "42");
    i.Format(-7, 12);
    EXPECT_EQ(S(i), "          -7");
    i.Format(3, 1000);
    EXPECT_EQ(i.GetLength(), 99);
}

TEST(StringTest, FormatWithCallerFormat) {
    CXString s;
    // The %g form keeps plain notation down to a decimal exponent of -4, which this value has;
    // 1e-20 below switches to the exponent form.
    s.Format(0.000123456789, "%.8g");
    EXPECT_EQ(S(s), "0.00012345679");
    s.Format(1e-20, "%.3g");
    EXPECT_EQ(S(s), "1e-20");
    s.Format(7, "%d genes");
    EXPECT_EQ(S(s), "7 genes");
    s.Format(3, 4, "%d/%d");
    EXPECT_EQ(S(s), "3/4");
}

TEST(StringTest, TrimTreatsControlAndHighBytesAsBlank) {
    EXPECT_EQ(S(CXString("  \t abc \r\n").Trim()), "abc");
    EXPECT_EQ(S(CXString("   \t").Trim()), "");
    EXPECT_EQ(S(CXString("").Trim()), "");
    // The escape \xe9 ends before the x, which is no hexadecimal digit. The blank between x and y
    // is inside the text and stays.
    EXPECT_EQ(S(CXString("\xe9x y\x7f\xff").Trim()), "x y");
    EXPECT_EQ(S(CXString("  ab ").TrimLeft()), "ab ");
    EXPECT_EQ(S(CXString("  ab ").TrimRight()), "  ab");
    EXPECT_EQ(S(CXString("   ").TrimRight()), "");
}

TEST(StringTest, NumberTests) {
    // The tests check the form of the text, not whether it has a value: an empty string or a lone
    // sign passes all three, "/" passes as a rational and "e" as a real. Outer blanks are ignored
    // but inner ones are not, a sign after the slash fails, and only a lower-case e marks an
    // exponent.
    struct Case {
        const char* text;
        int isInt, isRational, isReal;
    } cases[] = {
        {"  -17 ", 1, 1, 1}, {"1.0", 0, 0, 1},     {"", 1, 1, 1},      {"+", 1, 1, 1},
        {"-", 1, 1, 1},      {"3/4", 0, 1, 0},     {"-3/4", 0, 1, 0},  {"3/-4", 0, 0, 0},
        {"/", 0, 1, 0},      {"-1.5e-3", 0, 0, 1}, {".5", 0, 0, 1},    {"5.", 0, 0, 1},
        {"1e7", 0, 0, 1},    {"1E7", 0, 0, 0},     {"1.2.3", 0, 0, 0}, {"1e2.5", 0, 0, 0},
        {"e", 0, 0, 1},      {"12a", 0, 0, 0},     {"1 2", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CXString s(c.text);
        EXPECT_EQ(s.IsInt(), c.isInt) << "'" << c.text << "'";
        EXPECT_EQ(s.IsRational(), c.isRational) << "'" << c.text << "'";
        EXPECT_EQ(s.IsReal(), c.isReal) << "'" << c.text << "'";
    }
}

TEST(StringTest, CaseSubstringsAndSearch) {
    CXString a("es");
    a.ToUpperCase();
    EXPECT_EQ(S(a), "ES");
    CXString b("a1-b");
    b.ToUpperCase();
    EXPECT_EQ(S(b), "A1-B");
    b.ToLowerCase();
    EXPECT_EQ(S(b), "a1-b");
    EXPECT_EQ(S(CXString("abcdef").SubString(1, 3)), "bcd");
    EXPECT_EQ(S(CXString("Gene-12_x").EliminateNonAlNums()), "Gene12x");
    // Positions count from 0, and -1 reports that the character is absent.
    EXPECT_EQ(CXString("abcabc").FirstIndexOfChar('c'), 2);
    EXPECT_EQ(CXString("abc").FirstIndexOfChar('z'), -1);
    EXPECT_EQ(CXString("a/b/c").CountRepeats('/'), 2);
    EXPECT_EQ(S(CXString('x', 3)), "xxx");
    CXString j("ab");
    j += CXString("cd");
    EXPECT_EQ(S(j + CXString("e")), "abcde");
    // Self-assignment must not release the buffer before copying from it. The result also shows
    // that the + above left j unchanged.
    j = j;
    EXPECT_EQ(S(j), "abcd");
}

TEST(StringTest, ComparisonsFollowByteOrder) {
    EXPECT_TRUE(CXString("abc") < CXString("abd"));
    EXPECT_TRUE(CXString("ab") < CXString("abc"));
    // Case matters: 'B' is byte 66 and 'a' is 97, so upper-case letters sort before lower-case
    // ones.
    EXPECT_TRUE(CXString("B") < CXString("a"));
    EXPECT_TRUE(CXString("x") == CXString("x"));
    EXPECT_TRUE(CXString("x") >= CXString("x"));
    EXPECT_FALSE(CXString("x") != CXString("x"));
    EXPECT_LT(CompareStrings(CXString("a"), CXString("b")), 0);
}

TEST(StringTest, ConversionsAreLenient) {
    // The leading number is read and the rest ignored; text that starts with no number gives 0
    // rather than an error.
    EXPECT_EQ(atoi(CXString("12abc")), 12);
    EXPECT_EQ(atoi(CXString("abc")), 0);
    EXPECT_DOUBLE_EQ(atof(CXString(" 2.5e1x")), 25.0);
    EXPECT_EQ(atol(CXString("-9")), -9L);
}

TEST(StringTest, StreamsReadWordsAndWriteCharacters) {
    // Extraction skips the leading blanks and stops at the next one, leaving the second word in
    // the stream.
    std::istringstream in("  first second");
    CXString w;
    in >> w;
    EXPECT_EQ(S(w), "first");
    std::ostringstream out;
    out << CXString("ab");
    EXPECT_EQ(out.str(), "ab");
}

TEST(ExceptionTest, WritesItsFrame) {
    const CXException e("CXArray::Can't allocate memory!");
    // Writing the copy rather than the original checks that copying carries the message along.
    const CXException copy(e);
    std::ostringstream out;
    out << copy;
    EXPECT_EQ(out.str(), "   *** Exception occurred: CXArray::Can't allocate memory! ***   ");
}
