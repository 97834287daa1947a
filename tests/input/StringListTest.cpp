// Tests of the string queue: order, empty strings, partial and full removal, deep copies.
#include "XStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {
// Empties the list that is passed in: each GetNextString takes the front string off, so the count
// falls to zero and the loop ends. A test can therefore drain a list only once.
std::vector<std::string> Drain(CXStringList& list) {
    std::vector<std::string> out;
    while (list.CountStrings() > 0)
        out.emplace_back(list.GetNextString().GetPChar());
    return out;
}

using Strings = std::vector<std::string>;
} // namespace

TEST(StringList, IsFirstInFirstOut) {
    CXStringList list;
    list.InsertNode("one");
    list.InsertNode(CXString("two"));
    list.InsertNode("three");
    EXPECT_EQ(list.CountStrings(), 3);
    EXPECT_EQ(Drain(list), (Strings{"one", "two", "three"}));
}

// Five ways to insert nothing: an empty literal, a default CXString, a null pointer, a count of
// zero, and a text whose first byte is zero. None of them may add a node.
TEST(StringList, NeverHoldsEmptyStrings) {
    CXStringList list;
    list.InsertNode("");
    list.InsertNode(CXString());
    list.InsertNode(static_cast<const char*>(nullptr));
    list.InsertNode("abc", 0);
    // The count of 4 covers the whole text, but copying ends at the zero byte in front, which
    // leaves an empty string.
    list.InsertNode("\0abc"s.c_str(), 4);
    EXPECT_EQ(list.CountStrings(), 0);
}

TEST(StringList, CountedInsertCopiesPrefixUpToZeroByte) {
    CXStringList list;
    list.InsertNode("abcdef", 3);
    // Of the five bytes counted, the third is zero, so only "ab" is kept.
    list.InsertNode("ab\0cd"s.c_str(), 5);
    EXPECT_EQ(Drain(list), (Strings{"abc", "ab"}));
}

TEST(StringList, GetNextStringOnEmptyListGivesEmptyString) {
    CXStringList list;
    const CXString s = list.GetNextString();
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(list.CountStrings(), 0);
    list.InsertNode("again"); // the list still works after running empty
    EXPECT_EQ(Drain(list), (Strings{"again"}));
}

TEST(StringList, DeleteFirstStringsRemovesUpToAll) {
    struct Case {
        int n;
        Strings left;
    };
    // With three strings held, -1 and 0 remove nothing and 5 removes all three without failing.
    const Case cases[] = {
        {-1, {"a", "b", "c"}}, {0, {"a", "b", "c"}}, {1, {"b", "c"}}, {2, {"c"}}, {3, {}}, {5, {}},
    };
    for (const Case& k : cases) {
        CXStringList list;
        for (const char* s : {"a", "b", "c"})
            list.InsertNode(s);
        list.DeleteFirstStrings(k.n);
        EXPECT_EQ(list.CountStrings(), static_cast<int>(k.left.size())) << k.n;
        list.InsertNode("z"); // the tail is still right after a partial or full removal
        Strings expected = k.left;
        expected.push_back("z");
        EXPECT_EQ(Drain(list), expected) << k.n;
    }
}

TEST(StringList, EmptyListRemovesEverything) {
    CXStringList list;
    // With a million nodes, a removal that recursed once per node would risk exhausting the stack.
    for (int i = 0; i < 1000000; ++i)
        list.InsertNode("line");
    list.EmptyList();
    EXPECT_EQ(list.CountStrings(), 0);
    list.InsertNode("x");
    EXPECT_EQ(Drain(list), (Strings{"x"}));
}

TEST(StringList, CopiesAreDeep) {
    CXStringList a;
    a.InsertNode("p");
    a.InsertNode("q");
    CXStringList b(a);
    CXStringList c;
    c.InsertNode("old");
    c = a;
    // Self-assignment must keep "p" and "q"; clearing the target before copying would lose them.
    c = c;
    // Changing a after the copies were made shows that b and c share no nodes with it.
    a.GetNextString();
    a.InsertNode("r");
    EXPECT_EQ(Drain(a), (Strings{"q", "r"}));
    EXPECT_EQ(Drain(b), (Strings{"p", "q"}));
    EXPECT_EQ(Drain(c), (Strings{"p", "q"}));
}

TEST(StringNode, CopyKeepsValueAndSuccessor) {
    CXStringNode second(CXString("b"));
    CXStringNode first(CXString("a"));
    // Both nodes are locals, so the link must not own its target. Copying a node copies the
    // pointer, not the chain behind it.
    first.next = &second;
    const CXStringNode copy(first);
    EXPECT_STREQ(copy.value.GetPChar(), "a");
    EXPECT_EQ(copy.next, &second);
    EXPECT_EQ(second.next, nullptr);
}
