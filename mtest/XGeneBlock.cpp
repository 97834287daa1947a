// CXGeneBlock: copies of the genes' values and ascending orders, slot after slot.
#include "XGeneBlock.h"

#include <algorithm>
#include <numeric>

void CXGeneBlock::Build(const std::vector<const CXSVector*>& genes, bool withValues,
                        Order orderKind) {
    const std::size_t m = genes.size();
    const int n = m == 0 ? 0 : genes[0]->GetSize();
    const std::size_t cells = m * static_cast<std::size_t>(n);
    const bool withOrder = orderKind != Order::None;
    values.assign(withValues || orderKind == Order::Sort ? cells : 0, 0.0);
    order.assign(withOrder ? cells : 0, 0);
    sorted.assign(orderKind == Order::Sort ? cells : 0, 0.0);
    views.assign(m, CXGeneView());
    runEnds.clear();
    std::vector<std::size_t> firstRun(orderKind == Order::FromIndex ? m : 0);
    std::vector<double> row(static_cast<std::size_t>(n));
    for (std::size_t e = 0; e < m; ++e) {
        const CXSVector& gene = *genes[e];
        const std::size_t first = e * static_cast<std::size_t>(n);
        CXGeneView& view = views[e];
        view.slides = n;
        for (int s = 0; s < n; ++s)
            row[static_cast<std::size_t>(s)] = gene.GetAt(s + 1);
        if (!values.empty()) {
            std::copy(row.begin(), row.end(), values.begin() + static_cast<std::ptrdiff_t>(first));
            view.values = &values[first];
        }
        if (!withOrder) continue;
        int* const o = &order[first];
        if (orderKind == Order::FromIndex) {
            for (int k = 0; k < n; ++k)
                o[k] = gene.IndexAt(k + 1) - 1;
            firstRun[e] = runEnds.size();
            view.runs = static_cast<int>(gene.RunEnds().size());
            runEnds.insert(runEnds.end(), gene.RunEnds().begin(), gene.RunEnds().end());
        } else {
            std::iota(o, o + n, 0);
            // NaN first, as the sorts of the data set place it.
            std::stable_sort(o, o + n, [&row](int a, int b) {
                return CompareWithTolerance(row[static_cast<std::size_t>(a)],
                                            row[static_cast<std::size_t>(b)], 0.0) < 0;
            });
        }
        view.order = o;
        if (sorted.empty()) continue;
        for (int k = 0; k < n; ++k)
            sorted[first + static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(o[k])];
        view.sorted = &sorted[first];
    }
    // Pointed at once the block of runs has stopped growing.
    for (std::size_t e = 0; e < firstRun.size(); ++e)
        if (views[e].runs > 0) views[e].runEnd = &runEnds[firstRun[e]];
    bytesPerGene = static_cast<std::size_t>(n) *
                   ((values.empty() ? 0 : sizeof(double)) + (withOrder ? sizeof(int) : 0) +
                    (sorted.empty() ? 0 : sizeof(double)));
}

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
