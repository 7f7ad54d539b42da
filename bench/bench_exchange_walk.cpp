// The commands that walk a generated chart of 100,000 accounts, each beside
// its baseline twin measured in the same run:
//   KelvraExport      the DIOPS unit; baseline: the same rows read with raw
//                     SQLite and the same bytes written with one plain write;
//   BrisumExport      the bookkeeping table from its model; baseline: the
//                     model's file copied and the same rows inserted with raw
//                     SQLite in one transaction;
//   AdjustSynthetics  "Ajustar Sintéticas..." with nothing to change;
//                     baseline: the chart's rows read and the same look-ups
//                     done with raw SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_support.h"
#include "chart/chart_rules.h"
#include "exchange/batch_adjustments.h"
#include "exchange/companion_export.h"
#include "store/company_settings.h"
#include "store/company_store.h"

using namespace orvel;
namespace fs = std::filesystem;

namespace {

constexpr int kAccounts = 100000;

// This folder is the root of every path in this file: the bookkeeping model, the Kelvra and Brisum
// outputs and the baseline table are all written beneath it, and its name is joined to file names
// with no separator added.
const std::string& ChartFolder() { return bench::GeneratedChartFolder("bench-exchange-walk", kAccounts); }

// The chart open as the program opens it, with its rules, every account's
// Sintetica already what the adjustment finds (the generator writes a
// synthetic account's own classification there).
struct OpenChart {
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    // The rules take references to store and host, so these members must stay declared in this
    // order; members are built in declaration order, so both exist before the rules are made.
    chart::ChartRules rules{store, host};
    OpenChart() {
        store.SetCompanyFolder(ChartFolder());
        store.SetClassificationMask(store::kDefaultEmptyMask);
        store.SetPreviousClassificationMask(store::kDefaultEmptyMask);
        // Running the adjustment once here, with its count discarded, leaves the chart with
        // nothing to change; the AdjustSynthetics benchmark relies on that and fails the run if
        // any later call reports a change.
        exchange::AdjustSynthetics(store);
    }
};

OpenChart& Chart() {
    // Made on the first call and shared by every benchmark in this file, so opening the chart and
    // the first adjustment happen once, before whichever loop runs first, and never inside a timed
    // loop.
    static OpenChart* chart = new OpenChart;
    return *chart;
}

const std::string& ModelFolder() {
    // The model is created once per process, on the first call; it sits in the chart folder's
    // "Modelo" subfolder, whose path has no trailing slash.
    static const std::string folder = [] {
        const std::string f = ChartFolder() + "Modelo";
        fs::create_directories(f);
        exchange::CreateBookkeepingModel(f);
        return f;
    }();
    return folder;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void KelvraExport(benchmark::State& state) {
    OpenChart& chart = Chart();
    const std::string file = ChartFolder() + "Kelvra/Plano.txt";
    // Each iteration writes the same file again; the progress argument is null.
    for (auto _ : state) exchange::ExportToKelvra(chart.store, file, nullptr);
    state.SetItemsProcessed(state.iterations() * chart.store.tblPlano.RecordCount());
}

void KelvraExport_Baseline(benchmark::State& state) {
    OpenChart& chart = Chart();
    const std::string reference = ChartFolder() + "Kelvra/Referencia.txt";
    // The real export runs once, outside the loop, so the baseline writes exactly the bytes the
    // real command produced, and only the reading and the single write are timed.
    exchange::ExportToKelvra(chart.store, reference, nullptr);
    const std::string bytes = ReadBytes(reference);
    const std::string path = ChartFolder() + "Kelvra/Baseline.txt";
    bench::RawDb db(ChartFolder() + "PlanoContas.DAT");
    for (auto _ : state) {
        // The statement is prepared inside the loop, so each iteration pays for compiling the
        // query, as a fresh export would.
        sqlite3_stmt* rows = db.Prepare("SELECT Classificacao, Nome, Tipo FROM records ORDER BY Classificacao");
        size_t read = 0;
        // Summing the two text lengths and the Tipo value gives the fetched columns a result that
        // DoNotOptimize keeps alive.
        while (sqlite3_step(rows) == SQLITE_ROW)
            read += static_cast<size_t>(sqlite3_column_bytes(rows, 0) + sqlite3_column_bytes(rows, 1) +
                                        sqlite3_column_int(rows, 2));
        sqlite3_finalize(rows);
        benchmark::DoNotOptimize(read);
        // Opening in "wb" truncates the file, so each iteration writes the whole file from empty.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * kAccounts);
}

void BrisumExport(benchmark::State& state) {
    OpenChart& chart = Chart();
    const std::string destination = ChartFolder() + "Brisum";
    for (auto _ : state) exchange::ExportToBrisum(chart.store, ModelFolder(), destination, nullptr);
    state.SetItemsProcessed(state.iterations() * chart.store.tblPlano.RecordCount());
}

void BrisumExport_Baseline(benchmark::State& state) {
    // Called only for its side effect: the shared chart is opened and adjusted before this raw
    // connection reads the same file.
    Chart();
    const std::string table = ChartFolder() + "BrisumBaseline.DAT";
    bench::RawDb chart(ChartFolder() + "PlanoContas.DAT");
    for (auto _ : state) {
        // The slash is needed because ModelFolder has no trailing one; overwriting gives each
        // iteration the model's table again rather than the rows inserted before.
        fs::copy_file(ModelFolder() + "/Plano.DAT", table, fs::copy_options::overwrite_existing);
        bench::RawDb db(table, SQLITE_OPEN_READWRITE);
        // One transaction around all the inserts, so the 100,000 rows are committed once.
        sqlite3_exec(db.db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* rows = chart.Prepare(
            "SELECT Codigo, Nome, Analitica, Natureza, Classificacao, Sintetica, Nivel, Tipo FROM records "
            "ORDER BY Classificacao");
        sqlite3_stmt* insert = db.Prepare(
            "INSERT INTO records (Codigo, Nome, Analitica, Natureza, Excluido, DtInclusao, DtAlteracao, "
            "Classificacao, Sintetica, Nivel, Tipo) VALUES (?1, ?2, ?3, ?4, 0, ?5, ?5, ?6, ?7, ?8, ?9)");
        while (sqlite3_step(rows) == SQLITE_ROW) {
            sqlite3_bind_int64(insert, 1, sqlite3_column_int64(rows, 0));
            // SQLITE_TRANSIENT makes SQLite copy the text, because a column pointer from rows
            // stops being valid at its next step.
            sqlite3_bind_text(insert, 2, reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)), -1,
                              SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, sqlite3_column_int(rows, 2));
            sqlite3_bind_text(insert, 4, reinterpret_cast<const char*>(sqlite3_column_text(rows, 3)), -1,
                              SQLITE_TRANSIENT);
            // One constant fills both date columns, so the baseline does no date work per row.
            sqlite3_bind_double(insert, 5, 45000.5);
            sqlite3_bind_text(insert, 6, reinterpret_cast<const char*>(sqlite3_column_text(rows, 4)), -1,
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, reinterpret_cast<const char*>(sqlite3_column_text(rows, 5)), -1,
                              SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 8, sqlite3_column_int(rows, 6));
            sqlite3_bind_int(insert, 9, sqlite3_column_int(rows, 7));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_finalize(rows);
        sqlite3_exec(db.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kAccounts);
}

void AdjustSynthetics(benchmark::State& state) {
    OpenChart& chart = Chart();
    int changed = 0;
    // Counts are summed over every iteration; a single change anywhere marks the whole run as
    // failed.
    for (auto _ : state) changed += exchange::AdjustSynthetics(chart.store);
    if (changed != 0) state.SkipWithError("the chart had synthetic accounts to change");
    // Items are counted from the open table's RecordCount, not from kAccounts.
    state.SetItemsProcessed(state.iterations() * chart.store.tblPlano.RecordCount());
}

// The look-ups the adjustment does, account by account in classification
// order (each account's candidates up to the one found).
std::vector<std::vector<std::string>> LookUps() {
    std::vector<std::vector<std::string>> lookUps;
    OpenChart& chart = Chart();
    store::DataSet& plano = chart.store.tblPlano;
    store::TLXAccountStructureField& classification = *chart.store.tblPlanoClassificacao;
    store::DataSet& clone = chart.store.tblPlanoClone;
    // Walks the shared table in whatever order its current index gives; the baseline pairs these
    // lists with rows read ORDER BY Classificacao, so both orders must agree.
    for (plano.First(); !plano.Eof(); plano.Next()) {
        std::vector<std::string>& keys = lookUps.emplace_back();
        const int64_t level = chart.store.tblPlanoNivel->AsInteger();
        const int levels = classification.LevelCount();
        // Accounts of level 1 or below get an empty list, because no parent is looked for.
        bool found = level <= 1;
        // Each step up tries two keys; every key is recorded before it is tested, so a list ends
        // with the key that was found, if any. For example, level 3 in a 12-level mask tries both
        // keys at 11, then both at 10, then stops because 3 - 3 = 0.
        for (int i = 1; !found && level - i > 0 && levels - i >= 1; ++i)
            for (const std::string& key : {classification.ValueUpToLevel(levels - i),
                                           classification.ValueWithEmptyLevel(levels - i)}) {
                keys.push_back(key);
                if (clone.KeyExists({store::Value{key}})) {
                    found = true;
                    break;
                }
            }
    }
    // Rewinds the shared table, so later users find it on its first record.
    plano.First();
    return lookUps;
}

void AdjustSynthetics_Baseline(benchmark::State& state) {
    // The key lists are built before timing starts, using the store, so the loop times only the
    // raw reads and look-ups.
    const std::vector<std::vector<std::string>> lookUps = LookUps();
    bench::RawDb db(ChartFolder() + "PlanoContas.DAT");
    for (auto _ : state) {
        sqlite3_stmt* rows = db.Prepare("SELECT Classificacao, Nivel, Sintetica FROM records ORDER BY Classificacao");
        // COLLATE NOCASE makes the comparison ignore case; the statement is reused for every key
        // and reset after each step.
        sqlite3_stmt* find = db.Prepare("SELECT 1 FROM records WHERE Classificacao = ?1 COLLATE NOCASE LIMIT 1");
        size_t account = 0, found = 0;
        // The size guard stops the walk if the query returns more rows than the lists recorded.
        while (sqlite3_step(rows) == SQLITE_ROW && account < lookUps.size()) {
            // Sintetica is fetched and kept for every account, as the adjustment reads it.
            benchmark::DoNotOptimize(sqlite3_column_text(rows, 2));
            for (const std::string& key : lookUps[account]) {
                // SQLITE_STATIC is enough here because the key outlives the step that uses it.
                sqlite3_bind_text(find, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                const bool exists = sqlite3_step(find) == SQLITE_ROW;
                sqlite3_reset(find);
                if (exists) {
                    ++found;
                    // Stopping at the first hit matches the adjustment, which stops at the key it
                    // finds.
                    break;
                }
            }
            ++account;
        }
        sqlite3_finalize(find);
        sqlite3_finalize(rows);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kAccounts);
}

// Each command is registered beside its baseline with no fixed iteration count, so the library
// chooses how many runs each gets.
BENCHMARK(KelvraExport)->Unit(benchmark::kMillisecond);
BENCHMARK(KelvraExport_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BrisumExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BrisumExport_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustSynthetics)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustSynthetics_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
