/*
 * Keeps the chart window's components in step with the tblPlano cursor. The constructor styles the
 * synthetics panel, makes the order items radio groups, chains tblPlano's after-scroll event and
 * registers a RowLink, so every change of row runs tblPlanoAfterScroll: it refreshes the shared
 * current classification, the level caption, the synthetics panel and the hooks the window
 * supplies. Level, branch and hidden-account filters all pass through ApplyFilters, which returns
 * to the remembered account. BuildLevelMenus rebuilds the level and synthetics menus from
 * MaxLevel. Detach must run while the store and grid still exist to undo the event chain and the
 * link.
 */
#include "browse/chart_view.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "browse/chart_grid.h"
#include "browse/error_boundary.h"
#include "store/schemas.h"
#include "util/format.h"
#include "util/userinterface.h"

namespace orvel::browse {

namespace {

// Each panel line is 13 pixels and the frame adds 10, so three lines need 3 * 13 + 10 = 49 pixels.
constexpr int kPanelLineHeight = 13;
constexpr int kPanelFrame = 10;

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// A menu hint "short|long": the short part is the tool tip, the long part
// goes to the status bar.
void SetHint(QAction* action, const std::string& hint) {
    // section(0, 0) is the text before the first '|' and section(1) runs from the second field to
    // the end, so a '|' inside the long part stays. A hint without '|' becomes the whole tool tip
    // with an empty status tip.
    const QString text = Qs(hint);
    action->setToolTip(text.section(QLatin1Char('|'), 0, 0));
    action->setStatusTip(text.section(QLatin1Char('|'), 1));
}

void SetBold(QLabel* label, bool bold) {
    // A missing label is ignored, since any part may be absent.
    if (!label) return;
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    // The bold text is wider: the label grows with it.
    label->adjustSize();
}

// Puts the items of one menu (radio group 1) in an exclusive group.
QActionGroup* RadioGroup(const std::array<QAction*, 3>& items, QObject* owner) {
    // Null items are skipped. Fresh items all land in one exclusive group owned by owner. An item
    // already in a group ends the loop and that group is returned. If every item is null, the
    // result is nullptr.
    QActionGroup* group = nullptr;
    for (QAction* item : items) {
        if (!item) continue;
        item->setCheckable(true);
        if (item->actionGroup()) return item->actionGroup();
        if (!group) group = new QActionGroup(owner);
        group->addAction(item);
    }
    return group;
}

// The synthetics panel never keeps the focus: entering it moves the focus to
// the grid (mmoSinteticasEnter).
class PanelFocusFilter : public QObject {
public:
    PanelFocusFilter(QWidget* grid, QObject* parent) : QObject(parent), grid_(grid) {}
    // Answering false lets the panel still receive its focus event. The grid then takes the focus
    // at once.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn && grid_) grid_->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QWidget* grid_;
};

}  // namespace

// The cursor's notifications of changed rows (every plain move comes with
// the after-scroll event).
class ChartView::RowLink final : public store::DataLink {
public:
    explicit RowLink(ChartView& view) : view_(view) {}
    // Both notifications cover row changes that come without an after-scroll event, such as a
    // post, a cancel or a new filter. They run the same sequence.
    void ActiveChanged() override { view_.tblPlanoAfterScroll(); }
    void DataSetChanged() override { view_.tblPlanoAfterScroll(); }

private:
    ChartView& view_;
};

// For example, an "<Auto>" panel with two lines is 2 * 13 + 10 = 36 pixels high.
int SyntheticsPanelHeight(int lines) { return lines * kPanelLineHeight + kPanelFrame; }

// ---------------------------------------------------------------- set-up

ChartView::ChartView(store::CompanyStore& store, const Parts& parts, QObject* parent)
    : QObject(parent), store_(store), parts_(parts) {
    setObjectName("ChartView");
    // The level filter starts at the deepest level, the same value ResetFilters and
    // actLimparFiltroNivel set. With no maxLevel part it is 0.
    levelFilter_ = MaxLevel();
    orderGroup_ = RadioGroup(parts_.orderItems, this);
    popOrderGroup_ = RadioGroup(parts_.popOrderItems, this);
    // Made checkable because their Execute handlers read the tick after Qt toggles it.
    for (QAction* action : {parts_.actFiltrarClassificacao, parts_.actExibirOcultas, parts_.actExibirPainelSinteticas})
        if (action) action->setCheckable(true);
    if (parts_.mnuSinteticas0) {
        parts_.mnuSinteticas0->setCheckable(true);
        // Data 0 stands for "<Auto>", matching the count SetSyntheticsCount receives.
        parts_.mnuSinteticas0->setData(0);
        connect(parts_.mnuSinteticas0, &QAction::triggered, this, GuardedSlot(this, [this] { SetSyntheticsCount(0); }));
    }
    if (QPlainTextEdit* panel = parts_.mmoSinteticas) {
        // Lines of 13 pixels in a panel of 13 per line plus 10: a 1-pixel
        // frame and a 4-pixel margin.
        QFont font = panel->font();
        // Tries pixel sizes 11 down to 7 and keeps the first whose line spacing fits 13 pixels. If
        // none fits, the font stays at 7, the last size set.
        for (int pixels = 11; pixels > 6; --pixels) {
            font.setPixelSize(pixels);
            if (QFontMetrics(font).lineSpacing() <= kPanelLineHeight) break;
        }
        panel->setFont(font);
        panel->setFrameStyle(QFrame::Box | QFrame::Plain);
        panel->setLineWidth(1);
        panel->document()->setDocumentMargin(4);
        panel->setReadOnly(true);
        panel->setLineWrapMode(QPlainTextEdit::NoWrap);
        panel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        panel->setBackgroundRole(QPalette::Button);
        QPalette palette = panel->palette();
        // The base takes the button colour, so the read-only panel looks like the window's face
        // rather than an edit box.
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        panel->setPalette(palette);
        // The filter is parented to this view, not to the panel.
        panel->installEventFilter(new PanelFocusFilter(parts_.grdPlano, this));
        // Hidden until RefreshSyntheticsPanel decides its height and visibility.
        panel->setVisible(false);
    }
    if (parts_.grdPlano) {
        // The model keeps the pointer, so the SetValue in tblPlanoAfterScroll changes the ancestor
        // shading without another call.
        parts_.grdPlano->chartModel()->SetCurrentClassification(parts_.currentClassification);
        parts_.grdPlano->OnTitleClick = [this](int tag) { SetOrder(tag); };
    }
    // A handler already set runs first, then ours. Detach puts the saved one back.
    previousAfterScroll_ = store_.tblPlano.AfterScroll;
    store_.tblPlano.AfterScroll = [this](store::DataSet& dataSet) {
        if (previousAfterScroll_) previousAfterScroll_(dataSet);
        tblPlanoAfterScroll();
    };
    rowLink_ = std::make_unique<RowLink>(*this);
    store_.tblPlano.AddLink(rowLink_.get());
}

ChartView::~ChartView() = default;

void ChartView::Detach() {
    // Undoes the constructor's hooks: the link, the event chain, the grid's pointer and its title
    // callback.
    if (rowLink_) store_.tblPlano.RemoveLink(rowLink_.get());
    store_.tblPlano.AfterScroll = previousAfterScroll_;
    if (parts_.grdPlano) {
        parts_.grdPlano->chartModel()->SetCurrentClassification(nullptr);
        parts_.grdPlano->OnTitleClick = nullptr;
    }
}

// With no maxLevel part the deepest level is 0, and BuildLevelMenus adds no level items.
int ChartView::MaxLevel() const { return parts_.maxLevel ? *parts_.maxLevel : 0; }

bool ChartView::Checked(const QAction* action, bool otherwise) const {
    // A missing action answers the given default. The hidden-accounts and panel callers pass true;
    // the branch filter passes false.
    return action ? action->isChecked() : otherwise;
}

// ---------------------------------------------------------------- row change

void ChartView::tblPlanoAfterScroll() {
    store::DataSet& chart = store_.tblPlano;
    // An insert into an empty chart still counts as a record, so the new row's classification and
    // level are read.
    const bool onRecord = chart.Active() && (!chart.IsEmpty() || chart.State() == store::DataSetState::Insert);
    if (parts_.currentClassification)
        parts_.currentClassification->SetValue(onRecord ? store_.tblPlanoClassificacao->PlainValue() : std::string());
    if (parts_.actFiltrarNivelSelecionado) {
        const auto nivel = onRecord ? store_.tblPlanoNivel->AsInteger() : 0;
        // For example, a level-3 account gives "Filtrar Nível 3"; off a record the caption reads
        // level 0.
        parts_.actFiltrarNivelSelecionado->setText(Qs(Format("Filtrar Nível %d", nivel)));
    }
    RefreshSyntheticsPanel();
    if (RefreshEditProtection) RefreshEditProtection();
    // Repaints because the ancestor shading depends on the account just selected.
    if (parts_.grdPlano) parts_.grdPlano->viewport()->update();
    if (PositionAnnotation) PositionAnnotation();
    if (RepaintTabs) RepaintTabs();
}

void ChartView::actGradeExecute() {
    if (parts_.grdPlano) parts_.grdPlano->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- orders

bool ChartView::SetOrder(int k) {
    // Only 1..3 are accepted, and k - 1 indexes the item arrays: k = 2 checks the second item of
    // each menu, and the exclusive groups untick the others.
    if (k < kOrderClassificacao || k > kOrderUltimoNivel) return false;
    for (const auto* items : {&parts_.orderItems, &parts_.popOrderItems}) {
        if (QAction* item = (*items)[static_cast<size_t>(k - 1)]) item->setChecked(true);
    }
    SetBold(parts_.LabelClassificacao, k == kOrderClassificacao);
    SetBold(parts_.LabelNome, k == kOrderNome);
    if (ChartGrid* grid = parts_.grdPlano) {
        grid->chartModel()->SetTitleBold(ChartGridModel::kColClassificacao, k == kOrderClassificacao);
        grid->chartModel()->SetTitleBold(ChartGridModel::kColNome, k == kOrderNome);
        // The last-level order leaves the selected column where it is.
        if (k == kOrderClassificacao) grid->SetSelectedColumn(ChartGridModel::kColClassificacao);
        if (k == kOrderNome) grid->SetSelectedColumn(ChartGridModel::kColNome);
    }
    store_.tblPlano.SetIndexName(store::ChartOrderIndex(k));
    // order_ changes only after SetIndexName returns, so a throw leaves the old order recorded.
    order_ = k;
    emit orderChanged(k);
    return true;
}

// ---------------------------------------------------------------- level menus

void ChartView::ClearMenu(QMenu* menu, QAction* keep) {
    if (!menu) return;
    for (QAction* action : menu->actions()) {
        if (action == keep) continue;
        menu->removeAction(action);
        // Only actions owned by the menu or by this view are deleted; others are just taken out of
        // the menu.
        if (action->parent() == menu || action->parent() == this) delete action;
    }
}

QAction* ChartView::AddLevelItem(QMenu* menu, QActionGroup* group, int n) {
    auto* item = new QAction(QString::number(n), menu);
    item->setData(n);
    item->setCheckable(true);
    item->setChecked(n == MaxLevel());
    SetHint(item, Format("Filtrar contas até o nível %d|Exibe as contas que pertencem até o nível %d", n, n));
    group->addAction(item);
    menu->addAction(item);
    connect(item, &QAction::triggered, this, GuardedSlot(this, [this, n] { SetLevelFilter(n); }));
    return item;
}

void ChartView::BuildLevelMenus() {
    // Deleting the previous groups is harmless on the first call, when they are null.
    delete levelGroup_;
    delete popLevelGroup_;
    delete syntheticsGroup_;
    levelGroup_ = new QActionGroup(this);
    popLevelGroup_ = new QActionGroup(this);
    syntheticsGroup_ = new QActionGroup(this);
    ClearMenu(parts_.mnuFiltrarNivel, nullptr);
    ClearMenu(parts_.popFiltrarNivel, nullptr);
    ClearMenu(parts_.mnuSinteticas, parts_.mnuSinteticas0);

    const int maxLevel = MaxLevel();
    // For example, maxLevel 4 adds items 1..4 to both menus. AddLevelItem ticks 4, the deepest
    // level rather than the current filter, and 4 becomes the main menu's default.
    for (int n = 1; n <= maxLevel; ++n) {
        if (parts_.mnuFiltrarNivel) {
            QAction* item = AddLevelItem(parts_.mnuFiltrarNivel, levelGroup_, n);
            if (n == maxLevel) parts_.mnuFiltrarNivel->setDefaultAction(item);
        }
        if (parts_.popFiltrarNivel) AddLevelItem(parts_.popFiltrarNivel, popLevelGroup_, n);
    }

    // Every rebuild resets the synthetics count to 3 and leaves "<Auto>" unticked.
    syntheticsCount_ = 3;
    if (parts_.mnuSinteticas0) {
        syntheticsGroup_->addAction(parts_.mnuSinteticas0);
        parts_.mnuSinteticas0->setChecked(false);
    }
    if (parts_.mnuSinteticas && maxLevel > 1) {
        // An account at the deepest level has at most maxLevel - 1 synthetic ancestors. For
        // example, maxLevel 4 offers 1..3 with 3 ticked, while maxLevel 3 offers 1 and 2 with
        // neither ticked, although the count stays 3.
        for (int n = 1; n <= maxLevel - 1; ++n) {
            auto* item = new QAction(QString::number(n), parts_.mnuSinteticas);
            item->setData(n);
            item->setCheckable(true);
            item->setChecked(n == syntheticsCount_);
            SetHint(item, Format("Quantidade de Níveis = %d|Exibe até %d sintéticas da conta selecionada", n, n));
            syntheticsGroup_->addAction(item);
            parts_.mnuSinteticas->addAction(item);
            if (n == syntheticsCount_) parts_.mnuSinteticas->setDefaultAction(item);
            connect(item, &QAction::triggered, this, GuardedSlot(this, [this, n] { SetSyntheticsCount(n); }));
        }
    }
}

// ---------------------------------------------------------------- filters

void ChartView::TickLevelItems(int n) {
    // The level items carry n as data, so matching items are ticked in both menus and the
    // exclusive groups untick the rest.
    for (QMenu* menu : {parts_.mnuFiltrarNivel, parts_.popFiltrarNivel}) {
        if (!menu) continue;
        for (QAction* item : menu->actions())
            if (item->data().toInt() == n) item->setChecked(true);
    }
}

void ChartView::SetLevelFilter(int n) {
    levelFilter_ = n;
    TickLevelItems(n);
    ApplyFilters();
}

void ChartView::actFiltrarNivelSelecionadoExecute() {
    store::DataSet& chart = store_.tblPlano;
    // Nothing to read on a closed or empty chart.
    if (!chart.Active() || chart.IsEmpty()) return;
    SetLevelFilter(static_cast<int>(store_.tblPlanoNivel->AsInteger()));
}

void ChartView::actLimparFiltroNivelExecute() { SetLevelFilter(MaxLevel()); }

bool ChartView::FiltrarNivelSelecionadoDisabled() const {
    store::DataSet& chart = store_.tblPlano;
    // With no record the command stays enabled, though executing it then does nothing.
    if (!chart.Active() || chart.IsEmpty()) return false;
    return store_.tblPlanoNivel->AsInteger() == levelFilter_;
}

bool ChartView::LimparFiltroNivelDisabled() const { return levelFilter_ == MaxLevel(); }

void ChartView::actFiltrarClassificacaoExecute() {
    QAction* action = parts_.actFiltrarClassificacao;
    store::DataSet& chart = store_.tblPlano;
    // The tick has already been toggled. When checked, the branch becomes the current account's
    // classification and the caption shows its display text.
    if (Checked(action, false)) {
        const bool onRecord = chart.Active() && !chart.IsEmpty();
        if (parts_.branch) parts_.branch->SetValue(onRecord ? store_.tblPlanoClassificacao->PlainValue() : std::string());
        if (action)
            action->setText(Qs(Format("Filtrar por Classificação (%s)",
                                      onRecord ? store_.tblPlanoClassificacao->DisplayText() : std::string())));
    } else {
        if (parts_.branch) parts_.branch->SetValue(std::string());
        if (action) action->setText(QStringLiteral("Filtrar por Classificação"));
    }
    ApplyFilters();
}

void ChartView::actExibirOcultasExecute() { ApplyFilters(); }

std::string ChartView::FilterExpression() const {
    // Without a branch part the branch is empty. Without the hidden-accounts action, hidden
    // accounts count as shown.
    const std::string branch = parts_.branch ? parts_.branch->Value() : std::string();
    return ChartFilterExpression(levelFilter_, MaxLevel(), branch, Checked(parts_.actExibirOcultas, true));
}

void ChartView::ApplyFilters() {
    store::DataSet& chart = store_.tblPlano;
    // The current account is captured before the filter moves the cursor. With no record it keeps
    // the empty mask's value.
    TLXAccountStructure remembered(store_.tblPlanoClassificacao->EmptyMask());
    if (chart.Active() && !chart.IsEmpty()) remembered.SetValue(store_.tblPlanoClassificacao->PlainValue());
    // Both the index name and the field names are kept, since the chart may be ordered either way.
    // restoreIndex prefers the field names when they are set.
    const std::string indexName = chart.IndexName();
    const std::string indexFields = chart.IndexFieldNames();
    auto restoreIndex = [&] {
        if (!indexFields.empty()) {
            if (chart.IndexFieldNames() != indexFields) chart.SetIndexFieldNames(indexFields);
        } else if (chart.IndexName() != indexName || !chart.IndexFieldNames().empty()) {
            chart.SetIndexName(indexName);
        }
    };

    // EnableControls runs once on each path out of the try, normal or thrown.
    chart.DisableControls();
    BusyCursor busy;
    try {
        chart.SetFiltered(false);
        const std::string expression = FilterExpression();
        chart.SetFilter(expression);
        // An empty expression leaves the chart unfiltered.
        chart.SetFiltered(!expression.empty());
        if (chart.Active()) {
            try {
                // FindNearest searches the classification index, so the chart switches to it only
                // when it is not already in force.
                if (chart.IndexName() != store::kIndexClassificacao || !chart.IndexFieldNames().empty())
                    chart.SetIndexName(store::kIndexClassificacao);
                // If the remembered account was filtered out, the cursor lands on the nearest
                // classification.
                chart.FindNearest({store::Value{remembered.Value()}});
            } catch (...) {
                // The user's order is restored before the error goes on.
                restoreIndex();
                throw;
            }
            restoreIndex();
        }
    } catch (...) {
        chart.EnableControls();
        throw;
    }
    chart.EnableControls();
}

void ChartView::ResetFilters() {
    // The branch is cleared first, so the single ApplyFilters inside SetLevelFilter covers both
    // changes.
    if (parts_.branch) parts_.branch->SetValue(std::string());
    SetLevelFilter(MaxLevel());
}

// ---------------------------------------------------------------- synthetics panel

void ChartView::SetSyntheticsCount(int count) {
    syntheticsCount_ = count;
    RefreshSyntheticsPanel();
}

void ChartView::actExibirPainelSinteticasExecute() {
    if (parts_.mmoSinteticas) parts_.mmoSinteticas->setVisible(Checked(parts_.actExibirPainelSinteticas, true));
    RefreshSyntheticsPanel();
}

void ChartView::RefreshSyntheticsPanel() {
    // While the panel is switched off nothing is computed. actExibirPainelSinteticasExecute
    // refreshes it when it is shown again.
    if (!Checked(parts_.actExibirPainelSinteticas, true)) return;
    BusyCursor busy;
    QStringList lines;
    store::DataSet& chart = store_.tblPlano;
    store::DataSet& clone = store_.tblPlanoClone;
    if (chart.Active() && !chart.IsEmpty() && clone.Active() && !clone.Editing()) {
        TLXAccountStructure account(store_.tblPlanoClassificacao->EmptyMask());
        account.SetValue(store_.tblPlanoClassificacao->PlainValue());
        // The second cursor stays in classification order; its record is
        // given back, for whoever else stands on it.
        const auto bookmark = clone.GetBookmark();
        if (clone.IndexFieldNames() != "Classificacao") clone.SetIndexFieldNames("Classificacao");
        // Walks up one level at a time. For a level-4 account, the prefixes up to levels 3, 2 and
        // 1 are looked up, and each one found is prepended, so lines run from the top level down.
        // With count 2 the walk stops after two found, giving [level 2, level 3]. Count 0
        // ("<Auto>") collects every ancestor found, and missing ancestors never count toward the
        // limit.
        while (account.LevelCount() > 1) {
            account.SetValue(account.ValueUpToLevel(account.LevelCount() - 1));
            if (clone.FindKey({store::Value{account.Value()}})) {
                lines.prepend(Qs(Format("%s - %s", store_.tblPlanoCloneClassificacao->DisplayText(),
                                        store_.tblPlanoCloneNome->AsString())));
            }
            if (syntheticsCount_ >= 1 && lines.size() >= syntheticsCount_) break;
        }
        // The clone returns to its record only if the bookmark still points at one.
        if (clone.BookmarkValid(bookmark)) clone.GotoBookmark(bookmark);
    }
    if (QPlainTextEdit* panel = parts_.mmoSinteticas) {
        // Updates are held so the text, height and visibility change in one repaint.
        panel->setUpdatesEnabled(false);
        const QString text = lines.join(QLatin1Char('\n'));
        // The text is replaced only when it differs.
        if (text != panel->toPlainText()) panel->setPlainText(text);
        // A fixed count keeps room for that many lines and shows the panel even when empty.
        // "<Auto>" fits the height to the lines found and hides the panel when there are none.
        if (syntheticsCount_ != 0) {
            panel->setFixedHeight(SyntheticsPanelHeight(syntheticsCount_));
            panel->setVisible(true);
        } else {
            panel->setFixedHeight(SyntheticsPanelHeight(static_cast<int>(lines.size())));
            panel->setVisible(!lines.isEmpty());
        }
        panel->setUpdatesEnabled(true);
    }
}

QStringList ChartView::SyntheticsLines() const {
    // An empty panel gives an empty list rather than a list holding one empty line.
    if (!parts_.mmoSinteticas || parts_.mmoSinteticas->toPlainText().isEmpty()) return {};
    return parts_.mmoSinteticas->toPlainText().split(QLatin1Char('\n'));
}

}  // namespace orvel::browse
