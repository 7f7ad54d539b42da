#pragma once
#include <QString>
#include <functional>
#include <vector>

// The text of report objects: literal text with [expression] parts, the
// expressions being JavaScript. These helpers split texts and look into
// expressions without running them (the engine compiles them once).

namespace orvel::reports {

struct TextPart {
    bool expression = false;
    QString text;  // the literal, or the expression without its brackets
};

// "Página [Page] de [TotalPages]" gives the literal "Página ", the expression
// "Page", the literal " de " and the expression "TotalPages". Brackets nest
// inside an expression and do not count inside its string literals; a "["
// that is never closed is literal text.
std::vector<TextPart> SplitTextParts(const QString& text);

// A token of a script or expression; comments are skipped.
struct ScriptToken {
    enum Kind { Identifier, String, Number, Punctuation };
    Kind kind;
    int start;
    int length;
};
std::vector<ScriptToken> ScanScript(const QString& code);

// Whether the code names this identifier outside string literals and
// comments, other than as a member after a ".".
bool UsesIdentifier(const QString& code, const QString& name);

// Replaces the identifiers for which `replacement` answers a text (not after
// a "." and not followed by "(" or ".", so Date stays the JavaScript Date in
// "new Date()" and "Date.now()").
QString ReplaceIdentifiers(const QString& code, const std::function<QString(const QString&)>& replacement);

// A call of SUM, COUNT, MIN or MAX in an expression: SUM(expression),
// SUM(expression, BandName), COUNT(), COUNT(BandName).
struct AggregateCall {
    QString function;  // upper case
    QString argument;  // empty for COUNT
    QString band;      // empty: the default data band
    int start = 0;     // the call's place in the code
    int length = 0;
};
// isBand tells the names of data bands apart from other arguments.
std::vector<AggregateCall> FindAggregateCalls(const QString& code, const std::function<bool(const QString&)>& isBand);

// An expression the engine reads without the script engine: a field
// ("dstPlano.Nome") or one of the engine's variables ("Page").
struct SimpleExpression {
    enum Kind { None, Field, Variable } kind = None;
    QString first, second;  // data set and field, or the variable
};
SimpleExpression ClassifyExpression(const QString& expression);

}  // namespace orvel::reports
