// The job runner's overhead around the procedure: forming the report and the results table from
// the results record, and writing the report the whole-or-nothing way, for 12,558 genes x 86
// arrays (43 + 43), after one Westfall and Young t-test job has run through Orvanel's own job
// loop; and the job picture of those genes.
#include "XJobPicture.h"
#include "XJobReport.h"
#include "XOmbrel.h"
#include "XRNG.h"
#include "XResultsTable.h"
#include "XSafeFile.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
constexpr int kGenes = 12558;
constexpr int kSlidesA = 43;
constexpr int kSlidesB = 43;

// A temporary folder holding the data file and the job file, made the working folder for the
// run (job files name their files relative to it) and removed at exit.
class Workspace {
  public:
    Workspace() {
        std::string pattern = (fs::temp_directory_path() / "reportbenchXXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        previous = fs::current_path();
        fs::current_path(dir);
        WriteData();
        std::ofstream(dir / "bench.txt", std::ios::binary)
            << "Data: bench L\r\nTest: t\r\nMultiple: Westfall-Young\r\nPermutations: 1\r\n"
               "Report: 0.01 0.05 0.10 bench\r\n;\r\n";
        runner.Start("bench");
        runner.ProcessNext();
    }
    ~Workspace() {
        std::error_code error;
        fs::current_path(previous, error);
        fs::remove_all(dir, error);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    CXOmbrel runner;
    fs::path dir;

  private:
    void WriteData() const {
        std::ofstream out(dir / "bench.marr", std::ios::binary);
        out << kSlidesA << " Normal " << kSlidesB << " Tumour\r\n";
        Srand(1, 2, 3, 4);
        char cell[32];
        for (int g = 1; g <= kGenes; ++g) {
            out << "G" << g;
            const double shift = g % 50 == 0 ? 1.0 : 0.0;
            for (int s = 1; s <= kSlidesA + kSlidesB; ++s) {
                std::snprintf(cell, sizeof cell, "\t%.4f",
                              8.0 + Normal01() + (s <= kSlidesA ? shift : 0.0));
                out << cell;
            }
            out << "\r\n";
        }
    }

    fs::path previous;
};

Workspace& Run() {
    static std::unique_ptr<Workspace> workspace = std::make_unique<Workspace>();
    return *workspace;
}

// A writer's text for the results, formed in memory; its size as the counter.
void FormText(benchmark::State& state, const CXJobResults& results,
              void (*write)(std::ostream&, const CXJobResults&), const char* counter) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        write(out, results);
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters[counter] = static_cast<double>(bytes);
}

// The same text written to its file the whole-or-nothing way the run writes it.
void WriteFile(benchmark::State& state, const CXJobResults& results,
               void (*write)(std::ostream&, const CXJobResults&), const fs::path& name,
               const char* counter) {
    for (auto _ : state)
        if (!CXSafeFile::Write(name.string().c_str(),
                               [&](std::ostream& out) { write(out, results); }))
            state.SkipWithError("cannot write the file");
    state.counters[counter] = static_cast<double>(fs::file_size(name));
}

void BM_ReportText(benchmark::State& state) {
    FormText(state, Run().runner.GetResults(), WriteJobReport, "report_bytes");
}

void BM_ResultsTableText(benchmark::State& state) {
    FormText(state, Run().runner.GetResults(), WriteResultsTable, "tsv_bytes");
}

void BM_WriteReport(benchmark::State& state) {
    WriteFile(state, Run().runner.GetResults(), WriteJobReport, Run().dir / "bench_ttest.uwy",
              "report_bytes");
}

// The run's genes, fold changes and statistics from its results table, with the two-sided
// p-values of the normal approximation to t and their Bonferroni adjustment: the run's single
// permutation gives raw p-values of only 0 and 1, which would stack every point on two rows.
CXJobResults PictureResults(const fs::path& table) {
    CXJobResults r;
    r.dataFile = "bench.marr";
    r.test = "t-test";
    r.procedure = "Westfall and Young";
    r.procedureReportName = "Westfall and Young algorithm ";
    r.nullSamples = 1000;
    r.report = "bench_ttest.uwy";
    r.groupA = "Normal";
    r.groupB = "Tumour";
    r.levels = {"0.01", "0.05", "0.10"};
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CXGeneResult g;
        std::string meanA, meanB;
        fields >> g.rank >> g.index >> g.gene >> meanA >> meanB >> g.log2FoldChange >> g.statistic;
        g.rawP = std::erfc(g.statistic / std::sqrt(2.0));
        g.adjP = std::min(1.0, g.rawP * kGenes);
        r.rows.push_back(g);
    }
    r.genes = static_cast<int>(r.rows.size());
    if (r.genes != kGenes) std::abort();
    return r;
}

const CXJobResults& Picture() {
    static const CXJobResults results = PictureResults(Run().dir / "bench_ttest.uwy.tsv");
    return results;
}

// The picture as text, then written to its file.
void BM_JobPictureText(benchmark::State& state) {
    FormText(state, Picture(), WriteJobPicture, "svg_bytes");
}

void BM_WriteJobPicture(benchmark::State& state) {
    WriteFile(state, Picture(), WriteJobPicture, Run().dir / "bench_ttest.uwy.picture.svg",
              "svg_bytes");
}
} // namespace

BENCHMARK(BM_ReportText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResultsTableText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteReport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JobPictureText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteJobPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
