/*
 * Shows the report catalogue: a sorted tree of report templates on the left, and on the right the
 * selected report's title and description above the action buttons. LoadReportTree reads the
 * catalogue from LoadReportCatalogue for the designer's open and template folders. It copies that
 * catalogue into TTreeNodeReport items under one root named after the application. Changing the
 * current node refreshes the side fields and button states through SelectionChanged and
 * UpdateButtons. The preview, print, new and modify buttons pass their tag to ButtonClick, which
 * loads the selected template into the shared ReportComponent (except for new) before acting.
 * After designing, or after a preview that rewrote the file, the tree is rebuilt and the report is
 * reselected by its stored name.
 */
#include "reports/ui/dlg_fast_report.h"

#include <QApplication>
#include <QCollator>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "browse/error_boundary.h"
#include "reports/ui/preview_window.h"
#include "reports/ui/report_icons.h"
#include "reports/ui/report_printing.h"
#include "util/format.h"
#include "util/userinterface.h"

namespace orvel::reports {

using browse::GuardedSlot;

namespace {

// The catalogue icon index is stored under this data role, next to the drawn icon, so the expand
// and collapse handlers can compare indices to swap folder icons.
constexpr int kIconRole = Qt::UserRole + 1;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The tag property is read back in the click handler and given to ButtonClick. Turning off
// autoDefault stops a focused button from being pressed by Enter anywhere in the dialog.
QPushButton* Button(QWidget* parent, const char* name, const char* caption, int tag) {
    auto button = new QPushButton(Utf8(caption), parent);
    button->setObjectName(name);
    button->setProperty("tag", tag);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// ------------------------------------------------------------------ node

bool TTreeNodeReport::operator<(const QTreeWidgetItem& other) const {
    // The collator is built on the first comparison and shared by every node afterwards. The tree
    // calls this operator while sorting is enabled.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(text(0), other.text(0)) < 0;
}

// Returns 0 when no index was ever set, because an empty variant converts to 0.
int TTreeNodeReport::IconIndex() const { return data(0, kIconRole).toInt(); }

void TTreeNodeReport::SetIconIndex(int index) {
    setData(0, kIconRole, index);
    setIcon(0, MakeCatalogueIcon(index));
}

// ------------------------------------------------------------------ dialog

TDlgFastReport::TDlgFastReport(ReportComponent& report, ReportDesigner& designer, QWidget* parent)
    : QDialog(parent), report_(report), designer_(designer) {
    setObjectName("DlgFastReport");
    setWindowTitle(Utf8("Relatórios"));
    resize(537, 335);

    trvReports = new QTreeWidget(this);
    trvReports->setObjectName("trvReports");
    trvReports->setHeaderHidden(true);
    trvReports->setRootIsDecorated(false);
    trvReports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvReports->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible when the tree does not have the focus.
    QPalette treePalette = trvReports->palette();
    treePalette.setColor(QPalette::Inactive, QPalette::Highlight, treePalette.color(QPalette::Active, QPalette::Highlight));
    treePalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         treePalette.color(QPalette::Active, QPalette::HighlightedText));
    trvReports->setPalette(treePalette);

    edtReportName = new QLineEdit(this);
    edtReportName->setObjectName("edtReportName");
    edtReportName->setReadOnly(true);
    mmoReportComment = new QPlainTextEdit(this);
    mmoReportComment->setObjectName("mmoReportComment");
    mmoReportComment->setReadOnly(true);
    // Both read-only boxes take the button colour as their background. The name box's palette is
    // then read again after this loop, so its blue text is added on top of that background.
    for (QWidget* box : {static_cast<QWidget*>(edtReportName), static_cast<QWidget*>(mmoReportComment)}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        box->setPalette(palette);
    }
    QPalette namePalette = edtReportName->palette();
    namePalette.setColor(QPalette::Text, Qt::blue);
    edtReportName->setPalette(namePalette);

    // Close gets tag -1 but is wired to reject, so that tag never reaches ButtonClick.
    btnPreview = Button(this, "btnPreview", "&Visualizar", 0);
    btnPrint = Button(this, "btnPrint", "&Imprimir", 1);
    btnNew = Button(this, "btnNew", "&Novo", 2);
    btnDesign = Button(this, "btnDesign", "&Modificar", 3);
    btnClose = Button(this, "btnClose", "&Sair", -1);

    auto side = new QVBoxLayout;
    side->addWidget(edtReportName);
    side->addWidget(mmoReportComment, 1);
    auto buttons = new QGridLayout;
    buttons->addWidget(btnPreview, 0, 0);
    buttons->addWidget(btnPrint, 0, 1);
    buttons->addWidget(btnNew, 1, 0);
    buttons->addWidget(btnDesign, 1, 1);
    buttons->addWidget(btnClose, 2, 1);
    side->addLayout(buttons);
    auto layout = new QHBoxLayout(this);
    layout->addWidget(trvReports, 3);
    layout->addLayout(side, 2);

    // Each click reads the tag of the button it came from, so one handler serves all four buttons.
    for (QPushButton* button : {btnPreview, btnPrint, btnNew, btnDesign}) {
        connect(button, &QPushButton::clicked, this,
                GuardedSlot(this, [this, button] { ButtonClick(button->property("tag").toInt()); }));
    }
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of current item, including one made by code, refreshes the side fields and the
    // buttons.
    connect(trvReports, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
    // Double-clicking acts like Preview (tag 0). On the root or on a group it does nothing,
    // because LoadSelected refuses those nodes.
    connect(trvReports, &QTreeWidget::itemDoubleClicked, this, GuardedSlot(this, [this] { ButtonClick(0); }));
    // Only the folder icons are swapped, so the root's program icon and the report icons stay as
    // they are when expanded or collapsed.
    connect(trvReports, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        auto node = static_cast<TTreeNodeReport*>(item);
        if (node->IconIndex() == kIconFolderClosed) node->SetIconIndex(kIconFolderOpen);
    });
    connect(trvReports, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        auto node = static_cast<TTreeNodeReport*>(item);
        if (node->IconIndex() == kIconFolderOpen) node->SetIconIndex(kIconFolderClosed);
    });

    // These are public members, so the defaults set here can be replaced after construction.
    Preview = ShowReportPreview;
    Print = [](const PreparedReport& prepared, QWidget* owner) { PrintReport(prepared, owner); };

    // The root: the program.
    auto root = new TTreeNodeReport;
    root->NodeKind = CatalogueNode::Root;
    root->setText(0, QApplication::applicationName());
    root->SetIconIndex(kIconProgram);
    trvReports->addTopLevelItem(root);
    root->setExpanded(true);
    // Sorting is switched on only after the root is added. The root is the single top-level item,
    // so RootNode can take item 0.
    trvReports->setSortingEnabled(true);
    trvReports->sortByColumn(0, Qt::AscendingOrder);

    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
    // Nothing is current yet, so Preview, Print and Modify start disabled.
    UpdateButtons();
}

TDlgFastReport::~TDlgFastReport() = default;

TTreeNodeReport* TDlgFastReport::RootNode() const { return static_cast<TTreeNodeReport*>(trvReports->topLevelItem(0)); }

TTreeNodeReport* TDlgFastReport::SelectedNode() const {
    return static_cast<TTreeNodeReport*>(trvReports->currentItem());
}

// Opening and saving share the reports folder, and templates default to its "Modelos" subfolder.
// SetTemplatesFolder can replace that subfolder afterwards.
void TDlgFastReport::SetReportsFolder(const QString& folder) {
    designer_.openFolder = folder;
    designer_.saveFolder = folder;
    designer_.templateFolder = folder + QStringLiteral("/Modelos");
    LoadReportTree();
}

void TDlgFastReport::SetTemplatesFolder(const QString& folder) {
    designer_.templateFolder = folder;
    // The tree reloads only once a reports folder has been set, so calling this first does not
    // load with an empty folder.
    if (!designer_.openFolder.isEmpty()) LoadReportTree();
}

void TDlgFastReport::SetMayCreate(bool mayCreate) {
    mayCreate_ = mayCreate;
    // The same switch also tells the designer to refuse creating a report; SetMayModify does the
    // same for loading one.
    designer_.forbidCreate = !mayCreate;
    UpdateButtons();
}

void TDlgFastReport::SetMayModify(bool mayModify) {
    mayModify_ = mayModify;
    designer_.forbidLoad = !mayModify;
    UpdateButtons();
}

// Depth-first and recursive. Report nodes get the dot-matrix or the ordinary report icon and show
// their file as a tooltip. Every other kind is drawn as a closed folder.
void TDlgFastReport::AddNodes(const CatalogueNode& node, TTreeNodeReport* item) {
    for (const CatalogueNode& child : node.children) {
        auto childItem = new TTreeNodeReport;
        childItem->NodeKind = child.kind;
        childItem->setText(0, child.text);
        childItem->TemplateFile = child.templateFile;
        childItem->TemplateTitle = child.templateTitle;
        childItem->TemplateDescription = child.templateDescription;
        if (child.kind == CatalogueNode::Report) {
            childItem->SetIconIndex(child.dotMatrix ? kIconDotMatrixReport : kIconReport);
            childItem->setToolTip(0, child.templateFile);
        } else {
            childItem->SetIconIndex(kIconFolderClosed);
        }
        item->addChild(childItem);
        AddNodes(child, childItem);
    }
}

void TDlgFastReport::LoadReportTree() {
    // ShowReportCatalogue suspends loading while it sets both folders, so the catalogue is read
    // once instead of twice.
    if (loadingSuspended_) return;
    // The current text is taken before the children are deleted, since deleting them can delete
    // the current item too.
    const QString remembered = SelectedNode() ? SelectedNode()->text(0) : QString();
    BusyCursor busy;
    trvReports->setUpdatesEnabled(false);
    // Sorting is off while items are added, so each addChild does not re-sort the tree.
    trvReports->setSortingEnabled(false);
    TTreeNodeReport* root = RootNode();
    qDeleteAll(root->takeChildren());
    // The destructor turns sorting and painting back on even if reading the catalogue throws.
    struct Restore {
        TDlgFastReport* dialog;
        ~Restore() {
            dialog->trvReports->setSortingEnabled(true);
            dialog->trvReports->sortByColumn(0, Qt::AscendingOrder);
            dialog->trvReports->setUpdatesEnabled(true);
        }
    } restore{this};
    const CatalogueNode catalogue =
        LoadReportCatalogue(report_, designer_.openFolder, designer_.templateFolder, QString(), designer_.userFolder);
    AddNodes(catalogue, root);
    // Records the component's file name as it stands after the catalogue was read.
    lastTemplate_ = report_.FileName();
    trvReports->setSortingEnabled(true);
    trvReports->sortByColumn(0, Qt::AscendingOrder);
    root->setExpanded(true);
    trvReports->scrollToItem(root, QAbstractItemView::PositionAtTop);
    // Reselects by text, ignoring case. If no node matches, the root becomes current below.
    if (!remembered.isEmpty()) SelectReportNode(remembered);
    if (!SelectedNode()) trvReports->setCurrentItem(root);
    // Called directly so the side fields and buttons match the new tree even when the current item
    // did not change.
    SelectionChanged();
}

// Takes the first match in iterator order (pre-order over the sorted tree). It collapses
// everything, then opens only that node's ancestors, and opens the node too when it is a group.
// When no node matches, the selection is left as it was.
void TDlgFastReport::SelectReportNode(const QString& text) {
    if (text.isEmpty()) return;
    for (QTreeWidgetItemIterator it(trvReports); *it; ++it) {
        auto node = static_cast<TTreeNodeReport*>(*it);
        if (node->text(0).compare(text, Qt::CaseInsensitive) != 0) continue;
        trvReports->collapseAll();
        RootNode()->setExpanded(true);
        for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent()) parent->setExpanded(true);
        if (node->NodeKind != CatalogueNode::Report) node->setExpanded(true);
        trvReports->scrollToItem(node);
        trvReports->setCurrentItem(node);
        return;
    }
}

void TDlgFastReport::SelectionChanged() {
    TTreeNodeReport* node = SelectedNode();
    // A report shows its template title and description. A group or the root shows its own text
    // with an empty description. With no current node both fields are cleared.
    if (node && node->NodeKind == CatalogueNode::Report) {
        edtReportName->setText(node->TemplateTitle);
        mmoReportComment->setPlainText(node->TemplateDescription);
    } else {
        edtReportName->setText(node ? node->text(0) : QString());
        mmoReportComment->clear();
    }
    UpdateButtons();
}

void TDlgFastReport::UpdateButtons() {
    const TTreeNodeReport* node = SelectedNode();
    // For example, with a group selected, creating allowed and a designer available, only New is
    // enabled.
    const bool onReport = node && node->NodeKind == CatalogueNode::Report;
    // New and modify open the designer: without one they stay off.
    const bool designer = designer_.Available();
    btnPreview->setEnabled(onReport);
    btnPrint->setEnabled(onReport);
    btnNew->setEnabled(mayCreate_ && designer);
    btnDesign->setEnabled(onReport && mayModify_ && designer);
}

bool TDlgFastReport::LoadSelected() {
    TTreeNodeReport* node = SelectedNode();
    // The root, a group or no selection loads nothing, and the caller then stops.
    if (!node || node->NodeKind != CatalogueNode::Report) return false;
    lastTemplate_ = node->TemplateFile;
    report_.LoadFromFile(node->TemplateFile);
    return true;
}

void TDlgFastReport::PrintSelected() {
    // Only reached after LoadSelected succeeded, so the current node is a report.
    const QString name = SelectedNode()->TemplateTitle;
    bool prepared = false;
    {
        ShowProgress(Format("Preparando o relatório \"%s\"", name.toStdString()), 0, std::string("Relatórios"));
        // Hides the progress window even if preparing throws.
        struct Hide {
            ~Hide() { HideProgress(); }
        } hide;
        // The callback always returns true, so preparation is never stopped from here. It shows
        // the page count during the counting pass, then the page being prepared.
        prepared = report_.PrepareReport([](int pages, bool firstPass) {
            SetProgressPosition(0, Format(firstPass ? "Contando as páginas: %d" : "Preparando a página %d", pages));
            ProcessMessages();
            return true;
        });
    }
    if (prepared) Print(report_.Prepared(), this);
}

void TDlgFastReport::Design(bool newReport) {
    if (!designer_.Available()) return;
    if (newReport) {
        // A new report starts from an empty component with no file name, so the designer does not
        // save over the last template loaded.
        report_.Clear();
        report_.SetFileName(QString());
    }
    designer_.ShowModal(report_, designer_, newReport);
    // Rebuilding the tree loads every template into the component: the name
    // of the report just designed is taken first.
    const QString designed = report_.StoredName();
    LoadReportTree();
    SelectReportNode(designed);
}

void TDlgFastReport::PreviewSelected() {
    // The preview can open the designer: a report saved there (under a new
    // name, or as a new file) is shown by the tree as it is now.
    const QString file = report_.FileName();
    const QDateTime written = QFileInfo(file).lastModified();
    Preview(report_, &designer_, this);
    // Nothing is reloaded when the file name and its modification time are both unchanged. Saving
    // over the same file in the designer changes the time, so the tree is reloaded.
    if (report_.FileName() == file && QFileInfo(file).lastModified() == written) return;
    const QString designed = report_.StoredName();
    LoadReportTree();
    SelectReportNode(designed);
}

void TDlgFastReport::ButtonClick(int tag) {
    // New (tag 2) needs no selection. Every other tag first loads the selected report and stops
    // when the selection is not a report.
    if (tag != 2 && !LoadSelected()) return;
    switch (tag) {
    case 0: PreviewSelected(); break;
    case 1: PrintSelected(); break;
    case 2: Design(true); break;
    case 3: Design(false); break;
    default: break;
    }
}

void ShowReportCatalogue(ReportComponent& report, ReportDesigner& designer, const QString& reportsFolder,
                         const QString& templatesFolder, const QString& templateToOpen, const QString& nodeToSelect,
                         bool mayCreate, bool mayModify, QWidget* parent) {
    // The dialog lives on the stack and is destroyed when exec returns.
    TDlgFastReport dialog(report, designer, parent);
    // Loading is suspended around the two folder setters, so the single explicit LoadReportTree
    // below reads the catalogue once. The node to select is chosen only after that load.
    dialog.SetLoadingSuspended(true);
    dialog.SetReportsFolder(reportsFolder);
    dialog.SetTemplatesFolder(templatesFolder);
    dialog.SetLoadingSuspended(false);
    dialog.SetTemplateToOpen(templateToOpen);
    dialog.LoadReportTree();
    if (!nodeToSelect.isEmpty()) dialog.SelectReportNode(nodeToSelect);
    dialog.SetMayCreate(mayCreate);
    dialog.SetMayModify(mayModify);
    dialog.exec();
}

}  // namespace orvel::reports
