/*
 * Previews the shared ReportComponent's prepared report: a toolbar of actions, a ReportPageView
 * showing the pages, and a status bar with an indeterminate progress bar. Prepare runs the
 * component's preparation with a callback that shows the pages done so far and processes events at
 * most every 150 ms. Closing or rejecting the window sets stopRequested_, which makes that
 * callback end the preparation. UpdateState brings the page box, the labels and every action's
 * enabled state in line with preparing_ and the page count, and navigation and preparation call it
 * after each step. Page setup and the designer both prepare the report again when they finish.
 * ShowReportPreview shows the window before preparing, and enters exec only if the window is still
 * open.
 */
#include "reports/ui/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "browse/error_boundary.h"
#include "browse/window_teardown.h"
#include "reports/ui/report_icons.h"
#include "reports/ui/report_page_view.h"
#include "reports/ui/report_printing.h"
#include "util/userinterface.h"

namespace orvel::reports {

using browse::Guarded;
using browse::UnhookChildrenFrom;
using browse::GuardedSlot;

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// ApplyZoomText compares the typed text with these same constants, so the list entries and the
// comparison stay in step.
const char* const kWholePage = "Página inteira";
const char* const kPageWidth = "Largura da página";

}  // namespace

TReportPreview::TReportPreview(ReportComponent& report, ReportDesigner* designer, QWidget* parent)
    : QDialog(parent), report_(report), designer_(designer) {
    setObjectName("ReportPreview");
    // The title uses the report's stored name, then the file's base name, then just the generic
    // caption when both are empty.
    const QString name = report.StoredName().isEmpty() ? QFileInfo(report.FileName()).completeBaseName() : report.StoredName();
    setWindowTitle(name.isEmpty() ? Utf8("Visualização do relatório") : Utf8("Visualização do relatório - %1").arg(name));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateActions();
    CreateToolBar();
    layout->addWidget(ToolBar);
    pageView = new ReportPageView(this);
    // The view points at the component's prepared report from the start. Prepare sets it again
    // before refilling it.
    pageView->SetReport(&report_.Prepared());
    layout->addWidget(pageView, 1);
    auto status = new QStatusBar(this);
    status->setObjectName("stbPreview");
    status->setSizeGripEnabled(false);
    lblStatus = new QLabel(status);
    lblStatus->setObjectName("lblStatus");
    pgbPrepare = new QProgressBar(status);
    pgbPrepare->setObjectName("pgbPrepare");
    // A range of 0 to 0 makes the progress bar a busy indicator with no percentage.
    pgbPrepare->setRange(0, 0);
    pgbPrepare->setMaximumWidth(200);
    pgbPrepare->setTextVisible(false);
    pgbPrepare->hide();
    status->addWidget(lblStatus, 1);
    status->addPermanentWidget(pgbPrepare);
    layout->addWidget(status);

    connect(pageView, &ReportPageView::currentPageChanged, this, [this](int) { UpdateState(); });
    // The keys move through the pages from the start, not through the zoom box.
    pageView->setFocus();

    // The suggested name is the part of the title after " - ", placed in the home folder with the
    // format's name as its extension. For example, a title ending in " - Vendas" suggests Vendas,
    // a dot, and the format's name. An empty answer cancels Export.
    ChooseExportFile = [this](ExportFormat format) {
        const QString base = windowTitle().section(" - ", 1).trimmed();
        const QString suggested = QDir::home().filePath((base.isEmpty() ? Utf8("Relatório") : base) + '.' + ExportFormatName(format));
        return QFileDialog::getSaveFileName(this, Utf8("Exportar relatório"), suggested, ExportFormatFilter(format));
    };
    // Like ChooseExportFile, these are public members that can be replaced after construction.
    PrintPrepared = [this](const PreparedReport& prepared) { PrintReport(prepared, this); };
    SetUpPage = [this](PageSettings& page) { return reports::SetUpPage(page, this); };

    const QRect screen = (parent && parent->screen() ? parent->screen() : QApplication::primaryScreen())->availableGeometry();
    // Width is at most 1000 or 90% of the screen, height is 90%. For example, a 1920×1040 area
    // gives 1000×936, centred.
    resize(std::min(1000, screen.width() * 9 / 10), screen.height() * 9 / 10);
    move(screen.center() - rect().center());
    UpdateState();
}

TReportPreview::~TReportPreview() {
    // The zoom box loses the focus while Qt's base destructor runs.
    UnhookChildrenFrom(this);
}

void TReportPreview::CreateActions() {
    // Actions are added to the dialog itself, so their shortcuts work wherever the focus is. The
    // tooltip shows the shortcut only when one is given.
    auto make = [this](const char* name, const QString& text, const QIcon& icon, const QKeySequence& key = {}) {
        auto action = new QAction(icon, text, this);
        action->setObjectName(name);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        }
        addAction(action);
        return action;
    };
    QStyle* style = this->style();
    actPrint = make("actPrint", Utf8("Imprimir"), MakePrintIcon(), QKeySequence(Qt::CTRL | Qt::Key_P));
    actExport = make("actExport", Utf8("Exportar"), MakeExportIcon());
    actPageSetup = make("actPageSetup", Utf8("Configurar página"), MakePageSetupIcon());
    actFirst = make("actFirst", Utf8("Primeira página"), style->standardIcon(QStyle::SP_MediaSkipBackward),
                    QKeySequence(Qt::CTRL | Qt::Key_Home));
    actPrior = make("actPrior", Utf8("Página anterior"), style->standardIcon(QStyle::SP_MediaSeekBackward),
                    QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    actNext = make("actNext", Utf8("Próxima página"), style->standardIcon(QStyle::SP_MediaSeekForward),
                   QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    actLast = make("actLast", Utf8("Última página"), style->standardIcon(QStyle::SP_MediaSkipForward),
                   QKeySequence(Qt::CTRL | Qt::Key_End));
    actFind = make("actFind", Utf8("Localizar"), style->standardIcon(QStyle::SP_FileDialogContentsView),
                   QKeySequence(Qt::Key_F3));
    actDesign = make("actDesign", Utf8("Editar o relatório"), style->standardIcon(QStyle::SP_FileDialogDetailedView));
    actClose = make("actClose", Utf8("Fechar"), style->standardIcon(QStyle::SP_DialogCloseButton));

    auto exportMenu = new QMenu(this);
    exportMenu->setObjectName("mnuExport");
    // One menu entry per export format, each exporting in its own format.
    for (ExportFormat format : ExportFormats()) {
        QAction* item = exportMenu->addAction(ExportFormatCaption(format) + Utf8("..."));
        item->setObjectName("actExport_" + ExportFormatName(format));
        connect(item, &QAction::triggered, this, GuardedSlot(this, [this, format] { Export(format); }));
    }
    actExport->setMenu(exportMenu);
    // Pressing the button itself (not its menu arrow) exports as PDF.
    connect(actExport, &QAction::triggered, this, GuardedSlot(this, [this] { Export(ExportFormat::Pdf); }));

    // Checked again here, since the shortcut can fire while a preparation is running.
    connect(actPrint, &QAction::triggered, this, GuardedSlot(this, [this] {
                if (!preparing_ && report_.Prepared().PageCount() > 0) PrintPrepared(report_.Prepared());
            }));
    connect(actPageSetup, &QAction::triggered, this, GuardedSlot(this, [this] { ChangePage(); }));
    // At the first or last page these actions are disabled by UpdateState.
    connect(actFirst, &QAction::triggered, this, [this] { GoToPage(0); });
    connect(actPrior, &QAction::triggered, this, [this] { GoToPage(CurrentPage() - 1); });
    connect(actNext, &QAction::triggered, this, [this] { GoToPage(CurrentPage() + 1); });
    connect(actLast, &QAction::triggered, this, [this] { GoToPage(PageCount() - 1); });
    // With an empty search field, F3 only moves the focus there.
    connect(actFind, &QAction::triggered, this, [this] {
        if (edtFind->text().isEmpty()) {
            edtFind->setFocus();
        } else {
            FindNext(edtFind->text());
        }
    });
    connect(actDesign, &QAction::triggered, this, GuardedSlot(this, [this] { OpenDesigner(); }));
    connect(actClose, &QAction::triggered, this, &QDialog::close);
}

void TReportPreview::CreateToolBar() {
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(20, 20));
    ToolBar->addAction(actPrint);
    ToolBar->addAction(actExport);
    if (auto button = qobject_cast<QToolButton*>(ToolBar->widgetForAction(actExport)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addAction(actPageSetup);
    ToolBar->addSeparator();

    cmbZoom = new QComboBox(ToolBar);
    cmbZoom->setObjectName("cmbZoom");
    cmbZoom->setEditable(true);
    // Typed zoom values are applied but not added to the list.
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    cmbZoom->addItems({Utf8(kWholePage), Utf8(kPageWidth), "50%", "75%", "100%", "150%", "200%"});
    cmbZoom->setCurrentText(Utf8(kPageWidth));
    cmbZoom->setMinimumContentsLength(16);
    cmbZoom->setToolTip(Utf8("Zoom"));
    connect(cmbZoom, &QComboBox::textActivated, this, [this](const QString& text) { ApplyZoomText(text); });
    ToolBar->addWidget(cmbZoom);
    ToolBar->addSeparator();

    ToolBar->addAction(actFirst);
    ToolBar->addAction(actPrior);
    spnPage = new QSpinBox(ToolBar);
    spnPage->setObjectName("spnPage");
    spnPage->setRange(1, 1);
    // valueChanged fires only when editing finishes or the arrows are used, not for each digit
    // typed.
    spnPage->setKeyboardTracking(false);
    spnPage->setToolTip(Utf8("Número da página"));
    connect(spnPage, &QSpinBox::valueChanged, this, [this](int value) {
        // Skips navigation when the box already shows the current page.
        if (value - 1 != CurrentPage()) GoToPage(value - 1);
    });
    ToolBar->addWidget(spnPage);
    lblPageCount = new QLabel(ToolBar);
    lblPageCount->setObjectName("lblPageCount");
    lblPageCount->setContentsMargins(4, 0, 4, 0);
    ToolBar->addWidget(lblPageCount);
    ToolBar->addAction(actNext);
    ToolBar->addAction(actLast);
    ToolBar->addSeparator();

    edtFind = new QLineEdit(ToolBar);
    edtFind->setObjectName("edtFind");
    edtFind->setPlaceholderText(Utf8("Localizar texto"));
    edtFind->setClearButtonEnabled(true);
    edtFind->setMaximumWidth(180);
    connect(edtFind, &QLineEdit::returnPressed, this, [this] { FindNext(edtFind->text()); });
    // Ctrl+F has no toolbar button. It is added to the dialog so the shortcut works anywhere in
    // the window.
    auto focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(focusFind, &QAction::triggered, this, [this] {
        edtFind->setFocus();
        edtFind->selectAll();
    });
    addAction(focusFind);
    ToolBar->addWidget(edtFind);
    ToolBar->addAction(actFind);
    ToolBar->addSeparator();
    ToolBar->addAction(actDesign);
    ToolBar->addAction(actClose);
}

int TReportPreview::CurrentPage() const { return pageView->CurrentPage(); }

int TReportPreview::PageCount() const { return report_.Prepared().PageCount(); }

void TReportPreview::GoToPage(int page) {
    pageView->GoToPage(page);
    UpdateState();
}

void TReportPreview::UpdateState() {
    const int pages = PageCount();
    // The current page is clamped to the last page. For example, with the view on index 5 and 3
    // pages, the box shows 3. With no pages the index is 0 and the box's range is 1 to 1.
    const int current = std::min(CurrentPage(), std::max(pages - 1, 0));
    // Signals are blocked so setting the value does not come back through valueChanged as a
    // navigation.
    spnPage->blockSignals(true);
    spnPage->setRange(1, std::max(pages, 1));
    spnPage->setValue(current + 1);
    spnPage->blockSignals(false);
    lblPageCount->setText(preparing_ ? Utf8("de %1...").arg(pages) : Utf8("de %1").arg(pages));
    actFirst->setEnabled(current > 0);
    actPrior->setEnabled(current > 0);
    actNext->setEnabled(current + 1 < pages);
    actLast->setEnabled(current + 1 < pages);
    const bool ready = !preparing_ && pages > 0;
    actPrint->setEnabled(ready);
    actExport->setEnabled(ready);
    actPageSetup->setEnabled(!preparing_);
    // Editing needs a designer that is available and allowed to load, and no preparation in
    // progress.
    actDesign->setEnabled(!preparing_ && designer_ && designer_->Available() && !designer_->forbidLoad);
    if (preparing_) {
        lblStatus->setText(firstPass_ ? Utf8("Contando as páginas: %1").arg(pages)
                                      : Utf8("Preparando o relatório: página %1").arg(pages));
    } else {
        lblStatus->setText(pages > 0 ? Utf8("Página %1 de %2").arg(current + 1).arg(pages) : Utf8("O relatório não tem páginas"));
    }
}

bool TReportPreview::Prepare() {
    preparing_ = true;
    stopRequested_ = false;
    pgbPrepare->show();
    pageView->SetReport(&report_.Prepared());
    UpdateState();
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    bool shownFirst = false;
    // Runs even if preparation throws. It ends with a full refresh of the view and a last
    // UpdateState.
    struct Finally {
        TReportPreview* preview;
        ~Finally() {
            preview->preparing_ = false;
            preview->firstPass_ = false;
            preview->pgbPrepare->hide();
            preview->pageView->Refresh(true);
            preview->UpdateState();
        }
    } finally{this};
    // The pages so far are shown now and then, and the window answers the
    // person between pages (closing it stops the preparation).
    const bool done = report_.PrepareReport([&](int pages, bool firstPass) {
        firstPass_ = firstPass;
        // The first call of the second pass refreshes at once so the first page appears promptly.
        // After that, refreshes come at most every 150 ms.
        const bool first = !firstPass && !shownFirst;
        if (first || sinceRefresh.elapsed() >= 150) {
            shownFirst = shownFirst || first;
            pageView->Refresh();
            UpdateState();
            QCoreApplication::processEvents();
            sinceRefresh.restart();
        }
        (void)pages;
        // Returning false ends the preparation once closing has been requested.
        return !stopRequested_;
    });
    // A stop requested after the last page still counts as not done.
    return done && !stopRequested_;
}

// The search starts just after the highlighted record, or at the top of the current page when
// nothing is highlighted. It wraps to page 0 after the last page. The bound step <= pages revisits
// the starting page from its top. For example, with 3 pages and record 4 on page 2 highlighted, it
// scans page 2 from record 5, then pages 0 and 1, then page 2 from record 0. Only text records are
// searched, ignoring case.
bool TReportPreview::FindNext(const QString& text) {
    const PreparedReport& prepared = report_.Prepared();
    const int pages = prepared.PageCount();
    if (text.isEmpty() || pages == 0) return false;
    int page = pageView->HighlightedPage() >= 0 ? pageView->HighlightedPage() : CurrentPage();
    int record = pageView->HighlightedPage() >= 0 ? pageView->HighlightedRecord() + 1 : 0;
    for (int step = 0; step <= pages; ++step) {
        const auto& records = prepared.pages[static_cast<size_t>(page)].records;
        for (size_t r = static_cast<size_t>(record); r < records.size(); ++r) {
            if (records[r].kind == RecordKind::Text && prepared.TextOf(records[r]).contains(text, Qt::CaseInsensitive)) {
                pageView->Highlight(page, static_cast<int>(r));
                UpdateState();
                return true;
            }
        }
        page = (page + 1) % pages;
        record = 0;
    }
    QApplication::beep();
    lblStatus->setText(Utf8("Texto não encontrado: %1").arg(text));
    return false;
}

void TReportPreview::ApplyZoomText(const QString& text) {
    if (text == Utf8(kWholePage)) return pageView->SetFit(ReportPageView::Fit::WholePage);
    if (text == Utf8(kPageWidth)) return pageView->SetFit(ReportPageView::Fit::PageWidth);
    QString digits = text;
    digits.remove('%');
    bool ok = false;
    // The percent sign is dropped and a comma is read as a decimal point. For example, "75,5 %"
    // gives 0.755 and "150%" gives 1.5. Text that is not a number, or a value of 0 or less, leaves
    // the zoom unchanged.
    const double percent = digits.trimmed().replace(',', '.').toDouble(&ok);
    if (ok && percent > 0) pageView->SetZoom(percent / 100);
}

// Returns the files written, which can be more than one, as Export's message shows.
QStringList TReportPreview::ExportTo(ExportFormat format, const QString& fileName) {
    BusyCursor busy;
    return ExportReport(report_.Prepared(), format, fileName);
}

void TReportPreview::Export(ExportFormat format) {
    if (preparing_ || PageCount() == 0) return;
    const QString fileName = ChooseExportFile(format);
    if (fileName.isEmpty()) return;
    const QStringList written = ExportTo(format, fileName);
    lblStatus->setText(written.size() == 1 ? Utf8("Exportado para %1").arg(QDir::toNativeSeparators(written.first()))
                                           : Utf8("Exportado para %1 arquivos").arg(written.size()));
}

// SetUpPage edits the template's page settings in place. The report is prepared again only when it
// returns true.
void TReportPreview::ChangePage() {
    if (preparing_) return;
    if (SetUpPage(report_.Template().page)) Prepare();
}

void TReportPreview::OpenDesigner() {
    if (preparing_ || !designer_ || !designer_->Available()) return;
    designer_->ShowModal(report_, *designer_, false);
    // Prepares again after the designer closes, whatever was done there.
    Prepare();
}

void TReportPreview::closeEvent(QCloseEvent* event) {
    // The preparation under way stops at its next page.
    stopRequested_ = true;
    QDialog::closeEvent(event);
}

void TReportPreview::reject() {
    // Escape arrives here rather than through closeEvent, so the stop request is set here too.
    stopRequested_ = true;
    QDialog::reject();
}

// The window is shown before preparing, so pages appear as they are made. If it is closed during
// preparation, exec is skipped and the stack object is destroyed on return.
void ShowReportPreview(ReportComponent& report, ReportDesigner* designer, QWidget* parent) {
    TReportPreview preview(report, designer, parent);
    preview.setWindowModality(Qt::ApplicationModal);
    preview.show();
    preview.Prepare();
    if (preview.isVisible()) preview.exec();
}

}  // namespace orvel::reports
