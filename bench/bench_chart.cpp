// The chart rules' group operations against raw SQLite, on a chart of
// 100,000 accounts: moving a synthetic account with N sub-accounts to another
// classification, and deleting one with N sub-accounts. Each X_Baseline makes
// the same row changes with plain SQL in one transaction. Every iteration
// starts from a fresh copy of the chart; opening it is not timed.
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
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/schemas.h"
#include "store/table_file.h"

namespace fs = std::filesystem;
using namespace orvel;
using namespace orvel::store;
namespace bench = orvel::bench;

namespace {

constexpr int kAccounts = 100000;

std::string Piece(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<size_t>(width) - text.size(), '0') + text;
}

struct Row {
    std::string classification;
    int level;
    bool analytic;
};

// A branch under `root` (a level-2 classification) with `count` accounts:
// one synthetic account per level from 3 to 10, then level-11 synthetic
// accounts each holding up to 9,999 analytic accounts of level 12.
void AddBranch(const std::string& root, int count, std::vector<Row>& rows) {
    std::string path = root;
    int level = 2;
    for (const char* piece : {"1", "1", "1", "01", "1", "1", "1"}) {
        if (count == 0) return;
        path += piece;
        rows.push_back({path, ++level, false});
        --count;
    }
    for (int group = 1; count > 0 && group <= 99; ++group) {
        const std::string parent = path + Piece(group, 2);
        rows.push_back({parent, 11, false});
        --count;
        for (int i = 1; count > 0 && i <= 9999; ++i, --count) rows.push_back({parent + Piece(i, 4), 12, true});
    }
}

// The template chart for a group of n: the accounts 1 and 1.2, n accounts
// below 1.2, and the rest of the 100,000 below 3.1 ... 3.9.
const std::string& TemplateFolder(int n) {
    static std::map<int, std::string> folders;
    auto& folder = folders[n];
    if (!folder.empty()) return folder;
    folder = (fs::temp_directory_path() / ("orvel-bench-chart-" + std::to_string(getpid())) / ("n" + std::to_string(n)))
                 .string() + "/";
    fs::create_directories(folder);
    std::vector<Row> rows = {{"1", 1, false}, {"12", 2, false}, {"3", 1, false}};
    AddBranch("12", n, rows);
    for (int branch = 1; rows.size() < static_cast<size_t>(kAccounts) && branch <= 9; ++branch) {
        const std::string root = "3" + std::to_string(branch);
        rows.push_back({root, 2, false});
        AddBranch(root, std::min<int>(kAccounts - static_cast<int>(rows.size()), 99 * 10000), rows);
    }
    CreateTableFile(folder + "PlanoContas.DAT", PlanoContasSchema(), kChartVersion42, kLanguagePortugueseBrazil);
    sqlite3* db = nullptr;
    sqlite3_open((folder + "PlanoContas.DAT").c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, "
                       "Status) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0)",
                       -1, &insert, nullptr);
    int code = 0;
    for (const Row& row : rows) {
        const std::string name = "Conta " + row.classification;
        const std::string nature = row.classification[0] == '3' ? "C" : "D";
        // Sintetica: the parent for an analytic account, itself for a synthetic one.
        const std::string sintetica = row.analytic ? row.classification.substr(0, row.classification.size() - 4)
                                                   : row.classification;
        sqlite3_bind_int(insert, 1, ++code * 10);
        sqlite3_bind_text(insert, 2, row.classification.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, row.analytic);
        sqlite3_bind_text(insert, 5, nature.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, sintetica.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 7, row.level);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        // The annotations table, as a company folder has it.
        CompanyStore store;
        store.SetCompanyFolder(folder);
    }
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("orvel-bench-chart-" + std::to_string(getpid()))); });
    return folder;
}

// A fresh copy of the template for one iteration.
std::string FreshCopy(int n) {
    const std::string& source = TemplateFolder(n);
    const std::string copy = source.substr(0, source.size() - 1) + "-work/";
    fs::remove_all(copy);
    fs::copy(source, copy);
    return copy;
}

// The company open in the store with the rules, as the program has it.
struct OpenChart {
    explicit OpenChart(const std::string& folder) {
        store.SetClassificationMask(kDefaultEmptyMask);
        store.SetCompanyFolder(folder);
        store.tblPlano.FindKey({Value{std::string("12")}});
    }
    CompanyStore store;
    chart::HeadlessChartHost host;
    chart::ChartRules rules{store, host};
};

struct RawChart {
    explicit RawChart(const std::string& folder) {
        sqlite3_open_v2((folder + "PlanoContas.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        bench::UseStoreJournal(db);
    }
    ~RawChart() { sqlite3_close(db); }
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        return s;
    }
    sqlite3* db = nullptr;
};

// The rowids of 1.2 and of the accounts below it, with classification and
// analytic flag.
struct GroupRow {
    int64_t rowid;
    std::string classification;
    bool analytic;
};
std::vector<GroupRow> SelectGroup(RawChart& raw) {
    std::vector<GroupRow> rows;
    sqlite3_stmt* select = raw.Prepare(
        "SELECT rowid, Classificacao, Analitica FROM records WHERE Classificacao>'12' AND Classificacao<'12A' "
        "AND Nivel>2 ORDER BY Classificacao");
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(select, 0), reinterpret_cast<const char*>(sqlite3_column_text(select, 1)),
                        sqlite3_column_int(select, 2) != 0});
    sqlite3_finalize(select);
    return rows;
}

int64_t RowIdOf12(RawChart& raw) {
    sqlite3_stmt* select = raw.Prepare("SELECT rowid FROM records WHERE Classificacao='12'");
    sqlite3_step(select);
    const int64_t rowid = sqlite3_column_int64(select, 0);
    sqlite3_finalize(select);
    return rowid;
}

// Times `work` on a fresh copy of the chart with a group of state.range(0)
// accounts, opened as `Opened` outside the timing.
template <class Opened>
void TimeOnFreshCopies(benchmark::State& state, const std::function<void(Opened&)>& work) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            Opened opened(FreshCopy(n));
            state.ResumeTiming();
            work(opened);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

void GroupSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)->Iterations(5);
}

}  // namespace

// "Alterar" on 1.2, the classification 1.5 typed, "Confirmar": the rules move
// every sub-account and post the account, in one transaction.
static void MoveSynthetic(benchmark::State& state) {
    TimeOnFreshCopies<OpenChart>(state, [](OpenChart& chart) {
        chart.store.tblPlano.Edit();
        chart.store.tblPlanoClassificacao->SetPlainValue("15");
        chart.store.tblPlano.Post();
    });
}
BENCHMARK(MoveSynthetic)->Apply(GroupSizes);

static void MoveSynthetic_Baseline(benchmark::State& state) {
    TimeOnFreshCopies<RawChart>(state, [](RawChart& raw) {
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const auto group = SelectGroup(raw);
        sqlite3_stmt* update = raw.Prepare("UPDATE records SET Classificacao=?, Sintetica=? WHERE rowid=?");
        for (const GroupRow& row : group) {
            const std::string moved = "15" + row.classification.substr(2);
            sqlite3_bind_text(update, 1, moved.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(update, 2, row.analytic ? "15" : moved.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 3, row.rowid);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_stmt* account = raw.Prepare("UPDATE records SET Classificacao='15' WHERE rowid=?");
        sqlite3_bind_int64(account, 1, RowIdOf12(raw));
        sqlite3_step(account);
        sqlite3_finalize(account);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    });
}
BENCHMARK(MoveSynthetic_Baseline)->Apply(GroupSizes);

// "Excluir definitivamente" on 1.2, answered Yes: the rules delete every
// sub-account in one transaction, then the account.
static void DeleteSynthetic(benchmark::State& state) {
    TimeOnFreshCopies<OpenChart>(state, [](OpenChart& chart) { chart.store.tblPlano.Delete(); });
}
BENCHMARK(DeleteSynthetic)->Apply(GroupSizes);

static void DeleteSynthetic_Baseline(benchmark::State& state) {
    TimeOnFreshCopies<RawChart>(state, [](RawChart& raw) {
        sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        const auto group = SelectGroup(raw);
        sqlite3_stmt* remove = raw.Prepare("DELETE FROM records WHERE rowid=?");
        for (const GroupRow& row : group) {
            sqlite3_bind_int64(remove, 1, row.rowid);
            sqlite3_step(remove);
            sqlite3_reset(remove);
        }
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        // The account itself, committed on its own as the rules do.
        sqlite3_bind_int64(remove, 1, RowIdOf12(raw));
        sqlite3_step(remove);
        sqlite3_finalize(remove);
    });
}
BENCHMARK(DeleteSynthetic_Baseline)->Apply(GroupSizes);

BENCHMARK_MAIN();
