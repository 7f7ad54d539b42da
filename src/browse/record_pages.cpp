/*
 * Builds and binds the widgets of the record pages, paints their tabs with marks, and colours the
 * editors on focus. The constructor fills the Cadastro page, then three comment pages, each an
 * inner tab widget holding three memos, then the annotations page. It sizes the name editor to the
 * window. PrepareAtStartUp later installs the OwnerDrawTabs painters, which ask TabColoursOf on
 * every paint, so marks follow the data without stored state. This object filters focus events of
 * the registered editors and of the radio group's buttons, and resize events of the window. Each
 * callback is checked for null before it is called.
 */
#include "browse/record_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "browse/data_controls.h"
#include "browse/error_boundary.h"

namespace orvel::browse {

namespace {

// The literals in this file are UTF-8 text with accented letters.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Shared by the classification and the previous-classification editors.
const char* const kClassificationHint =
    "Código de classificação da conta na estrutura do plano, de acordo com a máscara informada nas configurações do "
    "sistema";

// The index of an entry is first + i in CreateCommentPage, so entries 0-2, 3-5 and 6-8 belong to
// page controls 0, 1 and 2.
struct MemoDef {
    const char* field;
    const char* hint;
};

// The nine comment memos in the chart's column order.
const MemoDef kMemos[9] = {
    {"Funcao", "Função da conta segundo a ANS"},
    {"Funcionamento", "Funcionamento da conta segundo a ANS"},
    {"Observacao", "Observações sobre a conta segundo a ANS"},
    {"Funcao2", "Comentários da Dodoza do Brasil sobre a conta"},
    {"Funcionamento2", "Exemplos sobre a utilização da conta segundo a Dodoza do Brasil"},
    {"Observacao2", "Legislação que trata sobre a utilização da conta segundo a Dodoza do Brasil"},
    {"Funcao3", "Comentários da Vurarezev sobre a conta"},
    {"Funcionamento3", "Exemplos sobre a utilização da conta segundo a Vurarezev"},
    {"Observacao3", "Legislação que trata sobre a utilização da conta segundo a Vurarezev"},
};

// The active tab of each inner page control: white on blue (ANS), green
// (Dodoza Brasil) and maroon (Vurarezev).
const QColor kActiveInnerTab[3] = {QColor(0, 0, 255), QColor(0, 128, 0), QColor(128, 0, 0)};

// Editors paint their background from the Base role, so the palette is copied, changed and set
// back.
void SetBaseColour(QWidget* editor, const QColor& colour) {
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, colour);
    editor->setPalette(palette);
}

// The status tip is what EditCodigoEnter later forwards to ShowHint.
void SetHintOf(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

}  // namespace

// ---------------------------------------------------------------- labels

OrderLabel::OrderLabel(const QString& text, int tag, QWidget* parent) : QLabel(text, parent), tag_(tag) {
    setCursor(Qt::PointingHandCursor);
}

void OrderLabel::mousePressEvent(QMouseEvent* event) {
    // Only the left button emits. A double click first delivers a press, so clicked is emitted
    // before doubleClicked.
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit clicked(tag_);
}

void OrderLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit doubleClicked(tag_);
}

// ---------------------------------------------------------------- tabs

OwnerDrawTabs::OwnerDrawTabs(QTabWidget* pages, ColoursOf colours)
    : QObject(pages), pages_(pages), colours_(std::move(colours)) {
    // The painter's parent is the tab widget, so the filter goes away with it.
    pages_->tabBar()->installEventFilter(this);
    pages_->tabBar()->update();
}

bool OwnerDrawTabs::eventFilter(QObject* watched, QEvent* event) {
    // Answering true replaces Qt's own tab painting entirely, even when PaintTabs fails part-way.
    if (event->type() == QEvent::Paint && watched == pages_->tabBar()) {
        // Guarded because the colour callback reads the data and may raise.
        Guarded(pages_, [this] { PaintTabs(pages_->tabBar()); });
        return true;
    }
    return false;
}

void OwnerDrawTabs::PaintTabs(QTabBar* bar) const {
    QPainter painter(bar);
    const QColor edge = bar->palette().color(QPalette::Mid);
    for (int tab = 0; tab < bar->count(); ++tab) {
        if (!bar->isTabVisible(tab)) continue;
        const bool active = tab == bar->currentIndex();
        // Inactive tabs start 2 pixels lower, so the active tab stands taller, and every tab loses
        // a pixel on the right to keep neighbouring edges apart. A tab rectangle (0, 0, 80 x 20)
        // that is inactive becomes top 2, right 78.
        QRect rect = bar->tabRect(tab).adjusted(0, active ? 0 : 2, -1, 0);
        const TabColours colours = colours_(tab);
        painter.fillRect(rect, active ? colours.activeBrush : colours.inactiveBrush);
        painter.setPen(edge);
        // Shrunk by one at the bottom so the outline stays inside the filled area.
        painter.drawRect(rect.adjusted(0, 0, 0, -1));
        painter.save();
        // The clip cuts captions longer than the tab.
        painter.setClipRect(rect);
        painter.setPen(active ? colours.activeFont : colours.inactiveFont);
        const QFontMetrics metrics(bar->font());
        painter.drawText(QPoint(rect.left() + (active ? 7 : 5), rect.top() + 3 + metrics.ascent()), bar->tabText(tab));
        painter.restore();
    }
}

// ---------------------------------------------------------------- pages

RecordPages::RecordPages(store::CompanyStore& store, store::DataSource& dtsPlano, store::DataSource& dtsAuxiliar,
                         const Pages& pages, QObject* parent)
    : QObject(parent), store_(store), dtsPlano_(dtsPlano), dtsAuxiliar_(dtsAuxiliar), pages_(pages) {
    setObjectName("RecordPages");
    CreateCadastro(pages_.tabCadastro);
    // The first argument picks memos 0, 3 and 6 in turn. The three colours go from light to dark,
    // one per inner tab.
    PageControls[0] = CreateCommentPage(pages_.tabANS, "PageControl1", 0, {"Função", "Funcionamento", "Observações"},
                                        {QColor(192, 192, 255), QColor(160, 160, 255), QColor(128, 128, 255)});
    PageControls[1] = CreateCommentPage(pages_.tabUnBR, "PageControl2", 3, {"Comentários", "Exemplos", "Legislação"},
                                        {QColor(192, 255, 192), QColor(160, 255, 160), QColor(128, 255, 128)});
    PageControls[2] = CreateCommentPage(pages_.tabDozazezez, "PageControl3", 6, {"Comentários", "Exemplos", "Legislação"},
                                        {QColor(255, 192, 192), QColor(255, 160, 160), QColor(255, 128, 128)});
    CreateAnotacao(pages_.tabAnotacao);
    // Without the bottom page control there is no window to follow. The first call needs edtNome,
    // which CreateCadastro has just created.
    if (pages_.pgcBottom) {
        QWidget* window = pages_.pgcBottom->window();
        window->installEventFilter(this);
        WindowResized(window->width());
    }
}

RecordPages::~RecordPages() = default;

void RecordPages::CreateCadastro(QWidget* page) {
    edtClassificacao = new DBEdit(page);
    edtClassificacao->setObjectName("edtClassificacao");
    ckbAnalitica = new DBCheckBox(Utf8("Analítica"), page);
    ckbAnalitica->setObjectName("ckbAnalitica");
    ckbAnalitica->SetValueChecked("True");
    ckbAnalitica->SetValueUnchecked("False");
    rdgNatureza = new DBRadioGroup(Utf8("Natureza"), page);
    rdgNatureza->setObjectName("rdgNatureza");
    rdgNatureza->SetItems({Utf8("Devedora"), Utf8("Credora")}, {"D", "C"});
    edtNome = new DBEdit(page);
    edtNome->setObjectName("edtNome");
    edtSintetica = new DBEdit(page);
    edtSintetica->setObjectName("edtSintetica");
    // Filled by the chart's rules, never typed.
    edtSintetica->setReadOnly(true);
    edtClassAnterior = new DBEdit(page);
    edtClassAnterior->setObjectName("edtClassAnterior");

    // The tags 1 and 2 match the numbering of the orders (1 classification, 2 name). The other two
    // labels carry 0.
    LabelClassificacao = new OrderLabel(Utf8("Classificação"), 1, page);
    LabelClassificacao->setObjectName("LabelClassificacao");
    // Only the two labels with an order tag are underlined, and the classification label also
    // starts bold.
    QFont boldUnderlined = LabelClassificacao->font();
    boldUnderlined.setBold(true);
    boldUnderlined.setUnderline(true);
    LabelClassificacao->setFont(boldUnderlined);
    LabelNome = new OrderLabel(Utf8("Nome"), 2, page);
    LabelNome->setObjectName("LabelNome");
    QFont underlined = LabelNome->font();
    underlined.setUnderline(true);
    LabelNome->setFont(underlined);
    Label1 = new OrderLabel(Utf8("Sintética"), 0, page);
    Label1->setObjectName("Label1");
    lblClassAnterior = new OrderLabel(Utf8("Classificação Anterior"), 0, page);
    lblClassAnterior->setObjectName("lblClassAnterior");
    for (OrderLabel* label : {LabelClassificacao, LabelNome, Label1, lblClassAnterior}) {
        // The handlers may be unset; GuardedSlot keeps their errors out of Qt's frames.
        connect(label, &OrderLabel::clicked, this, GuardedSlot(label, [this](int tag) {
                    if (OnOrderRequested) OnOrderRequested(tag);
                }));
        connect(label, &OrderLabel::doubleClicked, this, GuardedSlot(label, [this](int tag) {
                    if (OnSearchRequested) OnSearchRequested(tag);
                }));
    }

    // Positions are fixed pixels in two rows (y 20 and 66), and every edit takes the height of one
    // edit's size hint.
    const int edit = edtClassificacao->sizeHint().height();
    LabelClassificacao->move(6, 4);
    edtClassificacao->setGeometry(6, 20, 180, edit);
    ckbAnalitica->setGeometry(196, 20, 80, edit);
    rdgNatureza->setGeometry(282, 0, 180, 46);
    Label1->move(472, 4);
    edtSintetica->setGeometry(472, 20, 150, edit);
    lblClassAnterior->move(632, 4);
    edtClassAnterior->setGeometry(632, 20, 150, edit);
    LabelNome->move(6, 50);
    edtNome->setGeometry(6, 66, 400, edit);
    // Sized after the font changes, so bold or underlined captions are not cut.
    for (OrderLabel* label : {LabelClassificacao, LabelNome, Label1, lblClassAnterior}) label->adjustSize();

    struct Binding {
        DataAwareControl* control;
        QWidget* widget;
        const char* field;
        const char* hint;
    };
    const Binding bindings[] = {
        {edtClassificacao, edtClassificacao, "Classificacao", kClassificationHint},
        {ckbAnalitica, ckbAnalitica, "Analitica",
         "Indica se a conta é analítica ou sintética. Somente as contas analíticas podem ter movimentação"},
        {rdgNatureza, rdgNatureza, "Natureza", "Natureza do saldo da conta"},
        {edtNome, edtNome, "Nome", "Nome de identificação da conta"},
        {edtSintetica, edtSintetica, "Sintetica",
         "Código de classificação da conta sintética a que pertence a conta selecionada"},
        {edtClassAnterior, edtClassAnterior, "ClassAnterior", kClassificationHint},
    };
    // Each editor gets its field on the chart source, its hint, and the shared focus handling.
    for (const Binding& binding : bindings) {
        binding.control->SetDataSource(&dtsPlano_);
        binding.control->SetDataField(binding.field);
        AddEditor(binding.widget, Utf8(binding.hint));
    }
    // The group's two buttons, matching the two items above, take the focus themselves, so
    // eventFilter maps their events to rdgNatureza.
    for (int item = 0; item < 2; ++item) rdgNatureza->Button(item)->installEventFilter(this);
}

QTabWidget* RecordPages::CreateCommentPage(QWidget* page, const char* name, int first,
                                           const std::array<const char*, 3>& captions,
                                           const std::array<QColor, 3>& colours) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QTabWidget(page);
    inner->setObjectName(name);
    // The inner tabs sit below the memos.
    inner->setTabPosition(QTabWidget::South);
    layout->addWidget(inner);
    for (int i = 0; i < 3; ++i) {
        auto* innerPage = new QWidget(inner);
        auto* pageLayout = new QVBoxLayout(innerPage);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        const MemoDef& def = kMemos[first + i];
        auto* memo = new DBMemo(innerPage);
        memo->setObjectName(QStringLiteral("mmo") + def.field);
        memo->SetDataSource(&dtsPlano_);
        memo->SetDataField(def.field);
        // Every memo starts read-only; PrepareAtStartUp later opens those of the third page
        // control.
        memo->setReadOnly(true);
        SetBaseColour(memo, colours[static_cast<size_t>(i)]);
        // Remembered so that leaving the memo restores this colour instead of the shared exit
        // colour.
        pageColours_[memo] = colours[static_cast<size_t>(i)];
        pageLayout->addWidget(memo);
        inner->addTab(innerPage, Utf8(captions[static_cast<size_t>(i)]));
        // The index matches the one in kMemos.
        CommentMemos[static_cast<size_t>(first + i)] = memo;
        AddEditor(memo, Utf8(def.hint));
    }
    return inner;
}

void RecordPages::CreateAnotacao(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar2 = new QToolBar(page);
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setIconSize(QSize(16, 16));
    layout->addWidget(ToolBar2);
    mmoAnotacao = new DBMemo(page);
    mmoAnotacao->setObjectName("mmoAnotacao");
    // This memo is bound to the auxiliary source and is not registered with AddEditor, so it gets
    // a hint but no focus colouring.
    mmoAnotacao->SetDataSource(&dtsAuxiliar_);
    mmoAnotacao->SetDataField("Anotacao");
    SetHintOf(mmoAnotacao, Utf8("Anotações pessoais sobre a conta"));
    // Stretch 1 gives the memo all the height under the toolbar.
    layout->addWidget(mmoAnotacao, 1);
}

std::array<DBMemo*, 3> RecordPages::MemosOf(int pageControl) const {
    // For pageControl 0 to 2 this reads indexes 0-2, 3-5 or 6-8; there is no range check.
    const size_t first = static_cast<size_t>(pageControl) * 3;
    return {CommentMemos[first], CommentMemos[first + 1], CommentMemos[first + 2]};
}

void RecordPages::AddEditor(QWidget* editor, const QString& hint) {
    SetHintOf(editor, hint);
    editor->installEventFilter(this);
    editors_.push_back(editor);
}

// ---------------------------------------------------------------- start-up

void RecordPages::PrepareAtStartUp() {
    // This runs on every call, while the painters below are created only once and only when the
    // bottom page control exists.
    for (DBMemo* memo : MemosOf(2)) memo->setReadOnly(false);
    if (!tabPainters_.empty() || !pages_.pgcBottom) return;
    // The bottom page control is page control 0 in TabColoursOf, and inner control i is i + 1.
    tabPainters_.push_back(
        new OwnerDrawTabs(pages_.pgcBottom, [this](int tab) { return TabColoursOf(0, tab); }));
    for (int i = 0; i < 3; ++i) {
        tabPainters_.push_back(new OwnerDrawTabs(PageControls[static_cast<size_t>(i)],
                                                 [this, i](int tab) { return TabColoursOf(i + 1, tab); }));
    }
}

void RecordPages::RepaintTabs() {
    // update() only schedules a paint; the colours are asked again when it happens.
    if (pages_.pgcBottom) pages_.pgcBottom->tabBar()->update();
    for (QTabWidget* inner : PageControls)
        if (inner) inner->tabBar()->update();
}

// ---------------------------------------------------------------- marks

QColor RecordPages::ButtonFace() const { return QApplication::palette().color(QPalette::Button); }
QColor RecordPages::ButtonText() const { return QApplication::palette().color(QPalette::ButtonText); }

bool RecordPages::PageMarked(int tab) const {
    // Tabs 1 to 3 of the bottom page control hold comment page controls 0 to 2. A page is marked
    // when any of its memos has text.
    if (tab >= 1 && tab <= 3) {
        for (DBMemo* memo : MemosOf(tab - 1))
            if (!memo->toPlainText().isEmpty()) return true;
        return false;
    }
    // The annotations tab is marked when the auxiliary table's current row has the same Codigo as
    // the current chart row. Both tables must be active and non-empty before any field is read.
    // Any other tab is never marked.
    if (tab == 4) {
        const store::DataSet& annotations = store_.tblAuxiliar;
        const store::DataSet& chart = store_.tblPlano;
        if (!annotations.Active() || annotations.IsEmpty() || !chart.Active() || chart.IsEmpty()) return false;
        return annotations.FieldByName("Codigo")->AsInteger() == store_.tblPlanoCodigo->AsInteger();
    }
    return false;
}

TabColours RecordPages::TabColoursOf(int pageControl, int tab) const {
    // An invalid configured colour, such as a default QColor, falls back to the button face.
    const QColor markBrush = colours_.markedTabBackground.isValid() ? colours_.markedTabBackground : ButtonFace();
    const QColor markFont = colours_.markedTabFont;
    if (pageControl == 0) {
        // A marked tab looks the same whether it is active or not.
        if (PageMarked(tab)) return {markFont, markBrush, markFont, markBrush};
        return {ButtonText(), ButtonFace(), ButtonText(), ButtonFace()};
    }
    // An inner tab shows white text on its control's colour while active and button colours while
    // inactive, unless its memo has text. For example, pageControl 2, tab 1 checks memo 4 and, if
    // it is filled, takes the mark colours when inactive.
    TabColours colours{Qt::white, kActiveInnerTab[pageControl - 1], ButtonText(), ButtonFace()};
    const auto memos = MemosOf(pageControl - 1);
    if (tab >= 0 && tab < 3 && !memos[static_cast<size_t>(tab)]->toPlainText().isEmpty()) {
        colours.inactiveFont = markFont;
        colours.inactiveBrush = markBrush;
    }
    return colours;
}

// ---------------------------------------------------------------- focus

bool RecordPages::ReadOnlyEditor(QWidget* editor) const {
    // Only line edits report read-only; memos and other editors count as editable.
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) return edit->isReadOnly();
    return false;
}

void RecordPages::EditCodigoEnter(QWidget* editor) {
    // Mode 0 means entering.
    if (SetFocusColour) SetFocusColour(editor, 0, kEditorFocusColour, ReadOnlyEditor(editor));
    if (ShowHint) ShowHint(editor->statusTip());
}

// A comment memo goes back to its page's colour; the other editors to the
// colour of their kind.
void RecordPages::EditCodigoExit(QWidget* editor) {
    if (auto page = pageColours_.find(editor); page != pageColours_.end()) {
        SetBaseColour(editor, page->second);
        return;
    }
    if (SetFocusColour) SetFocusColour(editor, 1, kEditorFocusColour, ReadOnlyEditor(editor));
}

bool RecordPages::eventFilter(QObject* watched, QEvent* event) {
    // Answering false lets the window handle its own resize.
    if (event->type() == QEvent::Resize && pages_.pgcBottom && watched == pages_.pgcBottom->window()) {
        WindowResized(pages_.pgcBottom->window()->width());
        return false;
    }
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    // The radio group's buttons take the focus for the group.
    QWidget* editor = qobject_cast<QRadioButton*>(watched) ? rdgNatureza : qobject_cast<QWidget*>(watched);
    // Watched objects outside editors_ are ignored. A radio button passes because rdgNatureza is
    // registered.
    if (!editor || std::find(editors_.begin(), editors_.end(), editor) == editors_.end()) return false;
    if (event->type() == QEvent::FocusIn) {
        EditCodigoEnter(editor);
    } else if (!editor->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != editor) {
        EditCodigoExit(editor);
    }
    // Focus events are never consumed.
    return false;
}

void RecordPages::WindowResized(int windowWidth) {
    // Leaves 26 pixels for the margin, with at least 40 wide. A window 800 wide gives 774, and one
    // 50 wide gives 40.
    edtNome->resize(std::max(windowWidth - 26, 40), edtNome->height());
}

}  // namespace orvel::browse
