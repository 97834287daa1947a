// CXGeneBlock: the genes of a pass in ranked order, their data side by side in one block, so
// that a batch of null samples streams through it instead of chasing rows across the heap.
#pragma once

#include "XNullBatch.h"
#include "XSVector.h"
#include "XUTSTest.h"
#include "XWorkers.h"

#include <cstddef>
#include <vector>

class CXGeneBlock final {
  public:
    // How a gene's ascending order is found: not at all, from its sort index and its runs of
    // tied values (the rank tests), or by sorting a copy here.
    enum class Order { None, FromIndex, Sort };

    // The genes in the order given; values by slide unless withValues is false. Copied on the
    // workers, but for the rank tests' runs of ties.
    void Build(const std::vector<const CXSVector*>& genes, bool withValues, Order order,
               CXWorkers& workers);

    // Each gene's derived values for the test (IXUTSTest::PrepareGene), once the block is built.
    void Prepare(const IXUTSTest& test);

    int Genes() const { return static_cast<int>(views.size()); }
    const CXGeneView& View(int slot) const { return views[static_cast<std::size_t>(slot)]; }
    const std::vector<CXGeneView>& Views() const { return views; }
    // Bytes of the block that one gene's evaluation reads.
    std::size_t BytesPerGene() const { return bytesPerGene; }

  private:
    // Gene e's copies and view; row holds its values by slide.
    void Fill(std::size_t e, const CXSVector& gene, Order order, std::vector<double>& row);

    std::vector<double> values;
    std::vector<int> order;
    std::vector<double> sorted;
    std::vector<int> runEnds; // of the tied genes only, one after the other
    std::vector<double> prepared;
    std::vector<CXGeneView> views;
    std::size_t bytesPerGene = 0;
};
