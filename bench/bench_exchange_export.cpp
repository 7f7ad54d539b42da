// The text export of a generated chart of 100,000 accounts with every field
// offered, fixed width and delimited, against a baseline that reads the same
// rows (every exported column, in classification order) with raw SQLite and
// writes the same bytes with one plain buffered write. Read each X beside
// X_Baseline: same rows, same bytes, same run. The counters give the resident
// memory of the open chart and the most the export added to it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_support.h"
#include "exchange/text_export.h"
#include "exchange/text_file.h"
#include "store/company_settings.h"
#include "store/company_store.h"

using namespace orvel;
using namespace orvel::exchange;

namespace {

constexpr int kAccounts = 100000;

const std::string& ChartFolder() { return bench::GeneratedChartFolder("bench-exchange-export", kAccounts); }

std::string OutputPath(const char* name) { return ChartFolder() + name; }

// The chart open as the program opens it, with the default masks.
store::CompanyStore& Chart() {
    static store::CompanyStore* store = [] {
        auto* s = new store::CompanyStore;
        s->SetCompanyFolder(ChartFolder());
        s->SetClassificationMask(store::kDefaultEmptyMask);
        s->SetPreviousClassificationMask(store::kDefaultEmptyMask);
        return s;
    }();
    return *store;
}

TextExportOptions Options(bool fixed) {
    TextExportOptions options;
    if (!fixed) {
        options.format = TextFormat::Delimited;
        options.separator = ";";
    }
    return options;
}

void Export(bool fixed, const std::string& path) {
    store::CompanyStore& chart = Chart();
    AnsiTextFile file(path);
    ExportText(chart.tblPlano, ExportableFields(chart.tblPlano), Options(fixed), file);
    file.Close();
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

// Starts the peak resident memory afresh from the present one.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void RunExport(benchmark::State& state, bool fixed) {
    Chart();
    const std::string path = OutputPath(fixed ? "fixed.txt" : "delimited.txt");
    const double before = StatusMb("VmRSS");
    ResetPeakMemory();
    for (auto _ : state) Export(fixed, path);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    // The open chart, and what the export adds to it at most.
    state.counters["chart_rss_mb"] = before;
    state.counters["export_peak_extra_mb"] = StatusMb("VmHWM") - before;
}

// The raw reading: every column the export writes, in the order of the
// chart's classification index.
void ReadRows(bench::RawDb& db) {
    sqlite3_stmt* rows = db.Prepare(
        "SELECT Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Funcao, Funcionamento, Observacao, "
        "Funcao2, Funcionamento2, Observacao2, Funcao3, Funcionamento3, Observacao3, Tipo, ClassAnterior, Status "
        "FROM records ORDER BY Classificacao");
    size_t bytes = 0;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int c = 0; c < 18; ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(rows, c));
        benchmark::DoNotOptimize(sqlite3_column_text(rows, 0));
    }
    sqlite3_finalize(rows);
    benchmark::DoNotOptimize(bytes);
}

void RunBaseline(benchmark::State& state, bool fixed) {
    // The bytes the export writes, made once outside the timing.
    const std::string reference = OutputPath(fixed ? "reference-fixed.txt" : "reference-delimited.txt");
    Export(fixed, reference);
    std::ifstream in(reference, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = OutputPath(fixed ? "baseline-fixed.txt" : "baseline-delimited.txt");
    bench::RawDb db(ChartFolder() + "PlanoContas.DAT");
    for (auto _ : state) {
        ReadRows(db);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void ExportFixedWidth(benchmark::State& state) { RunExport(state, true); }
void ExportFixedWidth_Baseline(benchmark::State& state) { RunBaseline(state, true); }
void ExportDelimited(benchmark::State& state) { RunExport(state, false); }
void ExportDelimited_Baseline(benchmark::State& state) { RunBaseline(state, false); }

// The exports first, so that their memory figures do not count what the
// baselines hold.
BENCHMARK(ExportFixedWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportDelimited)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportFixedWidth_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportDelimited_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
