// The table engine against raw SQLite on a generated chart of 100,000
// accounts. Read each X beside X_Baseline: same work, same files, same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "chart_generator.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/file_system.h"
#include "store/schemas.h"
#include "store/table_file.h"

using namespace orvel::store;
namespace bench = orvel::bench;

namespace {

// Size of the generated chart; SubAccountMove and its baseline also fill their own table files
// with this many accounts, n of them under one branch.
constexpr int kAccounts = 100000;

// One generated chart for the whole run, in a temporary folder.
const std::string& ChartFolder() { return bench::GeneratedChartFolder("bench-store", kAccounts); }

// ChartFolder ends in '/', so plain concatenation gives the path of the table file, which the
// baselines open as an SQLite database with a "records" table.
std::string ChartPath() { return ChartFolder() + "PlanoContas.DAT"; }

// Every classification of the chart, to search for.
const std::vector<std::string>& Classifications() {
    // Built once on first use, outside any timed loop. It reads every classification straight from
    // the file, then shuffles with the fixed seed 3, so each run searches the same keys in the
    // same order but not in row order.
    static std::vector<std::string> all = [] {
        std::vector<std::string> v;
        sqlite3* db = nullptr;
        sqlite3_open(ChartPath().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT Classificacao FROM records", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) v.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        std::shuffle(v.begin(), v.end(), std::mt19937(3));
        return v;
    }();
    return all;
}

struct RawDb : bench::RawDb {
    RawDb() : bench::RawDb(ChartPath(), SQLITE_OPEN_READWRITE) {
        bench::UseStoreJournal(db);
    }
};

// The columns a cursor row carries, so baselines fetch whole rows as the engine does; rowid is
// column 0, which makes Classificacao column 2 and Nome column 3.
const char* kRowColumns =
    "rowid, Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, ClassAnterior, Status";

// Constructing a Chart opens the table, so declaring one inside a timed loop charges the open to
// each iteration. Declaring one before the loop times only what follows.
struct Chart {
    Database database{"LXC"};
    DataSet table;
    // The default index gives classification order, the order the baselines ask for with ORDER BY
    // Classificacao COLLATE NOCASE.
    explicit Chart(const std::string& index = "por Classificação") {
        database.SetFolder(ChartFolder());
        table.SetDatabase(&database);
        table.SetTableName("PlanoContas");
        table.SetIndexName(index);
        table.Open();
    }
};

// Bytes in use on the heap.
size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

// Opening the chart and walking it in classification order, reading the
// classification and name of every account.
static void OpenAndWalk(benchmark::State& state) {
    // Generates the chart before timing starts, so the first iteration is not charged for it.
    ChartFolder();
    for (auto _ : state) {
        Chart chart;
        Field* c = chart.table.FieldByName("Classificacao");
        Field* n = chart.table.FieldByName("Nome");
        size_t bytes = 0;
        // The summed lengths go to DoNotOptimize so the reads cannot be dropped.
        for (chart.table.First(); !chart.table.Eof(); chart.table.Next()) bytes += c->AsString().size() + n->AsString().size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(OpenAndWalk)->Unit(benchmark::kMillisecond);

static void OpenAndWalk_Baseline(benchmark::State& state) {
    ChartFolder();
    for (auto _ : state) {
        RawDb raw;
        // A new connection and statement each iteration, as Chart reopens the table each
        // iteration.
        std::string sql = std::string("SELECT ") + kRowColumns + " FROM records ORDER BY Classificacao COLLATE NOCASE";
        sqlite3_stmt* s = raw.Prepare(sql.c_str());
        size_t bytes = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Copied into strings because AsString hands the engine side a string too.
            std::string c(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
            std::string n(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
            bytes += c.size() + n.size();
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(OpenAndWalk_Baseline)->Unit(benchmark::kMillisecond);

// Opening alone, standing on the first record.
static void OpenFirst(benchmark::State& state) {
    ChartFolder();
    for (auto _ : state) {
        Chart chart;
        // Reading one field of the current record after opening shows the open left the cursor on
        // a record.
        benchmark::DoNotOptimize(chart.table.FieldByName("Nome")->AsString());
    }
}
BENCHMARK(OpenFirst)->Unit(benchmark::kMillisecond);

static void OpenFirst_Baseline(benchmark::State& state) {
    ChartFolder();
    for (auto _ : state) {
        RawDb raw;
        // No ORDER BY here: the cost being matched is reading every row, not sorting them.
        std::string sql = std::string("SELECT ") + kRowColumns + " FROM records";
        sqlite3_stmt* s = raw.Prepare(sql.c_str());
        size_t rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) ++rows;  // the rows a cursor that holds them must read
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(OpenFirst_Baseline)->Unit(benchmark::kMillisecond);

static void FindKeyExact(benchmark::State& state) {
    // Opened before the loop, so only lookups are timed.
    Chart chart;
    const auto& keys = Classifications();
    size_t i = 0;
    // The index wraps through the shuffled keys: with 100,000 keys, iteration 100,000 searches
    // keys[0] again.
    for (auto _ : state) benchmark::DoNotOptimize(chart.table.FindKey({Value{keys[i++ % keys.size()]}}));
}
BENCHMARK(FindKeyExact);

static void FindKeyExact_Baseline(benchmark::State& state) {
    RawDb raw;
    std::string sql = std::string("SELECT ") + kRowColumns + " FROM records WHERE Classificacao=? COLLATE NOCASE";  // the index is NOCASE
    sqlite3_stmt* s = raw.Prepare(sql.c_str());
    const auto& keys = Classifications();
    size_t i = 0;
    for (auto _ : state) {
        const auto& key = keys[i++ % keys.size()];
        // SQLITE_STATIC is enough because the key lives in the static vector, which outlives the
        // statement.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        // Only the first step is timed, the one row an exact match yields; the reset lets the next
        // iteration rebind.
        benchmark::DoNotOptimize(sqlite3_step(s));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}
BENCHMARK(FindKeyExact_Baseline);

static void FindNearest(benchmark::State& state) {
    Chart chart;
    const auto& keys = Classifications();
    size_t i = 0;
    // A key with "5" appended sorts after the stored key it came from (a prefix sorts first), so
    // the search lands at or after that record, usually not on an exact hit.
    for (auto _ : state) chart.table.FindNearest({Value{keys[i++ % keys.size()] + "5"}});
}
BENCHMARK(FindNearest);

static void FindNearest_Baseline(benchmark::State& state) {
    RawDb raw;
    std::string sql = std::string("SELECT ") + kRowColumns +
                      " FROM records WHERE Classificacao>=? COLLATE NOCASE ORDER BY Classificacao COLLATE NOCASE LIMIT 1";
    sqlite3_stmt* s = raw.Prepare(sql.c_str());
    const auto& keys = Classifications();
    size_t i = 0;
    for (auto _ : state) {
        std::string key = keys[i++ % keys.size()] + "5";
        // SQLITE_TRANSIENT, because key is a local string gone by the next iteration, so SQLite
        // must copy it.
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(sqlite3_step(s));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}
BENCHMARK(FindNearest_Baseline);

// A level and branch filter applied and walked.
static void FilterAndWalk(benchmark::State& state) {
    Chart chart;
    Field* n = chart.table.FieldByName("Nome");
    for (auto _ : state) {
        // Unfiltering and setting the filter again each iteration charges the filter setup, not
        // only the walk.
        chart.table.SetFiltered(false);
        // The bounds select classifications starting with "31": "3105" is below "31A" because '0'
        // sorts before 'A'.
        chart.table.SetFilter("(Nivel<=9) and (Classificacao>='31') and (Classificacao<'31A')");
        chart.table.SetFiltered(true);
        size_t rows = 0;
        for (chart.table.First(); !chart.table.Eof(); chart.table.Next()) rows += n->AsString().size() > 0;
        benchmark::DoNotOptimize(rows);
        // The count the table itself reports, shown beside the timing as the "rows" counter.
        state.counters["rows"] = static_cast<double>(chart.table.RecordCount());
    }
}
BENCHMARK(FilterAndWalk)->Unit(benchmark::kMicrosecond);

static void FilterAndWalk_Baseline(benchmark::State& state) {
    RawDb raw;
    // Both bounds carry NOCASE, the same collation as the index and the ORDER BY.
    std::string sql = std::string("SELECT ") + kRowColumns +
                      " FROM records WHERE Nivel<=9 AND Classificacao>='31' COLLATE NOCASE AND Classificacao<'31A' COLLATE NOCASE "
                      "ORDER BY Classificacao COLLATE NOCASE";
    sqlite3_stmt* s = raw.Prepare(sql.c_str());
    for (auto _ : state) {
        size_t rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) rows += sqlite3_column_bytes(s, 3) > 0;
        // The statement is prepared once and only reset, so the walk is timed without preparation.
        sqlite3_reset(s);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(s);
}
BENCHMARK(FilterAndWalk_Baseline)->Unit(benchmark::kMicrosecond);

// One changed record posted (committed, the rollback journal synced and removed).
static void PostOne(benchmark::State& state) {
    Chart chart;
    // Positions once, before the loop, on the record of the eleventh shuffled key; every iteration
    // edits that record.
    chart.table.FindKey({Value{Classifications()[10]}});
    Field* n = chart.table.FieldByName("Nome");
    int i = 0;
    for (auto _ : state) {
        chart.table.Edit();
        // A new name each iteration, so every Post writes a real change.
        n->SetAsString("Nome alterado " + std::to_string(i++));
        chart.table.Post();
    }
}
BENCHMARK(PostOne)->Unit(benchmark::kMicrosecond);

static void PostOne_Baseline(benchmark::State& state) {
    RawDb raw;
    // Run outside any BEGIN, so each step commits on its own, as each Post does.
    sqlite3_stmt* s = raw.Prepare("UPDATE records SET Nome=? WHERE rowid=?");
    int i = 0;
    for (auto _ : state) {
        std::string name = "Nome alterado " + std::to_string(i++);
        sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        // The row with rowid 11 is updated each iteration.
        sqlite3_bind_int64(s, 2, 11);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}
BENCHMARK(PostOne_Baseline)->Unit(benchmark::kMicrosecond);

// The sub-account move pattern: a second cursor filtered on a branch; edit
// and post each record (which leaves the filter), then back to the first.
// Run over a folder of its own with N sub-accounts under one synthetic.
static void SubAccountMove(benchmark::State& state) {
    // n is 1000 or 10000, from the Arg values in the registration.
    const int n = static_cast<int>(state.range(0));
    // A folder of its own per n under the chart folder, so the moves never touch the shared chart;
    // it is removed at the end.
    std::string folder = ChartFolder() + "move" + std::to_string(n) + "/";
    std::filesystem::create_directories(folder);
    CreateTableFile(folder + "PlanoContas.DAT", PlanoContasSchema(), kChartVersion42, kLanguagePortugueseBrazil);
    Database database("LXC");
    database.SetFolder(folder);
    DataSet user, clone;
    // Both cursors share one database and table: user fills it, clone walks it filtered.
    for (DataSet* t : {&user, &clone}) {
        t->SetDatabase(&database);
        t->SetTableName("PlanoContas");
        t->SetIndexName("por Classificação");
        t->Open();
    }
    // 100,000 accounts elsewhere, n under 1.2.
    database.StartTransaction();
    for (int i = 0; i < kAccounts; ++i) {
        bool under = i < n;
        // Seven digits after the prefix for every i below 9,000,000: i=5 gives "121000005" under
        // the branch, and "31000005" otherwise.
        std::string c = under ? "12" + std::to_string(1000000 + i) : "3" + std::to_string(1000000 + i);
        user.AppendRecord({Value{int64_t(i + 1)}, Value{c}, Value{"Conta " + std::to_string(i)}, Value{true}, Value{std::string("D")},
                           Value{c}, Value{int64_t(under ? 9 : 9)}});
    }
    database.Commit();
    // Swapped after each iteration, so records move from "12" to "15", then back, and every
    // iteration moves the same n records.
    std::string from = "12", to = "15";
    for (auto _ : state) {
        database.StartTransaction();
        // Selects classifications longer than the prefix that start with it: "121000005" is above
        // "12" and below "12A"; every record has Nivel 9, so the level test passes.
        clone.SetFilter("(Classificacao>'" + from + "') and (Classificacao<'" + from + "A') and (Nivel>2)");
        clone.SetFiltered(true);
        Field* c = clone.FieldByName("Classificacao");
        Field* s = clone.FieldByName("Sintetica");
        clone.First();
        while (!clone.Eof()) {
            clone.Edit();
            // Keeps everything after the old prefix: "121000005" becomes "151000005".
            std::string moved = to + c->AsString().substr(from.size());
            c->SetAsString(moved);
            s->SetAsString(to);
            clone.Post();
            // The loop ends only once the filtered view is empty, so all n records are moved
            // before the commit.
            if (!clone.Eof()) clone.First();
        }
        // Unfiltered before the commit; the next iteration sets the filter again with the swapped
        // prefixes.
        clone.SetFiltered(false);
        database.Commit();
        std::swap(from, to);
    }
    // With Complexity(oN) in the registration, the library fits the timings against n.
    state.SetComplexityN(n);
    user.Close();
    clone.Close();
    // The cursors are closed and the database disconnected before the folder is removed.
    database.Disconnect();
    std::filesystem::remove_all(folder);
}
// Three iterations only, each moving up to 10,000 records in one commit.
BENCHMARK(SubAccountMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(3);

static void SubAccountMove_Baseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string folder = ChartFolder() + "moveraw" + std::to_string(n) + "/";
    std::filesystem::create_directories(folder);
    CreateTableFile(folder + "PlanoContas.DAT", PlanoContasSchema(), kChartVersion42, kLanguagePortugueseBrazil);
    sqlite3* db = nullptr;
    sqlite3_open((folder + "PlanoContas.DAT").c_str(), &db);
    bench::UseStoreJournal(db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Codigo, Classificacao, Nome and Sintetica are bound per row; Nivel is the literal 9, as in
    // the engine version.
    sqlite3_prepare_v2(db, "INSERT INTO records (Codigo, Classificacao, Nome, Sintetica, Nivel) VALUES (?, ?, ?, ?, 9)", -1, &insert, nullptr);
    for (int i = 0; i < kAccounts; ++i) {
        // The same classifications as SubAccountMove, so both move the same n records.
        std::string c = i < n ? "12" + std::to_string(1000000 + i) : "3" + std::to_string(1000000 + i);
        sqlite3_bind_int(insert, 1, i + 1);
        sqlite3_bind_text(insert, 2, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, "Conta", -1, SQLITE_STATIC);
        // Sintetica starts equal to the classification, as in the engine version.
        sqlite3_bind_text(insert, 4, c.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    std::string from = "12", to = "15";
    for (auto _ : state) {
        // The same row changes, one by one, in one transaction.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* select = nullptr;
        // Prepared each iteration, inside the transaction, as the engine side sets its filter each
        // iteration.
        sqlite3_prepare_v2(db, "SELECT rowid, Classificacao FROM records WHERE Classificacao>? AND Classificacao<? ORDER BY Classificacao", -1, &select, nullptr);
        std::string hi = from + "A";
        sqlite3_bind_text(select, 1, from.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(select, 2, hi.c_str(), -1, SQLITE_TRANSIENT);
        // All matching rows are collected before any update, so the updates do not change the rows
        // the select is still walking.
        std::vector<std::pair<int64_t, std::string>> rows;
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.emplace_back(sqlite3_column_int64(select, 0), reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
        sqlite3_finalize(select);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "UPDATE records SET Classificacao=?, Sintetica=? WHERE rowid=?", -1, &update, nullptr);
        for (const auto& [rowid, c] : rows) {
            // Same derivation as the engine side: the old prefix swapped for the new one.
            std::string moved = to + c.substr(from.size());
            sqlite3_bind_text(update, 1, moved.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, to.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 3, rowid);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        std::swap(from, to);
    }
    state.SetComplexityN(n);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}
BENCHMARK(SubAccountMove_Baseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(3);

namespace {

// Two small annotation tables, "A.DAT" and "B.DAT", each holding the
// annotation of account 1, in a fresh folder of their own.
std::string TwoTablesFolder(const std::string& name) {
    // Cleared first, so each call starts from two fresh files even if an earlier run left the
    // folder.
    const std::string folder = ChartFolder() + name + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const char* table : {"A", "B"}) {
        const std::string path = folder + table + ".DAT";
        CreateTableFile(path, AuxiliarSchema(), kAuxiliarVersion, kLanguagePortugueseBrazil);
        // Scoped to the loop body, so each connection closes before the next file is made.
        bench::RawDb raw(path, SQLITE_OPEN_READWRITE);
        // The one row, Codigo 1, that every later update targets.
        sqlite3_exec(raw.db, "INSERT INTO records (Codigo, Anotacao) VALUES (1, 'Nota')", nullptr, nullptr, nullptr);
    }
    return folder;
}

}  // namespace

// One transaction changing a record in each of two table files, committed in
// both or in neither.
static void PostTwoTables(benchmark::State& state) {
    const std::string folder = TwoTablesFolder("two-store");
    {
        // Held in a block, so the database and both cursors are gone before the folder is removed.
        Database database("LXC");
        database.SetFolder(folder);
        DataSet a, b;
        for (auto [table, name] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
            table->SetDatabase(&database);
            table->SetTableName(name);
            table->Open();
        }
        int i = 0;
        for (auto _ : state) {
            const std::string text = "Nota " + std::to_string(i++);
            // Both Posts sit inside one transaction, so the Commit covers both files.
            database.StartTransaction();
            for (DataSet* table : {&a, &b}) {
                table->Edit();
                table->FieldByName("Anotacao")->SetAsString(text);
                table->Post();
            }
            database.Commit();
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(PostTwoTables)->Unit(benchmark::kMicrosecond);

namespace {

// Raw SQLite changing the annotation in `files` of the two tables, attached
// to one connection, in one transaction. `atomic`: with the store's journal
// and a main database file, so that SQLite commits through a super-journal;
// otherwise with the write-ahead log and an in-memory main database, where
// every file commits on its own.
void CommitRaw(benchmark::State& state, int files, bool atomic, const std::string& name) {
    const std::string folder = TwoTablesFolder(name);
    sqlite3* db = nullptr;
    // The main database is a file only in the atomic case; the ":memory:" case has no file for a
    // super-journal to name.
    sqlite3_open((atomic ? folder + "main.db" : std::string(":memory:")).c_str(), &db);
    std::vector<sqlite3_stmt*> updates;
    for (int i = 0; i < files; ++i) {
        const std::string alias = "t" + std::to_string(i);
        // File 0 is A and any other is B, so one file means A alone, and two mean A and B.
        const std::string path = folder + (i == 0 ? "A" : "B") + ".DAT";
        const std::string setup = "ATTACH DATABASE '" + path + "' AS " + alias + "; PRAGMA " + alias +
                                  ".journal_mode=" + (atomic ? kTableJournalMode : "WAL") + "; PRAGMA " + alias +
                                  ".synchronous=" + (atomic ? kTableSynchronous : "FULL") + ";";
        sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* update = nullptr;
        // Codigo=1 matches the row TwoTablesFolder inserted in each file.
        sqlite3_prepare_v2(db, ("UPDATE " + alias + ".records SET Anotacao=? WHERE Codigo=1").c_str(), -1, &update, nullptr);
        updates.push_back(update);
    }
    int i = 0;
    for (auto _ : state) {
        const std::string text = "Nota " + std::to_string(i++);
        // One BEGIN and COMMIT span every attached file.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* update : updates) {
            sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Statements are finalized before the connection closes.
    for (sqlite3_stmt* update : updates) sqlite3_finalize(update);
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
}

}  // namespace

// Two files with the store's journal, the same work as PostTwoTables.
static void PostTwoTables_Baseline(benchmark::State& state) { CommitRaw(state, 2, true, "two-raw"); }
BENCHMARK(PostTwoTables_Baseline)->Unit(benchmark::kMicrosecond);

// What SQLite itself spends on a commit of one or two files with the store's
// journal (rollback journals, durable removal, the super-journal for two
// files), against the write-ahead log, which commits several files apart.
static void CommitFiles(benchmark::State& state) {
    // range(0) is 1 or 2 files.
    CommitRaw(state, static_cast<int>(state.range(0)), true, "commit-journal");
}
BENCHMARK(CommitFiles)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

static void CommitFiles_Baseline(benchmark::State& state) {
    CommitRaw(state, static_cast<int>(state.range(0)), false, "commit-wal");
}
BENCHMARK(CommitFiles_Baseline)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Memory held by an open 100,000-account chart (memo texts stay on disk).
static void OpenChartMemory(benchmark::State& state) {
    // The chart is generated before any heap reading, so its generation is not counted.
    ChartFolder();
    for (auto _ : state) {
        // mallinfo2's uordblks is the glibc heap bytes in use; the difference is taken while the
        // chart is still open.
        size_t before = HeapInUse();
        Chart chart;
        // Moves to the last record before measuring, so what the cursor holds after reaching the
        // end is counted.
        chart.table.Last();
        size_t after = HeapInUse();
        // Bytes to MiB: 52,428,800 bytes reads as 50.
        state.counters["heap_MiB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
    }
}
// One iteration: one heap measurement is the result.
BENCHMARK(OpenChartMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Defines main, which runs every registered benchmark.
BENCHMARK_MAIN();
