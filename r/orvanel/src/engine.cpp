// The R side of the Orvanel engine: an analysis request built from R's values, a run whose poll
// lets Ctrl-C stop it and feeds R's progress bar, and each job's record as a list of columns.
#include "XAnalysis.h"
#include "XProcedureKind.h"
#include "XResultsTable.h"
#include "XSide.h"
#include "XTestKind.h"

#include <Rcpp.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Asks R for an interrupt and tells the progress callback at most every 100 ms, so that the
// checks cost nothing against the run. An interrupt, or an error of the callback, throws out of
// the engine, which ends the run cleanly.
class CRPoll {
  public:
    explicit CRPoll(Rcpp::Nullable<Rcpp::Function> progress) : progress(progress) {}

    void operator()(int step, int total) {
        const Clock::time_point now = Clock::now();
        if (now - last < std::chrono::milliseconds(100)) return;
        last = now;
        Rcpp::checkUserInterrupt();
        if (progress.isNotNull()) Rcpp::Function(progress.get())(step, total);
    }

  private:
    Rcpp::Nullable<Rcpp::Function> progress;
    Clock::time_point last = Clock::now();
};

CXProgress::Poll PollOf(CRPoll& poll) {
    return [&poll](int step, int total) { poll(step, total); };
}

// An R value for a double of the record: R's NA where the engine has no number.
double RValue(double x) {
    return std::isnan(x) ? NA_REAL : x;
}

template <class Vector, class Get> Vector Column(const std::vector<CXGeneResult>& rows, Get get) {
    Vector column(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        column[i] = get(rows[i]);
    return column;
}

Rcpp::List JobOf(const CXJobResults& r) {
    Rcpp::List job;
    job["jobNumber"] = r.jobNumber;
    job["dataFile"] = r.dataFile;
    std::vector<std::string> groups{r.groupA, r.groupB};
    groups.insert(groups.end(), r.moreGroups.begin(), r.moreGroups.end());
    std::vector<int> arrays{r.arraysA, r.arraysB};
    arrays.insert(arrays.end(), r.moreArrays.begin(), r.moreArrays.end());
    job["groups"] = groups;
    job["arrays"] = arrays;
    job["test"] = r.test;
    job["side"] = r.side;
    job["procedure"] = r.procedure;
    job["exact"] = r.exact;
    job["nullSamples"] = r.nullSamples;
    job["bootstrap"] = r.bootstrap;
    job["completeEnumeration"] = r.completeEnumeration;
    job["crossValidations"] = r.crossValidations;
    job["leftOut"] = Rcpp::IntegerVector::create(r.leftOutA, r.leftOutB);
    job["levels"] = r.levels;
    job["seeds"] = Rcpp::IntegerVector(r.seeds, r.seeds + 4);
    job["report"] = r.report;
    job["table"] = r.table;
    job["wallSeconds"] = r.wallSeconds;
    return job;
}

// The record's rows as named columns, in report order, with the job's settings as an attribute.
Rcpp::List ColumnsOf(const CXJobResults& r) {
    using Row = CXGeneResult;
    const std::vector<Row>& rows = r.rows;
    Rcpp::List columns;
    columns["rank"] = Column<Rcpp::IntegerVector>(rows, [](const Row& g) { return g.rank; });
    columns["index"] = Column<Rcpp::IntegerVector>(rows, [](const Row& g) { return g.index; });
    columns["gene"] = Column<Rcpp::CharacterVector>(rows, [](const Row& g) { return g.gene; });
    columns["meanA"] = Column<Rcpp::NumericVector>(rows, [](const Row& g) { return g.meanA; });
    columns["meanB"] = Column<Rcpp::NumericVector>(rows, [](const Row& g) { return g.meanB; });
    columns["log2FoldChange"] =
        Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.log2FoldChange); });
    columns["statistic"] =
        Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.statistic); });
    columns["signedStatistic"] =
        Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.signedStatistic); });
    columns["rawP"] =
        Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.rawP); });
    columns["adjP"] =
        Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.adjP); });
    columns["holm"] =
        Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.holm); });
    columns["bh"] = Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.bh); });
    columns["by"] = Column<Rcpp::NumericVector>(rows, [](const Row& g) { return RValue(g.by); });
    const bool counted = r.HasNullSamples();
    columns["count"] = Column<Rcpp::IntegerVector>(
        rows, [counted](const Row& g) { return counted ? g.count : NA_INTEGER; });
    // The means of the groups after the second, a column each, named as the results table names
    // them.
    if (!r.moreGroups.empty()) {
        Rcpp::NumericMatrix means(static_cast<int>(rows.size()),
                                  static_cast<int>(r.moreGroups.size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t g = 0; g < rows[i].moreMeans.size(); ++g)
                means(static_cast<int>(i), static_cast<int>(g)) = rows[i].moreMeans[g];
        const std::vector<std::string> names = MeanColumns(r);
        Rcpp::colnames(means) =
            Rcpp::wrap(std::vector<std::string>(names.begin() + 2, names.end()));
        columns["moreMeans"] = means;
    }
    if (r.crossValidated) {
        Rcpp::IntegerMatrix rejects(static_cast<int>(rows.size()),
                                    static_cast<int>(r.levels.size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t v = 0; v < rows[i].rejects.size(); ++v)
                rejects(static_cast<int>(i), static_cast<int>(v)) = rows[i].rejects[v];
        columns["rejects"] = rejects;
    }
    columns.attr("job") = JobOf(r);
    return columns;
}

// `arrays` and `groups`: the arrays and names of every group, in the order of the columns.
CXAnalysisData DataOf(const Rcpp::NumericMatrix& values, const Rcpp::IntegerVector& arrays,
                      const Rcpp::CharacterVector& genes, const Rcpp::CharacterVector& groups) {
    CXAnalysisData d;
    d.genes = values.nrow();
    d.arraysA = arrays[0];
    d.arraysB = arrays[1];
    d.moreArrays.assign(arrays.begin() + 2, arrays.end());
    // R keeps a matrix array after array; the engine takes it gene after gene.
    d.values.reserve(static_cast<std::size_t>(values.nrow()) * values.ncol());
    for (int g = 0; g < values.nrow(); ++g)
        for (int s = 0; s < values.ncol(); ++s)
            d.values.push_back(values(g, s));
    d.geneNames = Rcpp::as<std::vector<std::string>>(genes);
    const std::vector<std::string> names = Rcpp::as<std::vector<std::string>>(groups);
    d.groupA = names[0];
    d.groupB = names[1];
    d.moreGroups.assign(names.begin() + 2, names.end());
    return d;
}

// R names the side by the engine's own word for it (empty for two-sided), so that the words
// stay the engine's alone.
ESide SideOf(const std::string& word) {
    for (ESide side : {ESide::TwoSided, ESide::Upper, ESide::Lower})
        if (word == SideWord(side)) return side;
    throw CXAnalysisError("no side is named \"" + word + "\"");
}

// R names the procedure by the engine's title for it, which the record gives back.
EProcedure ProcedureOf(const std::string& title) {
    if (const CXProcedureKind* row = ProcedureKindByTitle(title)) return row->kind;
    throw CXAnalysisError("no procedure is named \"" + title + "\"");
}

CXAnalysisOptions OptionsOf(const Rcpp::List& o) {
    CXAnalysisOptions options;
    options.test = Rcpp::as<std::string>(o["test"]);
    options.side = SideOf(Rcpp::as<std::string>(o["side"]));
    options.power = Rcpp::as<int>(o["power"]);
    options.procedure = ProcedureOf(Rcpp::as<std::string>(o["procedure"]));
    options.pValues = Rcpp::as<bool>(o["exact"]) ? EPValues::kExact : EPValues::kEstimated;
    options.nullSamples = Rcpp::as<int>(o["nullSamples"]);
    options.bootstrap = Rcpp::as<bool>(o["bootstrap"]);
    options.crossValidations = Rcpp::as<int>(o["crossValidations"]);
    const Rcpp::IntegerVector leftOut = o["leftOut"];
    options.leftOutA = leftOut[0];
    options.leftOutB = leftOut[1];
    options.levels = Rcpp::as<std::vector<std::string>>(o["levels"]);
    options.proportions = Rcpp::as<std::vector<std::string>>(o["proportions"]);
    const Rcpp::IntegerVector seeds = o["seeds"];
    for (int i = 0; i < 4; ++i)
        options.seeds[i] = seeds[i];
    options.threads = Rcpp::as<int>(o["threads"]);
    return options;
}

// The word by which the R side reads a test's classlabel: how its arrays stand to each other.
const char* DesignWord(EDesign design) {
    switch (design) {
    case EDesign::TwoSample:
        return "two groups";
    case EDesign::Paired:
        return "pairs";
    case EDesign::Groups:
        return "several groups";
    case EDesign::Blocks:
        return "blocks";
    }
    throw std::logic_error("a design without a word");
}

// The engine's refusal as a plain R error, its message without the C++ call that raised it.
[[noreturn]] void Refuse(const CXAnalysisError& e) {
    throw Rcpp::exception(e.what(), false);
}
} // namespace

// Every other C++ exception, and R's interrupt, reach R through the wrapper Rcpp generates
// around these entries, which turns them into R conditions.

// [[Rcpp::export(name = ".analysis")]]
Rcpp::List Analysis(const Rcpp::NumericMatrix& values, const Rcpp::IntegerVector& arrays,
                    const Rcpp::CharacterVector& genes, const Rcpp::CharacterVector& groups,
                    const Rcpp::List& options, Rcpp::Nullable<Rcpp::Function> progress) {
    CRPoll poll(progress);
    try {
        CXAnalysisOutcome outcome =
            RunAnalysis(DataOf(values, arrays, genes, groups), OptionsOf(options), PollOf(poll));
        Rcpp::List columns = ColumnsOf(outcome.results);
        columns.attr("warnings") = outcome.warnings;
        return columns;
    } catch (const CXAnalysisError& e) {
        Refuse(e);
    }
}

// [[Rcpp::export(name = ".jobFile")]]
Rcpp::List JobFile(const std::string& title, int threads, Rcpp::Nullable<Rcpp::Function> progress) {
    CRPoll poll(progress);
    try {
        Rcpp::List jobs;
        for (const CXJobResults& r : RunJobFile(title, threads, PollOf(poll)))
            jobs.push_back(ColumnsOf(r));
        return jobs;
    } catch (const CXAnalysisError& e) {
        Refuse(e);
    }
}

// The engine's tests by their package names, with the design each takes its classlabel in.
// [[Rcpp::export(name = ".engineTests")]]
Rcpp::DataFrame EngineTests() {
    std::vector<std::string> names;
    std::vector<std::string> designs;
    for (const CXTestKind& row : TestKinds()) {
        names.emplace_back(row.packageName);
        designs.emplace_back(DesignWord(row.design));
    }
    return Rcpp::DataFrame::create(Rcpp::Named("engine") = names, Rcpp::Named("design") = designs,
                                   Rcpp::Named("stringsAsFactors") = false);
}
