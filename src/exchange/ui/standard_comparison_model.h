#pragma once
// The differences between the open chart and a standard chart as the window
// shows them: one row each, ticked to apply, filtered by kind and text.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "exchange/changed_words.h"
#include "exchange/chart_comparison.h"

namespace orvel::exchange {

// One row per difference, in classification order. Rows that change the
// chart carry a tick in their first column (all ticked when the differences
// are set); the rows that only call for attention have none. Ticking an
// account to add ticks the accounts above it that are added too, unticking
// one unticks those below it: an account is never added without its parent.
class StandardComparisonModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColClassificacao = 0, kColConta, kColDiferenca, kColAtual, kColPadrao, kColumnCount };
    enum Role {
        KindRole = Qt::UserRole + 1,  // the DifferenceKind, as an int
        // The value's text as HTML, the words that changed marked (the two
        // value columns of a changed name or comment); lines kept.
        MarkedTextRole,
        // Everything the search looks in, folded for comparison ignoring case.
        SearchTextRole,
    };

    explicit StandardComparisonModel(std::string editMask, QObject* parent = nullptr);

    void SetDifferences(std::vector<Difference> differences);
    const std::vector<Difference>& Differences() const { return differences_; }
    const std::vector<bool>& Ticks() const { return ticks_; }
    int Count(DifferenceKind kind) const;
    // Rows that change the chart, and those of them ticked.
    int ApplicableCount() const { return applicable_; }
    int TickedCount() const { return ticked_; }
    // Ticks or unticks these rows (those without a tick are left alone),
    // keeping every account to add with its parent.
    void SetTicked(const std::vector<int>& rows, bool ticked);
    std::string Masked(const std::string& classificacao) const;
    // A row's value in full, as HTML, for the panes under the grid: the
    // chart's (standardSide false) or the standard's, what changed marked.
    QString DetailHtml(int row, bool standardSide) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void ticksChanged();

private:
    void KeepParentsTicked();
    void UntickBelow(const std::vector<int>& rows);
    void TicksDone();
    const ChangedWords& ChangedWordsOf(int row) const;

    std::string editMask_;
    std::vector<Difference> differences_;
    // The changed words of each row, worked out when first painted.
    mutable std::vector<std::optional<ChangedWords>> changedWords_;
    std::vector<bool> ticks_;
    int applicable_ = 0;
    int ticked_ = 0;
};

// The rows of the kinds shown whose texts hold the search (ignoring case).
class StandardComparisonFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetKindShown(DifferenceKind kind, bool shown);
    bool KindShown(DifferenceKind kind) const { return shown_[static_cast<size_t>(kind)]; }
    void SetSearchText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::bitset<kDifferenceKindCount> shown_ = std::bitset<kDifferenceKindCount>().set();
    QString search_;
};

// Paints a value with its changed words marked (MarkedTextRole), on one line.
class MarkedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A text as HTML with the segments marked in the colour of its side (the
// chart's removed words, the standard's added ones); line breaks kept as
// such, or shown as a mark on a single line.
QString MarkedHtml(const std::vector<TextSegment>& segments, bool standardSide, bool singleLine);

}  // namespace orvel::exchange
