// Tests of the character queue: both ends, token cutting, line input and output.
#include "XCharList.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <sstream>
#include <string>

using namespace std::string_literals;

namespace {
// Appending at the back makes the first character of the string the front of the list. Taking a
// std::string lets the tests pass zero bytes.
CXCharList ListOf(const std::string& s) {
    CXCharList list;
    for (char c : s)
        list.InsertAtBack(c);
    return list;
}

// Drains the list from the front into a string.
std::string Drain(CXCharList& list) {
    // The list is empty afterwards, so a test can check the contents only once per filling.
    std::string s;
    char c = 0;
    while (list.IsEmpty() == 0) {
        list.RemoveFromFront(c);
        s += c;
    }
    return s;
}
} // namespace

// Setting a line end character replaces the former one: after ';' is set, '\n' no longer counts.
TEST(CharList, StartsEmptyWithLineFeedAsLineEnd) {
    CXCharList list;
    EXPECT_EQ(list.GetNodes(), 0);
    EXPECT_EQ(list.IsEmpty(), 1);
    EXPECT_EQ(list.IsLineEndChar('\n'), 1);
    EXPECT_EQ(list.IsLineEndChar('\r'), 0);
    list.SetLineEndChar(';');
    EXPECT_EQ(list.IsLineEndChar(';'), 1);
    EXPECT_EQ(list.IsLineEndChar('\n'), 0);
}

// The list holds "abc" after the three insertions, and the removals then take 'c', 'a' and 'b',
// the last one emptying it from the back.
TEST(CharList, BothEndsWork) {
    CXCharList list;
    list.InsertAtBack('b');
    list.InsertAtFront('a');
    list.InsertAtBack('c');
    EXPECT_EQ(list.GetNodes(), 3);
    char c = 0;
    list.RemoveFromBack(c);
    EXPECT_EQ(c, 'c');
    list.RemoveFromFront(c);
    EXPECT_EQ(c, 'a');
    list.RemoveFromBack(c);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(list.IsEmpty(), 1);
    list.InsertAtFront('z'); // the ends are relinked after the list ran empty
    list.InsertAtBack('y');
    EXPECT_EQ(Drain(list), "zy");
}

// A removal reports nothing about an empty list; the untouched argument and the node count of 0
// are what a caller can see.
TEST(CharList, RemovingFromEmptyListLeavesArgument) {
    CXCharList list;
    char c = 'q';
    list.RemoveFromFront(c);
    EXPECT_EQ(c, 'q');
    list.RemoveFromBack(c);
    EXPECT_EQ(c, 'q');
    EXPECT_EQ(list.GetNodes(), 0);
}

// Random operations against std::deque, so that recycled nodes, block changes and EmptyList all
// meet each other.
TEST(CharList, MatchesDequeUnderRandomOperations) {
    // The fixed seed gives the same sequence of operations in every run, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    CXCharList list;
    std::deque<char> model;
    for (int step = 0; step < 200000; ++step) {
        const char c = static_cast<char>(rng() & 0xFF);
        // Of 16 draws, 5 insert at the back, 3 insert at the front, 3 remove at the front, 1 may
        // remove at the back, 1 may empty the list and 3 do nothing. Insertions outweigh removals,
        // so the list grows into the thousands between emptyings.
        switch (rng() % 16) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            list.InsertAtBack(c);
            model.push_back(c);
            break;
        case 5:
        case 6:
        case 7:
            list.InsertAtFront(c);
            model.push_front(c);
            break;
        case 8:
        case 9:
        case 10: {
            // The removal is called on an empty list too; then there is no value to compare, and
            // the node count check after the switch must still hold.
            char got = 'x';
            list.RemoveFromFront(got);
            if (!model.empty()) {
                ASSERT_EQ(got, model.front());
                model.pop_front();
            }
            break;
        }
        case 11:
            // As the list mostly grows, this limit confines back removals largely to the stretches
            // after the start and after each emptying.
            if (model.size() < 64) { // removal at the back walks the list
                char got = 'x';
                list.RemoveFromBack(got);
                if (!model.empty()) {
                    ASSERT_EQ(got, model.back());
                    model.pop_back();
                }
            }
            break;
        case 12:
            // One step in 16 * 500 = 8000 empties the list on average, about 25 times in the whole
            // run.
            if (rng() % 500 == 0) {
                list.EmptyList();
                model.clear();
            }
            break;
        default:
            break;
        }
        // Checking the count after every step stops the test near the operation that broke it,
        // instead of at the final comparison.
        ASSERT_EQ(list.GetNodes(), static_cast<int>(model.size()));
    }
    EXPECT_EQ(Drain(list), std::string(model.begin(), model.end()));
}

// One copy is constructed and one assigned, and the source is changed and drained before either is
// read, so shared nodes would show up. The line end character has to be copied along with the
// text.
TEST(CharList, CopiesAreDeep) {
    CXCharList a = ListOf("abc");
    a.SetLineEndChar(';');
    CXCharList b(a);
    CXCharList c;
    c = a;
    char x = 0;
    a.RemoveFromFront(x);
    EXPECT_EQ(Drain(a), "bc");
    EXPECT_EQ(b.IsLineEndChar(';'), 1);
    EXPECT_EQ(Drain(b), "abc");
    EXPECT_EQ(c.IsLineEndChar(';'), 1);
    EXPECT_EQ(Drain(c), "abc");
}

TEST(CharList, GetFirstTokenMovesCharactersUpToDelimiter) {
    struct Case {
        std::string chars, delimiters, token, rest;
    };
    // The delimiter that ends a token is removed but goes to neither side: "ab;cd" leaves "ab" and
    // "cd". A leading delimiter gives an empty token and is not skipped. The delimiters form a
    // set, so "a b,c" with ", " is cut at the space. Without a match the whole list moves to the
    // token.
    const Case cases[] = {
        {"ab;cd", ";", "ab", "cd"},     {";ab", ";", "", "ab"},
        {"abc", ";", "abc", ""},        {"", ";", "", ""},
        {"a b,c", ", ", "a", "b,c"},    {"abc", "", "abc", ""},
        {"a\0b;c"s, ";", "a\0b"s, "c"}, // a zero byte is never a delimiter
    };
    for (const Case& k : cases) {
        CXCharList list = ListOf(k.chars);
        CXCharList token = ListOf("");
        list.GetFirstToken(token, k.delimiters.c_str());
        EXPECT_EQ(Drain(token), k.token) << k.chars;
        EXPECT_EQ(Drain(list), k.rest) << k.chars;
    }
}

// The token is not cleared first: "ab" is already held, "cd" is added behind it, and the ';' is
// dropped.
TEST(CharList, GetFirstTokenAppendsToToken) {
    CXCharList list = ListOf("cd;e");
    CXCharList token = ListOf("ab");
    list.GetFirstToken(token, ";");
    EXPECT_EQ(Drain(token), "abcd");
}

TEST(CharList, TextStopsAtZeroByte) {
    EXPECT_STREQ(ListOf("abc").GetText().GetPChar(), "abc");
    // The s suffix matters: without it the string would be built only up to the zero byte, and the
    // list would never hold the "cd" that GetText has to leave out.
    EXPECT_EQ(ListOf("ab\0cd"s).GetText().GetLength(), 2);
    EXPECT_EQ(ListOf("\0cd"s).GetText().GetLength(), 0);
    EXPECT_EQ(ListOf("").GetText().GetLength(), 0);
    const CXCharList high = ListOf("\xE9\xFF\x01");
    EXPECT_STREQ(high.GetText().GetPChar(), "\xE9\xFF\x01");
}

// Only '\n' ends a line here, so the '\r' before it is kept as an ordinary character, and an empty
// line arrives as a lone "\n".
TEST(CharList, StreamInputReadsOneLineWithItsLineEnd) {
    std::istringstream in("ab\r\ncd\n\nlast"s);
    CXCharList list;
    in >> list;
    EXPECT_EQ(Drain(list), "ab\r\n");
    in >> list;
    EXPECT_EQ(Drain(list), "cd\n");
    in >> list;
    EXPECT_EQ(Drain(list), "\n");
    // A read that stops at a line end must not raise the end flag, even though only the
    // unterminated last line remains.
    EXPECT_FALSE(in.eof());
    in >> list; // a last line without line end ends at end of input
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(Drain(list), "last");
    in >> list;
    // Reading once more after the end yields an empty list, not the previous line again.
    EXPECT_EQ(list.GetNodes(), 0);
}

// With ';' as the line end, '\n' is plain content, and the zero byte and the byte above 127 pass
// through unchanged.
TEST(CharList, StreamInputUsesListLineEndAndKeepsEveryByte) {
    const std::string text = "a\0\xE9\n;b"s;
    std::istringstream in(text);
    CXCharList list;
    list.SetLineEndChar(';');
    in >> list;
    EXPECT_EQ(Drain(list), "a\0\xE9\n;"s);
    in >> list;
    EXPECT_EQ(Drain(list), "b");
}

TEST(CharList, StreamInputOnFailedStreamReportsEndOfInput) {
    std::istringstream in("abc");
    // Setting failbit does not set eofbit, so the end flag expected below has to come from the
    // read itself. A loop that runs until eof() would otherwise never finish on such a stream.
    in.setstate(std::ios::failbit);
    CXCharList list;
    in >> list;
    EXPECT_EQ(list.GetNodes(), 0);
    EXPECT_TRUE(in.eof());
}

// Unlike GetText, output does not stop at the zero byte: all five characters are written. Writing
// uses the list up, so a caller who still needs it must copy it first.
TEST(CharList, StreamOutputWritesEveryCharacterAndEmptiesList) {
    CXCharList list = ListOf("a\0b\r\n"s);
    std::ostringstream out;
    out << list;
    EXPECT_EQ(out.str(), "a\0b\r\n"s);
    EXPECT_EQ(list.IsEmpty(), 1);
}
