// CXDelimitedReader: reads the input in large blocks and splits each record in place, so that a
// record of unquoted fields costs a search for its line feed and one pass over its bytes.
#include "XDelimitedReader.h"

#include "XException.h"

#include <cstring>
#include <string>

namespace {
const char kQuote = '"';

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

CXException OpenQuote(int line) {
    return CXException(("CXDelimitedReader::A quoted field opened in line " + std::to_string(line) +
                        " is never closed.")
                           .c_str());
}
} // namespace

CXDelimitedReader::CXDelimitedReader(std::istream& is, char delimiter)
    : is(is), delimiter(delimiter), block(kBlockSize) {
    Fill();
    if (end - begin >= 3 && std::memcmp(block.data() + begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;
}

// Moves what is left to the front, doubles the block when a record fills it, and reads behind.
bool CXDelimitedReader::Fill() {
    if (exhausted) return false;
    const std::size_t held = end - begin;
    if (begin > 0) std::memmove(block.data(), block.data() + begin, held);
    begin = 0;
    end = held;
    if (end == block.size()) {
        if (block.size() >= kLongestRecord)
            throw CXException(
                ("CXDelimitedReader::Line " + std::to_string(nextLine) + " is longer than 1 GB.")
                    .c_str());
        block.resize(2 * block.size());
    }
    is.read(block.data() + end, static_cast<std::streamsize>(block.size() - end));
    const std::streamsize got = is.gcount();
    if (got <= 0) {
        exhausted = true;
        return false;
    }
    end += static_cast<std::size_t>(got);
    return true;
}

bool CXDelimitedReader::FindRecordEnd(std::size_t& stop, int& feeds) const {
    const char* const first = block.data() + begin;
    const char* const last = block.data() + end;
    const void* feed = std::memchr(first, '\n', static_cast<std::size_t>(last - first));
    const char* const lineEnd = feed ? static_cast<const char*>(feed) : last;
    // The common case: a line without quotes is a record.
    if (std::memchr(first, kQuote, static_cast<std::size_t>(lineEnd - first)) == nullptr) {
        if (feed == nullptr && !exhausted) return false;
        stop = static_cast<std::size_t>(lineEnd - block.data());
        feeds = 0;
        return true;
    }
    bool quoted = false;
    bool fieldStart = true;
    feeds = 0;
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (quoted) {
            if (c == kQuote) {
                if (p + 1 == last && !exhausted) return false;
                if (p + 1 != last && p[1] == kQuote)
                    ++p;
                else
                    quoted = false;
            } else if (c == '\n') {
                ++feeds;
            }
            continue;
        }
        if (c == '\n') {
            stop = static_cast<std::size_t>(p - block.data());
            return true;
        }
        if (c == delimiter)
            fieldStart = true;
        else if (c == kQuote && fieldStart)
            quoted = true;
        else if (!IsBlank(c) || c == delimiter)
            fieldStart = false;
    }
    if (!exhausted) return false;
    if (quoted) throw OpenQuote(nextLine);
    stop = end;
    return true;
}

// Splits the record [first, last) at its delimiters; a quoted field is unquoted in place, which
// never needs more room than it had.
void CXDelimitedReader::Split(char* first, char* last,
                              std::vector<std::string_view>& fields) const {
    fields.clear();
    char* p = first;
    for (;;) {
        while (p != last && *p != delimiter && IsBlank(*p))
            ++p;
        char* const start = p;
        char* out = p;
        if (p != last && *p == kQuote) {
            ++p;
            for (; p != last; ++p) {
                if (*p == kQuote) {
                    if (p + 1 != last && p[1] == kQuote)
                        ++p;
                    else {
                        ++p;
                        break;
                    }
                }
                *out++ = *p;
            }
            // Whatever follows the closing quote up to the delimiter belongs to the field, as
            // pandas keeps it.
            while (p != last && *p != delimiter)
                *out++ = *p++;
        } else {
            while (p != last && *p != delimiter)
                ++p;
            out = p;
        }
        char* trimmed = out;
        while (trimmed != start && IsBlank(trimmed[-1]) && trimmed[-1] != delimiter)
            --trimmed;
        fields.emplace_back(start, static_cast<std::size_t>(trimmed - start));
        if (p == last) return;
        ++p; // the delimiter
    }
}

bool CXDelimitedReader::Next(std::vector<std::string_view>& fields) {
    for (;;) {
        std::size_t stop = 0;
        int feeds = 0;
        while (!FindRecordEnd(stop, feeds))
            Fill();
        if (begin == end && exhausted) return false;
        char* const first = block.data() + begin;
        char* const last = block.data() + stop;
        recordLine = nextLine;
        nextLine += feeds + 1;
        begin = stop < end ? stop + 1 : stop;
        bool blank = true;
        for (const char* p = first; p != last && blank; ++p)
            blank = IsBlank(*p);
        if (blank) continue;
        Split(first, last, fields);
        return true;
    }
}
