// Benchmark of the matrix reader on a 20,000 x 200 CSV as pandas writes it (a header of sample
// names, values with six decimals), with its sample sheet; both generated in a temporary folder
// at start-up and removed at the end. ORVANEL_BENCH_MATRIX keeps the files there, for a run of
// another reader over the same bytes.
#include "XExpressionMatrix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {
constexpr int kGenes = 20000;
constexpr int kSamples = 200;
std::filesystem::path g_folder;
std::int64_t g_bytes = 0;

void WriteFiles() {
    const char* const kept = std::getenv("ORVANEL_BENCH_MATRIX");
    g_folder = kept ? std::filesystem::path(kept)
                    : std::filesystem::temp_directory_path() / "orvanel-bench-matrix";
    std::filesystem::create_directories(g_folder);
    std::ofstream csv(g_folder / "expr.csv", std::ios::binary);
    std::ofstream sheet(g_folder / "samples.csv", std::ios::binary);
    csv << "gene";
    sheet << "sample,group\n";
    for (int s = 0; s < kSamples; ++s) {
        csv << ",S" << s;
        sheet << "S" << s << (s % 2 ? ",trt\n" : ",ctrl\n");
    }
    csv << "\n";
    std::mt19937 random(1);
    std::normal_distribution<double> value(8, 2);
    char text[32];
    for (int g = 0; g < kGenes; ++g) {
        csv << "GENE" << g;
        for (int s = 0; s < kSamples; ++s) {
            std::snprintf(text, sizeof text, ",%.6f", value(random));
            csv << text;
        }
        csv << "\n";
    }
    g_bytes = static_cast<std::int64_t>(csv.tellp());
}

// The written matrix read with its sample sheet, groups ctrl and trt.
CXExpressionMatrix ReadWritten() {
    CXMatrixOptions options;
    options.groupA = "ctrl";
    options.groupB = "trt";
    return CXExpressionMatrix::ReadFiles((g_folder / "expr.csv").string(),
                                         (g_folder / "samples.csv").string(), options);
}

void BM_ReadCsvMatrix(benchmark::State& state) {
    for (auto _ : state) {
        const CXExpressionMatrix read = ReadWritten();
        benchmark::DoNotOptimize(read.Genes());
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

// The data set a job gets: the matrix and the copy into the data set.
void BM_ReadCsvDataSet(benchmark::State& state) {
    for (auto _ : state) {
        const CXMicroArray data = ReadWritten().DataSet();
        benchmark::DoNotOptimize(data.GetGenes());
    }
    state.SetBytesProcessed(state.iterations() * g_bytes);
}

BENCHMARK(BM_ReadCsvMatrix)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ReadCsvDataSet)->Unit(benchmark::kMillisecond)->Repetitions(5);
} // namespace

int main(int argc, char** argv) {
    WriteFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!std::getenv("ORVANEL_BENCH_MATRIX")) std::filesystem::remove_all(g_folder);
    return 0;
}
