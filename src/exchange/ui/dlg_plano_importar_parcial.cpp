/*
 * Lets the person pick another company, shows that company's chart in a grid, and imports the
 * branch headed by the chosen account into the open company's chart. SourceGridModel reads
 * source_.Origem and hears of its changes as a data link. The grid and the source cursor follow
 * each other through FollowSource and FollowGrid, and the following_ flag stops them from echoing
 * back and forth. The constructor reads the remembered source and check box from the ini, and the
 * destructor writes them back. BotProcessarClick runs the import with the buttons and the closing
 * of the dialog blocked.
 */
#include "exchange/ui/dlg_plano_importar_parcial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "accounts/classification.h"
#include "browse/chart_grid.h"
#include "browse/error_boundary.h"
#include "store/company_settings.h"
#include "util/inifile.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

constexpr const char* kSettingsSection = "DlgPlanoImportarParcial";
constexpr const char* kOrigemKey = "Origem";
constexpr const char* kAtualizarKey = "ckbAtualizar.Checked";
// The name column takes the dialog's width beyond the classification column
// and these pixels.
constexpr int kWidthBesideNome = 56;

QString Qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// ------------------------------------------------------------------ model

SourceGridModel::SourceGridModel(store::DataSet& source, std::string editMask, QColor analyticFont,
                                 QColor syntheticFont, QObject* parent)
    : QAbstractTableModel(parent),
      source_(source),
      editMask_(std::move(editMask)),
      analyticFont_(std::move(analyticFont)),
      syntheticFont_(std::move(syntheticFont)) {
    // Once registered, the source's ActiveChanged, DataSetChanged and DataSetScrolled calls reach
    // this model. Reset counts the rows at once in case the source is already open.
    source_.AddLink(this);
    Reset();
}

// The link has to go before the source does, which is why the dialog's destructor deletes the
// model explicitly.
SourceGridModel::~SourceGridModel() { source_.RemoveLink(this); }

void SourceGridModel::Reset() {
    beginResetModel();
    // A closed source gives zero rows, so the view never asks a closed data set for data.
    rows_ = source_.Active() ? source_.RecordCount() : 0;
    endResetModel();
}

void SourceGridModel::DataSetScrolled() {
    // A closed or empty source reports no row here. The dialog's modelReset handler covers those
    // cases instead.
    if (source_.Active() && !source_.IsEmpty()) emit cursorMoved(source_.Position());
}

int SourceGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int SourceGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant SourceGridModel::data(const QModelIndex& index, int role) const {
    // Rows past the count taken at the last reset get no data.
    if (!index.isValid() || index.row() >= rows_ || !source_.Active()) return {};
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole) return {};
    // The field reads below take their values from this row through the RowScope.
    store::DataSet::RowScope row(source_, index.row());
    if (role == Qt::ForegroundRole) {
        const store::Field* analitica = source_.FindField("Analitica");
        // A missing "Analitica" field counts as synthetic. A default QColor, such as the context's
        // unset syntheticFont, is invalid and yields an empty variant, so the view uses its own
        // text colour.
        const QColor& colour = analitica && analitica->AsBoolean() ? analyticFont_ : syntheticFont_;
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    if (index.column() == kColClassificacao)
        return Qs(ClassificationText(editMask_, source_.FieldByName("Classificacao")->AsString()));
    return Qs(source_.FieldByName("Nome")->DisplayText());
}

QVariant SourceGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    switch (role) {
    case Qt::DisplayRole: return section == kColClassificacao ? QString::fromUtf8("Classificação") : QStringLiteral("Nome");
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole:
        // Only the classification header is bold, so the constructor measures that column with a
        // bold font.
        if (section == kColClassificacao) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    default: return {};
    }
}

Qt::ItemFlags SourceGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void SourceGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant foreground = index.data(Qt::ForegroundRole);
    browse::GridCellState state;
    state.selected = option.state & QStyle::State_Selected;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The focus frame is drawn only while the view itself has keyboard focus, not merely because
    // the cell is current.
    state.focused = (option.state & QStyle::State_HasFocus) && view && view->hasFocus();
    state.showsSelection = true;
    // An invalid QColor means no background colour of its own. When the model gives no text
    // colour, the palette's text colour is used.
    browse::DrawGridCell(*painter, option.palette, option.rect, index.data().toString(), Qt::AlignLeft, 2,
                         foreground.isValid() ? foreground.value<QColor>() : option.palette.color(QPalette::Text),
                         QColor(), state);
}

// ------------------------------------------------------------------ dialog

TDlgPlanoImportarParcial::TDlgPlanoImportarParcial(const CompanyImportContext& context,
                                                   const std::string& currentClassification, QWidget* parent)
    : QDialog(parent), context_(context), currentClassification_(currentClassification) {
    setObjectName("DlgPlanoImportarParcial");
    setWindowTitle(QStringLiteral("Importar contas de outra empresa"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    setMinimumSize(420, 300);
    resize(600, 440);

    auto lblOrigem = new QLabel(QStringLiteral("Empresa de origem"), this);
    ComboBoxOrigem = new QComboBox(this);
    ComboBoxOrigem->setObjectName("ComboBoxOrigem");
    ComboBoxOrigem->setEditable(false);
    lblOrigem->setBuddy(ComboBoxOrigem);
    ckbAtualizar = new QCheckBox(QString::fromUtf8("Atualizar contas com a mesma classificação"), this);
    ckbAtualizar->setObjectName("ckbAtualizar");
    auto lblLocalizar = new QLabel(QString::fromUtf8("Localizar classificação:"), this);
    EditLocalizar = new QLineEdit(this);
    EditLocalizar->setObjectName("EditLocalizar");
    lblLocalizar->setBuddy(EditLocalizar);

    GridOrigem = new QTableView(this);
    GridOrigem->setObjectName("GridOrigem");
    // The model is built once over source_.Origem. Later opening and closing of the source reach
    // it through the link's notifications.
    model_ = new SourceGridModel(source_.Origem, context_.store->tblPlanoClassificacao->EditMask(),
                                 context_.analyticFont, context_.syntheticFont, this);
    GridOrigem->setModel(model_);
    GridOrigem->setItemDelegate(new SourceGridDelegate(GridOrigem));
    GridOrigem->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridOrigem->setSelectionMode(QAbstractItemView::SingleSelection);
    GridOrigem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridOrigem->setTabKeyNavigation(false);
    GridOrigem->setWordWrap(false);
    GridOrigem->verticalHeader()->setDefaultSectionSize(GridOrigem->fontMetrics().height() + 6);
    GridOrigem->verticalHeader()->setFixedWidth(12);
    GridOrigem->horizontalHeader()->setHighlightSections(false);
    // Wide enough for a classification of every level of the mask.
    QFont bold = GridOrigem->font();
    bold.setBold(true);
    const std::string& editMask = context_.store->tblPlanoClassificacao->EditMask();
    // This is a run of '8' digits as long as LevelDigitCount gives for the mask at 0, formatted
    // with the mask's separators, as a sample of the widest text.
    const std::string widest = ClassificationText(editMask, std::string(static_cast<size_t>(LevelDigitCount(editMask, 0)), '8'));
    // The width is the larger of the bold (header) and regular (cell) measures, plus 12 pixels of
    // margin.
    GridOrigem->setColumnWidth(SourceGridModel::kColClassificacao,
                               std::max(QFontMetrics(bold).horizontalAdvance(Qs(widest)),
                                        GridOrigem->fontMetrics().horizontalAdvance(Qs(widest))) + 12);

    BotProcessar = new QPushButton(QStringLiteral("&Importar"), this);
    BotProcessar->setObjectName("BotProcessar");
    BotCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BotCancelar->setObjectName("BotCancelar");

    auto top = new QGridLayout;
    top->addWidget(lblOrigem, 0, 0);
    top->addWidget(ComboBoxOrigem, 0, 1);
    top->addWidget(ckbAtualizar, 1, 1);
    top->addWidget(lblLocalizar, 2, 0);
    top->addWidget(EditLocalizar, 2, 1);
    top->setColumnStretch(1, 1);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BotProcessar);
    buttons->addWidget(BotCancelar);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridOrigem, 1);
    layout->addLayout(buttons);

    // The companies, none chosen yet.
    for (const std::string& code : ListSourceCompanies(context_.baseFolder)) ComboBoxOrigem->addItem(Qs(code));
    // The index is cleared before the signals are connected, so filling the list and clearing it
    // call no change handler.
    ComboBoxOrigem->setCurrentIndex(-1);

    connect(ComboBoxOrigem, &QComboBox::currentIndexChanged, this, browse::GuardedSlot(this, [this] {
                ComboBoxOrigemChange();
            }));
    connect(EditLocalizar, &QLineEdit::textChanged, this, browse::GuardedSlot(this, [this] { EditLocalizarChange(); }));
    connect(BotProcessar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { BotProcessarClick(); }));
    connect(BotCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridOrigem, &QAbstractItemView::doubleClicked, this, browse::GuardedSlot(this, [this] {
                // A double-click imports only while the button is enabled, so it does nothing
                // during an import.
                if (BotProcessar->isEnabled()) BotProcessarClick();
            }));
    // A move of the source's cursor, for example from FindNearest, drives the grid's current row.
    connect(model_, &SourceGridModel::cursorMoved, this, [this](int row) { FollowSource(row); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset, the grid goes to the source's current record, or to no cell when the
        // source is closed or empty.
        FollowSource(source_.Active() && !source_.Origem.IsEmpty() ? source_.Origem.Position() : -1);
    });
    // In the other direction, the grid's current row drives the source's cursor.
    connect(GridOrigem->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            browse::GuardedSlot(this, [this] { FollowGrid(); }));
    // The remembered source and check box.
    IniFile ini(context_.iniFile);
    ckbAtualizar->setChecked(ini.ReadBool(kSettingsSection, kAtualizarKey, false));
    // The match is exact and case-sensitive. A remembered code no longer in the list gives -1, and
    // nothing is chosen.
    const int remembered = ComboBoxOrigem->findText(Qs(ini.ReadString(kSettingsSection, kOrigemKey, "")),
                                                    Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Choosing it opens it, as any choice in the list does, once the dialog
    // is on the screen: a refusal is then shown over it.
    if (remembered >= 0)
        QMetaObject::invokeMethod(this, [this, remembered] { ComboBoxOrigem->setCurrentIndex(remembered); },
                                  Qt::QueuedConnection);

    // This gives the name column its width for the initial size; resizeEvent keeps it up to date
    // later.
    LayOutColumns();
}

TDlgPlanoImportarParcial::~TDlgPlanoImportarParcial() {
    // The model lets go of the source before the source goes.
    GridOrigem->setModel(nullptr);
    delete model_;
    browse::Guarded(this, [this] {
        IniFile ini(context_.iniFile);
        // When nothing is chosen, currentText is empty and is stored as such, so the next dialog
        // chooses nothing either.
        ini.WriteString(kSettingsSection, kOrigemKey, ComboBoxOrigem->currentText().toStdString());
        ini.WriteBool(kSettingsSection, kAtualizarKey, ckbAtualizar->isChecked());
    });
}

void TDlgPlanoImportarParcial::ComboBoxOrigemChange() {
    // Closing comes first, so a choice that cannot be opened leaves no earlier source active.
    source_.Close();
    const std::string code = ComboBoxOrigem->currentText().toStdString();
    // An index of -1 gives empty text. The source stays closed, and the model's ActiveChanged
    // reset empties the grid.
    if (code.empty()) return;
    source_.Open(store::CompanyFolder(context_.baseFolder, code), code, context_.companyCode);
    // On the chart's current account when the source has it, so that the
    // branch the person stands on is the one offered.
    source_.Origem.FindKey({store::Value{currentClassification_}});
}

void TDlgPlanoImportarParcial::EditLocalizarChange() {
    if (!source_.Active()) return;
    // FindNearest moves the cursor, which triggers DataSetScrolled, then cursorMoved, then
    // FollowSource, so the grid follows the typed text.
    source_.Origem.FindNearest({store::Value{DigitsOnly(EditLocalizar->text().toStdString())}});
}

void TDlgPlanoImportarParcial::BotProcessarClick() {
    // The throw ends the click with the company list focused, ready for a choice.
    if (!source_.Active()) {
        ComboBoxOrigem->setFocus();
        throw Error("Você precisa selecionar a empresa de origem das contas a serem importadas!");
    }
    if (source_.Origem.IsEmpty())
        throw Error(Format("A empresa de origem \"%s\" não tem contas para importar.", source_.Code()));
    if (!AskConfirmation("Você confirma a importação da conta selecionada e todas as suas sub-contas?", true)) return;
    // The head is the source's current record, which FollowGrid keeps on the grid's selected row.
    // It is read before anything is disabled.
    const std::string head = source_.Origem.FieldByName("Classificacao")->AsString();
    BotProcessar->setEnabled(false);
    BotCancelar->setEnabled(false);
    // While importing_ is set, reject ignores Esc and the close button, and both buttons stay
    // disabled.
    importing_ = true;
    try {
        result_ = ImportBranch(*context_.store, source_, head, ckbAtualizar->isChecked());
    } catch (...) {
        // Nothing was imported: the person may choose again.
        importing_ = false;
        BotProcessar->setEnabled(true);
        BotCancelar->setEnabled(true);
        // The failure is passed on to the slot's wrapper, and result_ keeps what the previous
        // import left.
        throw;
    }
    importing_ = false;
    std::string text = Format("Importação concluída.\r\nContas incluídas: %d\r\nContas atualizadas: %d", result_.added,
                              result_.updated);
    // The third line appears only when some accounts were kept. For example, added 5, updated 0
    // and kept 2 give three count lines.
    if (result_.kept > 0) text += Format("\r\nContas já existentes, mantidas sem alteração: %d", result_.kept);
    ShowInformation(text);
    // The dialog closes as Accepted, so ShowCompanyImportDialog answers true.
    accept();
}

void TDlgPlanoImportarParcial::reject() {
    if (!importing_) QDialog::reject();
}

void TDlgPlanoImportarParcial::FollowSource(int row) {
    // The flag is held across setCurrentIndex, so the currentRowChanged it causes does not run
    // FollowGrid and move the source back.
    following_ = true;
    if (row < 0) {
        GridOrigem->setCurrentIndex({});
    } else {
        // The current column is kept, with the first column used when there is no current cell.
        const int column = GridOrigem->currentIndex().isValid() ? GridOrigem->currentIndex().column() : 0;
        GridOrigem->setCurrentIndex(model_->index(row, column));
        GridOrigem->scrollTo(GridOrigem->currentIndex());
    }
    following_ = false;
}

void TDlgPlanoImportarParcial::FollowGrid() {
    if (following_ || !source_.Active()) return;
    const int row = GridOrigem->currentIndex().row();
    // The source is moved only when its position differs from the grid's row, which spares a move
    // that would only echo back through cursorMoved.
    if (row >= 0 && row != source_.Origem.Position()) source_.Origem.MoveTo(row);
}

void TDlgPlanoImportarParcial::LayOutColumns() {
    // Example: a dialog 600 wide with a 150-pixel classification column gives 600 - 150 - 56 =
    // 394. A narrow dialog is clamped at 0.
    GridOrigem->setColumnWidth(SourceGridModel::kColNome,
                               std::max(width() - GridOrigem->columnWidth(SourceGridModel::kColClassificacao) -
                                            kWidthBesideNome,
                                        0));
}

void TDlgPlanoImportarParcial::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The width is laid out after the base handler, so width() is already the new size.
    LayOutColumns();
}

void TDlgPlanoImportarParcial::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Enter counts as plain Enter, while Ctrl, Alt or Meta with Enter go to
    // QDialog::keyPressEvent.
    if (enter && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // A focused button takes Enter itself; elsewhere Enter goes on to
        // the next control.
        focusNextChild();
        // Returning without calling QDialog::keyPressEvent keeps Enter from reaching its handling
        // of the dialog's buttons.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowCompanyImportDialog(const CompanyImportContext& context, const std::string& currentClassification,
                             QWidget* parent) {
    // The dialog lives on the stack, so its destructor writes the settings as soon as exec
    // returns.
    TDlgPlanoImportarParcial dialog(context, currentClassification, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orvel::exchange
