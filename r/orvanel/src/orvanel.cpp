// The package's boundary to the engine: R's values become an analysis request, the engine's
// records become lists of columns, and every C++ exception leaves as an R error.
#include "XAnalysis.h"

#include <Rcpp.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Asks R for a pending interrupt and feeds the progress bar, both at most every 100 ms so that
// the engine's steps cost nothing more; the bar only once the run has taken a second.
class Poller {
  public:
    explicit Poller(Rcpp::Nullable<Rcpp::Function> progress) : progress(progress) {}

    // The clock is read once per call, and both waits are measured from that reading. A call that
    // comes too early is dropped, not put off, so the R function sees steps with gaps and may miss
    // the last one.
    void operator()(int step, int total) {
        const Clock::time_point now = Clock::now();
        // With `last` beginning at the start time, a step at 60 ms is dropped and one at 130 ms
        // passes; the next to pass then comes at 230 ms or later.
        if (now - last < std::chrono::milliseconds(100)) return;
        last = now;
        // An interrupt leaves here as a C++ exception, so the engine's objects are destroyed on
        // its way out to R.
        Rcpp::checkUserInterrupt();
        if (progress.isNotNull() && now - start >= std::chrono::seconds(1))
            Rcpp::Function(progress.get())(step, total);
    }

  private:
    Rcpp::Nullable<Rcpp::Function> progress;
    Clock::time_point start = Clock::now();
    // Members are initialised in the order of their declaration, so this one must stay after
    // `start`.
    Clock::time_point last = start;
};

// The match is exact, case included. The error derives from std::invalid_argument, so Rcpp's
// wrapper passes its message on to R.
EProcedure ProcedureOf(const std::string& name) {
    if (name == "westfall-young") return EProcedure::kWestfallYoung;
    if (name == "bonferroni") return EProcedure::kBonferroni;
    throw CXAnalysisError("no procedure is named \"" + name + "\"");
}

// Entries are found by name, so their order in the list is free. The side and the log2 switch are
// not read from R and keep their defaults: a two-sided test on values taken as already on the log2
// scale.
CXAnalysisOptions OptionsOf(const Rcpp::List& o) {
    CXAnalysisOptions options;
    options.test = Rcpp::as<std::string>(o["test"]);
    options.power = Rcpp::as<int>(o["power"]);
    options.procedure = ProcedureOf(Rcpp::as<std::string>(o["procedure"]));
    options.pValues = Rcpp::as<bool>(o["exact"]) ? EPValues::kExact : EPValues::kEstimated;
    options.nullSamples = Rcpp::as<int>(o["nullSamples"]);
    options.bootstrap = Rcpp::as<bool>(o["bootstrap"]);
    options.crossValidations = Rcpp::as<int>(o["crossValidations"]);
    options.leftOutA = Rcpp::as<int>(o["leftOutA"]);
    options.leftOutB = Rcpp::as<int>(o["leftOutB"]);
    // Levels and shares stay text, as the engine takes them in the form a job file writes them
    // ("0.05"), not as rounded numbers.
    options.levels = Rcpp::as<std::vector<std::string>>(o["levels"]);
    options.proportions = Rcpp::as<std::vector<std::string>>(o["proportions"]);
    const Rcpp::IntegerVector seeds = o["seeds"];
    // The engine's seeds are an array of exactly four: a shorter vector would be read past its
    // end, and the surplus of a longer one would be dropped unnoticed.
    if (seeds.size() != 4) throw CXAnalysisError("give four seeds");
    for (int i = 0; i < 4; ++i)
        options.seeds[i] = seeds[i];
    options.threads = Rcpp::as<int>(o["threads"]);
    return options;
}

// R keeps a matrix column after column; the engine takes it gene after gene.
CXAnalysisData DataOf(const Rcpp::NumericMatrix& x, int arraysA,
                      const Rcpp::Nullable<Rcpp::CharacterVector>& genes) {
    CXAnalysisData data;
    data.genes = x.nrow();
    data.arraysA = arraysA;
    // The columns after group A's all belong to B: 8 columns with arraysA = 5 leave 3. With
    // arraysA = 8 the result is 0, which RunAnalysis refuses before it uses the values.
    data.arraysB = x.ncol() - arraysA;
    // The cast comes before the product, so that a large matrix is not multiplied in int.
    data.values.reserve(static_cast<std::size_t>(x.nrow()) * x.ncol());
    // Genes must be the outer loop. A 2 x 3 matrix that R stores as 1 2 3 4 5 6 has the rows 1 3 5
    // and 2 4 6, and is pushed as 1 3 5 2 4 6.
    for (int g = 0; g < x.nrow(); ++g)
        for (int s = 0; s < x.ncol(); ++s)
            data.values.push_back(x(g, s));
    // NULL leaves the names empty, which the engine takes as a request for its default names.
    if (genes.isNotNull()) data.geneNames = Rcpp::as<std::vector<std::string>>(genes.get());
    return data;
}

// R reads the table's "NA" as a missing value, not as NaN: the columns keep that meaning.
double Value(double v) {
    return std::isnan(v) ? NA_REAL : v;
}

// Turns records per gene into one vector per field, all in the order of r.rows, so that entry i of
// every column, and of every vector in `rejects`, is about the same gene.
Rcpp::List Columns(const CXJobResults& r) {
    const std::size_t n = r.rows.size();
    // `count` starts out as NA and is filled only when the run had null samples, so R sees a
    // missing value instead of a zero that looks like a result.
    Rcpp::IntegerVector rank(n), index(n), count(n, NA_INTEGER);
    Rcpp::CharacterVector gene(n);
    Rcpp::NumericVector meanA(n), meanB(n), fold(n), statistic(n), signedStatistic(n), rawP(n),
        adjP(n), holm(n), bh(n), by(n);
    // One vector per level, or none without cross-validation. The loop over `v` is bounded by this
    // size, so g.rejects is not touched when there is nothing in it to read. Two levels and three
    // genes give two vectors of three.
    std::vector<std::vector<int>> rejects(r.crossValidated ? r.levels.size() : 0);
    for (std::size_t i = 0; i < n; ++i) {
        const CXGeneResult& g = r.rows[i];
        rank[i] = g.rank;
        index[i] = g.index;
        gene[i] = g.gene;
        meanA[i] = Value(g.meanA);
        meanB[i] = Value(g.meanB);
        fold[i] = Value(g.log2FoldChange);
        statistic[i] = Value(g.statistic);
        signedStatistic[i] = Value(g.signedStatistic);
        rawP[i] = Value(g.rawP);
        adjP[i] = Value(g.adjP);
        holm[i] = Value(g.holm);
        bh[i] = Value(g.bh);
        by[i] = Value(g.by);
        if (r.HasNullSamples()) count[i] = g.count;
        for (std::size_t v = 0; v < rejects.size(); ++v)
            rejects[v].push_back(g.rejects[v]);
    }
    const Rcpp::List rows = Rcpp::List::create(
        Rcpp::Named("rank") = rank, Rcpp::Named("index") = index, Rcpp::Named("gene") = gene,
        Rcpp::Named("meanA") = meanA, Rcpp::Named("meanB") = meanB,
        Rcpp::Named("log2FoldChange") = fold, Rcpp::Named("statistic") = statistic,
        Rcpp::Named("signedStatistic") = signedStatistic, Rcpp::Named("rawP") = rawP,
        Rcpp::Named("adjP") = adjP, Rcpp::Named("holm") = holm, Rcpp::Named("bh") = bh,
        Rcpp::Named("by") = by, Rcpp::Named("count") = count);
    const Rcpp::List job = Rcpp::List::create(
        Rcpp::Named("jobNumber") = r.jobNumber, Rcpp::Named("dataFile") = r.dataFile,
        Rcpp::Named("groupA") = r.groupA, Rcpp::Named("groupB") = r.groupB,
        Rcpp::Named("test") = r.test, Rcpp::Named("procedure") = r.procedure,
        Rcpp::Named("exact") = r.exact, Rcpp::Named("nullSamples") = r.nullSamples,
        Rcpp::Named("completeEnumeration") = r.completeEnumeration,
        Rcpp::Named("bootstrap") = r.bootstrap,
        Rcpp::Named("crossValidations") = r.crossValidations, Rcpp::Named("table") = r.table,
        Rcpp::Named("wallSeconds") = r.wallSeconds);
    return Rcpp::List::create(Rcpp::Named("rows") = rows, Rcpp::Named("rejects") = rejects,
                              Rcpp::Named("levels") = r.levels, Rcpp::Named("job") = job);
}
} // namespace

// [[Rcpp::export(.analysis)]]
Rcpp::List Analysis(const Rcpp::NumericMatrix& x, int arraysA,
                    const Rcpp::Nullable<Rcpp::CharacterVector>& genes, const Rcpp::List& options,
                    const Rcpp::Nullable<Rcpp::Function>& progress) {
    // The poller lives on this stack frame and is captured by reference, which holds because
    // RunAnalysis polls on the calling thread and before it returns. R's API may be called from
    // that thread only.
    Poller poller(progress);
    const CXAnalysisOutcome outcome =
        RunAnalysis(DataOf(x, arraysA, genes), OptionsOf(options),
                    [&poller](int step, int total) { poller(step, total); });
    Rcpp::List result = Columns(outcome.results);
    // The name is not yet in the list, so the assignment appends an entry. The warnings reach R as
    // data; none is raised here.
    result["warnings"] = Rcpp::wrap(outcome.warnings);
    return result;
}

// [[Rcpp::export(.runJobFile)]]
Rcpp::List JobFile(const std::string& title, int threads,
                   const Rcpp::Nullable<Rcpp::Function>& progress) {
    // One poller serves the whole file, so the second before the bar appears counts from the first
    // job's start and not anew for each job.
    Poller poller(progress);
    const std::vector<CXJobResults> jobs =
        RunJobFile(title, threads, [&poller](int step, int total) { poller(step, total); });
    // Only jobs that went through have a record. Position j is therefore not the job's number when
    // an earlier one failed; the entry `job$jobNumber` tells which it was. These lists carry no
    // `warnings` entry.
    Rcpp::List result(jobs.size());
    for (std::size_t j = 0; j < jobs.size(); ++j)
        result[j] = Columns(jobs[j]);
    return result;
}
