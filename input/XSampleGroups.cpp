// CXSampleGroups: the two readers of sample groups. Every refusal names the line or the sample,
// since a sheet is typed by hand more often than it is written by a program.
#include "XSampleGroups.h"

#include "XDelimitedReader.h"
#include "XException.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace {
std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative numbers,
    // for which its behaviour is undefined.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Only the text is lowered, so the suffix must be given in lower case; "DATA.CLS" then ends with
// ".cls".
bool EndsWith(const std::string& text, const char* suffix) {
    const std::string tail = suffix;
    return text.size() >= tail.size() && Lower(text.substr(text.size() - tail.size())) == tail;
}

CXException Refused(const std::string& text) {
    return CXException(("CXSampleGroups::" + text).c_str());
}

// The leftmost matching column wins, whatever the order of the names: under "Class,Group" the
// group column is 0. The names must be in lower case, since only the header is lowered.
std::size_t ColumnHeaded(const std::vector<std::string_view>& header,
                         std::initializer_list<const char*> names, std::size_t otherwise) {
    for (std::size_t c = 0; c < header.size(); ++c)
        for (const char* name : names)
            if (Lower(header[c]) == name) return c;
    return otherwise;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

bool NextTextLine(std::istream& is, std::string& line, int& number) {
    while (std::getline(is, line)) {
        ++number;
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (!Words(line).empty()) return true;
    }
    return false;
}
} // namespace

CXSampleGroups CXSampleGroups::ReadFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw Refused("Can't open the sample file: " + fileName);
    if (EndsWith(fileName, ".cls")) return ReadClassFile(in);
    std::string first;
    std::getline(in, first);
    const char delimiter = first.find('\t') != std::string::npos ? '\t' : ',';
    // Reading the first line may leave the stream at its end or failed, and seekg does nothing on
    // a failed stream; the state is cleared first so that ReadSheet begins again at the header.
    in.clear();
    in.seekg(0);
    return ReadSheet(in, delimiter);
}

CXSampleGroups CXSampleGroups::ReadSheet(std::istream& is, char delimiter) {
    CXDelimitedReader reader(is, delimiter);
    std::vector<std::string_view> fields;
    if (!reader.Next(fields)) throw Refused("The sample sheet is empty.");
    if (fields.size() < 2)
        throw Refused("The sample sheet needs a sample column and a group column.");
    const std::size_t sampleColumn = ColumnHeaded(fields, {"sample", "samples"}, 0);
    // Without a group heading the group is the second column, or the first when the samples stand
    // elsewhere: "id,sample" gives sample column 1 and group column 0.
    std::size_t groupColumn =
        ColumnHeaded(fields, {"group", "groups", "class", "condition"}, sampleColumn == 0 ? 1 : 0);
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t blockColumn = ColumnHeaded(fields, {"block", "pair", "subject"}, kNone);
    CXSampleGroups result;
    std::set<std::string> seen;
    while (reader.Next(fields)) {
        const std::string line = std::to_string(reader.Line());
        // The larger index decides whether the row is long enough: with columns 0 and 2, a row of
        // two fields is refused before it is indexed.
        if (std::max(sampleColumn, groupColumn) >= fields.size())
            throw Refused("Line " + line + " of the sample sheet lacks the sample or the group.");
        const std::string sample(fields[sampleColumn]);
        const std::string group(fields[groupColumn]);
        if (sample.empty() || group.empty())
            throw Refused("Line " + line + " of the sample sheet lacks the sample or the group.");
        // Names are compared exactly, so "S1" and "s1" count as two samples.
        if (!seen.insert(sample).second)
            throw Refused("Sample " + sample + " is named twice in the sample sheet.");
        // Nothing is stored until the row has passed every check, which keeps samples, groups and,
        // where there is a block column, blocks aligned by index.
        result.samples.push_back(sample);
        result.groups.push_back(group);
        // A missing block matters only to a design that reads the blocks.
        if (blockColumn != kNone)
            result.blocks.emplace_back(blockColumn < fields.size() ? fields[blockColumn]
                                                                   : std::string_view());
    }
    if (result.samples.empty()) throw Refused("The sample sheet names no sample.");
    return result;
}

CXSampleGroups CXSampleGroups::ReadClassFile(std::istream& is) {
    std::string line;
    int number = 0;
    if (!NextTextLine(is, line, number)) throw Refused("The class file is empty.");
    const std::vector<std::string> counts = Words(line);
    long samples = 0;
    // The size test comes first, so counts[0] exists when strtol reads it; a word that does not
    // start with a number gives 0 and is refused.
    if (counts.size() < 2 || (samples = std::strtol(counts[0].c_str(), nullptr, 10)) < 1)
        throw Refused("Line 1 of the class file must give the numbers of samples and classes.");
    if (!NextTextLine(is, line, number) || line.find('#') == std::string::npos)
        throw Refused("Line 2 of the class file must give the class names after '#'.");
    std::vector<std::string> names = Words(line.substr(line.find('#') + 1));
    std::vector<std::string> labels;
    while (NextTextLine(is, line, number))
        for (const std::string& word : Words(line))
            labels.push_back(word);
    if (labels.size() != static_cast<std::size_t>(samples))
        throw Refused("The class file announces " + std::to_string(samples) +
                      " samples but labels " + std::to_string(labels.size()) + ".");
    std::vector<std::string> order; // the labels in the order they first occur
    for (const std::string& label : labels)
        if (std::find(order.begin(), order.end(), label) == order.end()) order.push_back(label);
    // Names left over are accepted, but each distinct label needs a name: this check keeps the
    // index into names in range in the last loop.
    if (order.size() > names.size())
        throw Refused("The class file uses " + std::to_string(order.size()) + " labels but names " +
                      std::to_string(names.size()) + " classes.");
    CXSampleGroups result;
    // Labels that are the class names themselves need no order to match them.
    const bool named = std::all_of(labels.begin(), labels.end(), [&names](const std::string& l) {
        return std::find(names.begin(), names.end(), l) != names.end();
    });
    // With names "normal tumor" and labels "tumor normal", matching by first occurrence would turn
    // tumor into normal; labels that are all class names are therefore kept as they are.
    if (named) {
        result.groups = labels;
        return result;
    }
    // The position of first occurrence picks the name, not the label's numeric value: names "x y"
    // with labels "1 1 0" give order {1, 0} and groups x, x, y.
    for (const std::string& label : labels) {
        const auto at = std::find(order.begin(), order.end(), label) - order.begin();
        result.groups.push_back(names[static_cast<std::size_t>(at)]);
    }
    return result;
}
