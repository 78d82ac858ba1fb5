// undertow_bench: Google Benchmark runs the benchmarks (its --benchmark_* flags apply: _filter picks some,
// _out writes its own results to a file); each benchmark's figures then print as one table. Google
// Benchmark's own lines show too when --benchmark_format is given.
#include "bench_table.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace {
// Prints nothing but errors: the tables say the rest.
class QuietReporter final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred)
                std::fprintf(stderr, "%s: %s\n", r.benchmark_name().c_str(), r.error_message.c_str());
        }
    }
};
} // namespace

int main(int argc, char** argv) {
    bool ownFormat = false;
    for (int i = 1; i < argc; ++i)
        ownFormat = ownFormat || std::strncmp(argv[i], "--benchmark_format", 18) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (ownFormat) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        QuietReporter quiet;
        benchmark::RunSpecifiedBenchmarks(&quiet);
    }
    benchmark::Shutdown();
    printTables();
    return 0;
}
