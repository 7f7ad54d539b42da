#pragma once
#include <QTreeWidget>

#include "reports/report_component.h"

// What the designer offers to drag onto a band: the fields of the report's
// data sets, and its variables, aggregates and functions (grouped by their
// categories, each with its declaration and description). Every item
// carries the expression it stands for; dragged onto a band it becomes a
// text showing that expression.

namespace orvel::reports {

class ExpressionTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit ExpressionTree(QWidget* parent = nullptr);

    // The expression of an item (empty for a heading).
    static QString Expression(const QTreeWidgetItem* item);
    // What is shown about an item: a line of help, or a function's
    // declaration and description on two lines (empty for none).
    static QString Help(const QTreeWidgetItem* item);

signals:
    // An item with an expression was double-clicked.
    void expressionActivated(const QString& expression);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
};

// The data sets and their fields.
ExpressionTree* MakeFieldTree(const ReportComponent& report, QWidget* parent);
// Variables, aggregates and functions by category.
ExpressionTree* MakeVariableTree(const ReportComponent& report, QWidget* parent);

}  // namespace orvel::reports
