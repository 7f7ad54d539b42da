// Comparing a chart of 100,000 accounts with a revised standard chart of as
// many, against raw SQLite making the same comparison as one SQL join of the
// two tables attached to one connection; and applying the 10,000 changes of
// that revision, against raw SQLite making the same row changes in one
// transaction.
//
// The chart is the generated one with every account the regulator's; the
// standard, a copy of it revised by plain SQL: 8,000 accounts renamed, 1,000
// natures reversed, 500 analytic accounts withdrawn and 500 new ones.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "chart/chart_rules.h"
#include "exchange/chart_comparison.h"
#include "exchange/standard_apply.h"
#include "store/company_settings.h"
#include "store/company_store.h"

namespace fs = std::filesystem;
using namespace orvel;

namespace {

constexpr const char* kProgram = "bench_exchange_compare";
constexpr int kRenamed = 8000, kNatures = 1000, kWithdrawn = 500, kAdded = 500;

std::string TemporaryRoot() {
    return (fs::temp_directory_path() / ("orvel-" + std::string(kProgram) + "-" + std::to_string(getpid()))).string();
}

void Exec(bench::RawDb& raw, const std::string& sql) { sqlite3_exec(raw.db, sql.c_str(), nullptr, nullptr, nullptr); }

// The generated chart with every account the regulator's and none hidden.
const std::string& ChartFolder() {
    static const std::string folder = [] {
        const std::string f = TemporaryRoot() + "/EMPRESA/";
        fs::create_directories(TemporaryRoot());
        fs::copy(bench::GeneratedChartFolder(kProgram), f);
        bench::RawDb raw(f + "PlanoContas.DAT", SQLITE_OPEN_READWRITE);
        Exec(raw, "UPDATE records SET Tipo=1, Status=0");
        std::atexit([] { fs::remove_all(TemporaryRoot()); });
        return f;
    }();
    return folder;
}

// The chart revised: renamed accounts, reversed natures, analytic accounts
// withdrawn, and new analytic accounts under accounts of level 11.
const std::string& StandardFolder() {
    static const std::string folder = [] {
        const std::string f = TemporaryRoot() + "/PADRAO/";
        fs::copy(ChartFolder(), f);
        bench::RawDb raw(f + "PlanoContas.DAT", SQLITE_OPEN_READWRITE);
        Exec(raw, "BEGIN");
        Exec(raw, "UPDATE records SET Nome = Nome || ' revisto' WHERE rowid IN "
                  "(SELECT rowid FROM records WHERE rowid % 10 = 3 LIMIT " + std::to_string(kRenamed) + ")");
        Exec(raw, "UPDATE records SET Natureza = CASE Natureza WHEN 'D' THEN 'C' ELSE 'D' END WHERE rowid IN "
                  "(SELECT rowid FROM records WHERE rowid % 10 = 7 LIMIT " + std::to_string(kNatures) + ")");
        Exec(raw, "DELETE FROM records WHERE rowid IN (SELECT rowid FROM records WHERE Analitica = 1 AND rowid % 10 = 5 "
                  "LIMIT " + std::to_string(kWithdrawn) + ")");
        Exec(raw, "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, Status) "
                  "SELECT 9000000 + rowid, Classificacao || '9999', 'Conta nova ' || rowid, 1, Natureza, Classificacao, "
                  "12, 1, 0 FROM records WHERE Nivel = 11 LIMIT " + std::to_string(kAdded));
        Exec(raw, "COMMIT");
        return f;
    }();
    return folder;
}

// The chart open with the rules, as the program has it (the grid showing its
// first accounts).
struct OpenChart {
    explicit OpenChart(const std::string& folder) {
        store.SetClassificationMask(store::kDefaultEmptyMask);
        store.SetCompanyFolder(folder);
        store.tblPlano.First();
    }
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    chart::ChartRules rules{store, host};
};

// A fresh copy of the chart for one iteration of the application.
std::string FreshChart() {
    const std::string copy = TemporaryRoot() + "/COPIA/";
    fs::remove_all(copy);
    fs::copy(ChartFolder(), copy);
    return copy;
}

}  // namespace

// "Comparar" with the standard company: the standard's chart read, the
// open chart read through a cursor of its own, the differences listed.
static void CompareCharts(benchmark::State& state) {
    StandardFolder();
    OpenChart chart(ChartFolder());
    size_t differences = 0;
    for (auto _ : state) {
        differences = exchange::CompareWithStandardCompany(chart.store, StandardFolder(), "PADRAO", "EMPRESA").size();
        benchmark::DoNotOptimize(differences);
    }
    state.counters["differences"] = static_cast<double>(differences);
}
BENCHMARK(CompareCharts)->Unit(benchmark::kMillisecond)->Iterations(5);

// One SQL statement joining the two tables: every compared column of the
// accounts both have, and the classifications either lacks; each row read. It
// is written as a LEFT JOIN each way: SQLite indexes neither side of a FULL
// JOIN on its own, and scans the one table once per row of the other.
static void CompareCharts_Baseline(benchmark::State& state) {
    StandardFolder();
    size_t differences = 0;
    for (auto _ : state) {
        bench::RawDb raw(ChartFolder() + "PlanoContas.DAT");
        Exec(raw, "ATTACH DATABASE '" + StandardFolder() + "PlanoContas.DAT' AS s");
        sqlite3_stmt* join = raw.Prepare(
            "SELECT a.Classificacao AS k, b.Classificacao, a.Nome, b.Nome, a.Natureza, b.Natureza, a.Analitica, "
            "b.Analitica, a.Nivel, b.Nivel, a.Funcao, b.Funcao, a.Funcionamento, b.Funcionamento, a.Observacao, "
            "b.Observacao, a.Tipo "
            "FROM main.records a LEFT JOIN s.records b "
            "ON a.Classificacao = b.Classificacao AND b.Tipo IN (1, 2) AND b.Status = 0 "
            "WHERE b.rowid IS NULL OR a.Nome IS NOT b.Nome OR a.Natureza IS NOT b.Natureza OR a.Analitica IS NOT "
            "b.Analitica OR a.Nivel IS NOT b.Nivel OR a.Funcao IS NOT b.Funcao OR a.Funcionamento IS NOT "
            "b.Funcionamento OR a.Observacao IS NOT b.Observacao "
            "UNION ALL "
            "SELECT b.Classificacao AS k, NULL, NULL, b.Nome, NULL, b.Natureza, NULL, b.Analitica, NULL, b.Nivel, NULL, "
            "b.Funcao, NULL, b.Funcionamento, NULL, b.Observacao, NULL "
            "FROM s.records b LEFT JOIN main.records a ON a.Classificacao = b.Classificacao "
            "WHERE a.rowid IS NULL AND b.Tipo IN (1, 2) AND b.Status = 0 "
            "ORDER BY k");
        differences = 0;
        while (sqlite3_step(join) == SQLITE_ROW) {
            for (int c = 0; c < 17; ++c) benchmark::DoNotOptimize(sqlite3_column_text(join, c));
            ++differences;
        }
        sqlite3_finalize(join);
    }
    state.counters["differences"] = static_cast<double>(differences);
}
BENCHMARK(CompareCharts_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

// "Aplicar" with every difference ticked: 10,000 changes through the chart's
// rules in one transaction. Copying and opening the chart and comparing are
// not timed.
static void ApplyStandard(benchmark::State& state) {
    StandardFolder();
    size_t changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            OpenChart chart(FreshChart());
            const auto differences =
                exchange::CompareWithStandardCompany(chart.store, StandardFolder(), "PADRAO", "EMPRESA");
            const auto chosen = exchange::ChosenDifferences(differences, std::vector<bool>(differences.size(), true));
            changes = chosen.size();
            state.ResumeTiming();
            const auto result = exchange::ApplyStandard(chart.store, chart.rules, chosen);
            benchmark::DoNotOptimize(result.changed);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(ApplyStandard)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same row changes with plain SQL in one transaction: the changed rows
// updated by row id (found beforehand, untimed), the new rows inserted.
static void ApplyStandard_Baseline(benchmark::State& state) {
    StandardFolder();
    for (auto _ : state) {
        state.PauseTiming();
        {
            const std::string folder = FreshChart();
            bench::RawDb raw(folder + "PlanoContas.DAT", SQLITE_OPEN_READWRITE);
            bench::UseStoreJournal(raw.db);
            Exec(raw, "ATTACH DATABASE '" + StandardFolder() + "PlanoContas.DAT' AS s");
            struct Change {
                int64_t rowid;
                std::string nome, natureza;
                int status;
            };
            std::vector<Change> changes;
            sqlite3_stmt* changed = raw.Prepare(
                "SELECT a.rowid, coalesce(b.Nome, a.Nome), coalesce(b.Natureza, a.Natureza), b.rowid IS NULL "
                "FROM main.records a LEFT JOIN s.records b ON a.Classificacao = b.Classificacao "
                "WHERE b.rowid IS NULL OR a.Nome IS NOT b.Nome OR a.Natureza IS NOT b.Natureza");
            while (sqlite3_step(changed) == SQLITE_ROW)
                changes.push_back({sqlite3_column_int64(changed, 0),
                                   reinterpret_cast<const char*>(sqlite3_column_text(changed, 1)),
                                   reinterpret_cast<const char*>(sqlite3_column_text(changed, 2)),
                                   sqlite3_column_int(changed, 3)});
            sqlite3_finalize(changed);
            std::vector<std::vector<std::string>> added;
            sqlite3_stmt* fresh = raw.Prepare(
                "SELECT b.Codigo, b.Classificacao, b.Nome, b.Natureza, b.Sintetica FROM s.records b "
                "LEFT JOIN main.records a ON a.Classificacao = b.Classificacao WHERE a.rowid IS NULL");
            while (sqlite3_step(fresh) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int c = 0; c < 5; ++c) row.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(fresh, c)));
                added.push_back(std::move(row));
            }
            sqlite3_finalize(fresh);
            Exec(raw, "DETACH DATABASE s");
            state.ResumeTiming();

            Exec(raw, "BEGIN IMMEDIATE");
            sqlite3_stmt* update = raw.Prepare("UPDATE records SET Nome = ?, Natureza = ?, Status = ? WHERE rowid = ?");
            for (const Change& c : changes) {
                sqlite3_bind_text(update, 1, c.nome.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(update, 2, c.natureza.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int(update, 3, c.status);
                sqlite3_bind_int64(update, 4, c.rowid);
                sqlite3_step(update);
                sqlite3_reset(update);
            }
            sqlite3_finalize(update);
            sqlite3_stmt* insert = raw.Prepare(
                "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, Status) "
                "VALUES (?, ?, ?, 1, ?, ?, 12, 1, 0)");
            for (const auto& row : added) {
                for (int c = 0; c < 5; ++c) sqlite3_bind_text(insert, c + 1, row[static_cast<size_t>(c)].c_str(), -1, SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            Exec(raw, "COMMIT");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(ApplyStandard_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
