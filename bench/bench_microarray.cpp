// Reading a data file into a data set, on a file the size of a usual expression study (12,558
// genes by 86 slides) and a large one (20,000 by 200): time, and the process's peak resident memory
// against the size of the matrix of doubles.
#include "XMicroArray.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>

namespace {
// In millions of bytes, as the file and matrix sizes.
double PeakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6; // kilobytes on Linux
}

// Written once per shape into a fresh temporary directory, removed at exit. A file has either a
// header of column labels and LF line ends or one of counts and names and CR LF line ends, so
// that both header paths and both line ends are timed.
class DataFile {
  public:
    DataFile(int genes, int slides, bool labels) {
        std::string pattern = (std::filesystem::temp_directory_path() / "marrbenchXXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        path = (dir / "bench.marr").string();
        const char* const lineEnd = labels ? "\n" : "\r\n";
        std::ofstream out(path, std::ios::binary);
        if (labels) {
            out << "Probe";
            for (int s = 0; s < slides; ++s)
                out << (s % 2 == 0 ? " Ctl" : " Trt");
        } else {
            out << "Control " << slides / 2 << " Treated " << slides - slides / 2;
        }
        out << lineEnd;
        std::mt19937 rng(20240611);
        std::normal_distribution<double> value(8.0, 2.0);
        char cell[32];
        for (int g = 1; g <= genes; ++g) {
            out << "GENE_" << g;
            for (int s = 0; s < slides; ++s) {
                std::snprintf(cell, sizeof cell, "\t%.6f", value(rng));
                out << cell;
            }
            out << lineEnd;
        }
        bytes = static_cast<long long>(out.tellp());
    }
    ~DataFile() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string path;
    long long bytes = 0;
};

const DataFile& File(int genes, int slides, bool labels) {
    static std::map<std::tuple<int, int, bool>, std::unique_ptr<DataFile>> files;
    std::unique_ptr<DataFile>& file = files[{genes, slides, labels}];
    if (!file) file = std::make_unique<DataFile>(genes, slides, labels);
    return *file;
}

// Arguments: genes, slides, and 1 for a header of labels. The peak memory is the process's: run
// one shape alone (--benchmark_filter) to see what reading it takes.
void BM_ReadMicroArray(benchmark::State& state) {
    const int genes = static_cast<int>(state.range(0));
    const int slides = static_cast<int>(state.range(1));
    const DataFile& file = File(genes, slides, state.range(2) != 0);
    const double before = PeakRssMB();
    for (auto _ : state) {
        auto data = std::make_unique<CXMicroArray>(1, 1, 1);
        std::ifstream in(file.path, std::ios::binary);
        in >> *data;
        if (data->GetGenes() != genes) state.SkipWithError("wrong gene count");
        benchmark::DoNotOptimize(data->Expression(genes, slides));
        // Freeing the genes is no part of reading them.
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
    state.counters["matrix_MB"] = genes * (slides * 8.0) / 1e6;
    state.counters["index_MB"] = genes * (slides * 4.0) / 1e6;
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_ReadMicroArray)
    ->Args({12558, 86, 1})
    ->Args({20000, 200, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

// The job runner reads into a fresh data set and takes it over once accepted. Move assignment
// exchanges the contents, so the loop passes the same two data sets back and forth.
void BM_TakeOverDataSet(benchmark::State& state) {
    std::ifstream in(File(20000, 200, false).path, std::ios::binary);
    CXMicroArray current(1, 1, 1);
    in >> current;
    CXMicroArray fresh(current);
    for (auto _ : state) {
        current = std::move(fresh);
        benchmark::DoNotOptimize(current.GetGenes());
    }
}
BENCHMARK(BM_TakeOverDataSet)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
