// Fuzz target of the line readers and the tokenizer: a sequence of reads on one stream is
// checked, read by read, against a model of the reading rules written on a plain string.
//
// Input layout: delimiter set byte, line end byte, count byte n, n operation bytes, the text.
#include "FuzzFinding.h"
#include "XStringTokenizer.h"
#include "XTextReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// The sets the program reads with, and a few edge cases.
const char* const kDelimiterSets[] = {"\r\n", " ,;\t\r\n", " ,;\t\r", ":=\r\n",
                                      " ,",   ",",         "",        "\n"};
const char kLineEnds[] = {'\n', ';', '\r', '\0', ','};
const char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string Cut(std::string_view raw) {
    return std::string(raw.substr(0, raw.find('\0')));
}

bool HasCharOutside(const std::string& text, const char* blanks) {
    return text.find_first_not_of(blanks) != std::string::npos;
}

// The rules, as a stream of lines on a string: a line ends at the line end character, which a
// whole-line read keeps; a read that reaches the end of the text sets the end flag, and a stream
// that reached its end gives nothing more. A zero byte ends the text of its piece or line.
class Model {
  public:
    explicit Model(std::string text) : text(std::move(text)) {}

    bool Eof() const { return eof; }

    // A piece: up to the next delimiter or line end; -1, 0, 1 as Get.
    int Get(std::string& piece, const char* delimiters, char lineEnd) {
        for (; !exhausted && pos < text.size(); ++pos) {
            const char c = text[pos];
            if (c == lineEnd ||
                (c != '\0' && std::string_view(delimiters).find(c) != std::string_view::npos)) {
                ++pos;
                return c == lineEnd ? 0 : 1;
            }
            piece += c;
        }
        exhausted = eof = true;
        return -1;
    }

    // The non-empty pieces of the next line.
    Strings Pieces(const char* delimiters, char lineEnd) {
        Strings pieces;
        for (int r = 1; r == 1;) {
            std::string piece;
            r = Get(piece, delimiters, lineEnd);
            if (!Cut(piece).empty()) pieces.push_back(Cut(piece));
        }
        return pieces;
    }

    Strings FirstPieces(const char* delimiters, char lineEnd) {
        for (;;) {
            Strings kept;
            for (const std::string& piece : Pieces(delimiters, lineEnd))
                if (HasCharOutside(piece, " \t")) kept.push_back(piece);
            if (!kept.empty() || eof) return kept;
        }
    }

    std::string Line(char lineEnd) {
        std::string line;
        if (exhausted) {
            eof = true;
            return line;
        }
        const std::size_t stop = text.find(lineEnd, pos);
        const std::size_t end = stop == std::string::npos ? text.size() : stop + 1;
        line = text.substr(pos, end - pos);
        pos = end;
        if (stop == std::string::npos) exhausted = eof = true;
        return line;
    }

    // The first line holding more than blanks, line ends left out of the test.
    Strings FirstLine(char lineEnd) {
        while (!eof) {
            std::string line = Cut(Line(lineEnd));
            std::string body = line;
            if (!body.empty() && body.back() == lineEnd) body.pop_back();
            if (HasCharOutside(body, " \t\n\r")) return {line};
        }
        return {};
    }

    Strings NextLine(char lineEnd) {
        const std::string line = Cut(Line(lineEnd));
        return line.empty() ? Strings{} : Strings{line};
    }

    Strings AllLines() {
        Strings lines;
        while (!eof)
            for (const std::string& line : NextLine('\n'))
                lines.push_back(line);
        return lines;
    }

    // Skipping the mark also clears the end flag, never the exhaustion.
    void SkipByteOrderMark() {
        if (!exhausted && text.compare(pos, 3, kByteOrderMark) == 0) {
            pos += 3;
            return;
        }
        eof = false;
    }

  private:
    std::string text;
    std::size_t pos = 0;
    bool exhausted = false;
    bool eof = false;
};

Strings Drain(CXStringList& list) {
    Strings out;
    while (list.CountStrings() > 0) {
        const CXString s = list.GetNextString();
        out.emplace_back(s.GetPChar(), static_cast<std::size_t>(s.GetLength()));
    }
    return out;
}

std::string Show(const Strings& strings) {
    std::ostringstream out;
    for (const std::string& s : strings) {
        out << " [";
        for (const unsigned char c : s)
            if (c >= 32 && c < 127)
                out << c;
            else
                out << "\\x" << std::hex << int(c) << std::dec;
        out << "]";
    }
    return out.str();
}

void CheckSame(const char* what, const Strings& got, const Strings& expected) {
    Check(got == expected, [&] {
        return std::string(what) + ": read" + Show(got) + ", rules say" + Show(expected);
    });
}

struct Setting {
    const char* delimiters;
    char lineEnd;
};

void CheckPiece(const Setting& s, std::istream& in, Model& model) {
    CXCharList piece;
    const int result = CXTextReader::Get(piece, in, s.delimiters, s.lineEnd);
    std::string expected;
    const int modelResult = model.Get(expected, s.delimiters, s.lineEnd);
    const CXString text = piece.GetText();
    Check(result == modelResult && text.GetPChar() == Cut(expected), [&] {
        return "piece " + Show({text.GetPChar()}) + " ending " + std::to_string(result) +
               ", rules say " + Show({Cut(expected)}) + " ending " + std::to_string(modelResult);
    });
}

// One read of each kind, both on the reader and on the model.
void Apply(std::uint8_t op, const Setting& s, std::istream& in, CXTextReader& reader,
           Model& model) {
    switch (op % 7) {
    case 0:
        reader.ReadFirstLine(in, s.delimiters, s.lineEnd);
        CheckSame("first line's pieces", Drain(reader), model.FirstPieces(s.delimiters, s.lineEnd));
        break;
    case 1:
        reader.ReadNextLine(in, s.delimiters, s.lineEnd);
        CheckSame("next line's pieces", Drain(reader), model.Pieces(s.delimiters, s.lineEnd));
        break;
    case 2:
        reader.ReadFirstLine(in, s.lineEnd);
        CheckSame("first line", Drain(reader), model.FirstLine(s.lineEnd));
        break;
    case 3:
        reader.ReadNextLine(in, s.lineEnd);
        CheckSame("next line", Drain(reader), model.NextLine(s.lineEnd));
        break;
    case 4:
        in >> reader;
        CheckSame("all lines", Drain(reader), model.AllLines());
        break;
    case 5:
        CXTextReader::SkipByteOrderMark(in);
        model.SkipByteOrderMark();
        break;
    default:
        CheckPiece(s, in, model);
        break;
    }
}

// Tokens: the runs between delimiters of the text up to its first zero byte, none empty.
Strings ModelTokens(const std::string& text, std::string_view delimiters) {
    Strings tokens;
    std::string token;
    for (const char c : text) {
        if (delimiters.find(c) == std::string_view::npos) {
            token += c;
            continue;
        }
        if (!token.empty()) tokens.push_back(token);
        token.clear();
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

void CheckTokenizer(const std::string& text, const Setting& s) {
    CXStringTokenizer bySet(text.c_str(), s.delimiters);
    const Strings expected = ModelTokens(text, s.delimiters);
    Check(bySet.CountTokens() == static_cast<int>(expected.size()), [] { return "token count"; });
    CheckSame("tokens", Drain(bySet), expected);

    // A zero delimiter is the empty set; the text is appended after what is held.
    CXStringTokenizer byChar(CXString(text.c_str()), s.lineEnd);
    byChar.Tokenize(text.c_str(), "");
    Strings twice = ModelTokens(text, std::string_view(&s.lineEnd, s.lineEnd == '\0' ? 0 : 1));
    if (!text.empty()) twice.push_back(text);
    CheckSame("tokens at one character", Drain(byChar), twice);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 3) return -1;
    const Setting setting{kDelimiterSets[bytes[0] % std::size(kDelimiterSets)],
                          kLineEnds[bytes[1] % std::size(kLineEnds)]};
    const std::size_t ops = std::min<std::size_t>(bytes[2] % 16, size - 3);
    const std::string text(reinterpret_cast<const char*>(bytes) + 3 + ops, size - 3 - ops);

    std::istringstream in(text);
    CXTextReader reader;
    Model model(text);
    for (std::size_t i = 0; i < ops; ++i) {
        Apply(bytes[3 + i], setting, in, reader, model);
        Check(in.eof() == model.Eof(),
              [&] { return "end flag after operation " + std::to_string(i); });
    }
    // The job runner's way: the rest as pieces of lines, to the end.
    while (!in.eof()) {
        reader.ReadNextLine(in, setting.delimiters, setting.lineEnd);
        CheckSame("rest", Drain(reader), model.Pieces(setting.delimiters, setting.lineEnd));
    }
    Check(model.Eof(), [] { return "the reader stopped before the end"; });

    CheckTokenizer(Cut(text), setting);
    return 0;
}
