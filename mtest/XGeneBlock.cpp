// CXGeneBlock: copies of the genes' values and ascending orders, slot after slot.
#include "XGeneBlock.h"

#include <algorithm>
#include <numeric>

// Sizes every array first and fills it after, because the views hold raw pointers into them. Gene
// e owns cells e * n to e * n + n - 1, with n taken from the first gene, so all genes must have
// that same length. A new call resets the views and the byte count, so Prepare has to follow
// again.
void CXGeneBlock::Build(const std::vector<const CXSVector*>& genes, bool withValues,
                        Order orderKind, CXWorkers& workers) {
    const std::size_t m = genes.size();
    const int n = m == 0 ? 0 : genes[0]->GetSize();
    const std::size_t cells = m * static_cast<std::size_t>(n);
    const bool withOrder = orderKind != Order::None;
    // Sort keeps the values even when withValues is false. An array left empty here tells Fill to
    // skip that copy.
    values.assign(withValues || orderKind == Order::Sort ? cells : 0, 0.0);
    order.assign(withOrder ? cells : 0, 0);
    sorted.assign(orderKind == Order::Sort ? cells : 0, 0.0);
    views.assign(m, CXGeneView());
    runEnds.clear();
    std::vector<std::size_t> firstRun(orderKind == Order::FromIndex ? m : 0);
    if (orderKind == Order::FromIndex) {
        // The runs of tied values go one after the other into a block that grows: gene by gene.
        std::vector<double> row(static_cast<std::size_t>(n));
        for (std::size_t e = 0; e < m; ++e) {
            // An offset, not a pointer: a later insert may move the whole block of runs.
            firstRun[e] = runEnds.size();
            views[e].runs = static_cast<int>(genes[e]->RunEnds().size());
            runEnds.insert(runEnds.end(), genes[e]->RunEnds().begin(), genes[e]->RunEnds().end());
            Fill(e, *genes[e], orderKind, row);
        }
    } else {
        // Each gene writes its own cells alone, so that the genes are copied on every worker.
        constexpr int kGenesPerTask = 256;
        // Rounded up, so 600 genes give 3 tasks, the last with 88 genes, and no genes give none.
        const int tasks = static_cast<int>((m + kGenesPerTask - 1) / kGenesPerTask);
        workers.Start(tasks, [&](int task, int) {
            std::vector<double> row(static_cast<std::size_t>(n));
            const std::size_t first = static_cast<std::size_t>(task) * kGenesPerTask;
            for (std::size_t e = first; e < std::min(m, first + kGenesPerTask); ++e)
                Fill(e, *genes[e], orderKind, row);
        });
        workers.Finish();
    }
    // Pointed at once the block of runs has stopped growing.
    for (std::size_t e = 0; e < firstRun.size(); ++e)
        if (views[e].runs > 0) views[e].runEnd = &runEnds[firstRun[e]];
    // For 10 slides under Sort, with 8-byte doubles and 4-byte ints, this is 10 * (8 + 4 + 8) =
    // 200 bytes.
    bytesPerGene = static_cast<std::size_t>(n) *
                   ((values.empty() ? 0 : sizeof(double)) + (withOrder ? sizeof(int) : 0) +
                    (sorted.empty() ? 0 : sizeof(double)));
}

// Touches only the cells and view of gene e, so tasks can fill different genes at once, provided
// each brings its own row. The length of row sets the number of slides.
void CXGeneBlock::Fill(std::size_t e, const CXSVector& gene, Order orderKind,
                       std::vector<double>& row) {
    const int n = static_cast<int>(row.size());
    const std::size_t first = e * static_cast<std::size_t>(n);
    CXGeneView& view = views[e];
    view.slides = n;
    for (int s = 0; s < n; ++s)
        row[static_cast<std::size_t>(s)] = gene.GetAt(s + 1);
    if (!values.empty()) {
        std::copy(row.begin(), row.end(), values.begin() + static_cast<std::ptrdiff_t>(first));
        view.values = &values[first];
    }
    if (orderKind == Order::None) return;
    int* const o = &order[first];
    if (orderKind == Order::FromIndex) {
        // The sort index counts slides from 1, the block from 0.
        for (int k = 0; k < n; ++k)
            o[k] = gene.IndexAt(k + 1) - 1;
    } else {
        // Slides with equal values stay in slide order. Values 3, 1, 2 give the order 1, 2, 0.
        std::iota(o, o + n, 0);
        // NaN first, as the sorts of the data set place it.
        std::stable_sort(o, o + n, [&row](int a, int b) {
            return CompareWithTolerance(row[static_cast<std::size_t>(a)],
                                        row[static_cast<std::size_t>(b)], 0.0) < 0;
        });
    }
    view.order = o;
    if (sorted.empty()) return;
    for (int k = 0; k < n; ++k)
        sorted[first + static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(o[k])];
    view.sorted = &sorted[first];
}

// Call once after each Build, since the size is added to bytesPerGene on every call.
void CXGeneBlock::Prepare(const IXUTSTest& test) {
    const std::size_t size = static_cast<std::size_t>(test.PreparedSize());
    prepared.assign(size * views.size(), 0.0);
    if (size == 0) return;
    for (std::size_t e = 0; e < views.size(); ++e) {
        test.PrepareGene(views[e], &prepared[e * size]);
        views[e].prepared = &prepared[e * size];
    }
    bytesPerGene += size * sizeof(double);
}
