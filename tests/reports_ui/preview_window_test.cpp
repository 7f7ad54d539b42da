// The preview window as a person uses it: the first pages while the rest
// are prepared, closing at any time, moving through the pages, finding a
// text, zoom, export, print and page set-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTimer>

#include "common/browse_fixture.h"
#include "common/modal_watcher.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "reports/ui/preview_window.h"
#include "reports/ui/report_page_view.h"
#include "reports/ui/report_printing.h"

namespace orvel {
namespace {

using namespace reports;

// "Linha N" for each of `count` records, 20 to a page, with "Página N de M"
// at the bottom.
class Rows : public ReportDataSet {
public:
    // count_ records. SetRecord moves to one of them and every field reads that position plus one,
    // so record 0 prints as "Linha 1".
    explicit Rows(int count) : count_(count) {}
    QString UserName() const override { return "dst"; }
    QStringList FieldNames() const override { return {"Numero"}; }
    int RecordCount() override { return count_; }
    void SetRecord(int record) override { record_ = record; }
    // The field index is ignored, since Numero is the only field.
    QVariant Value(int) override { return record_ + 1; }
    QString DisplayText(int) override { return QString::number(record_ + 1); }

private:
    int count_;
    int record_ = 0;
};

class PreviewTest : public ::testing::Test {
protected:
    // With the default 200 rows at 20 a page, the report makes the 10 pages the tests expect.
    explicit PreviewTest(int rows = 200) : rows_(rows) {
        testing::HandlerErrors().clear();
        // rows_ is declared before component, so it is made first and outlives the component that
        // holds its address.
        component.AddDataSet(&rows_);
        ReportTemplate& report = component.Template();
        report.options.name = "Linhas";
        Band data;
        data.type = BandType::MasterData;
        data.name = "Dados";
        data.dataSet = "dst";
        // Each record takes a 13 mm band, and the footer takes 7 mm.
        data.height = 13;
        ReportObject line;
        line.name = "Linha";
        line.text = "Linha [dst.Numero]";
        line.bounds = QRectF(0, 0, 100, 6);
        data.objects.push_back(line);
        report.bands.push_back(data);
        Band footer;
        footer.type = BandType::PageFooter;
        footer.name = "Rodape";
        footer.height = 7;
        // The footer text is a copy of the line object, so it has the same bounds.
        ReportObject page = line;
        page.name = "Pagina";
        page.text = "Página [Page] de [TotalPages]";
        footer.objects.push_back(page);
        report.bands.push_back(footer);
    }

    // The status label shows the page label, a progress message or a find result, depending on the
    // last action.
    QString PageLabel(const TReportPreview& preview) { return preview.lblStatus->text(); }

    testing::ScriptedUserInterface ui;
    Rows rows_;
    ReportComponent component;
    ReportDesigner designer;
};

TEST_F(PreviewTest, TheFirstPagesShowWhileTheRestArePreparedAndClosingStops) {
    TReportPreview preview(component, &designer);
    preview.show();
    int pagesWhenSeen = -1;
    QString statusWhenSeen;
    bool printWhenSeen = true;
    // The first chance the window has to answer the person: it shows what
    // is ready, then the person closes it.
    QTimer::singleShot(0, &preview, [&] {
        pagesWhenSeen = preview.PageCount();
        statusWhenSeen = preview.lblStatus->text();
        printWhenSeen = preview.actPrint->isEnabled();
        preview.close();
    });
    // Prepare returns false because the window was closed before all pages were made.
    EXPECT_FALSE(preview.Prepare());
    EXPECT_GE(pagesWhenSeen, 1);
    EXPECT_LT(pagesWhenSeen, 10);
    EXPECT_TRUE(statusWhenSeen.startsWith("Preparando o relatório: página")) << statusWhenSeen.toStdString();
    // Printing stays off while pages are still being made.
    EXPECT_FALSE(printWhenSeen);
    // Closing stops preparing, so the component's prepared report is left incomplete, short of the
    // ten pages.
    EXPECT_FALSE(component.Prepared().complete);
    EXPECT_LT(component.Prepared().PageCount(), 10);
}

TEST_F(PreviewTest, PagesNavigationAndFind) {
    TReportPreview preview(component, &designer);
    preview.resize(900, 700);
    preview.show();
    ASSERT_TRUE(preview.Prepare());
    ASSERT_EQ(preview.PageCount(), 10);
    // CurrentPage counts from 0, while the spin box and labels count from 1.
    EXPECT_EQ(preview.CurrentPage(), 0);
    EXPECT_EQ(preview.lblPageCount->text(), "de 10");
    EXPECT_EQ(PageLabel(preview), QString::fromUtf8("Página 1 de 10"));
    // On the first page there is no page before it.
    EXPECT_FALSE(preview.actPrior->isEnabled());

    preview.actNext->trigger();
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.actLast->trigger();
    EXPECT_EQ(preview.CurrentPage(), 9);
    EXPECT_FALSE(preview.actNext->isEnabled());
    // Page index 9 shows as 10 in the spin box, and setting the box to 4 goes to index 3.
    EXPECT_EQ(preview.spnPage->value(), 10);
    preview.spnPage->setValue(4);
    EXPECT_EQ(preview.CurrentPage(), 3);
    preview.actFirst->trigger();
    EXPECT_EQ(preview.CurrentPage(), 0);

    // Finding goes on from the last text found, over the pages.
    EXPECT_TRUE(preview.FindNext("linha 125"));
    EXPECT_EQ(preview.pageView->HighlightedPage(), 6);
    EXPECT_EQ(preview.CurrentPage(), 6);
    // The search goes on from Linha 125, so the next match for "PÁGINA 7" is the footer "Página 7
    // de 10" on the same page.
    EXPECT_TRUE(preview.FindNext(QString::fromUtf8("PÁGINA 7")));
    EXPECT_EQ(preview.pageView->HighlightedPage(), 6);
    // After that footer, the next "página" is the footer of page index 7.
    EXPECT_TRUE(preview.FindNext(QString::fromUtf8("página")));
    EXPECT_EQ(preview.pageView->HighlightedPage(), 7);
    EXPECT_FALSE(preview.FindNext("Linha 999"));
    // A failed search names the text in the status label.
    EXPECT_EQ(PageLabel(preview), QString::fromUtf8("Texto não encontrado: Linha 999"));
}

TEST_F(PreviewTest, ZoomByNameAndPercentage) {
    TReportPreview preview(component, &designer);
    preview.resize(800, 600);
    preview.show();
    ASSERT_TRUE(preview.Prepare());
    ReportPageView& view = *preview.pageView;
    preview.cmbZoom->setCurrentText("150%");
    // Setting the text alone does not zoom; the activation signal carries the choice.
    emit preview.cmbZoom->textActivated("150%");
    EXPECT_DOUBLE_EQ(view.Zoom(), 1.5);
    emit preview.cmbZoom->textActivated(QString::fromUtf8("Página inteira"));
    const double whole = view.Zoom();
    emit preview.cmbZoom->textActivated(QString::fromUtf8("Largura da página"));
    EXPECT_GT(view.Zoom(), whole);
    // A whole page fits the view; the page's width fills it.
    EXPECT_LE(297 * view.PixelsPerMm() * whole, view.viewport()->height());
    // Fitting the width leaves 24 pixels of the viewport's width unused, with 2 pixels' tolerance
    // for rounding; the checks take the page as 210 by 297 mm.
    EXPECT_NEAR(210 * view.PixelsPerMm() * view.Zoom(), view.viewport()->width() - 24, 2);
}

TEST_F(PreviewTest, ExportPrintAndPageSetUp) {
    testing::TempFolder folder;
    TReportPreview preview(component, &designer);
    preview.show();
    ASSERT_TRUE(preview.Prepare());

    // Each format's file goes into the temporary folder, named linhas plus the format's name.
    preview.ChooseExportFile = [&](ExportFormat format) {
        return QString::fromStdString((folder / ("linhas." + ExportFormatName(format).toStdString())).string());
    };
    // Every entry of the export menu is triggered in turn.
    for (QAction* item : preview.actExport->menu()->actions()) item->trigger();
    for (const char* name : {"linhas.pdf", "linhas.csv", "linhas.txt", "linhas.html", "linhas.xlsx", "linhas-10.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_EQ(PageLabel(preview), QString::fromUtf8("Exportado para 10 arquivos"));

    // Printing goes to the printer the person chose: here a PDF file.
    int printed = 0;
    preview.PrintPrepared = [&](const PreparedReport& prepared) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((folder / "impresso.pdf").string()));
        printer.setPrintRange(QPrinter::PageRange);
        // Only pages 2 and 3 of the ten go to the PDF.
        printer.setFromTo(2, 3);
        PrintPages(prepared, printer);
        ++printed;
    };
    preview.actPrint->trigger();
    ASSERT_EQ(printed, 1);
    QProcess pdftotext;
    // With "-", pdftotext writes the text to standard output, each page ended by a form feed; the
    // split below relies on that.
    pdftotext.start("pdftotext", {"-layout", QString::fromStdString((folder / "impresso.pdf").string()), "-"});
    pdftotext.waitForFinished(60000);
    const QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8("Página 2 de 10")));
    // Page 3 holds records 41 to 60, so its last line is Linha 60.
    EXPECT_TRUE(pages[1].contains("Linha 60"));

    // A landscape page holds fewer rows: the report is prepared again.
    preview.SetUpPage = [](PageSettings& page) {
        page.SetPaper("A4", Orientation::Landscape);
        return true;
    };
    preview.actPageSetup->trigger();
    // The page set-up answering true makes the report prepared again on A4 landscape. Fewer rows
    // fit on a page, giving 15 pages instead of 10, each 297 mm wide.
    EXPECT_EQ(preview.PageCount(), 15);
    EXPECT_DOUBLE_EQ(component.Prepared().pages[0].width, 297);
    EXPECT_TRUE(testing::HandlerErrors().empty());
}

TEST_F(PreviewTest, ShowReportPreviewIsModalAndTheDesignerWaitsForOne) {
    // A preview that has prepared nothing keeps Design off.
    EXPECT_FALSE(TReportPreview(component, &designer).actDesign->isEnabled());
    int seenPages = 0;
    testing::ModalWatcher watcher([&](QWidget* modal) {
        auto preview = qobject_cast<TReportPreview*>(modal);
        if (!preview) return;
        // Closed once its pages are all there.
        auto poll = new QTimer(preview);
        QObject::connect(poll, &QTimer::timeout, preview, [preview, poll, &seenPages] {
            if (preview->Preparing()) return;
            seenPages = preview->PageCount();
            poll->stop();
            // Closed through the window's own close action once every page is there.
            preview->actClose->trigger();
        });
        poll->start(10);
    });
    // ShowReportPreview returns only when the watcher has closed the modal window.
    ShowReportPreview(component, &designer, nullptr);
    EXPECT_EQ(seenPages, 10);
}

}  // namespace
}  // namespace orvel
