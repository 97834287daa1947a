// CXString: every change of length allocates a fresh buffer of exactly length + 1 bytes.
#include "XString.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace {
// Blank means outside 33..126. Bytes from 128 up turn negative as signed char, so they count as
// blank along with spaces, control characters and 127.
bool IsBlank(char c) {
    const signed char s = static_cast<signed char>(c);
    return s <= 32 || s >= 127;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty range passes, so a caller that needs at least one digit has to test for it.
bool AllDigits(const char* p, int from, int to) {
    for (int i = from; i < to; ++i)
        if (!IsDigit(p[i])) return false;
    return true;
}

// Position of the first non-blank character, or length when there is none.
int FirstNonBlank(const char* p, int length) {
    int i = 0;
    while (i < length && IsBlank(p[i]))
        ++i;
    return i;
}

// Position of the last non-blank character at or after from, or from - 1 when there is none.
int LastNonBlank(const char* p, int from, int length) {
    int i = length - 1;
    while (i >= from && IsBlank(p[i]))
        --i;
    return i;
}

int SignSkip(const CXString& t) {
    return (t.GetLength() > 0 && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
}

int Clamp99(int v) {
    return std::clamp(v, 0, 99);
}

// Prints through vsnprintf, growing the buffer when the text does not fit.
template <typename... Args> std::string Print(const char* format, Args... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0) return std::string();
    // n leaves out the terminator, so 127 characters fit the 128 bytes, while 128 are printed
    // again into a larger buffer.
    if (n < static_cast<int>(sizeof buffer)) return std::string(buffer, n);
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), format, args...);
    return std::string(big.data(), n);
}
} // namespace

// length must be set first. Apart from the terminator the bytes are left unset for the caller to
// fill.
void CXString::AllocateSpace() {
    text.reset(new char[static_cast<std::size_t>(length) + 1]);
    text[length] = 0;
}

// Equal lengths reuse the buffer, whose terminator is already in place. Otherwise the old buffer
// is released before the copy, so s must not point into this string.
void CXString::Assign(const char* s, int n) {
    if (n != length || !text) {
        std::unique_ptr<char[]> fresh(new char[static_cast<std::size_t>(n) + 1]);
        fresh[n] = 0;
        text = std::move(fresh);
        length = n;
    }
    if (n > 0) std::memcpy(text.get(), s, static_cast<std::size_t>(n));
}

CXString::CXString() {
    AllocateSpace();
}

CXString::CXString(const char* s) {
    if (s == nullptr) s = "";
    length = static_cast<int>(std::strlen(s));
    AllocateSpace();
    std::memcpy(text.get(), s, static_cast<std::size_t>(length));
}

// The number is a length, not a value: 3 gives "000".
CXString::CXString(int n) : CXString('0', n) {}

CXString::CXString(char c, int n) {
    length = std::max(n, 0);
    AllocateSpace();
    std::memset(text.get(), c, static_cast<std::size_t>(length));
}

CXString::CXString(const CXString& other) : length(other.length) {
    AllocateSpace();
    std::memcpy(text.get(), other.text.get(), static_cast<std::size_t>(length));
}

CXString::~CXString() {
    length = 0;
}

CXString& CXString::operator=(const CXString& other) {
    if (this == &other) return *this;
    Assign(other.text.get(), other.length);
    return *this;
}

CXString::CXString(CXString&& other) noexcept : text(std::move(other.text)), length(other.length) {
    // The source gets an empty buffer of its own because methods such as the comparisons read text
    // without testing for null.
    other.length = 0;
    other.AllocateSpace();
}

CXString& CXString::operator=(CXString&& other) noexcept {
    if (this == &other) return *this;
    std::swap(text, other.text);
    std::swap(length, other.length);
    return *this;
}

CXString& CXString::operator+=(const CXString& other) {
    const int n = length + other.length;
    // The joined text is complete before either member changes, so appending a string to itself
    // works: "ab" becomes "abab".
    std::unique_ptr<char[]> joined(new char[static_cast<std::size_t>(n) + 1]);
    std::memcpy(joined.get(), text.get(), static_cast<std::size_t>(length));
    std::memcpy(joined.get() + length, other.text.get(), static_cast<std::size_t>(other.length));
    joined[n] = 0;
    text = std::move(joined);
    length = n;
    return *this;
}

CXString CXString::operator+(const CXString& other) const {
    CXString result(*this);
    result += other;
    return result;
}

int CXString::FirstIndexOfChar(char c) const {
    for (int i = 0; i < length; ++i)
        if (text[i] == c) return i;
    return -1;
}

int CXString::CountRepeats(char c) const {
    return static_cast<int>(std::count(text.get(), text.get() + length, c));
}

// The six comparisons follow strcmp, byte by byte up to the first zero byte, so "10" is less than
// "9".
int CXString::operator==(const CXString& o) const {
    return std::strcmp(text.get(), o.text.get()) == 0;
}
int CXString::operator!=(const CXString& o) const {
    return std::strcmp(text.get(), o.text.get()) != 0;
}
int CXString::operator<(const CXString& o) const {
    return std::strcmp(text.get(), o.text.get()) < 0;
}
int CXString::operator<=(const CXString& o) const {
    return std::strcmp(text.get(), o.text.get()) <= 0;
}
int CXString::operator>(const CXString& o) const {
    return std::strcmp(text.get(), o.text.get()) > 0;
}
int CXString::operator>=(const CXString& o) const {
    return std::strcmp(text.get(), o.text.get()) >= 0;
}

// Counts up like an odometer of fixed width: "a09" becomes "a10", and "99" becomes "00" because
// the carry out of the first character is dropped.
void CXString::operator++() {
    for (int i = length - 1; i >= 0; --i) {
        // Compared as unsigned bytes: any byte above '9' wraps to '0' like the '9' itself.
        if (static_cast<unsigned char>(text[i]) < '9') {
            ++text[i];
            return;
        }
        text[i] = '0';
    }
}

// format goes to snprintf as it is, so its one conversion must be for a double.
void CXString::Format(double value, const char* format) {
    const std::string s = Print(format, value);
    Assign(s.data(), static_cast<int>(s.size()));
}

void CXString::Format(int value, const char* format) {
    const std::string s = Print(format, value);
    Assign(s.data(), static_cast<int>(s.size()));
}

void CXString::Format(int a, int b, const char* format) {
    const std::string s = Print(format, a, b);
    Assign(s.data(), static_cast<int>(s.size()));
}

// Widths and precisions are clamped to 0..99, the range of the two-digit format fields.
void CXString::Format(double value, int width, int precision) {
    const std::string s = Print("%*.*f", Clamp99(width), Clamp99(precision), value);
    Assign(s.data(), static_cast<int>(s.size()));
}

void CXString::Format(int value, int width) {
    const std::string s = Print("%*d", Clamp99(width), value);
    Assign(s.data(), static_cast<int>(s.size()));
}

void CXString::ToUpperCase() {
    for (int i = 0; i < length; ++i)
        if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

void CXString::ToLowerCase() {
    for (int i = 0; i < length; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

// Both ends are included, and last below first gives an empty string: 1..3 of "abcdef" is "bcd".
// Positions are not checked against length, so the caller keeps them inside the text.
CXString CXString::SubString(int first, int last) const {
    CXString result;
    const int n = last - first + 1;
    if (n > 0) result.Assign(text.get() + first, n);
    return result;
}

CXString CXString::TrimLeft() const {
    return SubString(FirstNonBlank(text.get(), length), length - 1);
}

CXString CXString::TrimRight() const {
    return SubString(0, LastNonBlank(text.get(), 0, length));
}

CXString CXString::Trim() const {
    const int first = FirstNonBlank(text.get(), length);
    // The search from the right stops at first, so three blanks give first 3 and last 2, an empty
    // result; " ab " gives 1..2.
    return SubString(first, LastNonBlank(text.get(), first, length));
}

CXString CXString::EliminateNonAlNums() const {
    std::string kept;
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) kept += c;
    }
    return CXString(kept.c_str());
}

// Tests the form alone: a number too large for int passes, and AtoiInRange is the one that checks
// the range.
int CXString::IsInt() const {
    const CXString t = Trim();
    return AllDigits(t.GetPChar(), SignSkip(t), t.length) ? 1 : 0;
}

int CXString::IsRational() const {
    const CXString t = Trim();
    const int slash = t.FirstIndexOfChar('/');
    if (slash < 0) return t.IsInt();
    const char* p = t.GetPChar();
    // A sign is accepted before the numerator alone, and a second slash fails as a non-digit.
    // "-3/4" checks positions 1..1 and 3..3.
    return (AllDigits(p, SignSkip(t), slash) && AllDigits(p, slash + 1, t.length)) ? 1 : 0;
}

int CXString::IsReal() const {
    const CXString t = Trim();
    const char* p = t.GetPChar();
    const int e = t.FirstIndexOfChar('e');
    const int dot = t.FirstIndexOfChar('.');
    // The exponent must be an integer, so "1e2.5" ends here, and a dot that gets past this test
    // lies before the e.
    if (e >= 0 && !CXString(p + e + 1).IsInt()) return 0;
    const int mantissaEnd = e >= 0 ? e : t.length;
    // For "-1.5e3" e is 4 and dot is 2, so the digits checked are 1..1 and 3..3.
    const int integerEnd = dot >= 0 ? dot : mantissaEnd;
    if (!AllDigits(p, SignSkip(t), integerEnd)) return 0;
    if (dot >= 0 && !AllDigits(p, dot + 1, mantissaEnd)) return 0;
    return 1;
}

std::istream& operator>>(std::istream& is, CXString& s) {
    std::string word;
    is >> word;
    // When nothing can be read, word stays empty and s becomes empty too; the stream state tells
    // the caller.
    s = CXString(word.c_str());
    return is;
}

std::ostream& operator<<(std::ostream& os, const CXString& s) {
    for (int i = 0; i < s.GetLength(); ++i)
        os << s.GetPChar()[i];
    return os;
}

int atoi(const CXString& s) {
    return std::atoi(s.GetPChar());
}
long atol(const CXString& s) {
    return std::atol(s.GetPChar());
}
double atof(const CXString& s) {
    return std::atof(s.GetPChar());
}

bool AtofWhole(const CXString& s, double& value) {
    const char* const begin = s.GetPChar();
    char* end = nullptr;
    const double n = std::strtod(begin, &end);
    // Rejects empty text, trailing characters as in "12x", and results that are infinite or NaN,
    // such as "1e999"; value is then left unchanged.
    if (end == begin || end != begin + s.GetLength() || !std::isfinite(n)) return false;
    value = n;
    return true;
}

bool AtoiInRange(const CXString& s, int& value) {
    // strtol sets errno on overflow but does not clear it, so an earlier error would otherwise
    // look like one of this call.
    errno = 0;
    const long n = std::strtol(s.GetPChar(), nullptr, 10);
    // Where long is wider than int, a value such as 3000000000 raises no ERANGE and is caught by
    // the int bounds.
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    value = static_cast<int>(n);
    return true;
}
int CompareStrings(const CXString& a, const CXString& b) {
    return std::strcmp(a.GetPChar(), b.GetPChar());
}

// The letter is folded to upper case but the list is not, so the list has to be in capitals: 'b'
// is found in "ABC".
bool IsLetterAmong(char letter, const char* upperCaseLetters) {
    const char upper =
        (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (const char* l = upperCaseLetters; *l; ++l)
        if (*l == upper) return true;
    return false;
}
