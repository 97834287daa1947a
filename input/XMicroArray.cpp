// CXMicroArray: the data set's storage, its orders and transforms, and the data file reader and
// writer. The data lines are read in large blocks and split in place into fresh rows that replace
// the data set only at the end.
#include "XMicroArray.h"

#include "XException.h"
#include "XNumberText.h"
#include "XTextReader.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cfloat>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <istream>
#include <ostream>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

const char* const kReadFailed = "CXMicroArray::An exception ocurred when reading data.";
const char* const kPleaseCheck = "CXMicroArray::Reading error! \nPlease check ";

// Separators of the header and of the data lines; line feed ends a line.
const char kHeaderDelimiters[] = " ,;\t\r\n";
constexpr char kDataDelimiters[] = " ,;\t\r";
const char kLineEnd = 10;

// What the header says about the columns of every data line.
struct Layout {
    int slidesA = 0;
    int slidesB = 0;
    int columns = 0;
    bool namesGiven = false;
    CXString nameA;
    CXString nameB;
    // For a header of column labels, the slide each column fills (0 for the gene names); empty
    // for the forms with counts, whose columns are the gene name, then group A, then group B.
    std::vector<int> slides;

    int SlideOf(int column) const {
        return slides.empty() ? column : slides[static_cast<std::size_t>(column)];
    }
};

std::unique_ptr<CXSVector> MakeRow(int slides) {
    auto row = std::make_unique<CXSVector>(std::max(slides, 1));
    // A vector of one value is the smallest the constructor makes.
    if (slides < 1) row->ReSetSampleSize(0);
    return row;
}

int DecimalDigits(int n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

CXString Decimal(int n) {
    CXString number;
    number.Format(n, "%d");
    return number;
}

CXException ColumnNamesError() {
    return CXException((CXString(kPleaseCheck) + "the column names.").GetPChar());
}

// Reads a header field as atoi does, so that a name still counts as 0 and tells names from
// counts; but a count beyond an int is refused, where atoi would wrap it into a small one.
int HeaderNumber(const CXString& field) {
    int value = 0;
    if (!AtoiInRange(field, value)) throw CXException(kReadFailed);
    return value;
}

std::vector<CXString> TakeAll(CXStringList& list) {
    std::vector<CXString> fields;
    fields.reserve(static_cast<std::size_t>(list.CountStrings()));
    while (list.CountStrings() > 0)
        fields.push_back(list.GetNextString());
    return fields;
}

// Both groups need a slide (a group of none would later divide by zero), and the column count
// 1 + A + B must stay an int.
void SetCounts(Layout& layout, int a, int b) {
    if (a < 1 || b < 1 || static_cast<long long>(a) + b + 1 > INT_MAX)
        throw CXException(kReadFailed);
    layout.slidesA = a;
    layout.slidesB = b;
    layout.columns = 1 + a + b;
}

Layout LayoutOfTwoFields(const std::vector<CXString>& f) {
    Layout layout;
    SetCounts(layout, HeaderNumber(f[0]), HeaderNumber(f[1]));
    return layout;
}

Layout LayoutOfFourFields(const std::vector<CXString>& f) {
    struct Arrangement {
        int countA, countB, nameA, nameB;
    };
    // Tried in this order; every one that fits overwrites those before it.
    const Arrangement arrangements[] = {{0, 2, 1, 3}, {0, 1, 2, 3}, {2, 3, 0, 1}, {1, 3, 0, 2}};
    int a = 0;
    int b = 0;
    CXString nameA;
    CXString nameB;
    for (const Arrangement& r : arrangements) {
        if (HeaderNumber(f[r.nameA]) != 0 || HeaderNumber(f[r.nameB]) != 0) continue;
        a = HeaderNumber(f[r.countA]);
        b = HeaderNumber(f[r.countB]);
        nameA = f[r.nameA];
        nameB = f[r.nameB];
    }
    Layout layout;
    SetCounts(layout, a, b);
    layout.namesGiven = true;
    layout.nameA = nameA;
    layout.nameB = nameB;
    return layout;
}

// The first three fields are the labels; every later field repeats one of them. The label seen
// once names the gene-name column, the other two the groups.
Layout LayoutOfLabels(const std::vector<CXString>& f) {
    CXString labels[3];
    int counts[3] = {0, 0, 0};
    std::vector<int> labelOf(f.size());
    for (std::size_t c = 0; c < f.size(); ++c) {
        int label = 0;
        if (c < 3) {
            label = static_cast<int>(c);
            labels[c] = f[c];
        } else {
            while (label < 3 && f[c] != labels[label])
                ++label;
            if (label == 3)
                throw CXException(
                    (CXString(kPleaseCheck) + "the string: " + f[c] + ".").GetPChar());
        }
        labelOf[c] = label;
        ++counts[label];
    }
    // Of two equal labels the later fields count only the first, so the other is seen once and
    // its group column would be taken for the gene names. A single label names no group at all.
    if (f.size() < 3 || f[0] == f[1] || f[0] == f[2] || f[1] == f[2]) throw ColumnNamesError();
    int name = 0;
    while (name < 3 && counts[name] != 1)
        ++name;
    if (name == 3) throw ColumnNamesError();
    const int groupA = name == 0 ? 1 : 0;
    const int groupB = name == 2 ? 1 : 2;

    Layout layout;
    layout.slidesA = counts[groupA];
    layout.slidesB = counts[groupB];
    layout.columns = static_cast<int>(f.size());
    layout.namesGiven = true;
    layout.nameA = labels[groupA];
    layout.nameB = labels[groupB];
    layout.slides.reserve(f.size());
    int a = 0;
    int b = layout.slidesA;
    for (const int label : labelOf)
        layout.slides.push_back(label == name ? 0 : label == groupA ? ++a : ++b);
    return layout;
}

Layout ReadHeader(std::istream& is, CXTextReader& reader) {
    reader.ReadFirstLine(is, kHeaderDelimiters, kLineEnd);
    const std::vector<CXString> fields = TakeAll(reader);
    if (fields.size() == 2) return LayoutOfTwoFields(fields);
    if (fields.size() == 4) return LayoutOfFourFields(fields);
    return LayoutOfLabels(fields);
}

// Hands out the lines of a stream from blocks read straight from its buffer. A line ends at a line
// feed or at the end of input, which leaves the stream at end of input (eofbit and failbit) as the
// byte-wise readers do. The bytes read past the last line handed out go back to the stream at the
// end, where the stream can seek, so that the stream stands where a byte-wise reader leaves it.
class LineBlocks {
  public:
    explicit LineBlocks(std::istream& is) : is(is) {
        const std::istream::sentry ok(is, true);
        if (ok) buffer = is.rdbuf();
        if (buffer != nullptr) block.resize(kBlockSize);
    }
    ~LineBlocks() {
        if (begin < end)
            buffer->pubseekoff(-static_cast<std::streamoff>(end - begin), std::ios::cur,
                               std::ios::in);
    }
    LineBlocks(const LineBlocks&) = delete;
    LineBlocks& operator=(const LineBlocks&) = delete;

    // The next line without its line feed; false once the input is exhausted.
    bool Next(std::string_view& line);

  private:
    // Large enough that a read costs little per byte, small beside the data set it fills.
    static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

    bool Fill();

    std::istream& is;
    std::streambuf* buffer = nullptr;
    std::vector<char> block;
    std::size_t begin = 0;    // first byte not handed out
    std::size_t end = 0;      // one past the last byte read
    std::size_t searched = 0; // bytes from `begin` on known to hold no line feed
};

bool LineBlocks::Next(std::string_view& line) {
    for (;;) {
        const char* const first = block.data() + begin;
        const std::size_t held = end - begin;
        const void* feed =
            held > searched ? std::memchr(first + searched, kLineEnd, held - searched) : nullptr;
        if (feed != nullptr) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - first);
            line = std::string_view(first, length);
            begin += length + 1;
            searched = 0;
            return true;
        }
        searched = held;
        if (!Fill()) break;
    }
    // Fill has moved the last line, unended, to the front.
    is.setstate(std::ios::eofbit | std::ios::failbit);
    if (begin == end) return false;
    line = std::string_view(block.data() + begin, end - begin);
    begin = end;
    searched = 0;
    return true;
}

// Moves the unfinished line to the front, doubling the block when the line fills it, and reads
// behind it; false at the end of input.
bool LineBlocks::Fill() {
    if (buffer == nullptr) return false;
    const std::size_t held = end - begin;
    if (begin > 0) std::memmove(block.data(), block.data() + begin, held);
    begin = 0;
    end = held;
    if (end == block.size()) block.resize(2 * block.size());
    const std::streamsize got =
        buffer->sgetn(block.data() + end, static_cast<std::streamsize>(block.size() - end));
    if (got <= 0) return false;
    end += static_cast<std::size_t>(got);
    return true;
}

enum ByteClass : unsigned char { kFieldByte, kSeparator, kZeroByte };

constexpr std::array<unsigned char, 256> ByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (const char* c = kDataDelimiters; *c != 0; ++c)
        classes[static_cast<unsigned char>(*c)] = kSeparator;
    classes[0] = kZeroByte;
    return classes;
}

constexpr std::array<unsigned char, 256> kByteClasses = ByteClasses();

unsigned char ClassOf(char c) {
    return kByteClasses[static_cast<unsigned char>(c)];
}

CXString TextOf(std::string_view field) {
    CXString text(' ', static_cast<int>(field.size()));
    std::memcpy(text.GetPChar(), field.data(), field.size());
    return text;
}

// The value of the field at `first` when from_chars reads it whole, up to a separator or the line
// end; returns the field's end, or nullptr to leave the field to strtod.
const char* QuickValue(const char* first, const char* end, double& value) {
    double x = 0;
    const char* const stop = QuickNumber(first, end, x);
    if (stop == nullptr || (stop != end && ClassOf(*stop) != kSeparator)) return nullptr;
    value = x;
    return stop;
}

// A missing value ("NA", "-") or a typing slip ("1.5x") must stop the read: atof made 0 or a
// prefix of it, which can move a gene anywhere in the ranking. A value that overflows ("1e999")
// or calls itself undefined ("nan") is no measurement either. Every other field gets the value
// atof gave it, as strtod is the same conversion.
CXException NotANumber(int line, int column, std::string_view field) {
    return CXException((CXString("CXMicroArray::Not a number in line ") + Decimal(line) +
                        ", column " + Decimal(column) + ": " + TextOf(field))
                           .GetPChar());
}

// The piece at `p`, which moves past it, cut at its first zero byte since a string holds none.
std::string_view NextPiece(const char*& p, const char* end) {
    const char* const start = p;
    while (p != end && ClassOf(*p) == kFieldByte)
        ++p;
    const char* const stop = p;
    while (p != end && ClassOf(*p) != kSeparator)
        ++p;
    return std::string_view(start, static_cast<std::size_t>(stop - start));
}

// A data line as read into a row: its field count, its gene name, and the first field that is no
// number with its column counted from 1 (0 when there is none).
struct LineRead {
    int fields = 0;
    std::string_view name;
    int badColumn = 0;
    std::string_view bad;
};

// A field the quick reading left: the gene name, a value for strtod, or a field past the columns
// (slide -1), which is only counted.
void TakeField(std::string_view field, int slide, CXSVector* row, LineRead& read) {
    ++read.fields;
    double value = 0;
    if (slide == 0)
        read.name = field;
    else if (slide < 0)
        return;
    else if (AtofWhole(TextOf(field), value))
        row->GetAt(slide) = value;
    else if (read.badColumn == 0) {
        read.badColumn = read.fields;
        read.bad = field;
    }
}

// The fields are the pieces CXTextReader::ReadNextLine keeps: the runs of bytes between
// separators, a run that begins with a zero byte being none. A value is read in place where it
// can be; the failures wait for the caller, since a wrong field count outranks them. Without a
// row only the fields are counted.
LineRead ReadLine(std::string_view text, const Layout& layout, bool quick, CXSVector* row) {
    LineRead read;
    const char* p = text.data();
    const char* const end = p + text.size();
    for (;;) {
        while (p != end && ClassOf(*p) == kSeparator)
            ++p;
        if (p == end) return read;
        const int slide =
            row != nullptr && read.fields < layout.columns ? layout.SlideOf(read.fields) : -1;
        double value = 0;
        const char* const stop = slide > 0 && quick ? QuickValue(p, end, value) : nullptr;
        if (stop != nullptr) {
            row->GetAt(slide) = value;
            ++read.fields;
            p = stop;
            continue;
        }
        const std::string_view field = NextPiece(p, end);
        if (!field.empty()) TakeField(field, slide, row, read);
    }
}

CXException LineError(int line) {
    return CXException(
        (CXString("CXMicroArray::Reading error. Please check line") + Decimal(line) + ".")
            .GetPChar());
}

// Reads the data lines up to the first that holds no field, each into a row and a gene name. The
// block of input is released before the caller places the rows.
void ReadDataLines(std::istream& is, const Layout& layout, std::deque<CXString>& names,
                   std::vector<std::unique_ptr<CXSVector>>& rows) {
    const bool quick = FromCharsReadsAsStrtod();
    const int slides = layout.slidesA + layout.slidesB;
    LineBlocks lines(is);
    std::string_view text;
    std::unique_ptr<CXSVector> row;
    for (int line = 1; lines.Next(text); ++line) {
        // A line too short for its fields and their separators only has its fields counted: a
        // header of huge counts would make its row huge.
        const bool mayFit = text.size() + 1 >= 2 * static_cast<std::size_t>(layout.columns);
        if (mayFit && !row) row = MakeRow(slides);
        const LineRead read = ReadLine(text, layout, quick, mayFit ? row.get() : nullptr);
        if (read.fields == 0) return;
        if (read.fields != layout.columns) throw LineError(line);
        if (read.badColumn != 0) throw NotANumber(line, read.badColumn, read.bad);
        names.push_back(TextOf(read.name));
        rows.push_back(std::move(row));
    }
}

} // namespace

CXMicroArray::CXMicroArray(int genes, int slidesA, int slidesB)
    : IXQuickSort(1, std::max(genes, 0)), genes(std::max(genes, 0)), slidesA(slidesA),
      slidesB(slidesB), geneNames(std::make_unique<CXStringVector>(this->genes)) {
    rows.reserve(static_cast<std::size_t>(this->genes));
    for (int g = 0; g < this->genes; ++g)
        rows.push_back(MakeRow(slidesA + slidesB));
    SetDefaultGeneNames();
}

CXMicroArray::CXMicroArray(const CXMicroArray& other)
    : IXQuickSort(other), genes(other.genes), slidesA(other.slidesA), slidesB(other.slidesB),
      nameA(other.nameA), nameB(other.nameB),
      geneNames(std::make_unique<CXStringVector>(*other.geneNames)), outputWidth(other.outputWidth),
      outputPrecision(other.outputPrecision) {
    rows.reserve(other.rows.size());
    for (const auto& row : other.rows)
        rows.push_back(std::make_unique<CXSVector>(*row));
}

CXMicroArray::CXMicroArray(CXMicroArray&& other) : CXMicroArray(0, 0, 0) {
    SwapWith(other);
}

CXMicroArray& CXMicroArray::operator=(const CXMicroArray& other) {
    if (this == &other) return *this;
    CXMicroArray copy(other);
    copy.sortSlide = other.sortSlide;
    SwapWith(copy);
    return *this;
}

CXMicroArray& CXMicroArray::operator=(CXMicroArray&& other) {
    SwapWith(other);
    return *this;
}

void CXMicroArray::SwapWith(CXMicroArray& other) {
    if (this == &other) return;
    const IXQuickSort order(*this);
    IXQuickSort::operator=(other);
    other.IXQuickSort::operator=(order);
    std::swap(genes, other.genes);
    std::swap(slidesA, other.slidesA);
    std::swap(slidesB, other.slidesB);
    const CXString a = nameA;
    const CXString b = nameB;
    nameA = other.nameA;
    nameB = other.nameB;
    other.nameA = a;
    other.nameB = b;
    geneNames.swap(other.geneNames);
    rows.swap(other.rows);
    std::swap(sortSlide, other.sortSlide);
    std::swap(outputWidth, other.outputWidth);
    std::swap(outputPrecision, other.outputPrecision);
}

void CXMicroArray::SetDefaultGeneNames() {
    CXString counter(DecimalDigits(genes));
    const CXString prefix("G_");
    for (int g = 1; g <= genes; ++g) {
        ++counter;
        (*geneNames)[g] = prefix + counter;
    }
}

void CXMicroArray::ReSetGenesSlides(int newGenes, int newSlidesA, int newSlidesB) {
    newGenes = std::max(newGenes, 0);
    slidesA = newSlidesA;
    slidesB = newSlidesB;
    if (newGenes != genes) {
        Rows fresh;
        fresh.reserve(static_cast<std::size_t>(newGenes));
        for (int g = 0; g < newGenes; ++g)
            fresh.push_back(MakeRow(slidesA + slidesB));
        genes = newGenes;
        ReSetLength(genes);
        geneNames->ReSetStrings(genes);
        rows.swap(fresh);
    }
    SetDefaultGeneNames();
    for (auto& row : rows)
        row->ReSetSampleSize(slidesA + slidesB);
}

void CXMicroArray::Adopt(int newGenes, int newSlidesA, int newSlidesB,
                         std::unique_ptr<CXStringVector> names, Rows values) {
    // An unchanged gene count keeps the gene order, as ReSetGenesSlides does.
    if (newGenes != genes) ReSetLength(newGenes);
    genes = newGenes;
    slidesA = newSlidesA;
    slidesB = newSlidesB;
    geneNames = std::move(names);
    rows = std::move(values);
}

void CXMicroArray::SetGroupNames(const CXString& a, const CXString& b) {
    nameA = a;
    nameB = b;
}

void CXMicroArray::AscSortExpressionsByGenes() {
    for (int g = 1; g <= genes; ++g)
        AscSortExpressionsByGene(g);
}

void CXMicroArray::UnSortExpressionsByGenes() {
    for (int g = 1; g <= genes; ++g)
        UnSortExpressionsByGene(g);
}

void CXMicroArray::AscSortGeneNames() {
    sortSlide = 0;
    AscSort();
}

void CXMicroArray::DecSortGeneNames() {
    sortSlide = 0;
    DecSort();
}

void CXMicroArray::AscSortExpressionsBySlide(int s) {
    sortSlide = s;
    AscSort();
}

void CXMicroArray::DecSortExpressionsBySlide(int s) {
    sortSlide = s;
    DecSort();
}

int CXMicroArray::Compare(int a, int b) const {
    if (sortSlide == 0) return CompareStrings(GetGeneNameAt(a), GetGeneNameAt(b));
    return CompareWithTolerance(Expression(a, sortSlide), Expression(b, sortSlide), 1e-40);
}

void CXMicroArray::RankNormalize() {
    // Each slide is sorted from the order the previous one left, which fixes the ranks of ties.
    for (int s = 1; s <= GetSlides(); ++s) {
        AscSortExpressionsBySlide(s);
        for (int j = 1; j <= genes; ++j)
            Expression(j, s) = static_cast<double>(j) / genes;
    }
    RestoreToNaturalOrder();
}

void CXMicroArray::ToLog2Expressions() {
    const double ln2 = std::log(2.0);
    for (auto& row : rows)
        for (int s = 1; s <= GetSlides(); ++s) {
            double& x = row->GetAt(s);
            x = std::log(x) / ln2;
        }
}

int CXMicroArray::ComputeMaxLenGeneNames() const {
    int longest = 0;
    for (int g = 1; g <= genes; ++g)
        longest = std::max(longest, (*geneNames)[g].GetLength());
    return longest;
}

std::istream& operator>>(std::istream& is, CXMicroArray& data) {
    CXTextReader::SkipByteOrderMark(is);
    CXTextReader reader;
    const Layout layout = ReadHeader(is, reader);

    // Names are kept in a deque so that a long file never relocates them.
    std::deque<CXString> names;
    CXMicroArray::Rows rows;
    ReadDataLines(is, layout, names, rows);
    // A data set of no genes has nothing to test and no default names.
    if (rows.empty()) throw CXException(kReadFailed);

    // The g-th data line fills gene position g. An unchanged gene count keeps the gene order, so
    // that position may name another gene number; otherwise the order becomes natural.
    const int genes = static_cast<int>(rows.size());
    const bool orderKept = genes == data.genes;
    auto geneNames = std::make_unique<CXStringVector>(genes);
    CXMicroArray::Rows placed(rows.size());
    for (int g = 1; g <= genes; ++g) {
        const int number = orderKept ? data.IndexAt(g) : g;
        (*geneNames)[number] = std::move(names.front());
        names.pop_front();
        placed[static_cast<std::size_t>(number - 1)] =
            std::move(rows[static_cast<std::size_t>(g - 1)]);
    }
    data.Adopt(genes, layout.slidesA, layout.slidesB, std::move(geneNames), std::move(placed));
    if (layout.namesGiven) data.SetGroupNames(layout.nameA, layout.nameB);
    return is;
}

namespace {
// Whether a group name reads back as a name from a header of counts and names, which takes a
// field for a count when atoi makes it nonzero.
bool IsPlainName(const CXString& name) {
    int value = 0;
    return name.GetLength() > 0 && AtoiInRange(name, value) && value == 0;
}

// The header and the slide order of the written lines. Group names such as '1' and '2' do not
// read back from a header of counts, so such a data set is written with one label per column:
// the gene label, one slide of each group (the first three fields must be the three labels),
// then the remaining slides of each group.
std::vector<int> WriteHeader(std::ostream& os, int slidesA, int slidesB, const CXString& nameA,
                             const CXString& nameB) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(slidesA + slidesB));
    const bool labels = !(IsPlainName(nameA) && IsPlainName(nameB)) && nameA != nameB &&
                        nameA.GetLength() > 0 && nameB.GetLength() > 0;
    if (!labels) {
        os << slidesA << "  " << slidesB << "  " << nameA << "   " << nameB << "\r\n";
        for (int s = 1; s <= slidesA + slidesB; ++s)
            order.push_back(s);
        return order;
    }
    CXString gene("Gene");
    while (gene == nameA || gene == nameB)
        gene = gene + "_";
    order.push_back(1);
    order.push_back(slidesA + 1);
    for (int s = 2; s <= slidesA; ++s)
        order.push_back(s);
    for (int s = slidesA + 2; s <= slidesA + slidesB; ++s)
        order.push_back(s);
    os << gene;
    for (const int s : order)
        os << "\t" << (s <= slidesA ? nameA : nameB);
    os << "\r\n";
    return order;
}
// The fewest digits that read back to the same double.
void WriteShortest(std::ostream& os, double value) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    os.write(text, r.ptr - text);
}
} // namespace

std::ostream& operator<<(std::ostream& os, const CXMicroArray& data) {
    const std::vector<int> order =
        WriteHeader(os, data.slidesA, data.slidesB, data.nameA, data.nameB);
    const int nameWidth = data.ComputeMaxLenGeneNames();
    const CXString padding(' ', nameWidth);
    // The stream formats the values with any width and precision and without a buffer per value;
    // the caller gets its own settings back.
    const std::ios::fmtflags flags = os.flags();
    const std::streamsize precision = os.precision();
    const char fill = os.fill(' ');
    os.setf(std::ios::fixed, std::ios::floatfield);
    os.setf(std::ios::right, std::ios::adjustfield);
    os.precision(data.outputPrecision);
    for (int g = 1; g <= data.genes; ++g) {
        const CXString& name = data.GetGeneNameAt(g);
        os.write(name.GetPChar(), name.GetLength());
        os.write(padding.GetPChar(), nameWidth - name.GetLength());
        for (const int s : order) {
            os.put('\t');
            if (data.outputPrecision == CXMicroArray::kRoundTrip) {
                WriteShortest(os, data.Expression(g, s));
                continue;
            }
            os.width(data.outputWidth);
            os << data.Expression(g, s);
        }
        os << "\r\n";
    }
    os.flags(flags);
    os.precision(precision);
    os.fill(fill);
    return os;
}
