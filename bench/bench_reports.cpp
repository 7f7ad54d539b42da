// Reports on a generated chart of 100,000 accounts: preparing the shipped
// chart listing, and exporting it as a PDF, each beside a baseline that
// draws the same texts at the same places with a plain QPainter loop onto
// the same pages (page images for the preparation, a QPdfWriter for the
// export). Read each X beside X_Baseline: same texts, same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "reports/dm_relatorio.h"
#include "reports/report_export.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/database.h"
#include "store/schemas.h"

using namespace orvel;

namespace {

constexpr int kAccounts = 100000;
constexpr int kPreviewDpi = 96;

const std::string& ChartFolder() { return bench::GeneratedChartFolder("bench-reports", kAccounts); }

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The generated company open as the program opens it, with the report data
// module and the shipped chart listing loaded.
struct Session {
    store::CompanyStore store;
    reports::TDmRelatorio dm{store};

    Session() {
        store::AddPassword(store::kTablePassword);
        const std::string folder = ChartFolder();
        store.SetCompanyFolder(folder);
        store.SetClassificationMask(store::kDefaultEmptyMask);
        // The generated company's folder name is no company code: the list
        // stays empty, and the header's company fields print empty.
        store.FillCompanyList(folder, {});
        store.tblPlano.SetIndexName(store::kIndexClassificacao);
        dm.frRelatorio.LoadFromFile(QStringLiteral(ORVEL_SHIPPED_REPORTS "/Plano de Contas/PlanoContas.fr3"));
    }
    ~Session() { store.SetCompanyFolder(""); }
};

Session& TheSession() {
    static Session session;
    return session;
}

// The chart listing prepared once, for the exports and the baselines.
const reports::PreparedReport& Listing() {
    static const reports::PreparedReport prepared = [] {
        TheSession().dm.frRelatorio.PrepareReport();
        return TheSession().dm.frRelatorio.Prepared();
    }();
    return prepared;
}

// What a plain loop draws: each text at its place in its font.
struct PlainText {
    QPointF at;  // millimetres, the top left corner
    QFont font;
    QString text;
};
std::vector<std::vector<PlainText>> PlainPages() {
    const reports::PreparedReport& report = Listing();
    std::vector<std::vector<PlainText>> pages;
    for (const reports::PreparedPage& page : report.pages) {
        pages.emplace_back();
        for (const reports::DrawRecord& record : page.records) {
            if (record.kind != reports::RecordKind::Text) continue;
            pages.back().push_back({QPointF(record.left + reports::kTextPaddingX, record.top + reports::kTextPaddingY),
                                    report.Style(record.style).font, report.TextOf(record)});
        }
    }
    return pages;
}

void PaintPlain(QPainter& painter, const std::vector<PlainText>& texts) {
    const double scale = painter.device()->logicalDpiX() / 25.4;
    for (const PlainText& text : texts) {
        painter.setFont(text.font);
        for (const QString& line : text.text.split('\n'))
            painter.drawText(QPointF(text.at.x() * scale, text.at.y() * scale + painter.fontMetrics().ascent()), line);
    }
}

QImage PageImage() {
    QImage image(static_cast<int>(210 / 25.4 * kPreviewDpi), static_cast<int>(297 / 25.4 * kPreviewDpi), QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(kPreviewDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

std::string ScratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("orvel-bench-reports-") + name)).string();
}

}  // namespace

static void PrepareChartListing(benchmark::State& state) {
    Session& session = TheSession();
    int pages = 0;
    for (auto _ : state) {
        session.dm.frRelatorio.PrepareReport();
        pages = session.dm.frRelatorio.Prepared().PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages) * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(PrepareChartListing)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts at the same places on page images, painted by a plain loop.
static void PrepareChartListing_Baseline(benchmark::State& state) {
    const auto pages = PlainPages();
    QImage image = PageImage();
    for (auto _ : state) {
        for (const auto& texts : pages) {
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintPlain(painter, texts);
        }
    }
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["pages_per_second"] = benchmark::Counter(
        static_cast<double>(pages.size()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PrepareChartListing_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

static void ExportPdf(benchmark::State& state) {
    const reports::PreparedReport& report = Listing();
    const QString file = QString::fromStdString(ScratchFile("listing.pdf"));
    for (auto _ : state) reports::ExportReport(report, reports::ExportFormat::Pdf, file);
    state.counters["pages_per_second"] = benchmark::Counter(
        static_cast<double>(report.PageCount()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file.toStdString())) / (1 << 20);
    std::filesystem::remove(file.toStdString());
}
BENCHMARK(ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts painted by a plain loop on a QPdfWriter.
static void ExportPdf_Baseline(benchmark::State& state) {
    const auto pages = PlainPages();
    const QString file = QString::fromStdString(ScratchFile("plain.pdf"));
    for (auto _ : state) {
        QPdfWriter writer(file);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        for (size_t page = 0; page < pages.size(); ++page) {
            if (page > 0) writer.newPage();
            PaintPlain(painter, pages[page]);
        }
    }
    state.counters["pages_per_second"] = benchmark::Counter(
        static_cast<double>(pages.size()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file.toStdString())) / (1 << 20);
    std::filesystem::remove(file.toStdString());
}
BENCHMARK(ExportPdf_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("Orvel");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
