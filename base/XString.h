// CXString: the program's one string type, an exactly sized text with value semantics,
// plus the free conversions and comparisons that work on it.
#pragma once

#include <iosfwd>
#include <memory>

class CXString {
  public:
    CXString();
    CXString(const char* s);
    explicit CXString(int n);
    CXString(char c, int n);
    CXString(const CXString& other);
    CXString(CXString&& other) noexcept;
    virtual ~CXString();

    CXString& operator=(const CXString& other);
    CXString& operator=(CXString&& other) noexcept;
    CXString& operator+=(const CXString& other);
    CXString operator+(const CXString& other) const;

    virtual char& operator[](int i) const { return GetCharAt(i); }
    virtual char& GetCharAt(int i) const { return text[i]; }

    const char* GetPChar() const { return text.get(); }
    char* GetPChar() { return text.get(); }
    int GetLength() const { return length; }
    int FirstIndexOfChar(char c) const;
    int CountRepeats(char c) const;

    int operator==(const CXString& other) const;
    int operator!=(const CXString& other) const;
    int operator<(const CXString& other) const;
    int operator<=(const CXString& other) const;
    int operator>(const CXString& other) const;
    int operator>=(const CXString& other) const;

    void operator++();
    void Format(double value, const char* format);
    void Format(int value, const char* format);
    void Format(int a, int b, const char* format);
    void Format(double value, int width, int precision);
    void Format(int value, int width);
    void ToUpperCase();
    void ToLowerCase();

    CXString SubString(int first, int last) const;
    CXString TrimLeft() const;
    CXString TrimRight() const;
    CXString Trim() const;
    CXString EliminateNonAlNums() const;

    int IsInt() const;
    int IsRational() const;
    int IsReal() const;

  private:
    void AllocateSpace();
    void Assign(const char* s, int n);

    std::unique_ptr<char[]> text;
    int length = 0;
};

std::istream& operator>>(std::istream& is, CXString& s);
std::ostream& operator<<(std::ostream& os, const CXString& s);

int atoi(const CXString& s);
long atol(const CXString& s);
double atof(const CXString& s);
// The number atoi reads (0 for a text that is no number), or false when that number does not
// fit an int, where atoi would hand on an arbitrary value.
bool AtoiInRange(const CXString& s, int& value);
// The number atof reads, when the whole text is that number and it is finite; false for "NA",
// "1.5x", "nan", "inf", "1e999" and an empty text.
bool AtofWhole(const CXString& s, double& value);
int CompareStrings(const CXString& a, const CXString& b);
// Whether the letter, in either case, is one of the upper-case letters: a job line's word
// selects a row of a table by its first letter.
bool IsLetterAmong(char letter, const char* upperCaseLetters);
