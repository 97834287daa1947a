// Tests of the stream readers: pieces and whole lines, LF and CR LF files, blank lines, bad input,
// and a comparison with a direct model of the reading rules on random texts.
#include "XTextReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {
using Strings = std::vector<std::string>;

Strings Drain(CXStringList& list) {
    Strings out;
    while (list.CountStrings() > 0) {
        // The string is held in a local because both its pointer and its length are needed, and a
        // second GetNextString would remove another string. Building from the length rather than
        // up to a terminator would make a zero byte inside a string show up in the comparison.
        const CXString s = list.GetNextString();
        out.emplace_back(s.GetPChar(), static_cast<std::size_t>(s.GetLength()));
    }
    return out;
}

// The job runner's way of reading a whole file into its job list.
Strings ReadLikeJobList(std::istream& in, const char* delimiters) {
    // ReadFirstLine searches for the first line with content, and the loop then reads line by line
    // until the end-of-file flag is set. That flag is raised only by a read that meets the end, so
    // after a text ending in LF one more ReadNextLine runs and adds nothing. The argument 10 is
    // the code of LF, the line end.
    CXTextReader reader;
    reader.ReadFirstLine(in, delimiters, 10);
    while (!in.eof())
        reader.ReadNextLine(in, delimiters, 10);
    return Drain(reader);
}

// With CR in the default set, the CR of a CR LF pair ends the piece, and the empty piece between
// CR and LF is dropped. Both kinds of file therefore give the same strings.
Strings ReadLikeJobList(const std::string& text, const char* delimiters = "\r\n") {
    std::istringstream in(text);
    return ReadLikeJobList(in, delimiters);
}

// The result is built from a plain char pointer, so it ends at the first zero byte even if the
// list holds more characters.
std::string Text(CXCharList& list) {
    const CXString s = list.GetText();
    return s.GetPChar();
}
} // namespace

// The result tells the caller why Get stopped: 1 at a delimiter, 0 at the line end, -1 at the end
// of input. The stopping character is not part of the piece. For "ab,cd" with "," the piece is
// "ab" and the result 1; for "abc" it is "abc" and -1.
TEST(TextReaderGet, StopsAtDelimiterLineEndOrEndOfInput) {
    struct Case {
        std::string input;
        const char* delimiters;
        char lineEnd;
        std::string piece;
        int result;
    };
    const Case cases[] = {
        {"ab,cd", ",", '\n', "ab", 1},    {"ab\ncd", ",", '\n', "ab", 0},
        {"ab\ncd", ",\n", '\n', "ab", 0}, // the line end wins over a delimiter
        {"abc", ",", '\n', "abc", -1},    {"", ",", '\n', "", -1},
        {",x", ",", '\n', "", 1},         {"a;b", "", ';', "a", 0},
        {"a\0b,"s, ",", '\n', "a", 1}, // the piece holds the zero byte; its text stops there
    };
    for (const Case& k : cases) {
        std::istringstream in(k.input);
        CXCharList piece;
        EXPECT_EQ(CXTextReader::Get(piece, in, k.delimiters, k.lineEnd), k.result) << k.input;
        EXPECT_EQ(Text(piece), k.piece) << k.input;
        // Stopping at a delimiter or line end must not touch the end of the stream, since callers
        // loop on eof() and would otherwise leave too early.
        EXPECT_EQ(in.eof(), k.result == -1) << k.input;
    }
}

// Get appends to the piece and does not clear it, so a caller that wants a fresh piece must pass
// an empty list.
TEST(TextReaderGet, KeepsPieceAlreadyCollected) {
    std::istringstream in("cd");
    CXCharList piece;
    piece.InsertAtBack('a');
    piece.InsertAtBack('b');
    EXPECT_EQ(CXTextReader::Get(piece, in, ",", '\n'), -1);
    EXPECT_EQ(Text(piece), "abcd");
}

TEST(TextReaderPieces, JobFileReadsAlikeWithCrLfAndLf) {
    for (const std::string eol : {"\r\n", "\n"}) {
        // The empty line and the line of two spaces come before any content and are skipped; the
        // empty line at the end has no piece to add.
        const std::string text = eol + "  " + eol + "alpha" + eol + "beta,gamma" + eol + eol;
        EXPECT_EQ(ReadLikeJobList(text), (Strings{"alpha", "beta,gamma"})) << eol.size();
    }
}

TEST(TextReaderPieces, BlankLineAfterFirstLineIsKept) {
    // After "first" has been found, the line of two spaces counts as a piece and is kept, but the
    // empty line next to it still gives nothing.
    EXPECT_EQ(ReadLikeJobList("\n\t \nfirst\n  \n\nlast\n"), (Strings{"first", "  ", "last"}));
}

TEST(TextReaderPieces, FirstLineDropsBlankPiecesNextLineKeepsThem) {
    // The first line splits into "  ", "a", " \t" and "b", of which only "a" and "b" hold more
    // than blanks. ReadNextLine makes no such test, so " " survives from the second line.
    std::istringstream in("  ,a, \t,b\n ,c\n");
    CXTextReader reader;
    reader.ReadFirstLine(in, ",", 10);
    EXPECT_EQ(Drain(reader), (Strings{"a", "b"}));
    reader.ReadNextLine(in, ",", 10);
    EXPECT_EQ(Drain(reader), (Strings{" ", "c"}));
}

TEST(TextReaderPieces, EmptyPiecesAreDropped) {
    struct Case {
        std::string line;
        Strings pieces;
    };
    const Case cases[] = {
        {"a,,b\n", {"a", "b"}}, {",a,\n", {"a"}}, {",,\t\n", {}}, {"\n", {}},
        {"a\tb\n", {"a", "b"}},
    };
    for (const Case& k : cases) {
        std::istringstream in(k.line);
        CXTextReader reader;
        reader.ReadNextLine(in, ",\t", 10);
        EXPECT_EQ(Drain(reader), k.pieces) << k.line;
        EXPECT_FALSE(in.eof()) << k.line; // the call stopped at the line end
    }
}

TEST(TextReaderPieces, LastLineWithoutLineEndIsRead) {
    EXPECT_EQ(ReadLikeJobList("one\r\ntwo"), (Strings{"one", "two"}));
    EXPECT_EQ(ReadLikeJobList("only"), (Strings{"only"}));
    // Here ReadFirstLine already meets the end of input, so the loop in ReadLikeJobList never runs
    // and all three pieces come from that one call.
    EXPECT_EQ(ReadLikeJobList("a b,c", " ,"), (Strings{"a", "b", "c"}));
    EXPECT_EQ(ReadLikeJobList(""), Strings{});
    EXPECT_EQ(ReadLikeJobList("\r\n \r\n"), Strings{});
}

TEST(TextReaderPieces, ReadingAppendsToHeldStrings) {
    std::istringstream in("b\nc\n");
    CXTextReader reader;
    // The string already held must stay in front: reading adds to the list and does not start it
    // afresh.
    reader.InsertNode("a");
    reader.ReadFirstLine(in, "\r\n", 10);
    reader.ReadNextLine(in, "\r\n", 10);
    EXPECT_EQ(Drain(reader), (Strings{"a", "b", "c"}));
}

TEST(TextReaderLines, FirstLineSkipsBlankLinesOfEitherLineEnd) {
    struct Case {
        std::string text;
        Strings lines;
    };
    // Without a delimiter set a line is kept whole, its line end included. CR counts as blank in
    // this test, so lines such as "\r\r\r\n" are skipped, while the leading space of " z\n" stays
    // because the line has other content.
    const Case cases[] = {
        {"\n \t\nalpha\nbeta\n", {"alpha\n"}},
        {"\r\n \t\r\nalpha\r\nbeta\r\n", {"alpha\r\n"}},
        {"\n\nx", {"x"}}, // a last line without line end is tested whole
        {"\n  \n", {}},
        {"", {}},
        {"\r\r\r\n\r\n z\n", {" z\n"}},
    };
    for (const Case& k : cases) {
        std::istringstream in(k.text);
        CXTextReader reader;
        reader.ReadFirstLine(in, 10);
        EXPECT_EQ(Drain(reader), k.lines) << k.text;
    }
}

TEST(TextReaderLines, NextLineAndStreamInputKeepWholeLines) {
    std::istringstream in("\r\n a\r\n\nb");
    CXTextReader reader;
    // ReadNextLine does not look for content, so the bare "\r\n" is returned as a line. The stream
    // operator then reads every remaining line up to the end of input.
    reader.ReadNextLine(in, 10);
    EXPECT_EQ(Drain(reader), (Strings{"\r\n"}));
    in >> reader;
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(Drain(reader), (Strings{" a\r\n", "\n", "b"}));
}

TEST(TextReaderLines, OtherLineEndCharacter) {
    std::istringstream in("\n;a\nb;c");
    CXTextReader reader;
    reader.ReadFirstLine(in, ';'); // "\n;" is blank: a line feed is blank in the test
    reader.ReadNextLine(in, ';');
    EXPECT_EQ(Drain(reader), (Strings{"a\nb;", "c"}));
}

TEST(TextReaderBadInput, ZeroBytesEndTheirPiece) {
    EXPECT_EQ(ReadLikeJobList("ab\0cd\r\nef\n"s), (Strings{"ab", "ef"}));
    // A piece that starts with a zero byte is empty, so the first line is searched further.
    EXPECT_EQ(ReadLikeJobList("\0x\nreal\n\0\nz\0\0"s), (Strings{"real", "z"}));
    // Whole lines are cut at a zero byte too. "b\0c\n" becomes "b" and loses its line end with the
    // rest, while the two lines that start with a zero byte become empty and are dropped.
    std::istringstream in("\0a\nb\0c\n\0\n"s);
    CXTextReader reader;
    in >> reader;
    EXPECT_EQ(Drain(reader), (Strings{"b"}));
}

TEST(TextReaderBadInput, LinesOfCarriageReturnsOnly) {
    // CR is a delimiter here, so runs of it give only empty pieces and "A" is all that remains.
    // The whole-line call below has no delimiters and keeps its carriage returns.
    EXPECT_EQ(ReadLikeJobList("\r\r\r\n\r\r\n\rA\r\r\n\r\r\r"), (Strings{"A"}));
    std::istringstream in("\r\r\r\n");
    CXTextReader reader;
    reader.ReadNextLine(in, 10);
    EXPECT_EQ(Drain(reader), (Strings{"\r\r\r\n"}));
}

TEST(TextReaderBadInput, BytesAbove127AreKept) {
    EXPECT_EQ(ReadLikeJobList("\xE9t\xE9\r\n\xFF\xFE\x80\n", "\r\n"),
              (Strings{"\xE9t\xE9", "\xFF\xFE\x80"}));
    // A byte whose signed value is -1 is data, not end of input.
    std::istringstream in("\xFF\n\xFF");
    CXTextReader reader;
    in >> reader;
    EXPECT_EQ(Drain(reader), (Strings{"\xFF\n", "\xFF"}));
}

TEST(TextReaderBadInput, LinesOfSeveralMegabytes) {
    // 6 << 20 is 6291456 bytes, so a piece or line must be able to grow far beyond any small fixed
    // buffer.
    const std::string big(6 << 20, 'x');
    const std::string text = big + "\r\n" + big + ',' + big + "\r\nend";
    EXPECT_EQ(ReadLikeJobList(text, ",\r\n"), (Strings{big, big, big, "end"}));
    std::istringstream in(big + "\n");
    CXTextReader reader;
    reader.ReadFirstLine(in, 10);
    EXPECT_EQ(Drain(reader), (Strings{big + "\n"}));
}

TEST(TextReaderBadInput, UnopenedFileEndsReadingWithoutHanging) {
    // A failed open sets the fail flag but not the end-of-file flag. The loop in ReadLikeJobList
    // tests only eof(), so the reader has to bring that flag about itself, or the loop would never
    // end.
    std::ifstream in("/nonexistent-dir/none.txt", std::ios::binary);
    ASSERT_FALSE(in.is_open());
    EXPECT_EQ(ReadLikeJobList(in, "\r\n"), Strings{});
    EXPECT_TRUE(in.eof());
    CXTextReader reader;
    reader.ReadFirstLine(in, 10);
    in >> reader;
    EXPECT_EQ(reader.CountStrings(), 0);
}

TEST(TextReaderBadInput, FileEndingMidLine) {
    const std::string path = testing::TempDir() + "orvanel_reader_midline.txt";
    {
        // Binary mode keeps the CR LF pairs exactly as written. The enclosing block closes the
        // file, and so flushes it, before it is opened for reading.
        std::ofstream out(path, std::ios::binary);
        out << "Data: x\r\n\r\nTest: KS\r\n;\r\nNull samples: 10";
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(ReadLikeJobList(in, "\r\n"),
              (Strings{"Data: x", "Test: KS", ";", "Null samples: 10"}));
    // Closed before removal because some platforms refuse to delete an open file.
    in.close();
    std::remove(path.c_str());
}

namespace {
// The reading rules written out directly on a string: lines end at LF; a line's pieces are the
// runs between delimiters, each cut at its first zero byte, empty ones dropped; the first line
// kept is the first with a piece holding more than spaces and tabs, and only such pieces of it
// count; every later line contributes all its pieces.
Strings ModelOfJobList(const std::string& text, const std::string& delimiters) {
    // Starts with one empty line so that lines.back() is valid before the first LF has been seen.
    std::vector<Strings> lines(1);
    std::string piece;
    bool inPiece = false;
    auto endPiece = [&] {
        // Without a zero byte find returns npos, and substr then takes the whole piece.
        const std::string kept = piece.substr(0, piece.find('\0'));
        if (!kept.empty()) lines.back().push_back(kept);
        piece.clear();
        inPiece = false;
    };
    for (char c : text) {
        // LF is tested before the delimiter set, so it ends the line even when the set contains
        // it, as "\r\n" does.
        if (c == '\n') {
            endPiece();
            lines.emplace_back();
        } else if (c != '\0' && delimiters.find(c) != std::string::npos) {
            endPiece();
        } else {
            // A zero byte is stored like any other character, and endPiece cuts there later:
            // "a\0b," first collects three characters and then keeps "a".
            piece += c;
            inPiece = true;
        }
    }
    if (inPiece) endPiece();
    // Only spaces and tabs count as blank here. With the set "," a first line holding just CR
    // therefore has content, unlike in the whole-line test, where CR is blank.
    auto meaningful = [](const std::string& s) {
        return s.find_first_not_of(" \t") != std::string::npos;
    };
    Strings out;
    std::size_t i = 0;
    // The index is advanced before out is tested, so on leaving the loop i is already the line
    // after the one that was kept. For lines {}, {" "}, {"a", " "}, {" "} the loop ends with i at
    // 3 and out holding "a"; the next loop then adds the last " ".
    for (; i < lines.size() && out.empty(); ++i)
        for (const std::string& s : lines[i])
            if (meaningful(s)) out.push_back(s);
    for (; i < lines.size(); ++i)
        out.insert(out.end(), lines[i].begin(), lines[i].end());
    return out;
}

Strings ModelOfWholeLines(const std::string& text) {
    Strings out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A line includes its LF, and the last one may lack it. Either way end lies beyond start,
        // so the outer loop moves forward each round.
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        const std::string kept = line.substr(0, line.find('\0'));
        if (!kept.empty()) out.push_back(kept);
        start = end;
    }
    return out;
}
} // namespace

TEST(TextReaderModel, RandomTextsReadAsTheRulesSay) {
    // LF appears twice to make line ends twice as likely as any other character, which gives more
    // short and empty lines.
    const char alphabet[] = {'a', 'b', ' ', '\t', ',', '\r', '\n', '\n', '\0', '\xE9', '\xFF'};
    // The last two sets leave out LF, and the last also leaves out CR, so line ends must work
    // without being delimiters and CR must pass as ordinary data.
    const char* const delimiterSets[] = {"\r\n", ",\r\n", " ,\t\r", ","};
    // A fixed seed gives the same texts on each run, so a failure can be repeated. Lengths run
    // from 0 to 39, empty texts included.
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 40, ' ');
        for (char& c : text)
            c = alphabet[rng() % sizeof alphabet];
        for (const char* delimiters : delimiterSets)
            ASSERT_EQ(ReadLikeJobList(text, delimiters), ModelOfJobList(text, delimiters))
                << testing::PrintToString(text) << " with " << testing::PrintToString(delimiters);
        std::istringstream in(text);
        CXTextReader reader;
        in >> reader;
        ASSERT_EQ(Drain(reader), ModelOfWholeLines(text)) << testing::PrintToString(text);
    }
}

TEST(TextReaderByteOrderMark, SkipsOnlyAWholeMark) {
    struct Case {
        std::string text, rest;
    } const cases[] = {
        {"\xEF\xBB\xBFT: t\n", "T: t\n"},
        {"\xEF\xBB\xBF", ""},
        {"T: t\n", "T: t\n"},
        {"\xEF\xBBx\n", "\xEF\xBBx\n"}, // a partial mark is text
        {"\xEFx", "\xEFx"},
        {"", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"}, // one mark only
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        CXTextReader::SkipByteOrderMark(in);
        std::ostringstream rest;
        // peek returns EOF on a stream that is no longer good, so the rows with a partial mark
        // also check that the call leaves the stream readable and its bytes in place. The test
        // also avoids inserting an empty buffer, which would set the fail flag on rest.
        if (in.peek() != EOF) rest << in.rdbuf();
        EXPECT_EQ(rest.str(), c.rest) << testing::PrintToString(c.text);
    }
}
