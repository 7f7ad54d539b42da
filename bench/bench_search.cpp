// The searches on a generated chart of 100,000 accounts against raw SQLite.
// Read each X beside X_Baseline: same work, same file, same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "browse/dlg_localizar.h"
#include "browse/incremental_search.h"
#include "bench_support.h"
#include "chart_generator.h"
#include "store/company_store.h"
#include "store/schemas.h"

using namespace orvel;

namespace {

constexpr int kAccounts = 100000;
// Used as both the current and the previous classification mask of every Company made here.
constexpr const char* kMask = "0.0.0.0.0.9.00.0.0.0.00.0000";
// The no-match benchmarks rely on no Funcao containing this text; the SQL baseline counts any rows
// that do.
constexpr const char* kMissing = "NADA PARECIDO";

const std::string& ChartFolder() { return bench::GeneratedChartFolder("bench-search", kAccounts); }

struct Company {
    store::CompanyStore store;
    // Each benchmark builds its own Company, so it opens the same generated folder with its own
    // store.
    Company() {
        store.SetCompanyFolder(ChartFolder());
        store.SetClassificationMask(kMask);
        store.SetPreviousClassificationMask(kMask);
    }
};

struct RawDb : bench::RawDb {
    // Opens the chart file directly, bypassing the store.
    RawDb() : bench::RawDb(ChartFolder() + "PlanoContas.DAT") {}
};

// Texts a person starts typing in name order: the first letters of names.
const std::vector<std::string>& NamePrefixes() {
    static std::vector<std::string> prefixes = [] {
        std::vector<std::string> v;
        RawDb raw;
        sqlite3_stmt* s = raw.Prepare("SELECT Nome FROM records");
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string name(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            // Only names whose first three bytes are all below 128 are kept, so a prefix never
            // splits a UTF-8 character and each byte becomes one KeyPress.
            if (name.size() >= 3 && static_cast<unsigned char>(name[0]) < 128 &&
                static_cast<unsigned char>(name[1]) < 128 && static_cast<unsigned char>(name[2]) < 128)
                v.push_back(name.substr(0, 3));
        }
        sqlite3_finalize(s);
        // A fixed seed of 3 replays the same prefix order in every run; at most 4096 prefixes are
        // kept.
        std::shuffle(v.begin(), v.end(), std::mt19937(3));
        v.resize(std::min<size_t>(v.size(), 4096));
        return v;
    }();
    return prefixes;
}

}  // namespace

// "Localizar especial" on the memo "Função", any part of the field, a value
// no account holds: the whole chart is looked at and nothing is found.
static void MemoAnyPartNoMatch(benchmark::State& state) {
    Company company;
    // The dialog searches tblPlano on its Funcao field with no parent widget; its settings are
    // made once, outside the loop.
    browse::TDlgLocalizar dialog(company.store.tblPlano, nullptr, company.store.tblPlanoFuncao);
    dialog.EditTipo->button(static_cast<int>(browse::MatchKind::AnyPart))->setChecked(true);
    dialog.EditValor->setText(QString::fromUtf8(kMissing));
    for (auto _ : state) dialog.Search(0);
}
BENCHMARK(MemoAnyPartNoMatch)->Unit(benchmark::kMillisecond);

static void MemoAnyPartNoMatch_Baseline(benchmark::State& state) {
    RawDb raw;
    // The leading % makes SQLite look at every row, as an any-part search must; the statement is
    // prepared once and reset after each iteration.
    const std::string sql = std::string("SELECT rowid FROM records WHERE Funcao LIKE '%") + kMissing + "%'";
    sqlite3_stmt* s = raw.Prepare(sql.c_str());
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) ++rows;
        sqlite3_reset(s);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(s);
}
BENCHMARK(MemoAnyPartNoMatch_Baseline)->Unit(benchmark::kMillisecond);

// Two keystrokes in the grid, in name order: a letter that starts a search
// for a name's first three letters, then Backspace.
static void IncrementalKeystroke(benchmark::State& state) {
    Company company;
    store::DataSet& table = company.store.tblPlano;
    // The name index makes the keystrokes search by name, in name order.
    table.SetIndexName(store::kIndexNome);
    browse::IncrementalSearch search(
        table, [&](int order) { return order == 2; }, [](const QString&) {});
    const auto& prefixes = NamePrefixes();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& prefix = prefixes[i++ % prefixes.size()];
        search.Exit();
        search.KeyPress(static_cast<unsigned char>(prefix[0]));
        search.KeyPress(static_cast<unsigned char>(prefix[1]));
        search.KeyPress(static_cast<unsigned char>(prefix[2]));
        // 8 is the Backspace character, which leaves two of the three typed letters.
        search.KeyPress(8);
    }
    // Four key presses per iteration are counted as items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4);
}
BENCHMARK(IncrementalKeystroke);

// The same four nearest-key searches on the name index.
static void IncrementalKeystroke_Baseline(benchmark::State& state) {
    RawDb raw;
    sqlite3_stmt* s = raw.Prepare(
        "SELECT rowid, Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, ClassAnterior, "
        "Status FROM records WHERE Nome>=? COLLATE NOCASE ORDER BY Nome COLLATE NOCASE LIMIT 1");
    const auto& prefixes = NamePrefixes();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& prefix = prefixes[i++ % prefixes.size()];
        // The lengths repeat the keystrokes: for a prefix "abc" the bindings are "a", "ab", "abc",
        // then "ab" after Backspace.
        for (size_t length : {1, 2, 3, 2}) {
            // Binding with a length reuses the prefix's bytes without copying them; SQLITE_STATIC
            // holds because the prefix outlives the step.
            sqlite3_bind_text(s, 1, prefix.data(), static_cast<int>(length), SQLITE_STATIC);
            benchmark::DoNotOptimize(sqlite3_step(s));
            sqlite3_reset(s);
        }
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 4);
}
BENCHMARK(IncrementalKeystroke_Baseline);

int main(int argc, char** argv) {
    // An existing QT_QPA_PLATFORM is kept; otherwise the offscreen platform lets the application
    // start without a display.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The QApplication must exist before the dialog's widgets are created in MemoAnyPartNoMatch.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
