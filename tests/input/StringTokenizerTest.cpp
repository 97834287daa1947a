// Tests of the tokenizer: splitting at delimiter sets, empty texts and sets, every constructor.
#include "XStringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// Works like a queue reader: GetNextToken removes the token it returns, so the tokenizer is empty
// afterwards.
Strings Drain(CXStringTokenizer& t) {
    Strings out;
    while (t.CountTokens() > 0)
        out.emplace_back(t.GetNextToken().GetPChar());
    return out;
}
} // namespace

TEST(StringTokenizer, SplitsAtDelimiterSet) {
    struct Case {
        const char* text;
        const char* delimiters;
        Strings tokens;
    };
    // Each character of the set splits on its own, and empty tokens are dropped, so ",,a,,b,"
    // gives just "a" and "b". Characters outside the set stay: the tab in "3\t4" and the space
    // before "x.marr L" are kept.
    const Case cases[] = {
        {"alpha, 100", " ,", {"alpha", "100"}},
        {",,a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {"abc", "", {"abc"}},
        {"", "", {}},
        {",,,", ",", {}},
        {"a", ",", {"a"}},
        {"Data file: x.marr L", ":=\r\n", {"Data file", " x.marr L"}},
        {"s 1,2 3\t4", " ,", {"s", "1", "2", "3\t4"}},
        {"\xE9t\xE9,\xFF", ",", {"\xE9t\xE9", "\xFF"}},
        {"a\r\nb\r\n", "\r\n", {"a", "b"}},
    };
    for (const Case& k : cases) {
        CXStringTokenizer t(k.text, k.delimiters);
        // The count has to be checked first, because Drain brings it down to zero.
        EXPECT_EQ(t.CountTokens(), static_cast<int>(k.tokens.size())) << k.text;
        EXPECT_EQ(Drain(t), k.tokens) << k.text;
    }
}

// Covers both text types, CXString and const char*, with each of the three delimiter types: a
// character, a C string and a CXString. No Tokenize call follows, so the constructor itself must
// have split the text.
TEST(StringTokenizer, EveryConstructorSplitsAtOnce) {
    const CXString text("a,b c");
    const CXString set(" ,");
    const Strings byComma{"a", "b c"};
    const Strings bySet{"a", "b", "c"};
    CXStringTokenizer t1(text, ',');
    CXStringTokenizer t2(text, " ,");
    CXStringTokenizer t3(text, set);
    CXStringTokenizer t4("a,b c", ',');
    CXStringTokenizer t5("a,b c", " ,");
    CXStringTokenizer t6("a,b c", set);
    EXPECT_EQ(Drain(t1), byComma);
    EXPECT_EQ(Drain(t2), bySet);
    EXPECT_EQ(Drain(t3), bySet);
    EXPECT_EQ(Drain(t4), byComma);
    EXPECT_EQ(Drain(t5), bySet);
    EXPECT_EQ(Drain(t6), bySet);
}

TEST(StringTokenizer, ZeroDelimiterCharacterIsEmptySet) {
    // A zero character cannot be a member of a zero-terminated set, so nothing splits and the text
    // stays one token.
    CXStringTokenizer t("a,b", '\0');
    EXPECT_EQ(Drain(t), (Strings{"a,b"}));
}

TEST(StringTokenizer, TokenizeAppendsToHeldTokens) {
    CXStringTokenizer t("a b", ' ');
    t.Tokenize("c,d", ",");
    // A null text adds nothing, while a null set in the next call acts as an empty one and leaves
    // "e f" whole.
    t.Tokenize(nullptr, ",");
    t.Tokenize("e f", nullptr);
    EXPECT_EQ(Drain(t), (Strings{"a", "b", "c", "d", "e f"}));
    EXPECT_EQ(t.GetNextToken().GetLength(), 0);
}

TEST(StringTokenizer, LongTextIsSplitWhole) {
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "word,";
    // The run of x follows the last comma, so it forms one final token: 200000 words plus this one
    // make 200001.
    text += std::string(3000000, 'x');
    CXStringTokenizer t(text.c_str(), ",");
    EXPECT_EQ(t.CountTokens(), 200001);
    t.DeleteFirstStrings(200000);
    EXPECT_EQ(t.GetNextToken().GetLength(), 3000000);
}
