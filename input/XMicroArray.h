// CXMicroArray: one two-group expression data set, genes by slides, with gene and group names;
// reads the ".marr" data file and writes itself in a form it reads back.
#pragma once

#include "XQuickSort.h"
#include "XSVector.h"
#include "XString.h"
#include "XStringVector.h"

#include <iosfwd>
#include <memory>
#include <vector>

// The base index is the gene order: gene position g names gene number IndexAt(g). Every access
// by slide goes through that gene's own sample order.
class CXMicroArray final : public IXQuickSort {
  public:
    // Fewer than one gene gives an empty data set.
    CXMicroArray(int genes, int slidesA, int slidesB);
    // The sort slide of the copy is 0.
    CXMicroArray(const CXMicroArray& other);
    // Takes the other's contents over without copying values; the other is left empty.
    CXMicroArray(CXMicroArray&& other);
    ~CXMicroArray() override = default;
    CXMicroArray& operator=(const CXMicroArray& other);
    // Exchanges the contents: the other ends up holding this data set's previous contents.
    CXMicroArray& operator=(CXMicroArray&& other);
    // Exchanges every field; costs only the copying of the two gene orders.
    void SwapWith(CXMicroArray& other);

    CXSVector& GetArraysAt(int g) const { return *rows[IndexAt(g) - 1]; }
    CXSVector& GetExpressionsAt(int g) const { return GetArraysAt(g); }
    CXSVector& operator[](int g) const { return GetArraysAt(g); }
    CXString& GetGeneNameAt(int g) const { return (*geneNames)[IndexAt(g)]; }

    virtual double& Expression(int g, int s) const { return GetArraysAt(g)[s]; }
    virtual double& Expression_A(int g, int s) const { return Expression(g, s); }
    virtual double& Expression_B(int g, int s) const { return Expression(g, slidesA + s); }

    void ReSetGenesSlides(int genes, int slidesA, int slidesB);

    int GetGenes() const { return genes; }
    int GetSlides() const { return slidesA + slidesB; }
    int GetSlides_A() const { return slidesA; }
    int GetSlides_B() const { return slidesB; }
    CXString GetName_A() const { return nameA; }
    CXString GetName_B() const { return nameB; }
    // The names a two-field header keeps: lets a caller read into a fresh data set that
    // starts from the names of the one it may replace.
    void SetGroupNames(const CXString& a, const CXString& b);

    void AscSortExpressionsByGene(int g) { GetArraysAt(g).AscSort(); }
    void DecSortExpressionsByGene(int g) { GetArraysAt(g).DecSort(); }
    void AscSortExpressionsByGenes();
    void UnSortExpressionsByGene(int g) { GetArraysAt(g).UnSort(); }
    void UnSortExpressionsByGenes();

    void AscSortGeneNames();
    void DecSortGeneNames();
    void UnSortGeneNames() { RestoreToNaturalOrder(); }
    void AscSortExpressionsBySlide(int s);
    void DecSortExpressionsBySlide(int s);
    void UnSortExpressionsBySlides() { RestoreToNaturalOrder(); }

    // By gene name when the sort slide is 0, else by the values of the sort slide (equal within
    // 1e-40; a value that is not a number orders below every number).
    int Compare(int a, int b) const override;

    // Replaces every value by its rank within its slide divided by the number of genes.
    void RankNormalize();
    void CreateRanks() { RankNormalize(); }
    void ToLog2Expressions();
    int ComputeMaxLenGeneNames() const;

    // An output precision that writes every value in the fewest digits that read back to it
    // exactly, without padding.
    static constexpr int kRoundTrip = -1;
    void SetExpressionWidth(int width) { outputWidth = width; }
    void SetExpressionPrecision(int precision) { outputPrecision = precision; }
    void SetOutputFormat(int width, int precision) {
        outputWidth = width;
        outputPrecision = precision;
    }
    int GetOutputWidth() const { return outputWidth; }
    int GetOutputPrecision() const { return outputPrecision; }

    // Reads a whole data file or nothing: on failure the data set is left as it was. Every value
    // must be a finite number as a whole field; a UTF-8 byte-order mark before the header is
    // skipped. The data lines are taken from the stream in large blocks; what the stream holds
    // after the line that ended the read stays readable only where the stream can seek.
    friend std::istream& operator>>(std::istream& is, CXMicroArray& data);
    friend std::ostream& operator<<(std::ostream& os, const CXMicroArray& data);

  private:
    using Rows = std::vector<std::unique_ptr<CXSVector>>;

    void SetDefaultGeneNames();
    // Installs what a successful read produced.
    void Adopt(int genes, int slidesA, int slidesB, std::unique_ptr<CXStringVector> names,
               Rows values);

    int genes = 0;
    int slidesA = 0;
    int slidesB = 0;
    CXString nameA{"A"};
    CXString nameB{"B"};
    // Held through pointers so that taking a data set over moves no gene.
    std::unique_ptr<CXStringVector> geneNames;
    Rows rows; // gene number g at rows[g - 1]
    int sortSlide = 0;
    int outputWidth = 20;
    int outputPrecision = 12;
};
