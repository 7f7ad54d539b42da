/*
 * Presents the differences between the open chart and the standard chart as a Qt table. Each
 * difference that can be applied carries a tick, a proxy filters rows by kind and search text, and
 * a delegate paints marked-word HTML. SetDifferences replaces the rows and ticks every applicable
 * one. SetTicked keeps ticks consistent along the classification tree: ticking an added account
 * ticks the added accounts above it, and unticking one unticks those below it. The filter and the
 * delegate read the custom roles KindRole, SearchTextRole and MarkedTextRole from data. Word marks
 * for name and comment rows are computed on first request and cached until the next
 * SetDifferences.
 */
#include "exchange/ui/standard_comparison_model.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include "accounts/classification.h"
#include "exchange/comparison_report.h"
#include "util/text.h"

namespace orvel::exchange {

namespace {

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// A text on one line: its line breaks shown by a mark.
QString OneLine(const std::string& text) {
    QString line = Qs(text);
    // CRLF is replaced first so that one break gives one mark. For example, "a\r\nb" becomes "a ¶
    // b", not two marks.
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    return line.replace('\n', QString::fromUtf8(" ¶ "));
}

// Texts compared for the search: capitals and accents aside.
std::string SearchKey(const std::string& text) { return FoldedText(StripAccents(text)); }

// Only these kinds go through ChangedWordsOf, both in MarkedTextRole and in DetailHtml.
bool HasMarkedWords(DifferenceKind kind) { return kind == DifferenceKind::Name || kind == DifferenceKind::Comment; }

// The colours of the marked words: what the standard takes away, and what it
// brings.
const QColor kRemoved(248, 200, 196);
const QColor kAdded(198, 234, 190);
// This is the text colour of Attention rows (ForegroundRole).
const QColor kAttention(150, 75, 0);

}  // namespace

QString MarkedHtml(const std::vector<TextSegment>& segments, bool standardSide, bool singleLine) {
    // Marked segments are green on the standard side and red on the current side.
    const QString colour = (standardSide ? kAdded : kRemoved).name();
    QString html;
    for (const TextSegment& segment : segments) {
        QString text = singleLine ? OneLine(segment.text) : Qs(segment.text);
        // The text is escaped before <br> is inserted, so the inserted tags survive as markup.
        text = text.toHtmlEscaped();
        if (!singleLine) text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n').replace('\n', "<br>");
        html += segment.changed ? QStringLiteral("<span style=\"background-color:%1\">%2</span>").arg(colour, text) : text;
    }
    // A single line uses white-space:pre, which keeps spaces and never wraps. Details use
    // pre-wrap, which keeps spaces but wraps at the edge.
    return singleLine ? QStringLiteral("<span style=\"white-space:pre\">%1</span>").arg(html)
                      : QStringLiteral("<div style=\"white-space:pre-wrap\">%1</div>").arg(html);
}

// ------------------------------------------------------------------- model

StandardComparisonModel::StandardComparisonModel(std::string editMask, QObject* parent)
    : QAbstractTableModel(parent), editMask_(std::move(editMask)) {}

void StandardComparisonModel::SetDifferences(std::vector<Difference> differences) {
    beginResetModel();
    differences_ = std::move(differences);
    // The cache is resized and cleared because row indexes now refer to the new list.
    changedWords_.assign(differences_.size(), std::nullopt);
    ticks_.assign(differences_.size(), false);
    applicable_ = 0;
    // Every applicable difference starts ticked. For example, 10 differences of which 7 are
    // applicable give applicable_ = 7 and ticked_ = 7.
    for (size_t i = 0; i < differences_.size(); ++i) {
        if (!differences_[i].Applicable()) continue;
        ticks_[i] = true;
        ++applicable_;
    }
    ticked_ = applicable_;
    endResetModel();
    emit ticksChanged();
}

int StandardComparisonModel::Count(DifferenceKind kind) const {
    return static_cast<int>(std::count_if(differences_.begin(), differences_.end(),
                                          [kind](const Difference& d) { return d.kind == kind; }));
}

std::string StandardComparisonModel::Masked(const std::string& classificacao) const {
    return FormatClassification(editMask_, classificacao);
}

void StandardComparisonModel::SetTicked(const std::vector<int>& rows, bool ticked) {
    std::vector<int> changed;
    for (int row : rows) {
        // Rows that are out of range or not applicable are skipped without a change.
        if (row < 0 || row >= rowCount() || !differences_[static_cast<size_t>(row)].Applicable()) continue;
        ticks_[static_cast<size_t>(row)] = ticked;
        changed.push_back(row);
    }
    // When no row changed, no signal is emitted.
    if (changed.empty()) return;
    // Ticking spreads upward to parents, and unticking spreads downward to sub-accounts.
    if (ticked) {
        KeepParentsTicked();
    } else {
        UntickBelow(changed);
    }
    TicksDone();
}

void StandardComparisonModel::KeepParentsTicked() {
    // From the end: an account to add whose nearest ticked successor among
    // the accounts to add lies below it has a ticked account under it (the
    // accounts below one follow it in this order).
    const std::string* nextTicked = nullptr;
    // Trace with added rows "1", "11", "111" and only "111" ticked: at "111" nextTicked becomes
    // "111"; "11" is a prefix of it, so it is ticked and becomes nextTicked; then "1" is ticked
    // the same way.
    for (size_t i = differences_.size(); i-- > 0;) {
        const Difference& d = differences_[i];
        if (d.kind != DifferenceKind::Added) continue;
        if (!ticks_[i] && nextTicked && nextTicked->starts_with(d.classificacao)) ticks_[i] = true;
        if (ticks_[i]) nextTicked = &d.classificacao;
    }
}

void StandardComparisonModel::UntickBelow(const std::vector<int>& rows) {
    for (int row : rows) {
        const Difference& head = differences_[static_cast<size_t>(row)];
        if (head.kind != DifferenceKind::Added) continue;
        // The scan runs forward while classifications start with the head's and stops at the first
        // one that does not. Only added rows are unticked.
        for (size_t j = static_cast<size_t>(row) + 1;
             j < differences_.size() && differences_[j].classificacao.starts_with(head.classificacao); ++j)
            if (differences_[j].kind == DifferenceKind::Added) ticks_[j] = false;
    }
}

void StandardComparisonModel::TicksDone() {
    // The ticks are counted again in full because propagation may change rows other than those
    // asked for.
    ticked_ = static_cast<int>(std::count(ticks_.begin(), ticks_.end(), true));
    if (!differences_.empty())
        emit dataChanged(index(0, kColClassificacao), index(rowCount() - 1, kColClassificacao), {Qt::CheckStateRole});
    emit ticksChanged();
}

const ChangedWords& StandardComparisonModel::ChangedWordsOf(int row) const {
    // This const method fills the cache; each row's words are computed once until SetDifferences.
    auto& cached = changedWords_[static_cast<size_t>(row)];
    if (!cached) {
        const Difference& d = differences_[static_cast<size_t>(row)];
        cached = MarkChangedWords(d.current, d.standard);
    }
    return *cached;
}

QString StandardComparisonModel::DetailHtml(int row, bool standardSide) const {
    // An out-of-range row gives an empty detail.
    if (row < 0 || row >= rowCount()) return {};
    const Difference& d = differences_[static_cast<size_t>(row)];
    auto note = [](const std::string& text) { return QStringLiteral("<i>%1</i>").arg(Qs(text).toHtmlEscaped()); };
    // The whole text is marked as changed, in the side's colour.
    auto whole = [&](const std::string& text) { return MarkedHtml({{text, true}}, standardSide, false); };
    switch (d.kind) {
    case DifferenceKind::Name:
    case DifferenceKind::Comment: {
        const ChangedWords& words = ChangedWordsOf(row);
        return MarkedHtml(standardSide ? words.after : words.before, standardSide, false);
    }
    case DifferenceKind::Added: {
        // The current side has nothing to show for an account the chart lacks, so it gets a note.
        if (!standardSide) return note("A conta não existe no plano de contas.");
        const ComparedAccount& a = *d.account;
        QString html = QStringLiteral("<b>%1 - %2</b><br>").arg(Qs(Masked(a.classificacao)).toHtmlEscaped(),
                                                                Qs(a.nome).toHtmlEscaped());
        html += Qs(StandardValueText(d)).toHtmlEscaped();
        // The level is shown only when it is above zero.
        if (a.nivel > 0) html += QString::fromUtf8(", nível %1").arg(a.nivel);
        html += a.tipo == 2 ? QString::fromUtf8(", conta da ANS ampliada") : QString::fromUtf8(", conta da ANS");
        for (size_t i = 0; i < kAnsComments.size(); ++i)
            if (!a.comments[i].empty())
                html += QStringLiteral("<p><b>%1</b><br>%2</p>")
                            .arg(Qs(FieldCaption(kAnsComments[i])), MarkedHtml({{a.comments[i], false}}, true, false));
        return html;
    }
    case DifferenceKind::Withdrawn:
        return standardSide ? note("Retirada do plano padrão: a conta será ocultada. As contas abaixo dela não mudam.")
                            : Qs(CurrentValueText(d)).toHtmlEscaped();
    // The note of an Attention row appears only on the current side.
    case DifferenceKind::Attention: return standardSide ? QString() : note(d.note);
    default: return whole(standardSide ? d.standard : d.current);
    }
}

int StandardComparisonModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(differences_.size());
}

int StandardComparisonModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant StandardComparisonModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Difference& d = differences_[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case kColClassificacao: return Qs(Masked(d.classificacao));
        case kColConta: return Qs(d.nome);
        case kColDiferenca: return Qs(DifferenceCaption(d));
        case kColAtual: return OneLine(CurrentValueText(d));
        case kColPadrao: return OneLine(StandardValueText(d));
        default: return {};
        }
    case Qt::ToolTipRole:
        // Tooltips keep the full multi-line text, while the display uses OneLine.
        if (column == kColAtual) return Qs(CurrentValueText(d));
        if (column == kColPadrao) return Qs(StandardValueText(d));
        if (column == kColConta) return Qs(d.nome);
        return {};
    case Qt::CheckStateRole:
        if (column != kColClassificacao || !d.Applicable()) return {};
        // Only applicable rows in the classification column have a check state, so the other rows
        // draw no box.
        return ticks_[static_cast<size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        return d.kind == DifferenceKind::Attention ? QVariant(kAttention) : QVariant();
    case KindRole:
        return static_cast<int>(d.kind);
    case MarkedTextRole:
        // Only Name and Comment rows in the Atual and Padrão columns give HTML. Without it the
        // delegate paints the cell plainly.
        if (!HasMarkedWords(d.kind) || (column != kColAtual && column != kColPadrao)) return {};
        return column == kColAtual ? MarkedHtml(ChangedWordsOf(index.row()).before, false, true)
                                   : MarkedHtml(ChangedWordsOf(index.row()).after, true, true);
    case SearchTextRole:
        // Both the masked and the raw classification go in, so typing "1.1.01" or "1101" finds the
        // row. The text is folded the same way as in SetSearchText.
        return Qs(SearchKey(Masked(d.classificacao) + " " + d.classificacao + " " + d.nome + " " + DifferenceCaption(d) +
                            " " + CurrentValueText(d) + " " + StandardValueText(d)));
    default: return {};
    }
}

bool StandardComparisonModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != kColClassificacao) return false;
    if (!differences_[static_cast<size_t>(index.row())].Applicable()) return false;
    // Going through SetTicked means propagation, the recount and the signals all apply to a click
    // as well.
    SetTicked({index.row()}, value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

QVariant StandardComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case kColClassificacao: return QString::fromUtf8("Classificação");
    case kColConta: return QStringLiteral("Conta");
    case kColDiferenca: return QString::fromUtf8("Diferença");
    case kColAtual: return QStringLiteral("Atual");
    case kColPadrao: return QString::fromUtf8("Plano padrão");
    default: return {};
    }
}

Qt::ItemFlags StandardComparisonModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only applicable rows are checkable.
    if (index.column() == kColClassificacao && differences_[static_cast<size_t>(index.row())].Applicable())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// ------------------------------------------------------------------ filter

void StandardComparisonFilter::SetKindShown(DifferenceKind kind, bool shown) {
    // Each kind's numeric value is its bit in shown_.
    shown_.set(static_cast<size_t>(kind), shown);
    invalidateFilter();
}

void StandardComparisonFilter::SetSearchText(const QString& text) {
    // The search text is folded the same way as SearchTextRole, so capitals and accents never
    // block a match.
    search_ = Qs(SearchKey(text.toStdString()));
    invalidateFilter();
}

bool StandardComparisonFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // Column 0 is enough because KindRole and SearchTextRole do not depend on the column.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const int kind = index.data(StandardComparisonModel::KindRole).toInt();
    // Kinds outside the range are rejected, as are hidden kinds.
    if (kind < 0 || kind >= kDifferenceKindCount || !shown_.test(static_cast<size_t>(kind))) return false;
    return search_.isEmpty() || index.data(StandardComparisonModel::SearchTextRole).toString().contains(search_);
}

// ---------------------------------------------------------------- delegate

void MarkedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant html = index.data(StandardComparisonModel::MarkedTextRole);
    if (!html.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is cleared so that the style draws the background, selection and focus without the
    // plain text.
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QTextDocument document;
    document.setDefaultFont(opt.font);
    document.setDocumentMargin(0);
    document.setHtml(html.toString());
    // The document is drawn in the style's text rectangle, inset by 2 pixels on each side.
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = opt.palette;
    // Unmarked words of a selected row take the highlighted text colour.
    context.palette.setColor(QPalette::Text, opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                                  : QPalette::Text));
    painter->save();
    // The clip keeps a long single line from spilling into the next cell.
    painter->setClipRect(text);
    // The document is centred vertically. For example, a rectangle 22 high holding a document 16
    // high starts 3 pixels down.
    painter->translate(text.left(), text.top() + (text.height() - document.size().height()) / 2);
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

}  // namespace orvel::exchange
