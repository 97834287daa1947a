// Reading a data file of 20,000 genes by 200 slides (about 40 MB) into a data set: time, and the
// process's peak resident memory against the size of the matrix of doubles.
#include "XMicroArray.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {
const int kGenes = 20000;
const int kSlidesA = 100;
const int kSlidesB = 100;

double PeakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Written once per process into a fresh temporary directory, removed at exit.
class DataFile {
  public:
    DataFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "marrbenchXXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        path = (dir / "bench.marr").string();
        std::ofstream out(path, std::ios::binary);
        out << "Control " << kSlidesA << " Treated " << kSlidesB << "\r\n";
        std::mt19937 rng(20240611);
        std::normal_distribution<double> value(8.0, 2.0);
        char cell[32];
        for (int g = 1; g <= kGenes; ++g) {
            out << "GENE_" << g;
            for (int s = 0; s < kSlidesA + kSlidesB; ++s) {
                std::snprintf(cell, sizeof cell, "\t%.6f", value(rng));
                out << cell;
            }
            out << "\r\n";
        }
        bytes = static_cast<long long>(out.tellp());
    }
    ~DataFile() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string path;
    long long bytes = 0;
};

const DataFile& File() {
    static const DataFile file;
    return file;
}

void BM_ReadMicroArray(benchmark::State& state) {
    const DataFile& file = File();
    const double before = PeakRssMB();
    for (auto _ : state) {
        std::ifstream in(file.path, std::ios::binary);
        CXMicroArray data(1, 1, 1);
        in >> data;
        if (data.GetGenes() != kGenes) state.SkipWithError("wrong gene count");
        benchmark::DoNotOptimize(data.Expression(kGenes, kSlidesA + kSlidesB));
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
    state.counters["matrix_MB"] = kGenes * (kSlidesA + kSlidesB) * 8.0 / 1e6;
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = PeakRssMB();
}
BENCHMARK(BM_ReadMicroArray)->Unit(benchmark::kMillisecond)->Iterations(3);

// The job runner reads into a fresh data set and takes it over once accepted. Move assignment
// exchanges the contents, so the loop passes the same two data sets back and forth.
void BM_TakeOverDataSet(benchmark::State& state) {
    std::ifstream in(File().path, std::ios::binary);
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
