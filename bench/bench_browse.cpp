// The chart view on a generated chart of 100,000 accounts, against raw
// SQLite (and a plain painting loop) doing the same reads. Read each X beside
// X_Baseline: same work, same files, same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "browse/chart_grid.h"
#include "browse/chart_view.h"
#include "browse/data_controls.h"
#include "browse/record_pages.h"
#include "bench_support.h"
#include "chart_generator.h"
#include "store/company_settings.h"
#include "store/company_store.h"

using namespace orvel;
using namespace orvel::store;

namespace {

// The chart size handed to the generator, so the folder holds this many accounts for every
// benchmark in this file.
constexpr int kAccounts = 100000;
// Level widths of the default mask.
constexpr std::array<int, 12> kWidths = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 4};

// The returned folder has the file name appended to it directly, so it must already end with a
// path separator.
const std::string& ChartFolder() { return bench::GeneratedChartFolder("bench-browse", kAccounts); }

// One row of the records table: the classification as stored and its level, kept so that
// benchmarks can pick accounts without a query.
struct Account {
    std::string classificacao;
    int nivel;
};

// Every account, shuffled, to jump to.
const std::vector<Account>& Accounts() {
    // Built once on first use: every row is read in table order, then shuffled with the fixed seed
    // 3, so each run jumps through the accounts in the same order.
    static std::vector<Account> all = [] {
        std::vector<Account> v;
        sqlite3* db = nullptr;
        sqlite3_open((ChartFolder() + "PlanoContas.DAT").c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT Classificacao, Nivel FROM records", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            v.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_int(s, 1)});
        sqlite3_finalize(s);
        sqlite3_close(db);
        std::shuffle(v.begin(), v.end(), std::mt19937(3));
        return v;
    }();
    return all;
}

// A fresh copy filtered by level that keeps the shuffled order. Callers take the first element, so
// the chart must hold accounts of the level asked for.
std::vector<std::string> AccountsOfLevel(int level) {
    std::vector<std::string> v;
    for (const Account& a : Accounts())
        if (a.nivel == level) v.push_back(a.classificacao);
    return v;
}

// The main window's chart view as the program builds it: grid, synthetics
// panel, record pages with their editors and memos, chart view.
struct Window {
    // Declared first because members are built in declaration order and both data sources below
    // take the address of its tables.
    CompanyStore store;
    DataSource dtsPlano{&store.tblPlano};
    DataSource dtsAuxiliar{&store.tblAuxiliar};
    // Handed to the view by pointer, so they must live as long as the view does.
    TLXAccountStructure current{kDefaultEmptyMask};
    TLXAccountStructure branch{kDefaultEmptyMask};
    // Twelve levels, one for each width in kWidths; the level filter benchmark restores this value
    // to show every account again.
    int maxLevel = 12;
    QWidget window;
    // Raw pointers owned by the window as Qt parent; the grid is deleted explicitly in the
    // destructor, and the others go with the window.
    browse::ChartGrid* grid;
    QPlainTextEdit* panel;
    QTabWidget* pgcBottom;
    // Held in unique_ptr so the destructor can drop them in a chosen order, before the grid and
    // the store.
    std::unique_ptr<browse::RecordPages> pages;
    std::unique_ptr<browse::ChartView> view;
    QAction filterBranch, showHidden, showPanel, filterLevel;

    // The grid takes 400 pixels, the panel 50 and the tabs 150, which fills the 800 by 600 window.
    Window() {
        store.SetCompanyFolder(ChartFolder());
        store.SetClassificationMask(kDefaultEmptyMask);
        window.resize(800, 600);
        grid = new browse::ChartGrid(&window);
        grid->setGeometry(0, 0, 800, 400);
        grid->SetDataSource(&dtsPlano);
        panel = new QPlainTextEdit(&window);
        panel->setGeometry(0, 400, 800, 50);
        pgcBottom = new QTabWidget(&window);
        pgcBottom->setGeometry(0, 450, 800, 150);
        browse::RecordPages::Pages parts;
        parts.pgcBottom = pgcBottom;
        // Each of the five record pages gets an empty tab widget, which RecordPages receives in
        // its Pages parts.
        for (QWidget** page : {&parts.tabCadastro, &parts.tabANS, &parts.tabUnBR, &parts.tabDozazezez, &parts.tabAnotacao}) {
            *page = new QWidget(pgcBottom);
            pgcBottom->addTab(*page, "page");
        }
        pages = std::make_unique<browse::RecordPages>(store, dtsPlano, dtsAuxiliar, parts);
        pages->PrepareAtStartUp();
        // Both actions start checked, so the view shows hidden accounts and the synthetics panel,
        // as in the row change measurement.
        showHidden.setCheckable(true);
        showHidden.setChecked(true);
        showPanel.setCheckable(true);
        showPanel.setChecked(true);
        browse::ChartView::Parts viewParts;
        viewParts.grdPlano = grid;
        viewParts.mmoSinteticas = panel;
        viewParts.currentClassification = &current;
        viewParts.branch = &branch;
        viewParts.maxLevel = &maxLevel;
        viewParts.actFiltrarNivelSelecionado = &filterLevel;
        viewParts.actFiltrarClassificacao = &filterBranch;
        viewParts.actExibirOcultas = &showHidden;
        viewParts.actExibirPainelSinteticas = &showPanel;
        viewParts.LabelClassificacao = pages->LabelClassificacao;
        viewParts.LabelNome = pages->LabelNome;
        view = std::make_unique<browse::ChartView>(store, viewParts);
        // Captures this, so the view must be destroyed before the Window; the destructor resets
        // the view first.
        view->RepaintTabs = [this] { pages->RepaintTabs(); };
        view->ResetFilters();
        // Showing and processing events gives the grid its real size, which the painting
        // benchmarks read for their row counts and image.
        window.show();
        QApplication::processEvents();
    }
    // The view is detached and destroyed before the pages, and the grid before the data controls
    // are unbound, all while the store and data sources still exist.
    ~Window() {
        view->Detach();
        view.reset();
        pages.reset();
        delete grid;
        browse::UnbindDataControls(&window);
    }
    // Moves the plano cursor by key.
    void Select(const std::string& classificacao) { store.tblPlano.FindKey({Value{classificacao}}); }
};

// Opens the same chart file that the store reads, so both sides of each pair read the same data.
struct RawDb : bench::RawDb {
    RawDb() : bench::RawDb(ChartFolder() + "PlanoContas.DAT") {}
};

// sqlite3_column_text gives null for an SQL NULL; this returns an empty string then rather than
// building a string from null.
std::string Text(sqlite3_stmt* s, int column) {
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// The plain prefixes of a classification's synthetic accounts, nearest first.
std::vector<std::string> ParentPrefixes(const std::string& classificacao) {
    std::vector<size_t> ends;
    size_t end = 0;
    for (int width : kWidths) {
        end += static_cast<size_t>(width);
        // Stopping at the classification's own length keeps the account itself out of its parents.
        if (end >= classificacao.size()) break;
        ends.push_back(end);
    }
    std::vector<std::string> prefixes;
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) prefixes.push_back(classificacao.substr(0, *it));
    return prefixes;
}

}  // namespace

// ---------------------------------------------------------------- row change

// One step down the grid: the cursor moves, the grid and the record pages
// follow, and the whole after-scroll sequence runs (synthetics panel of three
// lines included).
static void RowChange(benchmark::State& state) {
    // The window is built outside the timed loop, so only the cursor step and what follows it are
    // measured.
    Window w;
    w.Select(Accounts()[0].classificacao);
    for (auto _ : state) {
        w.store.tblPlano.Next();
        // Wrapping to the first row at the end lets the loop run for any number of iterations.
        if (w.store.tblPlano.Eof()) w.store.tblPlano.First();
    }
    // Read after the loop so the panel's result is used.
    benchmark::DoNotOptimize(w.view->SyntheticsLines());
}
BENCHMARK(RowChange)->Unit(benchmark::kMicrosecond);

// The same reads in SQLite: the next account in classification order, then
// its three nearest synthetic accounts by key.
static void RowChange_Baseline(benchmark::State& state) {
    RawDb raw;
    sqlite3_stmt* next = raw.Prepare(
        "SELECT rowid, Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, ClassAnterior, Status, "
        "Funcao, Funcionamento, Observacao, Funcao2, Funcionamento2, Observacao2, Funcao3, Funcionamento3, Observacao3 "
        "FROM records WHERE Classificacao>? COLLATE NOCASE ORDER BY Classificacao COLLATE NOCASE LIMIT 1");
    sqlite3_stmt* parent = raw.Prepare("SELECT Classificacao, Nome FROM records WHERE Classificacao=? COLLATE NOCASE");
    std::string current = Accounts()[0].classificacao;
    for (auto _ : state) {
        sqlite3_bind_text(next, 1, current.data(), static_cast<int>(current.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(next) == SQLITE_ROW) {
            current = Text(next, 2);
            size_t bytes = 0;
            // Summing the byte lengths of the nine text columns makes SQLite load them, as the
            // record pages read them.
            for (int c = 11; c < 20; ++c) bytes += static_cast<size_t>(sqlite3_column_bytes(next, c));
            benchmark::DoNotOptimize(bytes);
        } else {
            // Cleared at the end of the chart, so the next bind of an empty key matches the first
            // row again, which mirrors the wrap to First, and ParentPrefixes of it is empty.
            current.clear();
        }
        sqlite3_reset(next);
        int lines = 0;
        for (const std::string& prefix : ParentPrefixes(current)) {
            sqlite3_bind_text(parent, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(parent) == SQLITE_ROW) {
                benchmark::DoNotOptimize(Text(parent, 0) + " - " + Text(parent, 1));
                ++lines;
            }
            sqlite3_reset(parent);
            // Three lines, as the synthetics panel shows.
            if (lines == 3) break;
        }
    }
    sqlite3_finalize(next);
    sqlite3_finalize(parent);
}
BENCHMARK(RowChange_Baseline)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- painting

// One screen of the grid (titles and about twenty rows) painted into an
// image, on a deep account so that its four or more synthetics are shaded.
static void PaintScreen(benchmark::State& state) {
    Window w;
    const auto deep = AccountsOfLevel(9);
    w.Select(deep[0]);
    // The image is the grid's own size, so render paints exactly one screen.
    QImage image(w.grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w.grid->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    // Counts the partly visible bottom row: a 380-pixel viewport with 18-pixel rows gives 21 + 1 =
    // 22.
    state.counters["rows"] = w.grid->viewport()->height() / w.grid->verticalHeader()->defaultSectionSize() + 1;
}
BENCHMARK(PaintScreen)->Unit(benchmark::kMicrosecond);

// A plain loop painting the same rows read from SQLite: a filled cell and its
// text for each of the four columns, into an image of the same size.
static void PaintScreen_Baseline(benchmark::State& state) {
    // No row of it is painted; it only supplies the sizes and font used below.
    Window w;  // for the same size, font and palette
    const auto deep = AccountsOfLevel(9);
    const int rows = w.grid->viewport()->height() / w.grid->verticalHeader()->defaultSectionSize() + 1;
    const int rowHeight = w.grid->verticalHeader()->defaultSectionSize();
    RawDb raw;
    sqlite3_stmt* screen = raw.Prepare(
        "SELECT Classificacao, Analitica, Nome, Nivel, Tipo, Status FROM records WHERE Classificacao>=? COLLATE NOCASE "
        "ORDER BY Classificacao COLLATE NOCASE LIMIT ?");
    QImage image(w.grid->size(), QImage::Format_ARGB32_Premultiplied);
    // Fixed pixel widths for the four painted columns; cells are clipped to them.
    const int widths[] = {179, 16, 16, 253};
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(w.grid->font());
        sqlite3_bind_text(screen, 1, deep[0].data(), static_cast<int>(deep[0].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(screen, 2, rows);
        int y = 0;
        while (sqlite3_step(screen) == SQLITE_ROW) {
            // Classification, "S" or "N" from Analitica, an empty third column, and the name.
            const QString texts[] = {QString::fromStdString(Text(screen, 0)), sqlite3_column_int(screen, 1) ? "S" : "N",
                                     QString(), QString::fromStdString(Text(screen, 2))};
            int x = 0;
            for (int c = 0; c < 4; ++c) {
                const QRect cell(x, y, widths[c], rowHeight);
                painter.fillRect(cell, QColor(240, 240, 240));
                // Grey text when Status is 1, dark red otherwise.
                painter.setPen(sqlite3_column_int(screen, 5) == 1 ? QColor(128, 128, 128) : QColor(128, 0, 0));
                painter.setClipRect(cell);
                // The name column is indented 8 pixels per level past the first, so a level 9
                // account starts 64 pixels further in.
                painter.drawText(QPoint(x + 2 + (c == 3 ? (sqlite3_column_int(screen, 3) - 1) * 8 : 0), y + 14), texts[c]);
                painter.setClipping(false);
                x += widths[c];
            }
            y += rowHeight;
        }
        // Reset so the statement can be bound and run again next iteration.
        sqlite3_reset(screen);
        benchmark::DoNotOptimize(image.bits());
    }
    sqlite3_finalize(screen);
}
BENCHMARK(PaintScreen_Baseline)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- filters

// Level filter 6 of 12 (about 14,000 accounts shown) applied on an account
// and back to it, or the nearest one in classification order.
static void LevelFilter(benchmark::State& state) {
    Window w;
    size_t i = 0;
    for (auto _ : state) {
        // Showing every level and selecting the next shuffled account is untimed; only applying
        // level 6 is measured.
        state.PauseTiming();
        w.view->SetLevelFilter(w.maxLevel);
        w.Select(Accounts()[i++ % Accounts().size()].classificacao);
        state.ResumeTiming();
        w.view->SetLevelFilter(6);
    }
}
BENCHMARK(LevelFilter)->Unit(benchmark::kMillisecond);

// The same in SQLite: the accounts of the filter in classification order,
// then the search for the account's place among them.
static void LevelFilter_Baseline(benchmark::State& state) {
    RawDb raw;
    sqlite3_stmt* query = raw.Prepare(
        "SELECT rowid, Classificacao FROM records WHERE Nivel<=6 ORDER BY Classificacao COLLATE NOCASE");
    size_t i = 0;
    for (auto _ : state) {
        const std::string& account = Accounts()[i++ % Accounts().size()].classificacao;
        std::vector<std::pair<std::string, int64_t>> shown;
        while (sqlite3_step(query) == SQLITE_ROW) shown.emplace_back(Text(query, 1), sqlite3_column_int64(query, 0));
        sqlite3_reset(query);
        // Finds the first shown row not below the account: the account itself, or the next one in
        // order when the filter hides it.
        auto at = std::lower_bound(shown.begin(), shown.end(), account,
                                   [](const auto& row, const std::string& key) { return row.first < key; });
        benchmark::DoNotOptimize(at);
    }
    sqlite3_finalize(query);
}
BENCHMARK(LevelFilter_Baseline)->Unit(benchmark::kMillisecond);

// The branch of a second-level account switched on and back to the account.
static void BranchFilter(benchmark::State& state) {
    Window w;
    const auto groups = AccountsOfLevel(2);
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Unchecking and running the action clears the branch before the next group is selected,
        // outside the timing.
        w.filterBranch.setChecked(false);
        w.view->actFiltrarClassificacaoExecute();
        w.Select(groups[i++ % groups.size()]);
        w.filterBranch.setChecked(true);
        state.ResumeTiming();
        w.view->actFiltrarClassificacaoExecute();
    }
    // Taken after the last iteration, so it is the size of the last branch shown.
    state.counters["shown"] = w.store.tblPlano.RecordCount();
}
BENCHMARK(BranchFilter)->Unit(benchmark::kMicrosecond);

static void BranchFilter_Baseline(benchmark::State& state) {
    RawDb raw;
    sqlite3_stmt* query = raw.Prepare(
        "SELECT rowid, Classificacao FROM records WHERE Classificacao>=? COLLATE NOCASE AND Classificacao<? COLLATE "
        "NOCASE ORDER BY Classificacao COLLATE NOCASE");
    const auto groups = AccountsOfLevel(2);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& group = groups[i++ % groups.size()];
        // For classifications made of digits the key group plus "A" sorts after every one that
        // starts with the group: for "31" the range from "31" to "31A" holds "311" and
        // "31111101234567890" but not "32".
        const std::string end = group + "A";
        sqlite3_bind_text(query, 1, group.data(), static_cast<int>(group.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(query, 2, end.data(), static_cast<int>(end.size()), SQLITE_TRANSIENT);
        std::vector<std::pair<std::string, int64_t>> shown;
        while (sqlite3_step(query) == SQLITE_ROW) shown.emplace_back(Text(query, 1), sqlite3_column_int64(query, 0));
        sqlite3_reset(query);
        auto at = std::lower_bound(shown.begin(), shown.end(), group,
                                   [](const auto& row, const std::string& key) { return row.first < key; });
        benchmark::DoNotOptimize(at);
    }
    sqlite3_finalize(query);
}
BENCHMARK(BranchFilter_Baseline)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Falls back to the offscreen platform only when none is set, so the widgets can be built
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any benchmark runs, since each Window builds widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Stops with 1 when an argument is not one the library knows.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
