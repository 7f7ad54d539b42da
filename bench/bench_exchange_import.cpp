// "Importar..." of 10,000 accounts under existing synthetic accounts, in a
// chart of 100,000 accounts, against raw SQLite inserting the same rows with
// one committed transaction per row under the journal settings of the store
// (rollback journal, synchronous EXTRA). The import runs the chart rules for every line (code,
// classification checks, level, nature, synthetic parent) and posts each
// account by itself. Every iteration starts from a fresh copy of the chart;
// copying and opening are not timed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench_support.h"
#include "chart/chart_rules.h"
#include "exchange/account_import.h"
#include "store/company_settings.h"
#include "store/company_store.h"

namespace fs = std::filesystem;
using namespace orvel;

namespace {

constexpr int kImported = 10000;
constexpr int kGroups = 10;  // level-11 synthetics receiving the accounts
// The chain of synthetic accounts, levels 1 to 10, under a class the
// generated chart leaves free.
const char* const kChain[] = {"5", "51", "511", "5111", "51111", "511111", "51111101", "511111011", "5111110111",
                              "51111101111"};

std::string Group(int g) { return std::string(kChain[9]) + (g < 10 ? "0" : "") + std::to_string(g); }

std::string Account(int i) {
    const std::string number = std::to_string(i / kGroups + 1);
    return Group(i % kGroups + 1) + std::string(4 - number.size(), '0') + number;
}

std::string Masked(const std::string& plain) {
    static const int widths[] = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 4};
    std::string masked;
    size_t pos = 0;
    for (int width : widths) {
        if (pos >= plain.size()) break;
        if (!masked.empty()) masked += '.';
        masked += plain.substr(pos, static_cast<size_t>(width));
        pos += static_cast<size_t>(width);
    }
    return masked;
}

// The generated chart with the chain and the groups added, and, in a scratch
// folder removed at exit, the file to import and the copies worked on; made
// once per run.
struct Template {
    std::string folder;
    std::string scratch;
    std::string file;
};

const Template& TheTemplate() {
    static const Template made = [] {
        Template t;
        t.folder = bench::GeneratedChartFolder("bench_exchange_import");
        bench::RawDb raw(t.folder + "PlanoContas.DAT", SQLITE_OPEN_READWRITE);
        sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = raw.Prepare(
            "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, Status) "
            "VALUES (?, ?, 'Grupo', 0, 'D', ?2, ?, 0, 0)");
        int codigo = 90000000;
        auto add = [&](const std::string& classification, int level) {
            sqlite3_bind_int(insert, 1, ++codigo);
            sqlite3_bind_text(insert, 2, classification.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, level);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        };
        for (int level = 1; level <= 10; ++level) add(kChain[level - 1], level);
        for (int g = 1; g <= kGroups; ++g) add(Group(g), 11);
        sqlite3_finalize(insert);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        t.scratch = (fs::temp_directory_path() / ("orvel-bench-import-" + std::to_string(getpid()))).string() + "/";
        fs::create_directories(t.scratch);
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("orvel-bench-import-" + std::to_string(getpid()))); });
        t.file = t.scratch + "contas.txt";
        std::ofstream out(t.file, std::ios::binary);
        for (int i = 0; i < kImported; ++i)
            out << "0,\"Conta importada " << i << "\",A," << Masked(Account(i)) << ",D,,,12,,,\r\n";
        return t;
    }();
    return made;
}

std::string FreshCopy() {
    const std::string copy = TheTemplate().scratch + "work/";
    fs::remove_all(copy);
    fs::copy(TheTemplate().folder, copy);
    return copy;
}

// The company open in the store with the rules, as the program has it.
struct OpenChart {
    explicit OpenChart(const std::string& folder) {
        store.SetClassificationMask(store::kDefaultEmptyMask);
        store.SetCompanyFolder(folder);
    }
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    chart::ChartRules rules{store, host};
};

struct RawChart {
    explicit RawChart(const std::string& folder) : db(folder + "PlanoContas.DAT", SQLITE_OPEN_READWRITE) {
        bench::UseStoreJournal(db.db);
    }
    bench::RawDb db;
};

template <class Opened>
void TimeOnFreshCopies(benchmark::State& state, const std::function<void(Opened&)>& work) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            Opened opened(FreshCopy());
            state.ResumeTiming();
            work(opened);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kImported);
}

}  // namespace

static void ImportAccounts(benchmark::State& state) {
    TimeOnFreshCopies<OpenChart>(state, [&state](OpenChart& chart) {
        exchange::ImportProgress progress;
        const auto counts = exchange::ImportAccountsFile(chart.store, TheTemplate().file, progress);
        if (counts.added != kImported) state.SkipWithError("not every account was imported");
    });
}
BENCHMARK(ImportAccounts)->Unit(benchmark::kMillisecond)->Iterations(2);

static void ImportAccounts_Baseline(benchmark::State& state) {
    TimeOnFreshCopies<RawChart>(state, [&state](RawChart& raw) {
        sqlite3_stmt* insert = raw.db.Prepare(
            "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, Status) "
            "VALUES (?, ?, ?, 1, 'D', ?, 12, 0, 0)");
        for (int i = 0; i < kImported; ++i) {
            const std::string classification = Account(i);
            const std::string name = "Conta importada " + std::to_string(i);
            const std::string parent = classification.substr(0, classification.size() - 4);
            sqlite3_bind_int(insert, 1, 100000000 + i);
            sqlite3_bind_text(insert, 2, classification.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, parent.c_str(), -1, SQLITE_TRANSIENT);
            // Autocommit: one committed transaction per row.
            if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(raw.db.db));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    });
}
BENCHMARK(ImportAccounts_Baseline)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
