/*
 * Builds the designer's drag-only trees of expressions. Headings are enabled but not selectable,
 * and they carry no expression. Entries keep their expression and help text in two custom
 * item-data roles. ExpressionTree reads those roles back in two cases: a double-click, which emits
 * expressionActivated, and a drag, where mimeData packs the expression under the design surface's
 * expression MIME type and also as bracketed plain text. MakeFieldTree lists each data set's
 * fields as DataSet.Field. MakeVariableTree lists the report's variables, the fixed built-in
 * variables, the aggregate calls and the engine's functions, with one node per function category.
 */
#include "reports/ui/designer_palette.h"

#include <QMimeData>
#include <map>

#include "reports/ui/design_surface.h"

namespace orvel::reports {

namespace {

// Roles above Qt::UserRole stay clear of Qt's own roles. Headings never set them, so Expression
// and Help return empty strings for a heading.
constexpr int kExpressionRole = Qt::UserRole + 1;
constexpr int kHelpRole = Qt::UserRole + 2;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A heading is enabled only. It is neither selectable nor drag-enabled, so it can never start a
// drag. It is created bold and expanded.
QTreeWidgetItem* Heading(QTreeWidget* tree, const QString& text) {
    auto item = new QTreeWidgetItem(tree, {text});
    item->setFlags(Qt::ItemIsEnabled);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    item->setExpanded(true);
    return item;
}

// An entry can be selected and dragged. Its help goes into kHelpRole, which Help reads, and also
// into the tooltip.
QTreeWidgetItem* Entry(QTreeWidgetItem* parent, const QString& text, const QString& expression, const QString& help) {
    auto item = new QTreeWidgetItem(parent, {text});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    item->setData(0, kExpressionRole, expression);
    item->setData(0, kHelpRole, help);
    item->setToolTip(0, help);
    return item;
}

}  // namespace

ExpressionTree::ExpressionTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double-click on a heading reads an empty expression, so nothing is emitted.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString expression = Expression(item);
        if (!expression.isEmpty()) emit expressionActivated(expression);
    });
}

QString ExpressionTree::Expression(const QTreeWidgetItem* item) {
    return item ? item->data(0, kExpressionRole).toString() : QString();
}

QString ExpressionTree::Help(const QTreeWidgetItem* item) { return item ? item->data(0, kHelpRole).toString() : QString(); }

QStringList ExpressionTree::mimeTypes() const { return {QLatin1String(DesignSurface::ExpressionMimeType())}; }

// Only the first item counts, which matches the single selection mode. Returning nullptr for an
// item with no expression makes Qt start no drag. For the expression dstPlano.Nome, the plain text
// becomes "[dstPlano.Nome]", the bracket form that text objects evaluate.
QMimeData* ExpressionTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    if (items.isEmpty() || Expression(items.first()).isEmpty()) return nullptr;
    auto data = new QMimeData;
    const QString expression = Expression(items.first());
    data->setData(DesignSurface::ExpressionMimeType(), expression.toUtf8());
    data->setText(QLatin1Char('[') + expression + QLatin1Char(']'));
    return data;
}

ExpressionTree* MakeFieldTree(const ReportComponent& report, QWidget* parent) {
    auto tree = new ExpressionTree(parent);
    tree->setObjectName("trvFields");
    for (ReportDataSet* dataSet : report.DataSets()) {
        QTreeWidgetItem* heading = Heading(tree, dataSet->UserName());
        for (const QString& field : dataSet->FieldNames()) {
            // A data set named dstPlano with a field Nome gives the expression "dstPlano.Nome".
            // The same string serves as the entry's help.
            const QString expression = dataSet->UserName() + QLatin1Char('.') + field;
            Entry(heading, field, expression, expression);
        }
    }
    tree->expandAll();
    return tree;
}

ExpressionTree* MakeVariableTree(const ReportComponent& report, QWidget* parent) {
    auto tree = new ExpressionTree(parent);
    tree->setObjectName("trvVariables");
    QTreeWidgetItem* variables = Heading(tree, Utf8("Variáveis"));
    const struct {
        const char* name;
        const char* help;
    } builtIn[] = {
        {"Page", "O número da página"},
        {"TotalPages", "O número de páginas do relatório"},
        {"Line", "O número do registro na sua banda de dados"},
        {"Date", "A data em que o relatório começou a ser preparado"},
        {"Time", "A data e a hora em que o relatório começou a ser preparado"},
    };
    // The report's own variables come first. Only ApplicationTitle gets a written help; every
    // other variable uses its own name as help.
    for (const QString& name : report.Variables())
        Entry(variables, name, name, name == QLatin1String("ApplicationTitle") ? Utf8("O título do programa") : name);
    for (const auto& variable : builtIn)
        Entry(variables, QLatin1String(variable.name), QLatin1String(variable.name), Utf8(variable.help));

    QTreeWidgetItem* aggregates = Heading(tree, Utf8("Agregados"));
    const struct {
        const char* call;
        const char* help;
    } totals[] = {
        {"SUM()", "SUM(expressão[, banda]): a soma da expressão nos registros impressos"},
        {"COUNT()", "COUNT([banda]): quantos registros foram impressos"},
        {"MIN()", "MIN(expressão[, banda]): o menor valor da expressão"},
        {"MAX()", "MAX(expressão[, banda]): o maior valor da expressão"},
    };
    // Aggregates insert the call with empty parentheses, such as "SUM()". Their help spells out
    // the arguments.
    for (const auto& total : totals) Entry(aggregates, QLatin1String(total.call), QLatin1String(total.call), Utf8(total.help));

    // The engine's categories under names a person reads.
    const std::map<QString, QString> captions = {
        {QStringLiteral("ctFormat"), Utf8("Formatação")}, {QStringLiteral("ctString"), Utf8("Texto")},
        {QStringLiteral("ctDate"), Utf8("Data e hora")},  {QStringLiteral("ctConv"), Utf8("Conversão")},
        {QStringLiteral("ctMath"), Utf8("Matemática")},   {QStringLiteral("ctOther"), Utf8("Outras")},
    };
    QTreeWidgetItem* functions = Heading(tree, Utf8("Funções"));
    std::map<QString, QTreeWidgetItem*> categories;
    for (const ScriptFunctionInfo& function : report.Functions()) {
        // operator[] inserts a null pointer the first time a category is seen. The first function
        // of each category therefore creates its node, and later functions reuse it. Nodes appear
        // in the order categories first occur, not in map order. A category missing from captions
        // is shown under its raw name, and the tooltip always shows the raw name.
        QTreeWidgetItem*& category = categories[function.category];
        if (!category) {
            const auto caption = captions.find(function.category);
            category = new QTreeWidgetItem(functions, {caption == captions.end() ? function.category : caption->second});
            category->setToolTip(0, function.category);
            category->setFlags(Qt::ItemIsEnabled);
            category->setExpanded(true);
        }
        // The help is the declaration and the description on two lines, the two-line form that
        // Help documents. The inserted expression appends "()" to the name.
        Entry(category, function.Name(), function.Name() + QStringLiteral("()"),
              function.declaration + QLatin1Char('\n') + function.description);
    }
    functions->setExpanded(true);
    return tree;
}

}  // namespace orvel::reports
