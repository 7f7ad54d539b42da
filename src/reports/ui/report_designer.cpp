/*
 * Edits a report component's template in a modal designer window. A single DesignerDocument, built
 * over the component's template, is shared by the design surface, the properties panel, the script
 * editor and the events tree. Actions, menus and toolbars forward each command to that document.
 * Its change and selection signals drive the script, the events tree, the enabled actions, the
 * status line and the title. The file commands keep a snapshot of the last saved template and file
 * name, so closing without saving puts the component back as it was. Free helpers list the
 * templates a new report can start from and show the chooser and the save prompt.
 */
#include "reports/ui/report_designer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "browse/error_boundary.h"
#include "browse/window_teardown.h"
#include "reports/report_catalogue.h"
#include "reports/report_check.h"
#include "reports/template_xml.h"
#include "reports/ui/design_surface.h"
#include "reports/ui/designer_palette.h"
#include "reports/ui/designer_properties.h"
#include "reports/ui/preview_window.h"
#include "reports/ui/report_icons.h"
#include "util/errors.h"
#include "util/format.h"
#include "util/userinterface.h"

namespace orvel::reports {

using browse::Guarded;
using browse::UnhookChildrenFrom;
using browse::GuardedSlot;

namespace {

// Every caption passes through here, so the accented Portuguese literals are read as UTF-8 text.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// The extension is lower case and four characters long. WithTemplateExtension chops exactly that
// many characters, and NewReportItems keeps only files that end in this exact spelling.
constexpr const char* kTemplateExtension = ".fr3";

// The catalogue lists ".fr3" files only, spelt so.
QString WithTemplateExtension(QString file) {
    // Example: "Vendas.fr3" comes back unchanged. "Vendas.FR3" matches only without case, so it
    // loses its last four characters and becomes "Vendas.fr3". "Vendas" becomes "Vendas.fr3".
    if (file.endsWith(QLatin1String(kTemplateExtension), Qt::CaseSensitive)) return file;
    if (file.endsWith(QLatin1String(kTemplateExtension), Qt::CaseInsensitive)) file.chop(4);
    return file + QLatin1String(kTemplateExtension);
}

// A file name from a report's name: the characters file systems refuse
// left out.
QString FileNameFor(const QString& name) {
    QString file = name;
    // The pattern removes backslash, slash, colon, asterisk, question mark, double quote, angle
    // brackets and the bar. simplified() then trims the result and collapses runs of spaces, so
    // "Vendas: Jan/Fev" becomes "Vendas JanFev".
    file.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
    file = file.simplified();
    return file.isEmpty() ? Utf8("Novo relatório") : file;
}

// The chooser of a new report's item.
int ChooseItem(const std::vector<NewReportItem>& items, QWidget* parent) {
    // The dialog lives on the stack. Its rows are added in the same order as items, so the current
    // row indexes items directly.
    QDialog dialog(parent);
    dialog.setObjectName("DlgNovoRelatorio");
    dialog.setWindowTitle(Utf8("Novo relatório"));
    dialog.resize(460, 340);
    auto list = new QListWidget(&dialog);
    list->setObjectName("lstItems");
    list->setIconSize(QSize(32, 32));
    for (const NewReportItem& item : items) {
        auto row = new QListWidgetItem(MakeCatalogueIcon(kIconReport), item.title, list);
        row->setToolTip(item.file);
    }
    auto description = new QLabel(&dialog);
    description->setObjectName("lblDescription");
    description->setWordWrap(true);
    description->setMinimumHeight(48);
    description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The lambda holds items by reference, which is valid because the dialog never outlives this
    // function. A row of -1, when nothing is current, clears the description.
    QObject::connect(list, &QListWidget::currentRowChanged, description, [&items, description](int row) {
        description->setText(row >= 0 ? items[static_cast<size_t>(row)].description : QString());
    });
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Utf8("&Criar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Utf8("&Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    auto layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Utf8("Escolha o modelo do novo relatório:"), &dialog));
    layout->addWidget(list, 1);
    layout->addWidget(description);
    layout->addWidget(buttons);
    // Selecting row 0 after the connection fills in the description of the first entry. With an
    // empty list nothing can be selected, so even Create returns -1.
    list->setCurrentRow(0);
    // Returns the chosen row, or -1 when the dialog is cancelled or closed.
    return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

// Offers Yes, No and Cancel with Portuguese labels. Yes is the default button, so Enter saves. The
// beep draws attention before the modal box appears.
QMessageBox::StandardButton AskToSave(const QString& name, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, Utf8("Designer de relatórios"),
                    Utf8("O relatório \"%1\" foi alterado. Gravar as alterações?").arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Yes)->setText(Utf8("&Sim"));
    box.button(QMessageBox::No)->setText(Utf8("&Não"));
    box.button(QMessageBox::Cancel)->setText(Utf8("&Cancelar"));
    box.setDefaultButton(QMessageBox::Yes);
    QApplication::beep();
    // exec returns the standard button that was clicked, and Escape counts as Cancel.
    // ConfirmDiscard switches on this value.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

// Collects templates from the shipped folder and then from the person's own folder, and puts a
// blank entry in front of them. An empty folder path is skipped, so with both paths empty only the
// blank entry is returned.
std::vector<NewReportItem> NewReportItems(const QString& templatesFolder, const QString& ownTemplatesFolder) {
    // Keys are lower-cased file names and the second folder is read last. When "Vendas.fr3" exists
    // in both folders, the path from the own folder replaces the shipped one.
    std::map<QString, QString> files;  // by file name, ignoring case: the person's copy wins
    for (const QString& folder : {templatesFolder, ownTemplatesFolder}) {
        if (folder.isEmpty()) continue;
        const QDir dir(folder);
        // QDir name filters match without case by default. The endsWith test is what drops a file
        // such as "X.FR3", in line with the spelling the catalogue lists.
        for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name))
            if (info.fileName().endsWith(QLatin1String(kTemplateExtension)))
                files[info.fileName().toLower()] = info.absoluteFilePath();
    }
    std::vector<NewReportItem> items;
    for (const auto& [key, file] : files) {
        try {
            // Each template is loaded in full only to read its name and description. A load that
            // throws drops that file from the list without any message.
            const ReportTemplate model = LoadTemplateFile(file);
            // The title falls back to the file's base name when the template has no name, and the
            // description's lines are joined with newlines.
            items.push_back({model.options.name.isEmpty() ? QFileInfo(file).completeBaseName() : model.options.name,
                             model.options.description.join('\n'), file});
        } catch (const std::exception&) {
            // A damaged template is no start for a report.
        }
    }
    // Sorts by title with Brazilian Portuguese collation and without case, so accented titles fall
    // among their letters instead of after "z".
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(items.begin(), items.end(),
              [&](const NewReportItem& a, const NewReportItem& b) { return collator.compare(a.title, b.title) < 0; });
    // The blank entry always comes first and has an empty file. New reads an empty file as "start
    // from a cleared report".
    items.insert(items.begin(), {Utf8("Relatório vazio"),
                                 Utf8("Uma página A4 em retrato, com margens de 10 mm e sem bandas."), QString()});
    return items;
}

// ------------------------------------------------------------------ window

TReportDesigner::TReportDesigner(ReportComponent& report, ReportDesigner& designer, QWidget* parent)
    : QDialog(parent), report_(report), designer_(designer) {
    setObjectName("ReportDesigner");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // The first data set's user name is passed to the document as its default data set. It is
    // empty when the report has no data sets.
    const QString defaultDataSet = report.DataSets().empty() ? QString() : report.DataSets().front()->UserName();
    // The document is created first because the surface, the properties panel and every action use
    // it.
    document_ = new DesignerDocument(report.Template(), defaultDataSet, designer.defaultFont, this);
    QStringList dataSets;
    for (ReportDataSet* dataSet : report.DataSets()) dataSets << dataSet->UserName();

    // The surface is tab index 0 and the script page is tab index 1. Several methods test
    // currentIndex() == 1 to know the script is showing.
    surface = new DesignSurface(*document_, this);
    properties = new DesignerProperties(*document_, dataSets, this);
    tabs = new QTabWidget(this);
    tabs->setObjectName("tabDesigner");
    tabs->addTab(surface, Utf8("&Página"));
    tabs->addTab(CreateScriptPage(), MakeDesignerIcon(DesignerIcon::Script), Utf8("S&cript"));

    // Actions must exist before the menus and toolbars, which only add them. CreateToolBars also
    // needs surface for its zoom link.
    CreateActions();
    auto splitter = new QSplitter(this);
    splitter->addWidget(CreatePalette());
    splitter->addWidget(tabs);
    splitter->addWidget(properties);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    // Starting widths of the three panes. Only the middle pane stretches when the window is
    // resized.
    splitter->setSizes({210, 700, 300});

    // The layout is created before CreateMenus, which calls layout()->setMenuBar. CreateToolBars
    // appends its strip to this layout before the splitter is added, so the toolbars sit above the
    // work area.
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateMenus();
    CreateToolBars();
    layout->addWidget(splitter, 1);
    auto status = new QStatusBar(this);
    lblStatus = new QLabel(status);
    lblStatus->setObjectName("lblStatus");
    status->addWidget(lblStatus, 1);
    layout->addWidget(status);

    // These defaults fill the public hooks. Any of them can be replaced with another function, and
    // the file commands only call the hooks.
    ChooseSaveFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, Utf8("Salvar o relatório como"), suggested,
                                            Utf8("Relatórios (*.fr3)"));
    };
    ChooseOpenFile = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, Utf8("Abrir relatório"), folder, Utf8("Relatórios (*.fr3)"));
    };
    ChooseNewItem = [this](const std::vector<NewReportItem>& items) { return ChooseItem(items, this); };
    AskSaveChanges = [this](const QString& name) { return AskToSave(name, this); };
    // The preview gets no designer, so it cannot open another designer from inside this one.
    ShowPreview = [](ReportComponent& component, QWidget* owner) { ShowReportPreview(component, nullptr, owner); };

    // Every document change resyncs the script editor, the events tree and the actions.
    // RefreshScript and RefreshEvents return early when their content is unchanged.
    connect(document_, &DesignerDocument::changed, this, [this] {
        RefreshScript();
        RefreshEvents();
        UpdateState();
    });
    connect(document_, &DesignerDocument::selectionChanged, this, [this] { UpdateState(); });
    // The title's asterisk follows the undo stack's clean state, including after undoing back to
    // the saved point.
    connect(&document_->UndoStack(), &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });
    connect(surface, &DesignSurface::editRequested, this, [this] { properties->EditText(); });
    connect(properties, &DesignerProperties::eventEditRequested, this,
            GuardedSlot(this, [this](const QString& function, const QString& owner) { EditEvent(function, owner); }));

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is at most 1240 × 900 and 40 px smaller than the free screen area. For
        // example, a 1366 × 728 area gives 1240 × 688, centred on that area.
        resize(std::min(1240, area.width() - 40), std::min(900, area.height() - 40));
        move(area.center() - rect().center());
    }
    // Opened records the state that closing without saving goes back to, and resets the document.
    Opened();
}

TReportDesigner::~TReportDesigner() {
    // The zoom box loses the focus and the document's undo stack is cleared
    // while Qt's base destructor runs.
    UnhookChildrenFrom(this);
    // Without this disconnection, clearing the undo stack during the base destructor would emit
    // cleanChanged and call UpdateTitle on a half-destroyed window.
    disconnect(&document_->UndoStack(), nullptr, this, nullptr);
}

void TReportDesigner::CreateActions() {
    QStyle* style = this->style();
    // make sets the object name and, when there is a shortcut, a tooltip of the caption without
    // '&' plus the shortcut's native text, such as "Salvar (Ctrl+S)". Adding each action to the
    // dialog makes its shortcut work anywhere in the window.
    const auto make = [this](const char* name, const QString& text, const QIcon& icon = {},
                             const QKeySequence& key = {}) {
        auto action = new QAction(icon, text, this);
        action->setObjectName(name);
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setToolTip(QStringLiteral("%1 (%2)").arg(QString(text).remove('&'), key.toString(QKeySequence::NativeText)));
        }
        addAction(action);
        return action;
    };
    actNew = make("actNew", Utf8("&Novo..."), style->standardIcon(QStyle::SP_FileIcon), QKeySequence::New);
    actOpen = make("actOpen", Utf8("&Abrir..."), style->standardIcon(QStyle::SP_DialogOpenButton), QKeySequence::Open);
    actSave = make("actSave", Utf8("&Salvar"), style->standardIcon(QStyle::SP_DialogSaveButton), QKeySequence::Save);
    actSaveAs = make("actSaveAs", Utf8("Salvar &como..."));
    actPreview = make("actPreview", Utf8("&Visualizar"), MakeCatalogueIcon(kIconReport), QKeySequence(Qt::Key_F5));
    actClose = make("actClose", Utf8("Sai&r"), style->standardIcon(QStyle::SP_DialogCloseButton));
    // Undo and redo come from the stack, so their text and enabled state follow it. They are added
    // to the dialog by hand because make is not used for them.
    actUndo = document_->UndoStack().createUndoAction(this, Utf8("&Desfazer"));
    actUndo->setObjectName("actUndo");
    actUndo->setShortcut(QKeySequence::Undo);
    actUndo->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
    actRedo = document_->UndoStack().createRedoAction(this, Utf8("&Refazer"));
    actRedo->setObjectName("actRedo");
    // Ctrl+Y is accepted for redo alongside the platform's own redo key.
    actRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    actRedo->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
    addAction(actUndo);
    addAction(actRedo);
    actCut = make("actCut", Utf8("Recor&tar"), {}, QKeySequence::Cut);
    actCopy = make("actCopy", Utf8("&Copiar"), {}, QKeySequence::Copy);
    actPaste = make("actPaste", Utf8("C&olar"), {}, QKeySequence::Paste);
    actDelete = make("actDelete", Utf8("&Excluir"), style->standardIcon(QStyle::SP_TrashIcon), QKeySequence::Delete);
    actSelectAll = make("actSelectAll", Utf8("Selecionar &tudo"), {}, QKeySequence::SelectAll);
    actCheckScript = make("actCheckScript", Utf8("&Verificar o script"), MakeDesignerIcon(DesignerIcon::Script),
                          QKeySequence(Qt::CTRL | Qt::Key_F9));
    actInsertText = make("actInsertText", Utf8("&Texto"), MakeDesignerIcon(DesignerIcon::Text));
    actInsertLine = make("actInsertLine", Utf8("&Linha"), MakeDesignerIcon(DesignerIcon::Line));
    actInsertRectangle = make("actInsertRectangle", Utf8("&Retângulo"), MakeDesignerIcon(DesignerIcon::Rectangle));
    actInsertPicture = make("actInsertPicture", Utf8("&Imagem"), MakeDesignerIcon(DesignerIcon::Picture));
    actBandUp = make("actBandUp", Utf8("Mover a banda para &cima"), style->standardIcon(QStyle::SP_ArrowUp));
    actBandDown = make("actBandDown", Utf8("Mover a banda para &baixo"), style->standardIcon(QStyle::SP_ArrowDown));
    actRemoveBand = make("actRemoveBand", Utf8("E&xcluir a banda"));
    // One insert action per band type, in this order. Both the Insert › Banda menu and the toolbar
    // popup list them in this same order.
    for (BandType type : {BandType::ReportTitle, BandType::PageHeader, BandType::ColumnHeader, BandType::GroupHeader,
                          BandType::MasterData, BandType::Child, BandType::GroupFooter, BandType::ReportSummary,
                          BandType::PageFooter}) {
        QAction* action = make(qPrintable("actBand" + BandTypeName(type)), BandCaption(type),
                               MakeDesignerIcon(DesignerIcon::Band));
        connect(action, &QAction::triggered, this, GuardedSlot(this, [this, type] { document_->InsertBand(type); }));
        bandActions.push_back(action);
    }
    const struct {
        AlignMode mode;
        const char* name;
        const char* caption;
        DesignerIcon icon;
    } aligns[] = {
        {AlignMode::Lefts, "actAlignLefts", "Alinhar à &esquerda", DesignerIcon::AlignLefts},
        {AlignMode::Rights, "actAlignRights", "Alinhar à &direita", DesignerIcon::AlignRights},
        {AlignMode::Tops, "actAlignTops", "Alinhar pelo &topo", DesignerIcon::AlignTops},
        {AlignMode::Bottoms, "actAlignBottoms", "Alinhar pela &base", DesignerIcon::AlignBottoms},
        {AlignMode::HorizontalCentres, "actAlignHCentres", "Centralizar &horizontalmente", DesignerIcon::AlignHorizontalCentres},
        {AlignMode::VerticalCentres, "actAlignVCentres", "Centralizar &verticalmente", DesignerIcon::AlignVerticalCentres},
        {AlignMode::SameWidth, "actSameWidth", "Mesma &largura", DesignerIcon::SameWidth},
        {AlignMode::SameHeight, "actSameHeight", "Mesma &altura", DesignerIcon::SameHeight},
    };
    // Each action captures its mode by value. UpdateState enables them only when two or more
    // objects are selected.
    for (const auto& align : aligns) {
        QAction* action = make(align.name, Utf8(align.caption), MakeDesignerIcon(align.icon));
        const AlignMode mode = align.mode;
        connect(action, &QAction::triggered, this, GuardedSlot(this, [this, mode] { document_->Align(mode); }));
        alignActions.push_back(action);
    }
    actBold = make("actBold", Utf8("&Negrito"), {}, QKeySequence::Bold);
    actItalic = make("actItalic", Utf8("&Itálico"), {}, QKeySequence::Italic);
    actUnderline = make("actUnderline", Utf8("&Sublinhado"), {}, QKeySequence::Underline);
    // The text-only toolbar buttons show these letters, styled later in CreateToolBars.
    actBold->setIconText(Utf8("N"));
    actItalic->setIconText(Utf8("I"));
    actUnderline->setIconText(Utf8("S"));
    actAlignLeft = make("actAlignLeft", Utf8("Texto à esquerda"), MakeDesignerIcon(DesignerIcon::TextLeft));
    actAlignCenter = make("actAlignCenter", Utf8("Texto centralizado"), MakeDesignerIcon(DesignerIcon::TextCenter));
    actAlignRight = make("actAlignRight", Utf8("Texto à direita"), MakeDesignerIcon(DesignerIcon::TextRight));
    actFontColour = make("actFontColour", Utf8("Cor da fonte"), MakeDesignerIcon(DesignerIcon::FontColour));
    // These actions are checkable so that triggered carries the new state, which the flag lambda
    // uses. The three text alignments go into an exclusive group, so at most one of them is
    // checked.
    for (QAction* action : {actBold, actItalic, actUnderline, actAlignLeft, actAlignCenter, actAlignRight})
        action->setCheckable(true);
    auto textAlign = new QActionGroup(this);
    for (QAction* action : {actAlignLeft, actAlignCenter, actAlignRight}) textAlign->addAction(action);

    connect(actNew, &QAction::triggered, this, GuardedSlot(this, [this] { New(); }));
    connect(actOpen, &QAction::triggered, this, GuardedSlot(this, [this] { Open(); }));
    connect(actSave, &QAction::triggered, this, GuardedSlot(this, [this] { Save(); }));
    connect(actSaveAs, &QAction::triggered, this, GuardedSlot(this, [this] { SaveAs(); }));
    connect(actPreview, &QAction::triggered, this, GuardedSlot(this, [this] { Preview(); }));
    // Sair goes through reject, the same path as closing the window, so the save prompt and the
    // revert apply to it as well.
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
    // Cut is a copy through the Copy action followed by deleting the selection.
    connect(actCut, &QAction::triggered, this, GuardedSlot(this, [this] {
                actCopy->trigger();
                document_->DeleteSelection();
            }));
    connect(actCopy, &QAction::triggered, this, GuardedSlot(this, [this] {
                // The selection is stored only under the designer's private format. An empty
                // serialisation leaves the clipboard untouched; otherwise the clipboard takes
                // ownership of the QMimeData.
                const QByteArray data = document_->CopySelection();
                if (data.isEmpty()) return;
                auto mime = new QMimeData;
                mime->setData(DesignerDocument::ClipboardFormat(), data);
                QGuiApplication::clipboard()->setMimeData(mime);
            }));
    connect(actPaste, &QAction::triggered, this, GuardedSlot(this, [this] {
                // Asks for the designer's format only. When the clipboard holds something else,
                // Paste receives an empty array.
                if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData())
                    document_->Paste(mime->data(DesignerDocument::ClipboardFormat()));
            }));
    connect(actDelete, &QAction::triggered, this, GuardedSlot(this, [this] { document_->DeleteSelection(); }));
    connect(actSelectAll, &QAction::triggered, this, GuardedSlot(this, [this] { document_->SelectAll(); }));
    // The success message appears only when CheckScript finds nothing, because CheckScript has
    // already shown its own warning otherwise.
    connect(actCheckScript, &QAction::triggered, this, GuardedSlot(this, [this] {
                if (CheckScript()) ShowInformation("Nenhum erro de sintaxe no script nem nas expressões.");
            }));
    // Placing happens on the surface, so the page tab is brought forward first. The status line
    // then tells how to finish or cancel the placement.
    const auto place = [this](QAction* action, ObjectType type) {
        connect(action, &QAction::triggered, this, GuardedSlot(this, [this, type] {
                    tabs->setCurrentWidget(surface);
                    surface->StartPlacing(type);
                    lblStatus->setText(Utf8("Clique na banda onde o objeto deve ficar (Enter: no início da banda; Esc cancela)."));
                }));
    };
    place(actInsertText, ObjectType::Text);
    place(actInsertLine, ObjectType::Line);
    place(actInsertRectangle, ObjectType::Rectangle);
    place(actInsertPicture, ObjectType::Picture);
    connect(actBandUp, &QAction::triggered, this,
            GuardedSlot(this, [this] { document_->MoveBand(document_->Selection().band, -1); }));
    connect(actBandDown, &QAction::triggered, this,
            GuardedSlot(this, [this] { document_->MoveBand(document_->Selection().band, 1); }));
    connect(actRemoveBand, &QAction::triggered, this, GuardedSlot(this, [this] {
                const Band* band = document_->SelectedBand();
                if (!band) return;
                // A band with no objects is removed without asking. Otherwise the prompt names the
                // band and counts its objects.
                if (!band->objects.empty() &&
                    !AskConfirmationFmt("Excluir a banda %s e os seus %d objetos?", false, band->name.toStdString(),
                                        static_cast<int>(band->objects.size())))
                    return;
                document_->RemoveBand(document_->Selection().band);
            }));
    // A pointer to a bool member lets one lambda serve bold, italic and underline. on is the
    // action's checked state after the click.
    const auto flag = [this](QAction* action, bool ReportFont::*field, const char* caption) {
        connect(action, &QAction::triggered, this, GuardedSlot(this, [this, field, caption](bool on) {
                    ChangeTexts(Utf8(caption), [&](ReportObject& o) { o.font.*field = on; });
                }));
    };
    flag(actBold, &ReportFont::bold, "Negrito");
    flag(actItalic, &ReportFont::italic, "Itálico");
    flag(actUnderline, &ReportFont::underline, "Sublinhado");
    const auto align = [this](QAction* action, HAlign value) {
        connect(action, &QAction::triggered, this, GuardedSlot(this, [this, value] {
                    ChangeTexts(Utf8("Alinhamento"), [&](ReportObject& o) { o.hAlign = value; });
                }));
    };
    align(actAlignLeft, HAlign::Left);
    align(actAlignCenter, HAlign::Center);
    align(actAlignRight, HAlign::Right);
    connect(actFontColour, &QAction::triggered, this, GuardedSlot(this, [this] {
                // The colour dialog starts from the primary object's font colour. Cancelling
                // yields an invalid colour and changes nothing, and only text objects receive a
                // chosen colour.
                const ReportObject* object = document_->PrimaryObject();
                if (!object) return;
                const QColor colour = properties->ChooseColour(object->font.color, Utf8("Cor da fonte"));
                if (colour.isValid()) ChangeTexts(Utf8("Cor da fonte"), [&](ReportObject& o) { o.font.color = colour; });
            }));
}

// The menus reuse the same action objects, so their enabled and checked states match the toolbars.
void TReportDesigner::CreateMenus() {
    auto bar = new QMenuBar(this);
    bar->setObjectName("MenuBar");
    QMenu* file = bar->addMenu(Utf8("&Arquivo"));
    file->addActions({actNew, actOpen, actSave, actSaveAs});
    file->addSeparator();
    file->addAction(actPreview);
    file->addSeparator();
    file->addAction(actClose);
    QMenu* edit = bar->addMenu(Utf8("&Editar"));
    edit->addActions({actUndo, actRedo});
    edit->addSeparator();
    edit->addActions({actCut, actCopy, actPaste, actDelete, actSelectAll});
    edit->addSeparator();
    edit->addAction(actCheckScript);
    QMenu* insert = bar->addMenu(Utf8("&Inserir"));
    QMenu* bands = insert->addMenu(MakeDesignerIcon(DesignerIcon::Band), Utf8("&Banda"));
    bands->setObjectName("mnuInsertBand");
    for (QAction* action : bandActions) bands->addAction(action);
    insert->addSeparator();
    insert->addActions({actInsertText, actInsertLine, actInsertRectangle, actInsertPicture});
    QMenu* band = bar->addMenu(Utf8("&Banda"));
    band->addActions({actBandUp, actBandDown, actRemoveBand});
    QMenu* objects = bar->addMenu(Utf8("&Objetos"));
    for (QAction* action : alignActions) objects->addAction(action);
    objects->addSeparator();
    objects->addActions({actBold, actItalic, actUnderline, actFontColour});
    // setMenuBar on the dialog's layout places the bar above the toolbars and the splitter.
    layout()->setMenuBar(bar);
}

void TReportDesigner::CreateToolBars() {
    // Both toolbars are stacked in one container, which is added to the main layout as a single
    // row.
    auto top = new QWidget(this);
    auto rows = new QVBoxLayout(top);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto main = new QToolBar(top);
    main->setObjectName("tbrMain");
    main->setIconSize(QSize(18, 18));
    main->addActions({actNew, actOpen, actSave});
    main->addSeparator();
    main->addAction(actPreview);
    main->addSeparator();
    main->addActions({actUndo, actRedo});
    main->addSeparator();
    auto bandButton = new QToolButton(main);
    bandButton->setObjectName("btnInsertBand");
    bandButton->setIcon(MakeDesignerIcon(DesignerIcon::Band));
    bandButton->setToolTip(Utf8("Inserir banda"));
    bandButton->setPopupMode(QToolButton::InstantPopup);
    auto bandMenu = new QMenu(bandButton);
    for (QAction* action : bandActions) bandMenu->addAction(action);
    bandButton->setMenu(bandMenu);
    main->addWidget(bandButton);
    main->addActions({actBandUp, actBandDown});
    main->addSeparator();
    main->addActions({actInsertText, actInsertLine, actInsertRectangle, actInsertPicture});
    main->addSeparator();
    for (QAction* action : alignActions) main->addAction(action);
    main->addSeparator();
    // Each entry's data is the zoom factor, for example 1.25 for "125%". Index 2 is 100%.
    cmbZoom = new QComboBox(main);
    cmbZoom->setObjectName("cmbZoom");
    for (int percent : {50, 75, 100, 125, 150, 200, 300}) cmbZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    cmbZoom->setCurrentIndex(2);
    cmbZoom->setEditable(true);
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    cmbZoom->setToolTip(Utf8("Zoom (Ctrl+roda do mouse)"));
    main->addWidget(cmbZoom);
    // "125%" loses its '%' sign and gives a zoom of 1.25. Text that is not a number, or is zero or
    // less, is ignored and the box keeps what was typed.
    const auto zoom = [this] {
        QString text = cmbZoom->currentText();
        text.remove('%');
        bool ok = false;
        const double percent = text.trimmed().toDouble(&ok);
        if (ok && percent > 0) surface->SetZoom(percent / 100);
    };
    // The zoom applies both when an entry is picked from the list and when typed text is confirmed
    // with Enter.
    connect(cmbZoom, &QComboBox::activated, this, zoom);
    connect(cmbZoom->lineEdit(), &QLineEdit::returnPressed, this, zoom);
    // The surface reports its own zoom changes, such as Ctrl+wheel. An exact factor selects its
    // list entry; any other factor shows its rounded percentage, so 1.1 shows "110%".
    connect(surface, &DesignSurface::zoomChanged, this, [this](double zoom) {
        const int index = cmbZoom->findData(zoom);
        if (index >= 0) {
            cmbZoom->setCurrentIndex(index);
        } else {
            cmbZoom->setEditText(QStringLiteral("%1%").arg(qRound(zoom * 100)));
        }
    });
    rows->addWidget(main);

    textBar_ = new QToolBar(top);
    textBar_->setObjectName("tbrText");
    textBar_->setIconSize(QSize(18, 18));
    cmbFontName = new QFontComboBox(textBar_);
    cmbFontName->setObjectName("cmbFontName");
    cmbFontName->setToolTip(Utf8("Fonte"));
    textBar_->addWidget(cmbFontName);
    cmbFontSize = new QComboBox(textBar_);
    cmbFontSize->setObjectName("cmbFontSize");
    cmbFontSize->setEditable(true);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setToolTip(Utf8("Tamanho da fonte"));
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36}) cmbFontSize->addItem(QString::number(size));
    cmbFontSize->setMinimumContentsLength(4);
    textBar_->addWidget(cmbFontSize);
    textBar_->addActions({actBold, actItalic, actUnderline});
    for (QAction* action : {actBold, actItalic, actUnderline}) {
        if (auto button = qobject_cast<QToolButton*>(textBar_->widgetForAction(action))) {
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            QFont font = button->font();
            font.setBold(action == actBold);
            font.setItalic(action == actItalic);
            font.setUnderline(action == actUnderline);
            button->setFont(font);
        }
    }
    textBar_->addSeparator();
    textBar_->addActions({actAlignLeft, actAlignCenter, actAlignRight, actFontColour});
    rows->addWidget(textBar_);

    // The chosen family goes to the text objects that ChangeObjects visits.
    connect(cmbFontName, &QFontComboBox::activated, this, GuardedSlot(this, [this] {
                const QString family = cmbFontName->currentFont().family();
                ChangeTexts(Utf8("Fonte"), [&](ReportObject& o) { o.font.name = family; });
            }));
    // The size is read in the current locale first, so "10,5" works in a Brazilian locale, and
    // then in the C form, "10.5". A rejected value, or one outside 0 to 500 points, puts back the
    // shown size through RefreshTextTools.
    const auto size = [this] {
        const QString text = cmbFontSize->currentText().trimmed();
        bool ok = false;
        double points = QLocale().toDouble(text, &ok);
        if (!ok) points = text.toDouble(&ok);
        if (!ok || points <= 0 || points > 500) {
            RefreshTextTools();
            return;
        }
        ChangeTexts(Utf8("Tamanho da fonte"), [&](ReportObject& o) { o.font.size = points; });
    };
    connect(cmbFontSize, &QComboBox::activated, this, GuardedSlot(this, size));
    connect(cmbFontSize->lineEdit(), &QLineEdit::returnPressed, this, GuardedSlot(this, size));
    // layout() is the QVBoxLayout made in the constructor, which is why the cast is needed. This
    // adds the toolbar strip to it.
    static_cast<QBoxLayout*>(layout())->addWidget(top);
}

QWidget* TReportDesigner::CreateScriptPage() {
    // The editor sits on the left and the events tree on the right, sharing the width 3 to 2.
    auto page = new QSplitter(Qt::Horizontal, this);
    page->setObjectName("ScriptPage");
    mmoScript = new QPlainTextEdit(page);
    mmoScript->setObjectName("mmoScript");
    mmoScript->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mmoScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab advances the width of four spaces of the fixed-width font.
    mmoScript->setTabStopDistance(4 * mmoScript->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // Undo and redo of the script are the designer's, so they mix rightly
    // with the other changes.
    mmoScript->setUndoRedoEnabled(false);
    // The filter sends the editor's undo and redo keys to the document's stack; see eventFilter.
    mmoScript->installEventFilter(this);
    // Typed text goes to the document as the new script. RefreshScript sets syncingScript_ while
    // it reloads the editor, so a reload is not sent back as a new change.
    connect(mmoScript, &QPlainTextEdit::textChanged, this, GuardedSlot(this, [this] {
                if (!syncingScript_) document_->SetScript(mmoScript->toPlainText());
            }));
    // Line and column are 1-based and shown only while the script tab is current.
    connect(mmoScript, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (tabs->currentIndex() != 1) return;
        const QTextCursor cursor = mmoScript->textCursor();
        lblStatus->setText(Utf8("Linha %1, coluna %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
    });

    trvEvents = new QTreeWidget(page);
    trvEvents->setObjectName("trvEvents");
    trvEvents->setHeaderLabels({Utf8("Banda ou objeto"), Utf8("Antes de imprimir")});
    trvEvents->setToolTip(Utf8("Clique duas vezes para editar a função do evento no script"));
    trvEvents->header()->setStretchLastSection(true);
    trvEvents->header()->resizeSection(0, 190);
    // Column 1 holds the event's function, which may be empty, and column 0 holds the owner's
    // name.
    connect(trvEvents, &QTreeWidget::itemDoubleClicked, this, GuardedSlot(this, [this](QTreeWidgetItem* item, int) {
                EditEvent(item->text(1), item->text(0));
            }));
    page->addWidget(mmoScript);
    page->addWidget(trvEvents);
    page->setStretchFactor(0, 3);
    page->setStretchFactor(1, 2);
    return page;
}

QWidget* TReportDesigner::CreatePalette() {
    auto palette = new QTabWidget(this);
    palette->setObjectName("tabPalette");
    trvFields = MakeFieldTree(report_, palette);
    trvVariables = MakeVariableTree(report_, palette);
    auto variables = new QWidget(palette);
    auto layout = new QVBoxLayout(variables);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(trvVariables, 1);
    lblHelp = new QLabel(variables);
    lblHelp->setObjectName("lblHelp");
    lblHelp->setWordWrap(true);
    lblHelp->setTextFormat(Qt::RichText);
    lblHelp->setMinimumHeight(70);
    lblHelp->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblHelp->setMargin(4);
    // The panel's width is the person's choice, not the longest declaration's.
    lblHelp->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(lblHelp);
    palette->addTab(trvFields, Utf8("&Dados"));
    palette->addTab(variables, Utf8("&Variáveis"));
    connect(trvVariables, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A function's declaration in bold, free to break after its
        // parenthesis in a narrow panel; its description below.
        const QStringList lines = ExpressionTree::Help(item).split('\n');
        // The first help line is the declaration. For "Soma(x)\nAdds values" the label shows
        // "<b>Soma(&#8203;x)</b><br>Adds values", and the zero-width space lets the line break
        // after the parenthesis. Help with a single line is only escaped.
        QString html = lines.first().toHtmlEscaped();
        if (lines.size() > 1)
            html = QStringLiteral("<b>%1</b><br>%2").arg(html.replace('(', QStringLiteral("(&#8203;")),
                                                        lines.mid(1).join(' ').toHtmlEscaped());
        lblHelp->setText(html);
    });
    // Activating an expression in either tree inserts it through InsertExpression.
    for (ExpressionTree* tree : {trvFields, trvVariables})
        connect(tree, &ExpressionTree::expressionActivated, this,
                GuardedSlot(this, [this](const QString& expression) { InsertExpression(expression); }));
    return palette;
}

// ------------------------------------------------------------------ state

QString TReportDesigner::ReportTitle() const {
    // The title prefers the stored report name, then the file's base name, then the default
    // new-report name.
    if (!report_.StoredName().isEmpty()) return report_.StoredName();
    if (!report_.FileName().isEmpty()) return QFileInfo(report_.FileName()).completeBaseName();
    return Utf8("Novo relatório");
}

void TReportDesigner::UpdateTitle() {
    // The asterisk marks unsaved changes.
    setWindowTitle(Utf8("Designer de relatórios - %1%2").arg(ReportTitle(), document_->Modified() ? "*" : ""));
}

// Recomputed after every document change and every selection change.
void TReportDesigner::UpdateState() {
    const DesignSelection& selection = document_->Selection();
    const bool objects = !selection.objects.empty();
    actNew->setEnabled(!designer_.forbidCreate);
    actOpen->setEnabled(!designer_.forbidLoad);
    actCut->setEnabled(objects);
    actCopy->setEnabled(objects);
    actDelete->setEnabled(objects);
    // Paste needs a current band to receive the objects.
    actPaste->setEnabled(document_->CurrentBand() >= 0);
    const bool several = selection.objects.size() > 1;
    for (QAction* action : alignActions) action->setEnabled(several);
    // Band commands apply only when a band, and no object, is selected.
    const bool band = !objects && selection.band >= 0;
    const int bands = static_cast<int>(document_->Template().bands.size());
    actBandUp->setEnabled(band && selection.band > 0);
    // Example: with 4 bands, a selection at index 3 disables moving down, and a selection at index
    // 0 disables moving up.
    actBandDown->setEnabled(band && selection.band < bands - 1);
    actRemoveBand->setEnabled(band);
    for (QAction* action : {actInsertText, actInsertLine, actInsertRectangle, actInsertPicture})
        action->setEnabled(bands > 0);
    RefreshTextTools();
    ShowStatus();
    UpdateTitle();
}

void TReportDesigner::RefreshTextTools() {
    const ReportObject* text = nullptr;
    // The first text object in the selection drives the text bar. Objects of other types are
    // ignored.
    for (const ReportObject* object : document_->SelectedObjects())
        if (object->type == ObjectType::Text) {
            text = object;
            break;
        }
    textBar_->setEnabled(text != nullptr);
    for (QAction* action : {actBold, actItalic, actUnderline, actAlignLeft, actAlignCenter, actAlignRight, actFontColour})
        action->setEnabled(text != nullptr);
    // With no text selected, the font new texts get.
    const ReportFont& font = text ? text->font : designer_.defaultFont;
    // Blocking the signals keeps this refresh of the boxes from being seen as edits by the person.
    const QSignalBlocker blockName(cmbFontName), blockSize(cmbFontSize);
    cmbFontName->setCurrentFont(QFont(font.name));
    // The report's font by its own name, also where another one stands in
    // for it on this machine.
    cmbFontName->setEditText(font.name);
    // The size is shown in the current locale, for example "10,5".
    cmbFontSize->setEditText(QLocale().toString(font.size));
    // With no text object selected, the toggles stay unchecked even when the default font is bold.
    actBold->setChecked(text && font.bold);
    actItalic->setChecked(text && font.italic);
    actUnderline->setChecked(text && font.underline);
    actAlignLeft->setChecked(text && text->hAlign == HAlign::Left);
    actAlignCenter->setChecked(text && text->hAlign == HAlign::Center);
    actAlignRight->setChecked(text && text->hAlign == HAlign::Right);
}

void TReportDesigner::ShowStatus() {
    // Millimetres with one decimal in the current locale.
    const auto mm = [](double value) { return QLocale().toString(value, 'f', 1); };
    if (const ReportObject* object = document_->PrimaryObject()) {
        const QRectF& r = object->bounds;
        // In a Brazilian locale this gives, for example, "Texto1: esquerda 10,0 mm, topo 5,5 mm,
        // 40,0 × 6,0 mm".
        QString text = Utf8("%1: esquerda %2 mm, topo %3 mm, %4 × %5 mm")
                           .arg(object->name, mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
        const size_t count = document_->Selection().objects.size();
        if (count > 1) text += Utf8(" (%1 objetos selecionados)").arg(count);
        lblStatus->setText(text);
    } else if (const Band* band = document_->SelectedBand()) {
        // A band shows its caption, name, height and number of objects. With nothing selected, the
        // page's paper and size are shown instead.
        lblStatus->setText(Utf8("%1 %2: altura %3 mm, %4 objetos")
                               .arg(BandCaption(band->type), band->name, mm(band->height))
                               .arg(band->objects.size()));
    } else {
        const PageSettings& page = document_->Template().page;
        lblStatus->setText(Utf8("Página %1 %2 × %3 mm").arg(page.paper, mm(page.width), mm(page.height)));
    }
}

void TReportDesigner::RefreshScript() {
    const QString& script = document_->Template().script;
    // Returning when the text is equal keeps the cursor and the scroll position while the person
    // types.
    if (mmoScript->toPlainText() == script) return;
    syncingScript_ = true;
    const int position = mmoScript->textCursor().position();
    mmoScript->setPlainText(script);
    QTextCursor cursor = mmoScript->textCursor();
    // The old cursor position is clamped to the new length, so position 120 in a script cut down
    // to 80 characters lands at 80.
    cursor.setPosition(std::min(position, static_cast<int>(script.size())));
    mmoScript->setTextCursor(cursor);
    syncingScript_ = false;
}

void TReportDesigner::RefreshEvents() {
    const ReportTemplate& model = document_->Template();
    QStringList rows;
    for (const Band& band : model.bands) {
        // A fingerprint of every band and object name with its function, used only to detect
        // whether the tree needs rebuilding.
        rows << band.name + '\t' + band.onBeforePrint;
        for (const ReportObject& object : band.objects) rows << "  " + object.name + '\t' + object.onBeforePrint;
    }
    // The fingerprint is kept as a dynamic property on the tree. An identical fingerprint skips
    // the rebuild, which keeps selection, expansion and scroll.
    if (trvEvents->property("rows").toStringList() == rows) return;
    trvEvents->setProperty("rows", rows);
    trvEvents->clear();
    for (const Band& band : model.bands) {
        // Bands are top-level items and objects are their children, holding plain names, so a
        // double click passes the bare name as the owner.
        auto item = new QTreeWidgetItem(trvEvents, {band.name, band.onBeforePrint});
        for (const ReportObject& object : band.objects) new QTreeWidgetItem(item, {object.name, object.onBeforePrint});
        item->setExpanded(true);
    }
    // Those that have an event stand out.
    for (QTreeWidgetItemIterator it(trvEvents); *it; ++it) {
        // Only rows that have a function get the bold font, in both columns.
        if ((*it)->text(1).isEmpty()) continue;
        QFont bold = (*it)->font(0);
        bold.setBold(true);
        (*it)->setFont(0, bold);
        (*it)->setFont(1, bold);
    }
}

void TReportDesigner::ChangeTexts(const QString& caption, const std::function<void(ReportObject&)>& change) {
    // Whatever ChangeObjects visits is filtered here so that only text objects receive the change.
    document_->ChangeObjects(caption, [&](ReportObject& object) {
        if (object.type == ObjectType::Text) change(object);
    });
}

void TReportDesigner::InsertExpression(const QString& expression) {
    // On the script tab the expression goes in raw at the cursor. Otherwise it is appended in
    // brackets to the text objects, so "Cliente" adds "[Cliente]".
    if (tabs->currentIndex() == 1) {
        mmoScript->insertPlainText(expression);
        mmoScript->setFocus();
        return;
    }
    ChangeTexts(Utf8("Texto"), [&](ReportObject& object) { object.text += '[' + expression + ']'; });
}

// ------------------------------------------------------------------ script

void TReportDesigner::GoToScriptLine(int line) {
    tabs->setCurrentIndex(1);
    // The 1-based line is clamped: 0 gives the first line, and 999 in a 20-line script gives the
    // 20th.
    QTextBlock block = mmoScript->document()->findBlockByNumber(std::clamp(line - 1, 0, mmoScript->document()->blockCount() - 1));
    QTextCursor cursor(block);
    // Selects the whole line, so the reported line stands out.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    mmoScript->setTextCursor(cursor);
    mmoScript->setFocus();
}

bool TReportDesigner::CheckScript() {
    // Pending property edits are committed first, so a value still being typed is included in the
    // check.
    properties->CommitPendingEdits();
    const std::optional<SyntaxProblem> problem = CheckSyntax(document_->Template());
    if (!problem) return true;
    // A line of 0 or less carries no position, so only the warning is shown.
    if (problem->line > 0) GoToScriptLine(problem->line);
    ShowWarning(problem->message.toStdString());
    return false;
}

void TReportDesigner::EditEvent(QString function, const QString& owner) {
    function = function.trimmed();
    // An empty function name becomes the owner plus "Antes", so owner "MasterData1" gives
    // "MasterData1Antes".
    if (function.isEmpty()) function = owner.trimmed() + QStringLiteral("Antes");
    // A name the document rejects raises Error before anything changes.
    if (!DesignerDocument::ValidName(function))
        throw Error(Format("\"%s\" não serve como nome de função.", function.toStdString()));
    // Matches "function Name (" with the name escaped and preceded by a word boundary, so a longer
    // function that ends in the same letters does not match.
    const QRegularExpression declared(QStringLiteral("\\bfunction\\s+%1\\s*\\(").arg(QRegularExpression::escape(function)));
    document_->Edit(Utf8("Evento"), [&](ReportTemplate& model, DesignSelection&) {
        // A band with that name takes the function. Otherwise every object whose name equals the
        // owner, ignoring case, takes it.
        if (Band* band = model.FindBand(owner)) {
            band->onBeforePrint = function;
        } else {
            for (Band& band : model.bands)
                for (ReportObject& object : band.objects)
                    if (object.name.compare(owner, Qt::CaseInsensitive) == 0) object.onBeforePrint = function;
        }
        // A missing function is appended after a blank line. Script "x" becomes "x\n\nfunction
        // F(sender) {\n    \n}\n".
        if (!declared.match(model.script).hasMatch()) {
            if (!model.script.isEmpty() && !model.script.endsWith('\n')) model.script += '\n';
            if (!model.script.isEmpty()) model.script += '\n';
            model.script += QStringLiteral("function %1(sender) {\n    \n}\n").arg(function);
        }
    });
    // The cursor in the function's body.
    const QRegularExpressionMatch match = declared.match(mmoScript->toPlainText());
    tabs->setCurrentIndex(1);
    if (match.hasMatch()) {
        QTextCursor cursor = mmoScript->textCursor();
        cursor.setPosition(static_cast<int>(match.capturedEnd()));
        // Moving to the end of the next line puts the cursor after the four spaces of the stub's
        // body.
        cursor.movePosition(QTextCursor::NextBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        mmoScript->setTextCursor(cursor);
    }
    mmoScript->setFocus();
}

bool TReportDesigner::eventFilter(QObject* watched, QEvent* event) {
    // Accepting ShortcutOverride and returning true keeps the window's undo and redo shortcuts
    // from also firing. The actual step happens on KeyPress only, so it happens once per key.
    if (watched == mmoScript && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo) ||
                          key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
        if (undo || redo) {
            if (event->type() == QEvent::KeyPress) {
                if (undo) {
                    document_->UndoStack().undo();
                } else {
                    document_->UndoStack().redo();
                }
            }
            event->accept();
            return true;
        }
    }
    // All other events, and all other watched objects, take the normal path.
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ files

void TReportDesigner::Opened() {
    // The snapshot that RevertToSaved goes back to when the person discards changes.
    saved_ = report_.Template();
    savedFile_ = report_.FileName();
    // The reset also marks the start of this report for the undo stack and the modified flag.
    document_->Reset();
    UpdateTitle();
}

bool TReportDesigner::ConfirmDiscard() {
    // Committing pending edits first lets a half-typed property count as a change.
    properties->CommitPendingEdits();
    if (!document_->Modified()) return true;
    switch (AskSaveChanges(ReportTitle())) {
    // Yes returns Save's result, so a cancelled or refused save keeps the designer open.
    case QMessageBox::Yes: return Save();
    // Given up, but still shown until another report replaces it (a
    // cancelled choice of a file keeps it).
    case QMessageBox::No: return true;
    // Cancel, or closing the box, keeps the current report.
    default: return false;
    }
}

void TReportDesigner::RevertToSaved() {
    // An unmodified document needs no revert.
    if (!document_->Modified()) return;
    // Restores the component's template and file name, so its owner never sees discarded edits.
    report_.Template() = saved_;
    report_.SetFileName(savedFile_);
    document_->Reset();
}

bool TReportDesigner::New() {
    if (designer_.forbidCreate || !ConfirmDiscard()) return false;
    // The person's templates sit in "Modelos" under the user folder, and there are none when the
    // user folder is empty.
    const QString ownTemplates =
        designer_.userFolder.isEmpty() ? QString() : designer_.userFolder + QStringLiteral("/Modelos");
    const std::vector<NewReportItem> items = NewReportItems(designer_.templateFolder, ownTemplates);
    const int chosen = ChooseNewItem(items);
    // -1 or any index outside items means nothing was chosen.
    if (chosen < 0 || chosen >= static_cast<int>(items.size())) return false;
    const QString file = items[static_cast<size_t>(chosen)].file;
    // Read before anything changes: a template that cannot be read leaves
    // the report as it is.
    const ReportTemplate model = file.isEmpty() ? ReportTemplate{} : LoadTemplateFile(file);
    // Clear resets the component. The blank entry keeps the cleared template, while any other
    // entry takes the loaded model.
    report_.Clear();
    if (!file.isEmpty()) report_.Template() = model;
    // With no file name, the first Save goes through SaveAs.
    report_.SetFileName(QString());
    Opened();
    return true;
}

bool TReportDesigner::Open() {
    if (designer_.forbidLoad || !ConfirmDiscard()) return false;
    // The user folder, when set, is preferred over the folder of the shipped reports.
    const QString file = ChooseOpenFile(designer_.userFolder.isEmpty() ? designer_.openFolder : designer_.userFolder);
    if (file.isEmpty()) return false;
    report_.LoadFromFile(file);  // a file that cannot be read changes nothing
    // The opened file becomes the saved state.
    Opened();
    return true;
}

bool TReportDesigner::Save() {
    properties->CommitPendingEdits();
    // A report without a file asks for one through SaveAs.
    if (report_.FileName().isEmpty()) return SaveAs();
    // A shipped report of an installed program is saved as the person's copy.
    return SaveTo(UserCopyOf(report_.FileName(), designer_.openFolder, designer_.userFolder));
}

bool TReportDesigner::SaveAs() {
    properties->CommitPendingEdits();
    QString suggested;
    if (!report_.FileName().isEmpty()) {
        // A report that already has a file suggests the same path that Save would use.
        suggested = UserCopyOf(report_.FileName(), designer_.openFolder, designer_.userFolder);
    } else {
        const QString folder = designer_.userFolder.isEmpty() ? designer_.saveFolder : designer_.userFolder;
        // For example, stored name "Vendas/Jan" suggests "VendasJan.fr3" in the user folder, or in
        // the save folder when there is no user folder.
        suggested = QDir(folder).filePath(FileNameFor(report_.StoredName()) + QLatin1String(kTemplateExtension));
    }
    const QString file = ChooseSaveFile(suggested);
    if (file.isEmpty()) return false;
    // The extension is forced to ".fr3", whatever was typed.
    return SaveTo(WithTemplateExtension(file));
}

bool TReportDesigner::SaveTo(QString file) {
    // A syntax problem does not block saving. It shows the line and asks whether to save anyway,
    // with No as the default.
    if (const std::optional<SyntaxProblem> problem = CheckSyntax(document_->Template())) {
        if (problem->line > 0) GoToScriptLine(problem->line);
        if (!AskConfirmation(problem->message.toStdString() + "\n\nGravar o relatório assim mesmo?", false)) return false;
    }
    // A missing folder is created; a folder that cannot be created raises Error.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw Error(Format("Não foi possível criar a pasta \"%s\".", QFileInfo(file).absolutePath().toStdString()));
    // The file is written before any state changes, so a write that throws leaves the file name
    // and the snapshot as they were.
    SaveTemplateFile(document_->Template(), file);
    report_.SetFileName(file);
    saved_ = report_.Template();
    savedFile_ = file;
    // MarkSaved makes the current undo step the clean one, which clears the title's asterisk.
    document_->MarkSaved();
    UpdateTitle();
    lblStatus->setText(Utf8("Gravado em %1").arg(QDir::toNativeSeparators(file)));
    return true;
}

void TReportDesigner::Preview() {
    properties->CommitPendingEdits();
    // The preview's page set-up changes the model directly: that becomes a
    // step of the designer like any other.
    const ReportTemplate before = report_.Template();
    ShowPreview(report_, this);
    // Nothing changed in the preview, so there is nothing to record.
    if (report_.Template() == before) return;
    const PageSettings page = report_.Template().page;
    // Only the page settings are kept. The template is put back and the page is applied again
    // through the document, so it becomes an undoable step.
    report_.Template() = before;
    document_->SetPage(page);
}

void TReportDesigner::reject() {
    Guarded(this, [this] {
        // While the document reports InLive, the close request is ignored.
        if (document_->InLive()) return;
        if (!ConfirmDiscard()) return;
        // Discarding puts the saved state back before the window closes.
        RevertToSaved();
        QDialog::reject();
    });
}

void TReportDesigner::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on the first show only, when the surface has its real size to fit the page width into.
    if (shown_) return;
    shown_ = true;
    // The whole width of the page in view, at first.
    surface->SetZoom(surface->PageWidthZoom());
}

void TReportDesigner::keyPressEvent(QKeyEvent* event) {
    // Esc cancels what the page is doing, never closes the designer.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would close on Esc; here an Esc that reaches the dialog is swallowed instead.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowReportDesigner(ReportComponent& report, ReportDesigner& designer, bool newItem) {
    TReportDesigner window(report, designer, QApplication::activeWindow());
    // The zero-delay timer runs New once exec's event loop has started and the window is showing.
    // If New declines, the designer stays on the current report.
    if (newItem) QTimer::singleShot(0, &window, GuardedSlot(&window, [&window] { window.New(); }));
    // Blocks until the window closes, and the window is destroyed on return.
    window.exec();
}

}  // namespace orvel::reports
