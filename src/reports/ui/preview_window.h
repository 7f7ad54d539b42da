#pragma once
#include <QDialog>
#include <functional>

#include "reports/report_component.h"
#include "reports/report_export.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QToolBar;

namespace orvel::reports {

class ReportPageView;

// The preview of a report: its pages at their real proportions, with zoom,
// page navigation, text search, print, page set-up, export and, when the
// program has a designer, editing of the report. It shows the first page as
// soon as it is made, while the rest are still being prepared, and can be
// closed at any time (which stops the preparation).
class TReportPreview : public QDialog {
    Q_OBJECT
public:
    TReportPreview(ReportComponent& report, ReportDesigner* designer, QWidget* parent = nullptr);
    ~TReportPreview() override;

    // Prepares the report afresh, showing the pages as they come. Answers
    // false when the window was closed before the end. Raises orvel::Error
    // when the template cannot run.
    bool Prepare();
    bool Preparing() const { return preparing_; }

    // The page shown (0-based) and the number of pages.
    int CurrentPage() const;
    int PageCount() const;
    void GoToPage(int page);
    // Finds the text after the last one found (ignoring case), wrapping
    // round; false (with a beep) when it is nowhere.
    bool FindNext(const QString& text);
    // Writes the report in a format; the files written.
    QStringList ExportTo(ExportFormat format, const QString& fileName);

    ReportPageView* pageView;
    QToolBar* ToolBar;
    QAction* actPrint;
    QAction* actExport;
    QAction* actPageSetup;
    QAction* actFirst;
    QAction* actPrior;
    QAction* actNext;
    QAction* actLast;
    QAction* actFind;
    QAction* actDesign;
    QAction* actClose;
    QComboBox* cmbZoom;
    QSpinBox* spnPage;
    QLabel* lblPageCount;
    QLineEdit* edtFind;
    QLabel* lblStatus;
    QProgressBar* pgbPrepare;

    // Where an export goes (the save dialog by default; empty: cancelled).
    std::function<QString(ExportFormat format)> ChooseExportFile;
    // Prints the prepared report (the print dialog first by default).
    std::function<void(const PreparedReport& report)> PrintPrepared;
    // Changes the page (the page set-up dialog by default); true when changed.
    std::function<bool(PageSettings& page)> SetUpPage;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CreateActions();
    void CreateToolBar();
    void UpdateState();
    void ApplyZoomText(const QString& text);
    void Export(ExportFormat format);
    void ChangePage();
    void OpenDesigner();

    ReportComponent& report_;
    ReportDesigner* designer_;
    bool preparing_ = false;
    bool stopRequested_ = false;
    bool firstPass_ = false;
};

// Opens the preview of the report modally, prepared afresh; answers when the
// window closes. Raises orvel::Error when the template cannot run.
void ShowReportPreview(ReportComponent& report, ReportDesigner* designer, QWidget* parent);

}  // namespace orvel::reports
