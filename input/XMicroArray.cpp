// CXMicroArray: the data set's storage, its orders and transforms, and the data file reader and
// writer. A file is read line by line into fresh rows that replace the data set only at the end.
#include "XMicroArray.h"

#include "XException.h"
#include "XTextReader.h"
#include "XUTSTest.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <istream>
#include <ostream>
#include <utility>

namespace {

const char* const kReadFailed = "CXMicroArray::An exception ocurred when reading data.";
const char* const kPleaseCheck = "CXMicroArray::Reading error! \nPlease check ";

// Separators of the header and of the data lines; line feed ends a line.
const char kHeaderDelimiters[] = " ,;\t\r\n";
const char kDataDelimiters[] = " ,;\t\r";
const char kLineEnd = 10;

enum class Role : unsigned char { Name, GroupA, GroupB };

// What the header says about the columns of every data line.
struct Layout {
    int slidesA = 0;
    int slidesB = 0;
    int columns = 0;
    bool namesGiven = false;
    CXString nameA;
    CXString nameB;
    // One role per column for a header of column labels; empty for the forms with counts,
    // whose columns are the gene name, then group A, then group B.
    std::vector<Role> roles;

    Role RoleOf(int column) const {
        if (!roles.empty()) return roles[static_cast<std::size_t>(column)];
        if (column == 0) return Role::Name;
        return column <= slidesA ? Role::GroupA : Role::GroupB;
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

// A missing value ("NA", "-") or a typing slip ("1.5x") must stop the read: atof made 0 or a
// prefix of it, which can move a gene anywhere in the ranking. A value that overflows ("1e999")
// or calls itself undefined ("nan") is no measurement either. Every other field gets the value
// atof gave it, as strtod is the same conversion.
double ValueOf(const CXString& field, int line, int column) {
    double value = 0;
    if (AtofWhole(field, value)) return value;
    throw CXException((CXString("CXMicroArray::Not a number in line ") + Decimal(line) +
                       ", column " + Decimal(column) + ": " + field)
                          .GetPChar());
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
    layout.roles.reserve(f.size());
    for (const int label : labelOf)
        layout.roles.push_back(label == name     ? Role::Name
                               : label == groupA ? Role::GroupA
                                                 : Role::GroupB);
    return layout;
}

Layout ReadHeader(std::istream& is, CXTextReader& reader) {
    reader.ReadFirstLine(is, kHeaderDelimiters, kLineEnd);
    const std::vector<CXString> fields = TakeAll(reader);
    if (fields.size() == 2) return LayoutOfTwoFields(fields);
    if (fields.size() == 4) return LayoutOfFourFields(fields);
    return LayoutOfLabels(fields);
}

CXException LineError(int line) {
    return CXException(
        (CXString("CXMicroArray::Reading error. Please check line") + Decimal(line) + ".")
            .GetPChar());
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

void CXMicroArray::DecSortExpressionsByGenes() {
    for (int g = 1; g <= genes; ++g)
        DecSortExpressionsByGene(g);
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

double CXMicroArray::ComputeStatistic(int g, const IXUTSTest* test) const {
    return test->ComputeStatistic(GetArraysAt(g));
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
    const int slides = layout.slidesA + layout.slidesB;
    for (int line = 1;; ++line) {
        reader.ReadNextLine(is, kDataDelimiters, kLineEnd);
        const int fields = reader.CountStrings();
        if (fields == 0) break;
        if (fields != layout.columns) throw LineError(line);
        std::unique_ptr<CXSVector> row = MakeRow(slides);
        names.emplace_back();
        int a = 0;
        int b = layout.slidesA;
        for (int c = 0; c < fields; ++c) {
            CXString field = reader.GetNextString();
            switch (layout.RoleOf(c)) {
            case Role::Name:
                names.back() = std::move(field);
                break;
            case Role::GroupA:
                row->GetAt(++a) = ValueOf(field, line, c + 1);
                break;
            case Role::GroupB:
                row->GetAt(++b) = ValueOf(field, line, c + 1);
                break;
            }
        }
        rows.push_back(std::move(row));
    }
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
