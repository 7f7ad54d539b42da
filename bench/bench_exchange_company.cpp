// Importing a branch of N accounts from another company into a chart of
// 100,000 accounts, against raw SQLite reading the same branch from the
// source and inserting the same rows into the destination in one
// transaction. Every iteration starts from a fresh copy of the destination;
// copying and opening it (and opening the source) is not timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "chart/chart_rules.h"
#include "exchange/company_import.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/schemas.h"
#include "store/table_file.h"

namespace fs = std::filesystem;
using namespace orvel;

namespace {

constexpr const char* kProgram = "bench_exchange_company";
// The branch's head: a first-level class the generated chart does not use,
// which sorts in the middle of it (its classes are 1, 2, 3, 4, 6 and 7).
constexpr const char* kHead = "5";

std::string Piece(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<size_t>(width) - text.size(), '0') + text;
}

std::string TemporaryRoot() { return (fs::temp_directory_path() / ("orvel-" + std::string(kProgram) + "-" + std::to_string(getpid()))).string(); }

// A source company whose chart is the branch 5 with n accounts: one
// synthetic account per level from 1 to 10, then level-11 synthetic accounts
// each holding up to 9,999 analytic accounts of level 12.
const std::string& SourceFolder(int n) {
    static std::map<int, std::string> folders;
    std::string& folder = folders[n];
    if (!folder.empty()) return folder;
    folder = TemporaryRoot() + "/ORIGEM" + std::to_string(n) + "/";
    fs::create_directories(folder);
    store::CreateTableFile(folder + "PlanoContas.DAT", store::PlanoContasSchema(), store::kChartVersion42,
                           store::kLanguagePortugueseBrazil);
    bench::RawDb raw(folder + "PlanoContas.DAT", SQLITE_OPEN_READWRITE);
    sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = raw.Prepare(
        "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, Status) "
        "VALUES (?, ?, ?, ?, 'D', ?, ?, 0, 0)");
    int code = 0;
    auto add = [&](const std::string& classification, const std::string& parent, int level, bool analytic) {
        const std::string name = "Conta importada " + classification;
        sqlite3_bind_int(insert, 1, ++code * 10);
        sqlite3_bind_text(insert, 2, classification.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, analytic);
        sqlite3_bind_text(insert, 5, (analytic ? parent : classification).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 6, level);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    };
    std::string path = kHead;
    add(path, "", 1, false);
    int count = n - 1, level = 1;
    for (const char* piece : {"1", "1", "1", "1", "1", "01", "1", "1", "1"}) {
        if (count == 0) break;
        path += piece;
        add(path, "", ++level, false);
        --count;
    }
    for (int group = 1; count > 0 && group <= 99; ++group) {
        const std::string parent = path + Piece(group, 2);
        add(parent, "", 11, false);
        --count;
        for (int i = 1; count > 0 && i <= 9999; ++i, --count) add(parent + Piece(i, 4), parent, 12, true);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    std::atexit([] { fs::remove_all(TemporaryRoot()); });
    return folder;
}

// A fresh copy of the generated 100,000-account chart for one iteration.
std::string FreshDestination() {
    const std::string& chart = bench::GeneratedChartFolder(kProgram);
    const std::string copy = TemporaryRoot() + "/DESTINO/";
    fs::remove_all(copy);
    fs::create_directories(TemporaryRoot());
    fs::copy(chart, copy);
    return copy;
}

// The destination open with the rules, as the program has it (the grid
// showing its first accounts), and the source.
struct OpenImport {
    OpenImport(const std::string& destination, int n) {
        store.SetClassificationMask(store::kDefaultEmptyMask);
        store.SetCompanyFolder(destination);
        store.tblPlano.First();
        source.Open(SourceFolder(n), "ORIGEM", "DESTINO");
    }
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    chart::ChartRules rules{store, host};
    exchange::CompanySource source;
};

// Plain connections on the destination and the source.
struct RawImport {
    RawImport(const std::string& destination, int n)
        : chart(destination + "PlanoContas.DAT", SQLITE_OPEN_READWRITE), source(SourceFolder(n) + "PlanoContas.DAT") {
        bench::UseStoreJournal(chart.db);
    }
    bench::RawDb chart;
    bench::RawDb source;
};

template <class Opened>
void TimeOnFreshCopies(benchmark::State& state, const std::function<void(Opened&)>& work) {
    const int n = static_cast<int>(state.range(0));
    SourceFolder(n);
    for (auto _ : state) {
        state.PauseTiming();
        {
            Opened opened(FreshDestination(), n);
            state.ResumeTiming();
            work(opened);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void BranchSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(3);
}

}  // namespace

// "&Importar" on the account 5 of the source: every account of the branch
// looked up in the chart and appended through the entry rules, in one
// transaction.
static void ImportBranch(benchmark::State& state) {
    TimeOnFreshCopies<OpenImport>(state, [](OpenImport& opened) {
        const auto result = exchange::ImportBranch(opened.store, opened.source, kHead, false);
        benchmark::DoNotOptimize(result.added);
    });
}
BENCHMARK(ImportBranch)->Apply(BranchSizes);

// The same rows read from the source and inserted with plain SQL, with codes
// after the chart's highest, in one transaction.
static void ImportBranch_Baseline(benchmark::State& state) {
    TimeOnFreshCopies<RawImport>(state, [](RawImport& raw) {
        sqlite3_exec(raw.chart.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* highest = raw.chart.Prepare("SELECT max(Codigo) FROM records");
        sqlite3_step(highest);
        int code = sqlite3_column_int(highest, 0);
        sqlite3_finalize(highest);
        sqlite3_stmt* select = raw.source.Prepare(
            "SELECT Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel FROM records "
            "WHERE Classificacao>='5' AND Classificacao<'5A' ORDER BY Classificacao");
        sqlite3_stmt* exists = raw.chart.Prepare("SELECT 1 FROM records WHERE Classificacao=? COLLATE NOCASE");
        sqlite3_stmt* insert = raw.chart.Prepare(
            "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, Status) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)");
        while (sqlite3_step(select) == SQLITE_ROW) {
            sqlite3_bind_value(exists, 1, sqlite3_column_value(select, 0));
            const bool found = sqlite3_step(exists) == SQLITE_ROW;
            sqlite3_reset(exists);
            if (found) continue;
            sqlite3_bind_int(insert, 1, code += 10);
            for (int c = 0; c < 6; ++c) sqlite3_bind_value(insert, c + 2, sqlite3_column_value(select, c));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_finalize(exists);
        sqlite3_finalize(select);
        sqlite3_exec(raw.chart.db, "COMMIT", nullptr, nullptr, nullptr);
    });
}
BENCHMARK(ImportBranch_Baseline)->Apply(BranchSizes);
BENCHMARK_MAIN();
