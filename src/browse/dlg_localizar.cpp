/*
 * Provides the field search dialog and the text matching it uses. The constructor builds the
 * controls, fills the field list, places the dialog beside the focused control, switches a grid to
 * whole-row selection and lifts any filter; Restore puts grid and filter back once, from done or
 * the destructor. Each search button calls Search with its tag. Search re-prepares the criteria
 * only after the user changed them, then either lets the table's Find methods use a RecordMatcher
 * or, for calculated and memo fields, walks the records itself in Scan. ShowOutcome then moves the
 * default button and focus.
 */
#include "browse/dlg_localizar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "browse/error_boundary.h"
#include "store/dataset.h"
#include "store/field.h"
#include "util/errors.h"
#include "util/format.h"
#include "util/userinterface.h"

namespace orvel::browse {

// Only bytes a to z change, so multi-byte UTF-8 sequences pass through untouched.
std::string UpperCaseAToZ(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// StartOfField compares the first value.size() bytes; substr clamps at the end, so a text shorter
// than the value fails. An empty value matches the start of any text, AnyPart refuses an empty
// value, and WholeField then matches only empty text.
bool TextMatches(MatchKind kind, std::string_view text, std::string_view value) {
    switch (kind) {
    case MatchKind::WholeField: return text == value;
    case MatchKind::StartOfField: return text.substr(0, value.size()) == value;
    case MatchKind::AnyPart: return !value.empty() && text.find(value) != std::string_view::npos;
    }
    return false;
}

QPoint DialogPlacement(const QRect& control, const QSize& dialog, const QRect& screen) {
    // Coordinates relative to the screen, so a second monitor works alike.
    const int x = control.x() - screen.x(), y = control.y() - screen.y();
    const int w = control.width(), h = control.height();
    const int W = dialog.width(), H = dialog.height();
    int left;
    // Example: screen 1920×1080 at origin, a 300×20 control at (1700, 100), a 400×300 dialog. 2402
    // exceeds 1920, so left = 1700−400−2 = 1298.
    if (x + w + W + 2 <= screen.width())
        left = x + w + 2;
    else if (x - W - 2 >= 0)
        left = x - W - 2;
    else
        left = screen.width() - W;
    int top;
    // Continuing the example: 100+20+300+2 = 422 ≤ 1030, so top = 122, just below the control.
    if (y + h + H + 2 <= screen.height() - 50)
        top = y + h + 2;
    else if (y - H - 2 >= 0)
        top = y - H - 2;
    else
        top = screen.height() - H - 50;
    return {screen.x() + left, screen.y() + top};
}

namespace {

// Fields whose text the table's own search cannot look at: the dialog reads
// them record by record.
bool NeedsScan(const store::Field& field) {
    return field.Calculated() || field.DataType() == store::FieldType::Memo;
}

QPushButton* AddButton(QWidget* parent, const char* caption, const char* name) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

TDlgLocalizar::TDlgLocalizar(store::DataSet& table, QWidget* focusedControl, const store::Field* focusedField,
                             QWidget* parent)
    : QDialog(parent), table_(table) {
    setObjectName(QStringLiteral("DlgLocalizar"));
    setWindowTitle(QStringLiteral("Localizar"));

    EditCampo = new QComboBox(this);
    EditCampo->setObjectName(QStringLiteral("EditCampo"));
    EditCampo->setEditable(false);
    auto* labelCampo = new QLabel(QStringLiteral("&Nome do campo"), this);
    labelCampo->setBuddy(EditCampo);
    EditValor = new QLineEdit(this);
    EditValor->setObjectName(QStringLiteral("EditValor"));
    auto* labelValor = new QLabel(QStringLiteral("&Valor a ser procurado"), this);
    labelValor->setBuddy(EditValor);

    auto* tipo = new QGroupBox(QStringLiteral("Localizar em"), this);
    tipo->setObjectName(QStringLiteral("EditTipo"));
    EditTipo = new QButtonGroup(this);
    auto* tipoLayout = new QVBoxLayout(tipo);
    const char* tipos[] = {"&Campo inteiro", "&Início do campo", "&Qualquer parte do campo"};
    // The button ids 0 to 2 equal the MatchKind values, so PrepareCriteria casts checkedId()
    // straight to a MatchKind.
    for (int id = 0; id < 3; ++id) {
        auto* radio = new QRadioButton(QString::fromUtf8(tipos[id]), tipo);
        EditTipo->addButton(radio, id);
        tipoLayout->addWidget(radio);
    }
    // StartOfField is the default, agreeing with kind_'s initial value.
    EditTipo->button(static_cast<int>(MatchKind::StartOfField))->setChecked(true);
    EditCase = new QCheckBox(QStringLiteral("Considerar &maiúsculas e minúsculas"), this);
    EditCase->setObjectName(QStringLiteral("EditCase"));

    BotPrimeiro = AddButton(this, "P&rimeiro", "BotPrimeiro");
    BotProximo = AddButton(this, "&Próximo", "BotProximo");
    BotAnterior = AddButton(this, "&Anterior", "BotAnterior");
    BotUltimo = AddButton(this, "&Último", "BotUltimo");
    BotFechar = AddButton(this, "&Fechar", "BotFechar");
    BotPrimeiro->setDefault(true);

    auto* fields = new QVBoxLayout;
    fields->addWidget(labelCampo);
    fields->addWidget(EditCampo);
    fields->addWidget(labelValor);
    fields->addWidget(EditValor);
    fields->addWidget(tipo);
    fields->addWidget(EditCase);
    fields->addStretch();
    auto* buttons = new QVBoxLayout;
    int tag = 0;
    // Each lambda captures its own tag (0 first, 1 next, 2 previous, 3 last), the numbering Search
    // and Scan expect. GuardedSlot sends the error Search raises to the error handler.
    for (QPushButton* button : {BotPrimeiro, BotProximo, BotAnterior, BotUltimo}) {
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, GuardedSlot(this, [this, tag] { Search(tag); }));
        ++tag;
    }
    buttons->addStretch();
    buttons->addWidget(BotFechar);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    connect(BotFechar, &QPushButton::clicked, this, &QDialog::reject);

    // Filled before the change signals are connected, so preselecting an item does not set
    // criteriaChanged_.
    FillFields(focusedField);
    auto changed = [this] { criteriaChanged_ = true; };
    connect(EditCampo, &QComboBox::currentIndexChanged, this, changed);
    connect(EditValor, &QLineEdit::textChanged, this, changed);
    connect(EditCase, &QCheckBox::toggled, this, changed);
    connect(EditTipo, &QButtonGroup::idToggled, this, changed);

    // The size is fixed before placement because DialogPlacement works from size().
    setFixedSize(sizeHint());
    if (focusedControl) {
        const QRect control(focusedControl->mapToGlobal(QPoint(0, 0)), focusedControl->size());
        if (QScreen* screen = focusedControl->screen()) move(DialogPlacement(control, size(), screen->availableGeometry()));
    }
    // Only an item view gets the row selection treatment; QPointer turns grid_ null if the grid is
    // destroyed meanwhile.
    grid_ = qobject_cast<QAbstractItemView*>(focusedControl);
    ShowWholeRowsInGrid();
    LiftFilter();
    // Prepared once here, so the table holds a matcher from the start.
    PrepareCriteria();
}

TDlgLocalizar::~TDlgLocalizar() {
    // Guarded keeps an error in Restore from leaving the destructor; after done it does nothing.
    Guarded(this, [this] { Restore(); });
}

void TDlgLocalizar::FillFields(const store::Field* focusedField) {
    int preselected = -1;
    for (store::Field* field : table_.Fields()) {
        if (!field->Visible()) continue;
        // Fields are matched by display label, and with duplicates only the first is preselected.
        // With no match preselected stays -1, no item is chosen and the focus goes to the combo.
        if (focusedField && field->DisplayLabel() == focusedField->DisplayLabel() && preselected < 0)
            preselected = EditCampo->count();
        EditCampo->addItem(QString::fromStdString(field->DisplayLabel()));
        // Only visible fields reach both lists, which keeps fieldNames_ parallel to the combo
        // items.
        fieldNames_.push_back(field->FieldName());
    }
    EditCampo->setCurrentIndex(preselected);
    if (preselected >= 0)
        EditValor->setFocus();
    else
        EditCampo->setFocus();
}

void TDlgLocalizar::ShowWholeRowsInGrid() {
    if (!grid_) return;
    savedSelectionBehavior_ = grid_->selectionBehavior();
    savedColumn_ = grid_->currentIndex().column();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The current index is set again under the row behaviour, so the selection can cover the whole
    // row.
    if (grid_->currentIndex().isValid()) grid_->setCurrentIndex(grid_->currentIndex());
}

void TDlgLocalizar::LiftFilter() {
    // Expression and OnFilterRecord handler are saved and cleared, so the search reaches records
    // they would hide.
    wasFiltered_ = table_.Filtered();
    if (!wasFiltered_) return;
    savedFilter_ = table_.Filter();
    savedFilterRecord_ = table_.OnFilterRecord();
    table_.SetFilter("");
    table_.SetOnFilterRecord(nullptr);
    table_.SetFiltered(false);
}

void TDlgLocalizar::Restore() {
    if (restored_) return;
    // Set first, so only the first of done and the destructor restores.
    restored_ = true;
    if (grid_) {
        grid_->setSelectionBehavior(savedSelectionBehavior_);
        const QModelIndex current = grid_->currentIndex();
        // The saved column is put back on the row the search landed on.
        if (current.isValid() && savedColumn_ >= 0)
            grid_->setCurrentIndex(current.sibling(current.row(), savedColumn_));
    }
    // The matcher captures this, so it is cleared before the dialog goes away.
    table_.RecordMatcher = nullptr;
    // The filter is put back only on an active table.
    if (wasFiltered_ && table_.Active()) {
        table_.SetFilter(savedFilter_);
        table_.SetOnFilterRecord(savedFilterRecord_);
        table_.SetFiltered(true);
    }
}

void TDlgLocalizar::done(int result) {
    // The dialog closes even when the table refuses its filter back.
    Guarded(this, [this] { Restore(); });
    QDialog::done(result);
}

store::Field* TDlgLocalizar::ChosenField() const {
    const int item = EditCampo->currentIndex();
    // No item (-1) or an index past the list gives nullptr; the field is looked up by name each
    // time.
    if (item < 0 || static_cast<size_t>(item) >= fieldNames_.size()) return nullptr;
    return table_.FindField(fieldNames_[static_cast<size_t>(item)]);
}

void TDlgLocalizar::PrepareCriteria() {
    field_ = ChosenField();
    caseSensitive_ = EditCase->isChecked();
    searchValue_ = field_ ? EditValor->text().toStdString() : std::string();
    // Example: "abc" typed with case ignored becomes "ABC", which AcceptsText compares with the
    // upper-cased field text.
    if (!caseSensitive_) searchValue_ = UpperCaseAToZ(searchValue_);
    scanMode_ = field_ && NeedsScan(*field_);
    kind_ = static_cast<MatchKind>(EditTipo->checkedId());
    // In scan mode Scan does the matching itself, so the table gets no matcher; without a field
    // there is nothing to match.
    if (scanMode_ || !field_) {
        table_.RecordMatcher = nullptr;
    } else {
        table_.RecordMatcher = [this](store::DataSet&) { return Accepts(*field_); };
    }
    criteriaChanged_ = false;
}

bool TDlgLocalizar::Accepts(const store::Field& field) const {
    return AcceptsText(field.DataType() == store::FieldType::Memo ? field.AsString() : field.DisplayText());
}

bool TDlgLocalizar::AcceptsText(std::string_view text) const {
    if (caseSensitive_) return TextMatches(kind_, text, searchValue_);
    return TextMatches(kind_, UpperCaseAToZ(text), searchValue_);
}

void TDlgLocalizar::Search(int tag) {
    // Checked before PrepareCriteria, so a search never runs without a field; the focus moves to
    // the combo before the error is raised.
    if (EditCampo->currentIndex() < 0) {
        EditCampo->setFocus();
        throw Error("Você precisa selecionar um campo do arquivo onde será realizada a pesquisa!");
    }
    // Repeated presses with unchanged inputs reuse the prepared value and matcher.
    if (criteriaChanged_) PrepareCriteria();
    bool found = false;
    if (scanMode_) {
        found = Scan(tag);
    } else {
        switch (tag) {
        case 0: found = table_.FindFirst(); break;
        case 1: found = table_.FindNext(); break;
        case 2: found = table_.FindPrior(); break;
        // The default covers tag 3, last.
        default: found = table_.FindLast(); break;
        }
    }
    ShowOutcome(tag, found);
}

bool TDlgLocalizar::Scan(int tag) {
    // The grid waits for the outcome instead of following every record read.
    table_.DisableControls();
    struct Follow {
        store::DataSet& table;
        ~Follow() { table.EnableControls(); }
    } follow{table_};
    const int count = table_.RecordCount();
    if (count == 0) return false;
    const int current = table_.Position();
    const int step = tag < 2 ? 1 : -1;
    // Example: 10 records, current at 4: tag 0 starts at 0 going up, tag 1 at 5 up, tag 2 at 3
    // down, tag 3 at 9 down. Next from the last record starts at 10, so the loop never runs and
    // nothing is found.
    const int start = tag == 0 ? 0 : tag == 1 ? current + 1 : tag == 2 ? current - 1 : count - 1;
    int found = -1;
    if (field_->DataType() == store::FieldType::Memo && !field_->Calculated()) {
        // The memo column is read in one pass, not record by record.
        found = table_.FindMemoPosition(*field_, start, step, [this](std::string_view text) { return AcceptsText(text); });
    } else {
        // The loop stops at the first match or at either end, reading each position through a
        // RowScope on record p.
        for (int p = start; p >= 0 && p < count && found < 0; p += step) {
            store::DataSet::RowScope row(table_, p);
            if (Accepts(*field_)) found = p;
        }
    }
    // MoveTo is called only on a hit.
    if (found >= 0) table_.MoveTo(found);
    return found >= 0;
}

void TDlgLocalizar::ShowOutcome(int tag, bool found) {
    const bool forward = tag < 2;
    QWidget* focused = focusWidget();
    if (found) {
        // On a hit, Enter continues in the same direction through Next or Previous, and focus on
        // First or Last moves the same way.
        BotPrimeiro->setDefault(false);
        BotUltimo->setDefault(false);
        (forward ? BotProximo : BotAnterior)->setDefault(true);
        if (focused == BotPrimeiro) BotProximo->setFocus();
        if (focused == BotUltimo) BotAnterior->setFocus();
        return;
    }
    // Tags 0 and 3 cover the whole table, so their miss says there is none at all; Next and
    // Previous say there are no more.
    ShowInformation(Format("Não há %s registro correspondente à pesquisa indicada!",
                           tag == 0 || tag == 3 ? "nenhum" : "mais nenhum"));
    BotProximo->setDefault(false);
    BotAnterior->setDefault(false);
    (forward ? BotPrimeiro : BotUltimo)->setDefault(true);
    if (focused == BotProximo) BotPrimeiro->setFocus();
    if (focused == BotAnterior) BotUltimo->setFocus();
}

void RunFieldSearch(store::DataSet& table, QWidget* focusedControl, const store::Field* focusedField,
                    QWidget* parent) {
    // A stack object: done restores the table before exec returns, so the destructor's Restore
    // then does nothing.
    TDlgLocalizar dialog(table, focusedControl, focusedField, parent);
    dialog.exec();
}

}  // namespace orvel::browse
