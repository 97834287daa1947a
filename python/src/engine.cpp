// orvanel._engine: the boundary between Python and the analysis entry. It copies the caller's
// values into an analysis request, runs it without the GIL and hands the record back as a dict.
#include "XAnalysis.h"
#include "XProcedureKind.h"
#include "XResultsTable.h"
#include "XSide.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {
// Thrown by the poll when a Python signal handler raised; the Python error stays set on this
// thread until the run has ended and the GIL is back.
struct Interrupted {};

// Python runs its signal handlers only on the main thread with the GIL held, so a long run takes
// the GIL back now and then to let Ctrl-C through; more often would slow the workers' feed.
constexpr std::chrono::milliseconds kSignalInterval{100};

CXProgress::Poll SignalPoll() {
    auto last = std::chrono::steady_clock::now();
    return [last](int, int) mutable {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < kSignalInterval) return;
        last = now;
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) throw Interrupted();
    };
}

// Every C++ exception stops here, as a Python exception of its kind: a run the entry refuses is
// the caller's ValueError, an interrupt the pending KeyboardInterrupt.
template <class Body> auto Guarded(Body body) {
    try {
        py::gil_scoped_release release;
        return body();
    } catch (const Interrupted&) {
        if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    } catch (const CXAnalysisError& e) {
        throw py::value_error(e.what());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the analysis failed: ") + e.what());
    } catch (...) {
        throw std::runtime_error("the analysis failed with an unknown error");
    }
}

// The alternatives in scipy's words, "greater" being group A above group B, and the engine's
// sides: the record names its side back in the same words.
struct Alternative {
    const char* word;
    ESide side;
};
constexpr Alternative kAlternatives[] = {
    {"two-sided", ESide::TwoSided},
    {"greater", ESide::Upper},
    {"less", ESide::Lower},
};

ESide SideOf(const std::string& alternative) {
    for (const Alternative& a : kAlternatives)
        if (alternative == a.word) return a.side;
    std::string words;
    for (const Alternative& a : kAlternatives)
        words += std::string(words.empty() ? "'" : ", '") + a.word + "'";
    throw py::value_error("alternative must be one of " + words + ", not '" + alternative + "'");
}

const char* AlternativeOf(const std::string& sideWord) {
    for (const Alternative& a : kAlternatives)
        if (sideWord == SideWord(a.side)) return a.word;
    throw std::logic_error("a record with an unknown side: " + sideWord);
}

// The record's per-gene numbers and the names the package gives them.
template <class T> struct GeneColumn {
    const char* name;
    T CXGeneResult::*member;
};
constexpr GeneColumn<double> kDoubleColumns[] = {
    {"mean_a", &CXGeneResult::meanA},
    {"mean_b", &CXGeneResult::meanB},
    {"log2_fold_change", &CXGeneResult::log2FoldChange},
    {"abs_statistic", &CXGeneResult::statistic},
    {"statistic", &CXGeneResult::signedStatistic},
    {"pvalue", &CXGeneResult::rawP},
    {"adjusted_pvalue", &CXGeneResult::adjP},
    {"holm", &CXGeneResult::holm},
    {"bh", &CXGeneResult::bh},
    {"by", &CXGeneResult::by},
};
constexpr GeneColumn<int> kIntColumns[] = {
    {"rank", &CXGeneResult::rank},
    {"count", &CXGeneResult::count},
};

// Rows come in report order; the row of gene number i goes to place i - 1.
std::size_t Place(const CXGeneResult& g) {
    return static_cast<std::size_t>(g.index - 1);
}

template <class T>
void AddColumns(py::dict& d, const CXJobResults& r, const GeneColumn<T>* begin,
                const GeneColumn<T>* end) {
    for (const GeneColumn<T>* c = begin; c != end; ++c) {
        py::array_t<T> column(static_cast<py::ssize_t>(r.rows.size()));
        T* out = column.mutable_data();
        for (const CXGeneResult& g : r.rows)
            out[Place(g)] = g.*(c->member);
        d[c->name] = column;
    }
}

// Genes x `columns` numbers of the record, get(row, column) giving each.
template <class T, class Get>
py::array_t<T> GeneMatrix(const CXJobResults& r, std::size_t columns, Get get) {
    py::array_t<T> matrix(
        {static_cast<py::ssize_t>(r.rows.size()), static_cast<py::ssize_t>(columns)});
    auto out = matrix.template mutable_unchecked<2>();
    for (const CXGeneResult& g : r.rows)
        for (std::size_t k = 0; k < columns; ++k)
            out(static_cast<py::ssize_t>(Place(g)), static_cast<py::ssize_t>(k)) = get(g, k);
    return matrix;
}

// Per level, the cross-validation samples that rejected each gene: genes x levels.
py::array_t<int> Rejects(const CXJobResults& r) {
    return GeneMatrix<int>(r, r.crossValidated ? r.levels.size() : 0,
                           [](const CXGeneResult& g, std::size_t v) { return g.rejects[v]; });
}

// The means of the groups after the second: genes x those groups.
py::array_t<double> MoreMeans(const CXJobResults& r) {
    return GeneMatrix<double>(r, r.moreGroups.size(),
                              [](const CXGeneResult& g, std::size_t k) { return g.moreMeans[k]; });
}

py::dict GeneColumns(const CXJobResults& r) {
    py::dict d;
    std::vector<std::string> names(r.rows.size());
    for (const CXGeneResult& g : r.rows)
        names[Place(g)] = g.gene;
    d["gene"] = names;
    AddColumns(d, r, std::begin(kDoubleColumns), std::end(kDoubleColumns));
    AddColumns(d, r, std::begin(kIntColumns), std::end(kIntColumns));
    d["rejects"] = Rejects(r);
    return d;
}

py::dict Record(const CXJobResults& r) {
    py::dict d = GeneColumns(r);
    d["test"] = r.test;
    d["test_code"] = r.testCode;
    d["alternative"] = AlternativeOf(r.side);
    d["procedure"] = r.procedure;
    d["exact"] = r.exact;
    d["has_null_samples"] = r.HasNullSamples();
    d["null_samples"] = r.nullSamples;
    d["bootstrap"] = r.bootstrap;
    d["complete_enumeration"] = r.completeEnumeration;
    d["cross_validations"] = r.crossValidated ? r.crossValidations : 0;
    d["left_out"] = py::make_tuple(r.leftOutA, r.leftOutB);
    d["seeds"] = py::make_tuple(r.seeds[0], r.seeds[1], r.seeds[2], r.seeds[3]);
    d["levels"] = r.levels;
    d["group_a"] = r.groupA;
    d["group_b"] = r.groupB;
    std::vector<std::string> groups{r.groupA, r.groupB};
    groups.insert(groups.end(), r.moreGroups.begin(), r.moreGroups.end());
    std::vector<int> arrays{r.arraysA, r.arraysB};
    arrays.insert(arrays.end(), r.moreArrays.begin(), r.moreArrays.end());
    d["groups"] = py::tuple(py::cast(groups));
    d["arrays"] = py::tuple(py::cast(arrays));
    d["more_means"] = MoreMeans(r);
    d["mean_columns"] = MeanColumns(r);
    d["taken_to_log2"] = r.takenToLog2;
    d["job_number"] = r.jobNumber;
    d["job_file"] = r.jobFile;
    d["data_file"] = r.dataFile;
    d["table"] = r.table;
    d["wall_seconds"] = r.wallSeconds;
    return d;
}

using Values = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The groups after the first two and the block of every array, beside the values.
struct MoreDesign {
    std::vector<int> arrays;
    std::vector<std::string> groups;
    std::vector<std::string> blocks;
};

// values: genes x arrays, group A's arrays first, then group B's and those of the groups after.
CXAnalysisData Data(const Values& values, int arraysA, std::vector<std::string> geneNames,
                    std::string groupA, std::string groupB, MoreDesign more) {
    if (values.ndim() != 2) throw py::value_error("the values must be genes x arrays");
    CXAnalysisData d;
    d.genes = static_cast<int>(values.shape(0));
    d.arraysA = arraysA;
    d.arraysB = static_cast<int>(values.shape(1)) - arraysA;
    for (const int arrays : more.arrays)
        d.arraysB -= arrays;
    d.moreArrays = std::move(more.arrays);
    d.moreGroups = std::move(more.groups);
    d.blocks = std::move(more.blocks);
    d.values.assign(values.data(), values.data() + values.size());
    d.geneNames = std::move(geneNames);
    d.groupA = std::move(groupA);
    d.groupB = std::move(groupB);
    return d;
}

// The package names the procedure by the engine's title for it, which the record gives back.
EProcedure ProcedureOf(const std::string& title) {
    if (const CXProcedureKind* row = ProcedureKindByTitle(title)) return row->kind;
    throw py::value_error("no procedure is named '" + title + "'");
}

CXAnalysisOptions Options(const py::dict& o) {
    CXAnalysisOptions a;
    a.test = o["test"].cast<std::string>();
    a.power = o["power"].cast<int>();
    a.side = SideOf(o["alternative"].cast<std::string>());
    a.procedure = ProcedureOf(o["procedure"].cast<std::string>());
    a.pValues = o["exact"].cast<bool>() ? EPValues::kExact : EPValues::kEstimated;
    a.nullSamples = o["null_samples"].cast<int>();
    a.bootstrap = o["bootstrap"].cast<bool>();
    a.crossValidations = o["cross_validations"].cast<int>();
    a.leftOutA = o["left_out_a"].cast<int>();
    a.leftOutB = o["left_out_b"].cast<int>();
    a.levels = o["levels"].cast<std::vector<std::string>>();
    a.proportions = o["proportions"].cast<std::vector<std::string>>();
    a.takeLog2 = o["take_log2"].cast<bool>();
    const auto seeds = o["seeds"].cast<std::vector<int>>();
    if (seeds.size() != 4) throw py::value_error("four seeds are needed");
    std::copy(seeds.begin(), seeds.end(), a.seeds);
    a.threads = o["threads"].cast<int>();
    return a;
}

py::dict Analyse(const Values& values, int arraysA, std::vector<std::string> geneNames,
                 std::string groupA, std::string groupB, const py::dict& options,
                 std::vector<int> moreArrays, std::vector<std::string> moreGroups,
                 std::vector<std::string> blocks) {
    const CXAnalysisData data =
        Data(values, arraysA, std::move(geneNames), std::move(groupA), std::move(groupB),
             {std::move(moreArrays), std::move(moreGroups), std::move(blocks)});
    const CXAnalysisOptions o = Options(options);
    const CXAnalysisOutcome outcome = Guarded([&] { return RunAnalysis(data, o, SignalPoll()); });
    py::dict record = Record(outcome.results);
    record["warnings"] = outcome.warnings;
    return record;
}

py::list JobFile(const std::string& title, int threads) {
    const std::vector<CXJobResults> jobs =
        Guarded([&] { return RunJobFile(title, threads, SignalPoll()); });
    py::list records;
    for (const CXJobResults& r : jobs)
        records.append(Record(r));
    return records;
}

py::tuple DefaultSeeds() {
    const CXAnalysisOptions o;
    return py::make_tuple(o.seeds[0], o.seeds[1], o.seeds[2], o.seeds[3]);
}
} // namespace

PYBIND11_MODULE(_engine, m) {
    m.doc() = "The Orvanel analysis engine; use the functions of the orvanel package.";
    m.def("analyse", &Analyse, py::arg("values"), py::arg("arrays_a"), py::arg("gene_names"),
          py::arg("group_a"), py::arg("group_b"), py::arg("options"),
          py::arg("more_arrays") = std::vector<int>(),
          py::arg("more_groups") = std::vector<std::string>(),
          py::arg("blocks") = std::vector<std::string>());
    m.def("run_job_file", &JobFile, py::arg("title"), py::arg("threads"));
    m.attr("DEFAULT_SEEDS") = DefaultSeeds();
    m.attr("VERSION") = ORVANEL_VERSION;
}
