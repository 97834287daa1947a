// The job picture read back by a small strict XML reader of its own: the points are the genes
// drawn, coloured as the tidy table's adjusted p-values say, the histogram counts them, the
// labels keep apart, the cross-validation cells carry the report's marks, and odd names and
// degenerate data sets still give a well-formed document.
#include "XJobPicture.h"
#include "XResultsTable.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Each picture test builds a CXJobResults with Gene and Job, draws it to a string with Picture,
// and turns that string into a Node tree with XmlReader. Helpers such as PointsOf, NotesOf and
// BarCounts then pull plain lists out of the tree by element id, and the tests compare these with
// values worked out independently. Malformed output throws inside the reader; Parsed turns that
// into a test failure and an empty Node. Row order matters throughout, because Job derives each
// gene's rank from its position.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- A strict reader for well-formed XML ------------------------------------------------------

struct Node {
    std::string name;
    std::map<std::string, std::string> attributes;
    // Text before, between and after child elements is joined into one string, so "a<b/>c" gives
    // "ac" here and the position of the child is lost.
    std::string text; // character data directly inside, entities decoded
    // Children are held by value, so the pointers handed out by ById, Child and Each point into
    // this tree. They are good only while the root Node lives and its child vectors are not
    // changed.
    std::vector<Node> children;

    // A missing attribute and an empty one both give "", so callers cannot tell them apart;
    // ExpectPlainCoordinates relies on this to skip keys that an element does not have.
    std::string Attribute(const std::string& key) const {
        const auto a = attributes.find(key);
        return a == attributes.end() ? "" : a->second;
    }
    // Searches this node first and then its descendants depth first, so if an id occurred twice
    // the first in document order would be returned. Null means the id is nowhere in the tree,
    // which some tests check for on purpose, as with "stability" and "floor-band".
    const Node* ById(const std::string& id) const {
        if (Attribute("id") == id) return this;
        for (const Node& c : children)
            if (const Node* found = c.ById(id)) return found;
        return nullptr;
    }
    // Looks at direct children only, unlike ById and Each, so a point's own title is found and not
    // one nested deeper.
    const Node* Child(const std::string& childName) const {
        for (const Node& c : children)
            if (c.name == childName) return &c;
        return nullptr;
    }
    // Appends matches in document order, the node itself included, and does not clear the list
    // first. The label test depends on that order when it takes the first unfilled rectangle as
    // the plot area.
    void Each(const std::string& wanted, std::vector<const Node*>& out) const {
        if (name == wanted) out.push_back(this);
        for (const Node& c : children)
            c.Each(wanted, out);
    }
};

// Encodes one code point in one to four bytes, the lead byte carrying the length and each later
// byte six bits. For 0xE9 the second branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& s, unsigned long c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the document as UTF-8 and rejects what XML 1.0 does not allow as a character.
void CheckCharacters(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the top bits of the lead byte: 110 gives 2, 1110 gives 3,
        // 11110 gives 4. A continuation byte standing alone, or 0xFF, matches none and gives 0,
        // which is rejected below.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Checking the length against the end first keeps the reads of s[i + k] below inside the
        // string when the text stops in the middle of a character.
        if (n == 0 || i + n > s.size())
            throw std::runtime_error("bad UTF-8 at " + std::to_string(i));
        // The mask drops the length bits of the lead byte: 0x7F >> 2 leaves five bits, >> 3 four
        // and >> 4 three. Each continuation byte then shifts in six more.
        unsigned long code = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) throw std::runtime_error("bad UTF-8 at " + std::to_string(i));
            code = (code << 6) | (t & 0x3F);
        }
        // Indexed by sequence length, the smallest code that needs that many bytes. It rejects
        // overlong forms: 0xC0 0x80 decodes to 0, which is below 0x80. Surrogates and codes above
        // 0x10FFFF have a proper length, so the range test has to catch them; 0xF5 0x80 0x80 0x80
        // decodes to 0x140000 and fails there.
        const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool allowed =
            code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
            (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
        if (code < least[n] || !allowed)
            throw std::runtime_error("character not allowed at " + std::to_string(i));
        i += static_cast<std::size_t>(n);
    }
}

// A recursive descent parser over one string with a single cursor, i. Each parsing method expects
// the cursor at the start of its construct and leaves it just behind what it consumed; errors go
// through Fail as exceptions. The text is held by reference, so it must outlive the reader, while
// the Node tree returned owns copies of its strings.
class XmlReader {
  public:
    explicit XmlReader(const std::string& text) : s(text) {}

    // Call it once per reader, since the cursor is not reset. Only white space may stand between
    // the declaration, the root element and the end of the text; a doctype there ends in "bad
    // name", because Element reads "<" and then finds no name.
    Node Document() {
        CheckCharacters(s);
        if (s.compare(0, 5, "<?xml") == 0) {
            const std::size_t end = s.find("?>");
            if (end == std::string::npos) Fail("unclosed declaration");
            i = end + 2;
        }
        Spaces();
        Node root = Element();
        Spaces();
        if (i != s.size()) Fail("content after the root element");
        return root;
    }

  private:
    // Being noreturn, it lets callers go on without an else: the code after a failed check may
    // assume that the check held.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + " at byte " + std::to_string(i));
    }
    // Does not move the cursor. Near the end of the text compare sees a shorter remainder, which
    // is unequal, so callers need no length check of their own first.
    bool At(const char* text) const { return s.compare(i, std::string(text).size(), text) == 0; }
    void Spaces() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r'))
            ++i;
    }
    std::string Name() {
        const std::size_t start = i;
        while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                                s[i] == '_' || s[i] == ':' || s[i] == '.'))
            ++i;
        // The empty name is tested first, so s[start] is read only when at least one character was
        // consumed.
        if (i == start || std::isdigit(static_cast<unsigned char>(s[start]))) Fail("bad name");
        return s.substr(start, i - start);
    }
    // Called with the cursor on '&', leaves it behind ';' and appends the decoded character to
    // out. For "&#x41;" the name is "#x41", the digits are "41" in base 16, and 'A' is appended.
    // Names beyond the five predefined by XML fail, as no document type can declare others here.
    void Entity(std::string& out) {
        const std::size_t end = s.find(';', i);
        if (end == std::string::npos) Fail("unterminated entity");
        const std::string name = s.substr(i + 1, end - i - 1);
        static const std::map<std::string, char> named = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        if (named.count(name)) {
            out += named.at(name);
        } else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            const std::string digits = name.substr(hex ? 2 : 1);
            // The digits are checked beforehand because strtoul would accept a sign or leading
            // blanks and stop quietly at the first foreign character.
            if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF"
                                                               : "0123456789") != std::string::npos)
                Fail("bad character reference");
            AppendUtf8(out, std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10));
        } else {
            Fail("unknown entity &" + name + ";");
        }
        i = end + 1;
    }
    // Reads one element with everything inside it and calls itself for child elements. The first
    // loop takes attributes until ">" or "/>", the second takes content until the matching end
    // tag; an empty-element tag returns from the first loop.
    Node Element() {
        if (!At("<")) Fail("element expected");
        ++i;
        Node node;
        node.name = Name();
        for (;;) {
            // Remembers whether Spaces moved the cursor. The test comes after the checks for the
            // tag's end, so "<a/>" needs no space, while two attributes written without one
            // between them are rejected.
            const std::size_t before = i;
            Spaces();
            if (At("/>")) {
                i += 2;
                return node;
            }
            if (At(">")) {
                ++i;
                break;
            }
            if (i == before) Fail("space expected before an attribute");
            const std::string key = Name();
            Spaces();
            if (!At("=")) Fail("'=' expected");
            ++i;
            Spaces();
            if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) Fail("quoted value expected");
            const char quote = s[i++];
            std::string value;
            while (i < s.size() && s[i] != quote) {
                // Attribute values pass through Entity like text does, so what Attribute returns
                // is already decoded; a raw '<' is an error even inside quotes.
                if (s[i] == '<') Fail("'<' in an attribute value");
                if (s[i] == '&')
                    Entity(value);
                else
                    value += s[i++];
            }
            if (i >= s.size()) Fail("unterminated attribute value");
            ++i;
            // emplace leaves an existing key alone and reports false, which is how a repeated
            // attribute is noticed rather than silently dropped.
            if (!node.attributes.emplace(key, value).second) Fail("attribute given twice: " + key);
        }
        for (;;) {
            if (i >= s.size()) Fail("unclosed element " + node.name);
            // The order of these tests matters: "</" and "<!--" also begin with "<", so they must
            // be tried before a child element is assumed. Comments are skipped and leave nothing
            // in the tree.
            if (At("</")) {
                i += 2;
                if (Name() != node.name) Fail("mismatched end tag of " + node.name);
                Spaces();
                if (!At(">")) Fail("'>' expected");
                ++i;
                return node;
            }
            if (At("<!--")) {
                const std::size_t end = s.find("-->", i);
                if (end == std::string::npos) Fail("unclosed comment");
                i = end + 3;
            } else if (At("<")) {
                node.children.push_back(Element());
            } else if (s[i] == '&') {
                Entity(node.text);
            } else {
                node.text += s[i++];
            }
        }
    }

    const std::string& s;
    std::size_t i = 0;
};

// ---- Jobs and their pictures ------------------------------------------------------------------

CXGeneResult Gene(const std::string& name, double lfc, double rawP, double adjP) {
    // Both statistics are a finite 1, so a gene made here is left out of the picture only if a
    // p-value passed in is undefined. Tests that need other statistics set them afterwards.
    CXGeneResult g;
    g.gene = name;
    g.log2FoldChange = lfc;
    g.statistic = 1;
    g.signedStatistic = 1;
    g.rawP = rawP;
    g.adjP = adjP;
    g.meanA = g.meanB = 100;
    return g;
}

// Completes the rows into a whole job. Rank and index are the 1-based position in the vector, so
// callers must list the genes best first; the adjusted p-values are not sorted here. Levels stay
// as text and each gets a proportion of its own.
CXJobResults Job(std::vector<CXGeneResult> rows,
                 std::vector<std::string> levels = {"0.01", "0.05", "0.10"}) {
    CXJobResults r;
    r.dataFile = "data.marr";
    r.groupA = "Normal";
    r.groupB = "Tumour";
    r.arraysA = r.arraysB = 5;
    r.test = "t-test";
    r.testCode = "ttest";
    r.procedure = "Westfall and Young";
    // Sets the floor of the raw p-values to 1/(1000 + 1), about 0.000999. Several tests spell out
    // this number or choose p-values above and below it, so changing the count breaks them.
    r.nullSamples = 1000;
    r.report = "data_ttest.uwy";
    r.levels = levels;
    r.proportions.assign(levels.size(), "0.80");
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k].rank = static_cast<int>(k) + 1;
        rows[k].index = static_cast<int>(k) + 1;
    }
    // The count has to be taken before the rows are moved into the result, after which the
    // parameter's size can no longer be relied on.
    r.genes = static_cast<int>(rows.size());
    r.rows = std::move(rows);
    return r;
}

std::string Picture(const CXJobResults& r) {
    std::ostringstream out;
    WriteJobPicture(out, r);
    return out.str();
}

// A malformed picture is recorded as a failure and yields a Node without name or children, so the
// lookups that follow find nothing. The local text may go out of scope because the tree keeps no
// reference to it.
Node Parsed(const CXJobResults& r) {
    const std::string text = Picture(r);
    try {
        return XmlReader(text).Document();
    } catch (const std::runtime_error& e) {
        ADD_FAILURE() << e.what();
        return Node();
    }
}

// A point's tooltip, line by line: name, log2 FC, raw p, adjusted p and, for a merged point, the
// genes it stands for besides its own.
std::vector<std::string> Lines(const std::string& text) {
    // A newline at the very end adds no empty line, so the number of lines can tell a merged
    // point, with six, from a single one, with five.
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// One mark of the plot: the id of the level group it sits in and its tooltip. The tests index the
// lines directly: 0 is the name, 1 the statistic, 2 the fold change, 3 the raw p, 4 the adjusted p
// and, on merged points only, 5 the count of further genes.
struct DrawnPoint {
    std::string group;
    std::vector<std::string> lines;
};

// Expects two levels under "points": a group for each colour, then the marks. A mark without a
// title is reported and left out, so the size of the result counts only points with a tooltip. The
// group must exist even when no gene is drawn.
std::vector<DrawnPoint> PointsOf(const Node& svg) {
    std::vector<DrawnPoint> points;
    const Node* all = svg.ById("points");
    if (all == nullptr) {
        ADD_FAILURE() << "no points group";
        return points;
    }
    for (const Node& group : all->children)
        for (const Node& p : group.children) {
            const Node* title = p.Child("title");
            EXPECT_NE(title, nullptr) << p.name;
            if (title != nullptr) points.push_back({group.Attribute("id"), Lines(title->text)});
        }
    return points;
}

// A multiset keeps repeats, so a gene drawn twice shows up in a comparison. An empty group name
// selects the points of all groups.
std::multiset<std::string> Names(const std::vector<DrawnPoint>& points,
                                 const std::string& group = "") {
    std::multiset<std::string> names;
    for (const DrawnPoint& p : points)
        if (group.empty() || p.group == group) names.insert(p.lines.at(0));
    return names;
}

// Every coordinate and size is a finite number with at most one decimal.
void ExpectPlainCoordinates(const Node& n) {
    for (const char* key : {"x", "y", "cx", "cy", "r", "width", "height", "x1", "y1", "x2", "y2"}) {
        const std::string v = n.Attribute(key);
        // Attributes the element does not have, and percentages, are passed over.
        if (v.empty() || v.back() == '%') continue;
        char* end = nullptr;
        const double value = std::strtod(v.c_str(), &end);
        EXPECT_TRUE(*end == '\0' && std::isfinite(value)) << key << "=" << v;
        // The difference counts the dot and what follows it: "12.5" gives 4 - 2 = 2 and passes,
        // "12.55" gives 3 and fails.
        const std::size_t dot = v.find('.');
        EXPECT_TRUE(dot == std::string::npos || v.size() - dot <= 2) << key << "=" << v;
    }
    for (const Node& c : n.children)
        ExpectPlainCoordinates(c);
}

// A picture without a notes group gives an empty list, the same as a group with no notes in it.
std::vector<std::string> NotesOf(const Node& svg) {
    std::vector<std::string> notes;
    if (const Node* g = svg.ById("notes"))
        for (const Node& t : g->children)
            notes.push_back(t.text);
    return notes;
}

// The histogram's bars as counts, from their tooltips ("raw p 0.05 to 0.10: 3 genes").
std::vector<long> BarCounts(const Node& svg) {
    std::vector<long> counts;
    const Node* bars = svg.ById("histogram");
    if (bars == nullptr) return counts;
    for (const Node& bar : bars->children) {
        const std::string& t = bar.Child("title")->text;
        // Starts reading behind the ": " and stops at the next blank, so "raw p 0.05 to 0.10: 3
        // genes" gives 3. Changing the tooltip's wording before the count is harmless as long as
        // the first ": " stays in front of it.
        counts.push_back(std::strtol(t.c_str() + t.find(": ") + 2, nullptr, 10));
    }
    return counts;
}

// Splits the written table into cells, with the header as row 0. The colour test takes its
// expected groups from these cells, so it compares two outputs of the same job rather than the
// picture with its own input.
std::vector<std::vector<std::string>> TableRows(const CXJobResults& r) {
    std::ostringstream out;
    WriteResultsTable(out, r);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Lines(out.str())) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}
} // namespace

// ---- Points and colours -----------------------------------------------------------------------

TEST(JobPicture, PointsAreTheGenesDrawnWithTheirValues) {
    const CXJobResults r = Job({Gene("GA", 2.5, 0.0001, 0.002), Gene("GB", -1.25, 0.02, 0.3),
                                Gene("GC", 0.5, kNaN, 0.5), Gene("GD", 0, 1, 1)});
    // Copies the job and spoils the statistic of GD only. GC is already out through its undefined
    // raw p-value, so the note goes from one gene to two, which also covers its singular and
    // plural wording.
    CXJobResults withBadStatistic = r;
    withBadStatistic.rows[3].statistic = kNaN;
    const Node svg = Parsed(r);
    ASSERT_EQ(svg.name, "svg");
    EXPECT_EQ(svg.Attribute("xmlns"), "http://www.w3.org/2000/svg");
    ExpectPlainCoordinates(svg);
    const std::vector<DrawnPoint> points = PointsOf(svg);
    EXPECT_EQ(Names(points), (std::multiset<std::string>{"GA", "GB", "GD"}));
    for (const DrawnPoint& p : points)
        if (p.lines[0] == "GB") {
            EXPECT_EQ(p.lines, (std::vector<std::string>{"GB", "statistic: 1", "log2 FC: -1.25",
                                                         "raw p: 0.02", "adj. p: 0.3"}));
        }
    EXPECT_EQ(NotesOf(svg), std::vector<std::string>{
                                "1 gene with an undefined statistic or p-value is left out."});

    const Node bad = Parsed(withBadStatistic);
    EXPECT_EQ(Names(PointsOf(bad)), (std::multiset<std::string>{"GA", "GB"}));
    EXPECT_EQ(NotesOf(bad), std::vector<std::string>{
                                "2 genes with an undefined statistic or p-value are left out."});
}

// Each distinct level has a colour of its own, strictest first, in whatever order and with
// whatever repeats the job file gives them; a gene at a level exactly counts as under it. Of more
// than four levels the three strictest and the loosest are drawn.
TEST(JobPicture, ColouredPointsAreTheGenesAtOrBelowTheLevelsOfTheTable) {
    const std::vector<std::vector<std::string>> levelSets = {
        {"0.01", "0.05", "0.10"},
        {"0.1", "0.025", "0.025", "0.01"},
        {"0.05"},
        {},
        {"0.05", "0.5", "0.01"},
        {"0.001", "0.01", "0.025", "0.05", "0.1"},
        {"0.01", "0.05", "0.1", "0.5"}};
    std::vector<CXGeneResult> rows;
    // Values exactly on a level are paired with close neighbours, such as 0.01 with 0.0099 and
    // 0.0100001, so a comparison with < instead of <=, or one on rounded numbers, puts some gene
    // into the wrong group.
    const double adjusted[] = {0,     0.001, 0.01,    0.0100001, 0.025, 0.04,  0.05,
                               0.051, 0.1,   0.10001, 0.5,       1,     0.0099};
    for (std::size_t k = 0; k < std::size(adjusted); ++k)
        rows.push_back(Gene("g" + std::to_string(k), static_cast<double>(k) / 4 - 1.5,
                            adjusted[k] / 20, adjusted[k]));
    for (const std::vector<std::string>& levels : levelSets) {
        SCOPED_TRACE(levels.empty() ? "no level" : levels.front());
        const CXJobResults r = Job(rows, levels);
        // Without a level nothing is coloured.
        std::set<double> distinct;
        // The set of numbers both sorts the levels and removes repeats, so 0.1, 0.025, 0.025, 0.01
        // becomes 0.01, 0.025, 0.1.
        for (const std::string& level : levels)
            distinct.insert(std::atof(level.c_str()));
        std::vector<double> drawn(distinct.begin(), distinct.end());
        // Keeps the first three and the last. From 0.001, 0.01, 0.025, 0.05, 0.1 it removes 0.05,
        // so a gene at 0.04 is then expected in the loosest group.
        if (drawn.size() > 4) drawn.erase(drawn.begin() + 3, drawn.end() - 1);
        std::map<std::string, std::multiset<std::string>> expected;
        const std::vector<std::vector<std::string>> table = TableRows(r);
        const std::size_t adj = static_cast<std::size_t>(
            std::find(table[0].begin(), table[0].end(), "adj_p") - table[0].begin());
        for (std::size_t k = 1; k < table.size(); ++k) {
            const double q = std::strtod(table[k][adj].c_str(), nullptr);
            std::string group = "not-significant";
            // Runs from the loosest level to the strictest and overwrites the group, so the
            // strictest level met is what remains. With 0.01, 0.05, 0.1 and q = 0.04 it sets
            // loosest-level, then level-2, and stays there. A single level counts as the
            // strictest, because v == 0 is asked first.
            for (std::size_t v = drawn.size(); v-- > 0;)
                if (q <= drawn[v])
                    group = v == 0                  ? "strictest-level"
                            : v + 1 == drawn.size() ? "loosest-level"
                                                    : "level-" + std::to_string(v + 1);
            expected[group].insert(table[k][2]);
        }
        const Node svg = Parsed(r);
        const std::vector<DrawnPoint> points = PointsOf(svg);
        // Names every possible group, including those the current levels do not use;
        // expected[group] is then an empty multiset, so a point in a group that should not exist
        // fails too.
        for (const char* group :
             {"strictest-level", "level-2", "level-3", "loosest-level", "not-significant"})
            EXPECT_EQ(Names(points, group), expected[group]) << group;
        // One colour per group, none shared.
        std::set<std::string> colours;
        for (const Node& group : svg.ById("points")->children)
            colours.insert(group.Attribute("fill"));
        // One more than the levels drawn, for the genes significant at none. With no level at all
        // a single colour must remain.
        EXPECT_EQ(colours.size(), drawn.size() + 1);
    }
}

// ---- Histogram --------------------------------------------------------------------------------

TEST(JobPicture, HistogramCountsTheRawPValuesOfTheGenesDrawn) {
    // Bins [k/20, (k+1)/20), the last one closed at 1.
    const double raw[] = {0, 0.01, 0.049, 0.05, 0.5, 0.97, 1, 1, kNaN};
    std::vector<CXGeneResult> rows;
    for (const double p : raw)
        rows.push_back(Gene("g", 0.1, p, std::isnan(p) ? kNaN : std::min(1.0, p * 9)));
    const std::vector<long> counts = BarCounts(Parsed(Job(rows)));
    std::vector<long> expected(20, 0);
    // 0, 0.01 and 0.049 fall into the first bin, while 0.05 on its upper edge already opens the
    // second. 0.5 opens bin 10, and 0.97 shares the last bin with both ones. The undefined value
    // is counted nowhere.
    expected[0] = 3;
    expected[1] = 1;
    expected[10] = 1;
    expected[19] = 3;
    EXPECT_EQ(counts, expected);
}

// ---- Labels -----------------------------------------------------------------------------------

// The ten best-ranked genes get their names beside their points, each on a box of its own inside
// the plot, even when their points coincide or crowd the top edge.
TEST(JobPicture, TopTenLabelsKeepApartInsideThePlot) {
    const struct {
        const char* what;
        double lfc, rawP, lfcStep;
    } cases[] = {
        {"one spot", 1.0, 1e-5, 0},
        {"top edge", -2.0, 0, 0.02},
        {"right edge", 3.0, 1e-8, 0.001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fourteen long names compete for ten labels, so the loop over k from 0 to 9 further down
        // also proves that rank decides who gets one. The 200 background genes have other names
        // and a raw p of 0.3, and must stay unlabelled.
        std::vector<CXGeneResult> rows;
        for (int k = 0; k < 14; ++k)
            rows.push_back(
                Gene("LONGERGENENAME" + std::to_string(k), c.lfc + c.lfcStep * k, c.rawP, 0.001));
        for (int k = 0; k < 200; ++k)
            rows.push_back(Gene("n" + std::to_string(k), (k % 40) / 20.0 - 1, 0.3, 1));
        const Node svg = Parsed(Job(rows));
        const Node* labels = svg.ById("labels");
        ASSERT_NE(labels, nullptr);
        std::vector<const Node*> boxes, texts;
        labels->Each("rect", boxes);
        labels->Each("text", texts);
        ASSERT_EQ(texts.size(), 10u);
        ASSERT_EQ(boxes.size(), 10u);
        std::set<std::string> named;
        for (const Node* t : texts)
            named.insert(t->text);
        for (int k = 0; k < 10; ++k)
            EXPECT_TRUE(named.count("LONGERGENENAME" + std::to_string(k))) << k;
        const auto number = [](const Node* n, const char* key) {
            return std::strtod(n->Attribute(key).c_str(), nullptr);
        };
        // The plot area is the first rectangle with a frame and no fill; the band of the genes
        // at the floor above it belongs to the plot.
        std::vector<const Node*> rects;
        svg.Each("rect", rects);
        const Node* area = *std::find_if(rects.begin(), rects.end(), [](const Node* n) {
            return n->Attribute("fill") == "none";
        });
        // The band is there only when some gene lies at the floor, as in the "top edge" case with
        // its raw p of 0; otherwise the upper limit for labels is the plot area itself.
        const Node* band = svg.ById("floor-band");
        const double ax0 = number(area, "x"), ay0 = number(band ? band : area, "y");
        const double ax1 = ax0 + number(area, "width"), ay1 = ay0 + number(area, "height");
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            const double x0 = number(boxes[a], "x"), y0 = number(boxes[a], "y");
            const double x1 = x0 + number(boxes[a], "width"), y1 = y0 + number(boxes[a], "height");
            EXPECT_TRUE(x0 >= ax0 && x1 <= ax1 && y0 >= ay0 && y1 <= ay1) << a;
            // 15 characters at 11 pixels take at least 0.55 em each in any sans-serif face.
            EXPECT_GE(x1 - x0, 15 * 0.55 * 11);
            // Compares each pair of boxes once.
            for (std::size_t b = 0; b < a; ++b) {
                const double u0 = number(boxes[b], "x"), v0 = number(boxes[b], "y");
                const double u1 = u0 + number(boxes[b], "width");
                const double v1 = v0 + number(boxes[b], "height");
                // Two boxes overlap only if they do so in both directions. The strict comparisons
                // let boxes touch: one ending at x = 20 and another starting there are apart.
                EXPECT_FALSE(x0 < u1 && u0 < x1 && y0 < v1 && v0 < y1) << a << " over " << b;
            }
        }
    }
}

// ---- Cross-validation -------------------------------------------------------------------------

// The 30 best-ranked genes, one cell per level, '+' where the gene is rejected in the whole data
// and in at least the level's share of the samples; none of it without cross-validation.
TEST(JobPicture, StabilityCellsCarryTheSharesAndMarks) {
    std::vector<CXGeneResult> rows;
    for (int k = 0; k < 40; ++k)
        rows.push_back(Gene("g" + std::to_string(k), 1, 0.001, k < 3 ? 0.05 : 0.005 * k));
    // With ten samples, shares of 0.8 and 0.9 ask for at least 8 rejections at 0.01 and 9 at 0.05;
    // the counts in the cases lie on and just below these limits.
    CXJobResults r = Job(rows, {"0.01", "0.05"});
    r.proportions = {"0.8", "0.9"};
    ASSERT_EQ(Parsed(r).ById("stability"), nullptr);
    r.crossValidated = true;
    r.crossValidations = 10;
    // {rejects at 0.01, rejects at 0.05}, the marks worked out by hand.
    const struct {
        int rank;
        int rejects[2];
        bool marked[2];
    } cases[] = {
        {1, {8, 9}, {false, true}},   // adj. p 0.05: only the looser level rejects it
        {4, {8, 10}, {false, true}},  // adj. p 0.015
        {3, {10, 8}, {false, false}}, // too few at 0.05
        {2, {0, 0}, {false, false}},
    };
    // Every gene needs one count per level, also those that no case mentions. The cases below then
    // overwrite ranks 1 to 4, and rank 5 is set by hand.
    for (CXGeneResult& g : r.rows)
        g.rejects = {0, 0};
    // This gene meets both limits exactly, adjusted p equal to the level and 8 and 9 rejections
    // equal to the shares, so both of its cells must be marked.
    r.rows[4].adjP = 0.01; // exactly the level
    r.rows[4].rejects = {8, 9};
    for (const auto& c : cases)
        r.rows[static_cast<std::size_t>(c.rank - 1)].rejects = {c.rejects[0], c.rejects[1]};
    const Node svg = Parsed(r);
    const Node* cells = svg.ById("stability");
    ASSERT_NE(cells, nullptr);
    // 30 genes by 2 levels, although the job has 40 genes.
    ASSERT_EQ(cells->children.size(), 60u);
    // Cells are stored gene by gene with the levels side by side, so rank 5 at level 0 is child (5
    // - 1) * 2 + 0 = 8.
    const auto cell = [&](int rank, int level) {
        return cells->children[static_cast<std::size_t>((rank - 1) * 2 + level)];
    };
    for (const auto& c : cases)
        for (int v = 0; v < 2; ++v) {
            SCOPED_TRACE(std::to_string(c.rank) + " " + std::to_string(v));
            const Node& n = cell(c.rank, v);
            // The cell shows a percentage: 8 of 10 samples is 80, hence the factor 10. It holds
            // only for ten cross-validations.
            const std::string share = std::to_string(c.rejects[v] * 10);
            EXPECT_EQ(n.Child("text")->text, share + (c.marked[v] ? "+" : ""));
            EXPECT_EQ(n.Child("title")->text.find("(+)") != std::string::npos, c.marked[v]);
        }
    EXPECT_EQ(cell(5, 0).Child("text")->text, "80+");
    EXPECT_EQ(cell(5, 1).Child("text")->text, "90+");
    EXPECT_EQ(cell(30, 1).Child("title")->text, "g29: rejected at 0.05 in 0 of 10 samples");
}

// ---- Degenerate data sets and odd names -------------------------------------------------------

TEST(JobPicture, DegenerateDataSetsGiveAWholePicture) {
    const auto same = [](int n, double lfc, double p, double q) {
        std::vector<CXGeneResult> rows;
        for (int k = 0; k < n; ++k)
            rows.push_back(Gene("g" + std::to_string(k), lfc, p, q));
        return rows;
    };
    const struct {
        const char* what;
        std::vector<CXGeneResult> rows;
        // Whether the legend line about the floor is expected. Only the case with raw p-values of
        // 0 reaches the floor of 1/1001; the smallest raw p-value in the other cases is 0.03.
        bool zeroLegend;
    } cases[] = {
        {"one gene", same(1, 0.7, 0.03, 0.03), false},
        {"all p-values equal", same(50, 0, 0.5, 1), false},
        {"all p-values 0", same(20, -1, 0, 0), true},
        {"none significant", same(30, 0.2, 1, 1), false},
        {"every p-value undefined", same(3, 1, kNaN, kNaN), false},
        {"no gene", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CXJobResults r = Job(c.rows);
        const std::string text = Picture(r);
        // Searches the whole text, names and labels included, so no gene or group name used in
        // this test may contain one of these words.
        for (const char* word : {"nan", "inf", "NaN"})
            EXPECT_EQ(text.find(word), std::string::npos) << word;
        const Node svg = Parsed(r);
        ExpectPlainCoordinates(svg);
        // The raw p-value alone decides here, since Gene gives every row a finite statistic. The
        // same number must come back from the points and from the sum of the histogram's bars,
        // which has its 20 bars even for no gene.
        std::size_t drawn = 0;
        for (const CXGeneResult& g : c.rows)
            drawn += std::isnan(g.rawP) ? 0 : 1;
        EXPECT_EQ(PointsOf(svg).size(), drawn);
        const std::vector<long> bars = BarCounts(svg);
        ASSERT_EQ(bars.size(), 20u);
        long sum = 0;
        for (const long b : bars)
            sum += b;
        EXPECT_EQ(sum, static_cast<long>(drawn));
        EXPECT_EQ(text.find("raw p at the floor, 1/(1000 + 1) = 0.000999, in the band on top by "
                            "statistic") != std::string::npos,
                  c.zeroLegend);
    }
}

// Markup characters are escaped, and bytes that are no UTF-8 character or no XML character
// become U+FFFD, so that the picture of any data file opens.
TEST(JobPicture, OddNamesAreEscaped) {
    const std::string names[] = {"<a&b>",    "q\"uote's", "caf\xC3\xA9",      "bad\xFF\xC3",
                                 "ctl\x01x", "]]>",       "x\xF5\x80\x80\x80"};
    // EF BF BD is U+FFFD in UTF-8. Replacement goes byte by byte: the four bytes of the sequence
    // starting with F5, which would lie above U+10FFFF, give four of them, and the stray FF and
    // the cut-off C3 one each.
    const std::string r4 = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::string expected[] = {
        "<a&b>", "q\"uote's", "caf\xC3\xA9", "bad\xEF\xBF\xBD\xEF\xBF\xBD", "ctl\xEF\xBF\xBDx",
        "]]>",   "x" + r4};
    std::vector<CXGeneResult> rows;
    for (const std::string& name : names)
        rows.push_back(Gene(name, 1, 0.001, 0.001));
    CXJobResults r = Job(rows, {"0.05"});
    r.dataFile = "a<b>&\"c\".marr";
    r.groupA = "Ctl & co";
    r.groupB = "<T>";
    r.report = "odd'name.ub";
    r.crossValidated = true;
    r.crossValidations = 2;
    // One entry, because this job has a single level.
    for (CXGeneResult& g : r.rows)
        g.rejects = {2};
    const Node svg = Parsed(r);
    EXPECT_EQ(Names(PointsOf(svg)),
              std::multiset<std::string>(std::begin(expected), std::end(expected)));
    ASSERT_NE(svg.Child("title"), nullptr);
    EXPECT_EQ(svg.Child("title")->text, "Orvanel: odd'name.ub");
    std::vector<const Node*> texts;
    svg.Each("text", texts);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const Node* t) { return t->text.find("a<b>&\"c\".marr") == 0; }));
    // A second opinion where Python is at hand.
    if (std::system("python3 -c '' > /dev/null 2>&1") != 0) return;
    // The test returns before this point where Python cannot be run, so checks that must hold
    // everywhere belong above it. mkstemp replaces the six X's in place, which is why the name is
    // a writable array and is read again for the command and the removal.
    char name[] = "/tmp/orvanel-picture-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    const std::string text = Picture(r);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // The file name is passed as an argument, and a parse error makes Python exit with a status
    // other than 0.
    EXPECT_EQ(std::system((std::string("python3 -c 'import sys, xml.etree.ElementTree as E; "
                                       "E.parse(sys.argv[1])' ") +
                           name)
                              .c_str()),
              0);
    std::remove(name);
}

// ---- Large data sets --------------------------------------------------------------------------

std::vector<CXGeneResult> ManyGenes(int n, int significant) {
    // The first rows are the significant ones, which matches the ranks Job will give. Their raw p
    // falls from 0.001 by a thousandth of a decade per gene and their adjusted p is ten times
    // that, so it runs from about 0.01 downwards; the rest have an adjusted p of 1.
    std::vector<CXGeneResult> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "ENSG%011d", k);
        // Most genes near the origin on few distinct positions, the significant ones apart.
        const bool hit = k < significant;
        // The product with 104729 needs 64 bits: at k = 59,999 it is above 6 billion, beyond a
        // 32-bit int.
        const long long spread = k;
        const double lfc =
            hit ? 1.5 + k * 1e-3 : static_cast<double>(spread * 7919 % 1000) / 1000 - 0.5;
        // The other genes get one of 997 values from 1/998 to 997/998. The smallest, about
        // 0.001002, is still above the floor of 1/1001, so none of them lands in the floor band.
        const double p = hit ? std::pow(10.0, -3 - k * 1e-3)
                             : static_cast<double>(spread * 104729 % 997 + 1) / 998;
        rows.push_back(Gene(name, lfc, p, hit ? p * 10 : 1));
    }
    return rows;
}

// Within the size a browser opens at once: for 12,558 genes with names as long as Ensembl's,
// one point each, below 2 MB.
TEST(JobPicture, TwelveThousandGenesStayBelowTwoMegabytes) {
    const CXJobResults r = Job(ManyGenes(12558, 300));
    const std::string text = Picture(r);
    EXPECT_LT(text.size(), 2000000u);
    // Parses the text just measured instead of drawing it again through Parsed; a malformed
    // document ends this test with the reader's exception.
    EXPECT_EQ(PointsOf(XmlReader(text).Document()).size(), 12558u);
}

// Above 50,000 genes, genes significant at no level on one pixel share a point, whose tooltip
// counts the others; every significant gene keeps a point of its own.
TEST(JobPicture, CrowdedPixelsAreMergedAboveFiftyThousandGenes) {
    const CXJobResults r = Job(ManyGenes(60000, 1000));
    const Node svg = Parsed(r);
    const std::vector<DrawnPoint> points = PointsOf(svg);
    EXPECT_LT(points.size(), 60000u);
    // Summed over the level groups, because the significant genes spread over more than one of
    // them; only the total is fixed at 1000.
    EXPECT_EQ(Names(points, "strictest-level").size() + Names(points, "level-2").size() +
                  Names(points, "loosest-level").size(),
              1000u);
    long genes = 0;
    for (const DrawnPoint& p : points) {
        genes += 1;
        // A sixth line marks a merged point. Reading starts behind "and ", so "and 3 more genes"
        // adds 3 to the one already counted for the point itself, and over all points the tally
        // must return to 60,000.
        if (p.lines.size() == 6) {
            EXPECT_EQ(p.group, "not-significant");
            genes += std::strtol(p.lines[5].c_str() + 4, nullptr, 10); // "and k more genes ..."
        }
    }
    EXPECT_EQ(genes, 60000);
    const std::vector<std::string> notes = NotesOf(svg);
    ASSERT_EQ(notes.size(), 1u);
    // The note counts the genes without a point of their own: if 60,000 genes gave 45,000 points,
    // it would have to begin with 15000.
    EXPECT_EQ(notes[0].find(std::to_string(60000 - points.size()) + " genes significant at no "
                                                                    "level share a pixel"),
              0u);
}

// ---- Axes and the floor -----------------------------------------------------------------------

namespace {
// The texts of the x axis's tick labels, read as numbers (a true minus sign as '-').
std::vector<double> XTicks(const Node& svg, double y) {
    // Finds the labels by their baseline alone, so any other text at that height would be read as
    // a tick and fail the number check.
    std::vector<const Node*> texts;
    svg.Each("text", texts);
    std::vector<double> ticks;
    for (const Node* t : texts) {
        if (std::fabs(std::strtod(t->Attribute("y").c_str(), nullptr) - y) > 0.05) continue;
        std::string text = t->text;
        // The minus sign U+2212 takes three bytes in UTF-8 and strtod does not know it, so it is
        // exchanged for '-' before reading.
        if (text.rfind("\xE2\x88\x92", 0) == 0) text = "-" + text.substr(3);
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        EXPECT_TRUE(*end == '\0' && std::isfinite(v)) << t->text;
        ticks.push_back(v);
    }
    return ticks;
}
} // namespace

// Any finite fold change, however large or small, gives ticks that read as distinct numbers in
// order, inside the plot.
TEST(JobPicture, TicksAreWellFormedForAnyFiniteFoldChange) {
    for (const double lfc : {1e63, -1e63, 1e300, -1e308, std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(), 1e-20, 3.7e15, 0.3}) {
        SCOPED_TRACE(lfc);
        // The second gene lies on the other side of zero at a third of the distance. For the
        // largest double the span between the two is more than a double can hold, so an axis
        // computed from a plain difference would become infinite.
        const CXJobResults r = Job({Gene("GA", lfc, 0.01, 0.02), Gene("GB", -lfc / 3, 0.5, 1)});
        const Node svg = Parsed(r);
        ExpectPlainCoordinates(svg);
        // Tick labels of the volcano plot's x axis stand 17 pixels under its area (y = 560).
        const std::vector<double> ticks = XTicks(svg, 577);
        ASSERT_GE(ticks.size(), 3u);
        for (std::size_t k = 1; k < ticks.size(); ++k)
            EXPECT_LT(ticks[k - 1], ticks[k]) << k;
        // The axis ends at the largest double where a tick beyond it is none.
        const double step = ticks[1] - ticks[0];
        // The outer ticks may stop short of the data by at most one step. For lfc = 0.3 the data
        // run from -0.1 to 0.3; with a step of 0.1 the first tick may be at most 0 and the last at
        // least 0.2.
        EXPECT_LE(ticks.front(), std::min(lfc, -lfc / 3) + step);
        EXPECT_GE(ticks.back(), std::max(lfc, -lfc / 3) - step);
        std::vector<const Node*> circles;
        svg.ById("points")->Each("circle", circles);
        // Both raw p-values lie above the floor, so both genes are drawn as circles; genes at the
        // floor are drawn as paths, as the next test expects.
        ASSERT_EQ(circles.size(), 2u);
        for (const Node* c : circles) {
            const double x = std::strtod(c->Attribute("cx").c_str(), nullptr);
            EXPECT_TRUE(x >= 80 && x <= 700) << x;
        }
    }
}

// Genes whose raw p-value is the floor of the null samples are told apart in a band above the
// plot, by decreasing statistic from the top; a gene with an infinite statistic is among them,
// with its tooltip.
TEST(JobPicture, GenesAtTheFloorAreOrderedByTheirStatistic) {
    std::vector<CXGeneResult> rows;
    // Must agree with the 1000 null samples set in Job, or these genes would no longer count as
    // being at the floor.
    const double floor = 1.0 / 1001;
    for (int k = 0; k < 12; ++k) {
        rows.push_back(Gene("F" + std::to_string(k), 1.5, floor, 0.005));
        // Statistics run infinity, 29, 28 down to 19, so the row order is also the expected order
        // from the top of the band.
        rows.back().statistic = k == 0 ? std::numeric_limits<double>::infinity() : 30.0 - k;
    }
    for (int k = 0; k < 30; ++k)
        rows.push_back(Gene("n" + std::to_string(k), (k % 6) / 3.0 - 1, 0.01 + k / 40.0, 1));
    const Node svg = Parsed(Job(rows));
    ExpectPlainCoordinates(svg);
    const Node* band = svg.ById("floor-band");
    ASSERT_NE(band, nullptr);
    const double top = std::strtod(band->Attribute("y").c_str(), nullptr);
    const double bottom = top + std::strtod(band->Attribute("height").c_str(), nullptr);
    std::map<std::string, double> y;
    std::vector<const Node*> marks;
    svg.ById("points")->Each("path", marks);
    for (const Node* m : marks) {
        const std::string d = m->Attribute("d");
        // The height is the number behind the first blank of the path data. The check below leaves
        // 8 units under it for the mark itself, so the whole mark has to fit in the band.
        const double at = std::strtod(d.c_str() + d.find(' ') + 1, nullptr);
        const std::vector<std::string> lines = Lines(m->Child("title")->text);
        y[lines[0]] = at;
        EXPECT_TRUE(at >= top && at + 8 <= bottom) << lines[0];
        EXPECT_NE(lines[3].find("(raw p at the floor, 1/(1000 + 1) = 0.000999)"), std::string::npos)
            << lines[3];
        if (lines[0] == "F0") {
            EXPECT_EQ(lines[1], "statistic: \xE2\x88\x9E");
        }
    }
    // Counts distinct names, so every floor gene has a path of its own and no other gene is drawn
    // as one.
    ASSERT_EQ(y.size(), 12u);
    // y grows downwards in SVG, so a smaller value stands higher: each gene must lie strictly
    // above the one with the next lower statistic.
    for (int k = 1; k < 12; ++k)
        EXPECT_LT(y["F" + std::to_string(k - 1)], y["F" + std::to_string(k)]) << k;
    // No band when no gene is at the floor.
    rows.erase(rows.begin(), rows.begin() + 12);
    // Job took its own copy of the rows before, so the vector could be cut down here. With the 12
    // floor genes gone, the smallest raw p left is 0.01.
    EXPECT_EQ(Parsed(Job(rows)).ById("floor-band"), nullptr);
}

// The x axis names the groups in the order of the fold change, and which side is whose.
TEST(JobPicture, FoldChangeAxisNamesTheGroups) {
    // The names are swapped against Job's defaults, so labels fixed to one order would fail. Group
    // A is the numerator and stands for the positive side on the right, group B for the left.
    CXJobResults r = Job({Gene("GA", 1, 0.01, 0.02), Gene("GB", -1, 0.5, 1)});
    r.groupA = "Tumour";
    r.groupB = "Normal";
    const std::string text = Picture(r);
    // The enclosing '>' and '<' make each part the complete content of an element, not just a
    // piece of a longer text.
    for (const char* part : {">log2 fold change (Tumour / Normal)<",
                             ">\xE2\x86\x90 higher in Normal<", ">higher in Tumour \xE2\x86\x92<"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}
