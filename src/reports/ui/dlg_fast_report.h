#pragma once
#include <QDialog>
#include <QString>
#include <QTreeWidgetItem>
#include <cstdint>
#include <functional>

#include "reports/report_catalogue.h"
#include "reports/report_component.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace orvel::reports {

// A node of the catalogue's tree.
class TTreeNodeReport : public QTreeWidgetItem {
public:
    TTreeNodeReport() = default;
    // Alphabetical by text, ignoring case (Portuguese collation).
    bool operator<(const QTreeWidgetItem& other) const override;

    uint8_t NodeKind = CatalogueNode::Root;  // 0 root, 1 group, 2 report
    QString TemplateFile;
    QString TemplateTitle;
    QString TemplateDescription;

    int IconIndex() const;
    void SetIconIndex(int index);
};

// The report catalogue "Relatórios": the templates under the reports folder
// as a tree, each by the report's own name, previewed, printed, created and
// modified from here.
class TDlgFastReport : public QDialog {
    Q_OBJECT
public:
    TDlgFastReport(ReportComponent& report, ReportDesigner& designer, QWidget* parent = nullptr);
    ~TDlgFastReport() override;

    // Setting a folder reloads the tree unless loading is suspended.
    void SetReportsFolder(const QString& folder);
    void SetTemplatesFolder(const QString& folder);
    void SetLoadingSuspended(bool suspended) { loadingSuspended_ = suspended; }
    void SetTemplateToOpen(const QString& file) { templateToOpen_ = file; }
    void SetMayCreate(bool mayCreate);
    void SetMayModify(bool mayModify);
    bool MayCreate() const { return mayCreate_; }
    bool MayModify() const { return mayModify_; }

    void LoadReportTree();
    void SelectReportNode(const QString& text);
    TTreeNodeReport* RootNode() const;
    TTreeNodeReport* SelectedNode() const;
    // The last template file loaded into the report component.
    const QString& LastTemplate() const { return lastTemplate_; }

    // The buttons' work by tag: 0 preview, 1 print, 2 new, 3 modify.
    void ButtonClick(int tag);

    QTreeWidget* trvReports;
    QLineEdit* edtReportName;
    QPlainTextEdit* mmoReportComment;
    QPushButton* btnPreview;
    QPushButton* btnPrint;
    QPushButton* btnNew;
    QPushButton* btnDesign;
    QPushButton* btnClose;

    // The preview and the printing of a prepared report (the real windows
    // by default).
    std::function<void(ReportComponent& report, ReportDesigner* designer, QWidget* parent)> Preview;
    std::function<void(const PreparedReport& report, QWidget* parent)> Print;

private:
    void AddNodes(const CatalogueNode& node, TTreeNodeReport* item);
    void SelectionChanged();
    void UpdateButtons();
    bool LoadSelected();
    void PreviewSelected();
    void PrintSelected();
    void Design(bool newReport);

    ReportComponent& report_;
    ReportDesigner& designer_;
    bool mayCreate_ = true;
    bool mayModify_ = true;
    bool loadingSuspended_ = false;
    QString templateToOpen_;
    QString lastTemplate_;
};

// Opens the catalogue modally on these folders, selecting the node whose text
// is nodeToSelect (when there is one), with the two switches; the dialog is
// released when it closes. templateToOpen is kept and not used.
void ShowReportCatalogue(ReportComponent& report, ReportDesigner& designer, const QString& reportsFolder,
                         const QString& templatesFolder, const QString& templateToOpen, const QString& nodeToSelect,
                         bool mayCreate, bool mayModify, QWidget* parent = nullptr);

}  // namespace orvel::reports
