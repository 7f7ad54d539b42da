#include "reports/report_check.h"

#include <QJSEngine>
#include <algorithm>

#include "reports/report_expression.h"

namespace orvel::reports {

namespace {

// Evaluating a function expression only parses its body; the opening is on
// the body's first line, so the lines of an error are the body's own.
QJSValue Parse(QJSEngine& engine, const QString& body, const QString& source) {
    return engine.evaluate(QStringLiteral("(function() {") + body + QStringLiteral("\n})"), source);
}

std::optional<SyntaxProblem> CheckExpression(QJSEngine& engine, const QString& expression, const QString& owner) {
    if (expression.trimmed().isEmpty()) return std::nullopt;
    const QJSValue result = Parse(engine, QStringLiteral(" return (") + expression + QStringLiteral("\n);"), owner);
    if (!result.isError()) return std::nullopt;
    return SyntaxProblem{owner, 0,
                         QStringLiteral("Erro na expressão \"%1\" de %2: %3").arg(expression, owner, result.toString())};
}

}  // namespace

std::optional<SyntaxProblem> CheckSyntax(const ReportTemplate& report) {
    QJSEngine engine;
    if (!report.script.trimmed().isEmpty()) {
        const QJSValue result = Parse(engine, report.script, QStringLiteral("script"));
        if (result.isError()) {
            // An error found at the end of the wrapping (the script left
            // unfinished) belongs to the script's last line.
            QString script = report.script;
            while (!script.isEmpty() && script.back().isSpace()) script.chop(1);
            const int line = std::min(result.property(QStringLiteral("lineNumber")).toInt(),
                                      static_cast<int>(script.count('\n')) + 1);
            return SyntaxProblem{QStringLiteral("script"), line,
                                 QStringLiteral("Erro no script do relatório, linha %1: %2").arg(line).arg(result.toString())};
        }
    }
    for (const Band& band : report.bands) {
        QStringList codes = {band.filter, band.condition};
        codes << band.sort.split(';', Qt::SkipEmptyParts);
        for (const QString& code : codes)
            if (auto problem = CheckExpression(engine, code, band.name)) return problem;
        for (const ReportObject& object : band.objects) {
            if (object.type != ObjectType::Text || !object.allowExpressions) continue;
            for (const TextPart& part : SplitTextParts(object.text))
                if (part.expression)
                    if (auto problem = CheckExpression(engine, part.text, object.name)) return problem;
        }
    }
    return std::nullopt;
}

}  // namespace orvel::reports
