/*
 * Builds the company chooser as a grid over a model that reads the company data set itself. Moving
 * in the grid moves the data set through FollowGrid, and ShowCurrentCompany moves the grid to the
 * data set's position. following_ makes FollowGrid ignore grid moves that ShowCurrentCompany
 * causes, so the two do not chase each other. Typed characters reach eventFilter, which builds
 * searchText_, calls FindNearest on the data set and shows where the data set landed. The dialog
 * has a fixed size and is centred on its screen when shown.
 */
#include "app/dlg_empresa.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "browse/error_boundary.h"
#include "store/dataset.h"

namespace orvel::app {

namespace {
constexpr int kCodigoWidth = 61;
constexpr int kFantasiaWidth = 245;
// The trade-name column takes the width the dialog has beyond the rest.
constexpr int kWidthBesideFantasia = 232;
}  // namespace

// The company list's codes and trade names, read row by row without moving
// the list.
class CompanyListModel : public QAbstractTableModel {
public:
    explicit CompanyListModel(store::DataSet& companies, QObject* parent)
        : QAbstractTableModel(parent), companies_(companies) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // No rows while the list is closed, so the grid stays empty instead of reading an inactive
        // data set. Child indexes have no rows because the model is flat.
        return parent.isValid() || !companies_.Active() ? 0 : companies_.RecordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        // The code column is centred; roles other than alignment and display give nothing.
        if (role == Qt::TextAlignmentRole && index.column() == 0) return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole) return {};
        // Each cell is read inside a RowScope for its row, which lets the model reach any row
        // while the list stays on its current company.
        store::DataSet::RowScope row(companies_, index.row());
        const char* field = index.column() == 0 ? "Codigo" : "Fantasia";
        return QString::fromStdString(companies_.FieldByName(field)->DisplayText());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The row indicator carries no numbers.
        if (orientation != Qt::Horizontal) return {};
        switch (role) {
        case Qt::DisplayRole: return section == 0 ? QString::fromUtf8("Código") : QStringLiteral("Nome");
        case Qt::TextAlignmentRole: return int(section == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            if (section == 0) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default: return {};
        }
    }

private:
    store::DataSet& companies_;
};

TDlgEmpresa::TDlgEmpresa(store::DataSet& companies, QWidget* parent)
    : QDialog(parent), companies_(companies), model_(new CompanyListModel(companies, this)) {
    setObjectName("DlgEmpresa");
    setWindowTitle(QStringLiteral("Orvel - Abrir Plano de Contas"));
    // A dialog's border: a title and a close button, nothing to minimise or
    // maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // A fixed border: neither resized nor maximised.
    setFixedSize(477, 240);

    grdEmpresa = new QTableView(this);
    grdEmpresa->setObjectName("grdEmpresa");
    grdEmpresa->setModel(model_);
    grdEmpresa->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEmpresa->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEmpresa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEmpresa->setTabKeyNavigation(false);
    grdEmpresa->setShowGrid(true);
    grdEmpresa->setWordWrap(false);
    // Row height is the font's height plus 6 pixels; the row header is a bare 12-pixel strip.
    grdEmpresa->verticalHeader()->setDefaultSectionSize(grdEmpresa->fontMetrics().height() + 6);
    grdEmpresa->verticalHeader()->setFixedWidth(12);
    grdEmpresa->horizontalHeader()->setHighlightSections(false);
    // The designed width, or more when this font needs it for the codes.
    int codigoWidth = kCodigoWidth;
    // The code column grows to the widest code plus 12 pixels when that exceeds 61; for example, a
    // code measuring 70 pixels gives 82. The codes are measured once, here.
    for (int row = 0; row < model_->rowCount(); ++row)
        codigoWidth = std::max(codigoWidth, grdEmpresa->fontMetrics().horizontalAdvance(
                                                model_->index(row, 0).data().toString()) + 12);
    grdEmpresa->setColumnWidth(0, codigoWidth);
    grdEmpresa->setColumnWidth(1, kFantasiaWidth);
    // The filter sees the grid's key presses and focus loss before the grid does; see eventFilter.
    grdEmpresa->installEventFilter(this);

    BotOk = new QPushButton(QStringLiteral("Selecionar"), this);
    BotOk->setObjectName("BotOk");
    // Selecionar is the default button, which is how Enter in the grid accepts.
    BotOk->setDefault(true);
    BotOk->setAutoDefault(true);
    BotCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BotCancelar->setObjectName("BotCancelar");
    BotCancelar->setAutoDefault(false);
    connect(BotOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BotCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdEmpresa, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    // GuardedSlot keeps an error from moving the list from escaping the slot into Qt.
    connect(grdEmpresa->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            browse::GuardedSlot(this, [this] { FollowGrid(); }));

    auto buttons = new QVBoxLayout;
    buttons->addWidget(BotOk);
    buttons->addWidget(BotCancelar);
    buttons->addStretch();
    auto layout = new QHBoxLayout(this);
    layout->addWidget(grdEmpresa, 1);
    layout->addLayout(buttons);

    // The grid starts on the list's current record, which is the open company when the caller has
    // positioned the list on it.
    ShowCurrentCompany();
    grdEmpresa->setFocus();
}

TDlgEmpresa::~TDlgEmpresa() = default;

// The grid shows where the list stands.
void TDlgEmpresa::ShowCurrentCompany() {
    if (!companies_.Active() || companies_.IsEmpty()) return;
    // following_ is set while the grid moves, so FollowGrid ignores the row change this causes.
    following_ = true;
    const int column = grdEmpresa->currentIndex().isValid() ? grdEmpresa->currentIndex().column() : 0;
    // While searching, the cursor goes to the code column; otherwise the column the person was on
    // is kept.
    grdEmpresa->setCurrentIndex(model_->index(companies_.Position(), searching_ ? 0 : column));
    following_ = false;
}

// The list follows the row the person moves to in the grid.
void TDlgEmpresa::FollowGrid() {
    if (following_ || !companies_.Active()) return;
    const int row = grdEmpresa->currentIndex().row();
    // The list is moved only when the row differs, so a move the list already made does not
    // trigger another MoveTo.
    if (row >= 0 && row != companies_.Position()) companies_.MoveTo(row);
}

void TDlgEmpresa::StartSearching() {
    searching_ = true;
    following_ = true;
    // Moves the cursor to the code column of the same row, where the search works, without moving
    // the list.
    grdEmpresa->setCurrentIndex(model_->index(grdEmpresa->currentIndex().row(), 0));
    following_ = false;
}

void TDlgEmpresa::StopSearching() {
    searching_ = false;
    searchText_.clear();
}

void TDlgEmpresa::SearchNearest() {
    if (!companies_.Active()) return;
    // The whole text so far is the key. For example, typing "0" and then "1" searches for "0" and
    // then for "01", each time from the start.
    companies_.FindNearest({store::Value{searchText_.toStdString()}});
    ShowCurrentCompany();
}

bool TDlgEmpresa::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grdEmpresa) return QDialog::eventFilter(watched, event);
    // Leaving the grid ends the search and clears its text. The event still reaches the grid.
    if (event->type() == QEvent::FocusOut) {
        StopSearching();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        // While searching Esc only ends the search; the next one closes.
        if (!searching_) return false;
        StopSearching();
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        // With an empty text the nearest code is the first one.
        searchText_.chop(1);
        browse::Guarded(this, [this] { SearchNearest(); });
        return true;
    }
    // Shortcuts with Ctrl, Alt or Meta pass through to the grid untouched.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    if (text.isEmpty()) return false;
    // Control characters, 127 and 255 are not search text. Such keys, like arrows that produce no
    // text, reach the grid for navigation.
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 255 || c.unicode() == 127) return false;
    if (!searching_) StartSearching();
    searchText_ += text;
    browse::Guarded(this, [this] { SearchNearest(); });
    return true;
}

void TDlgEmpresa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred on its own screen after the base class has shown it.
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TDlgEmpresa::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Keeps the trade-name column filling the width left over; with the fixed width of 477 this is
    // 477 − 232 = 245, the designed width.
    grdEmpresa->setColumnWidth(1, width() - kWidthBesideFantasia);
}

}  // namespace orvel::app
