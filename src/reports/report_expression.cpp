/*
 * Splits report texts into literal and bracketed expression parts, and inspects those JavaScript
 * expressions as tokens without running them. ScanScript is the shared tokenizer: it drops
 * whitespace and comments and keeps strings, identifiers, numbers and single punctuation
 * characters as offsets into the code. The other helpers walk those tokens. StringEnd lets both
 * the splitter and the tokenizer step over quoted text, so brackets, comment markers and names
 * inside string literals are never read as code.
 */
#include "reports/report_expression.h"

#include <QRegularExpression>

namespace orvel::reports {

namespace {

bool IdentifierStart(QChar c) { return c.isLetter() || c == '_' || c == '$'; }
bool IdentifierPart(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// The end of a string literal starting at `start` (its quote), past the
// closing quote; the end of the code when it is not closed.
int StringEnd(const QString& code, int start) {
    // The opening character decides which quote closes the literal, and a backslash skips the
    // character after it, so an escaped quote does not end the string.
    const QChar quote = code[start];
    int i = start + 1;
    while (i < code.size()) {
        if (code[i] == '\\') {
            i += 2;
            continue;
        }
        if (code[i] == quote) return i + 1;
        ++i;
    }
    return static_cast<int>(code.size());
}

bool IsQuote(QChar c) { return c == '\'' || c == '"' || c == '`'; }

QString TokenText(const QString& code, const ScriptToken& token) { return code.mid(token.start, token.length); }

bool IsPunct(const QString& code, const ScriptToken& token, QChar c) {
    return token.kind == ScriptToken::Punctuation && code[token.start] == c;
}

}  // namespace

std::vector<TextPart> SplitTextParts(const QString& text) {
    std::vector<TextPart> parts;
    QString literal;
    int i = 0;
    const int size = static_cast<int>(text.size());
    while (i < size) {
        if (text[i] != '[') {
            literal += text[i++];
            continue;
        }
        // depth counts open brackets, so "[a[0]]" closes at its second "]". Quoted text is skipped
        // whole, so in "[x + ']']" the quoted bracket does not close the expression.
        int depth = 1, j = i + 1;
        while (j < size && depth > 0) {
            const QChar c = text[j];
            if (IsQuote(c)) {
                j = StringEnd(text, j);
                continue;
            }
            if (c == '[') ++depth;
            if (c == ']') --depth;
            ++j;
        }
        if (depth > 0) {  // never closed: the rest is text
            literal += text.mid(i);
            break;
        }
        // Empty literals are never emitted, so two adjacent expressions have no part between them;
        // "[]" still gives an expression part with empty text.
        if (!literal.isEmpty()) parts.push_back({false, literal});
        literal.clear();
        // j is one past the closing bracket, so the expression is the j - i - 2 characters inside:
        // "[Page]" at i = 0 ends with j = 6 and gives "Page".
        parts.push_back({true, text.mid(i + 1, j - i - 2)});
        i = j;
    }
    if (!literal.isEmpty()) parts.push_back({false, literal});
    return parts;
}

std::vector<ScriptToken> ScanScript(const QString& code) {
    std::vector<ScriptToken> tokens;
    const int size = static_cast<int>(code.size());
    int i = 0;
    while (i < size) {
        const QChar c = code[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == '/' && i + 1 < size && code[i + 1] == '/') {
            while (i < size && code[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < size && code[i + 1] == '*') {
            // An unclosed block comment swallows the rest of the code.
            const int end = code.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? size : end + 2;
        } else if (IsQuote(c)) {
            const int end = StringEnd(code, i);
            tokens.push_back({ScriptToken::String, i, end - i});
            i = end;
        } else if (IdentifierStart(c)) {
            int j = i + 1;
            while (j < size && IdentifierPart(code[j])) ++j;
            tokens.push_back({ScriptToken::Identifier, i, j - i});
            i = j;
        } else if (c.isDigit()) {
            // A number runs over letters, digits and dots, so "1.5" and "0x1F" are single tokens.
            int j = i + 1;
            while (j < size && (code[j].isLetterOrNumber() || code[j] == '.')) ++j;
            tokens.push_back({ScriptToken::Number, i, j - i});
            i = j;
        } else {
            // Every other character is its own token, so "..." or "==" come out as several
            // Punctuation tokens; the callers rely on this when they check the tokens just before
            // an identifier.
            tokens.push_back({ScriptToken::Punctuation, i, 1});
            ++i;
        }
    }
    return tokens;
}

namespace {

// Identifiers that stand on their own: not a member after "." (a "..." spread
// excepted), with whether a "(" or "." follows.
template <class Visit>
void VisitFreeIdentifiers(const QString& code, Visit visit) {
    const std::vector<ScriptToken> tokens = ScanScript(code);
    for (size_t t = 0; t < tokens.size(); ++t) {
        const ScriptToken& token = tokens[t];
        if (token.kind != ScriptToken::Identifier) continue;
        // A "." just before marks a member name such as Nome in "dstPlano.Nome", which is skipped.
        // When a "." is also two tokens back, as in the dots of "...rest", the identifier is a
        // spread operand and is kept.
        if (t > 0 && IsPunct(code, tokens[t - 1], '.') && !(t > 1 && IsPunct(code, tokens[t - 2], '.'))) continue;
        const bool called = t + 1 < tokens.size() && (IsPunct(code, tokens[t + 1], '(') || IsPunct(code, tokens[t + 1], '.'));
        visit(token, called);
    }
}

}  // namespace

bool UsesIdentifier(const QString& code, const QString& name) {
    // The substring test only saves tokenizing when the name cannot appear; the token comparison
    // then rejects hits inside longer names, strings or comments.
    if (!code.contains(name)) return false;
    bool used = false;
    VisitFreeIdentifiers(code, [&](const ScriptToken& token, bool) {
        if (!used && TokenText(code, token) == name) used = true;
    });
    return used;
}

QString ReplaceIdentifiers(const QString& code, const std::function<QString(const QString&)>& replacement) {
    QString out;
    // copied marks how much of the code is already in out. Tokens come in ascending order, so each
    // gap is copied once: with x mapped to "a", "x + y" gives "a + y".
    int copied = 0;
    VisitFreeIdentifiers(code, [&](const ScriptToken& token, bool followed) {
        if (followed) return;
        const QString with = replacement(TokenText(code, token));
        // A null answer keeps the identifier, while an empty non-null answer deletes it.
        if (with.isNull()) return;
        out += code.mid(copied, token.start - copied);
        out += with;
        copied = token.start + token.length;
    });
    out += code.mid(copied);
    return out;
}

std::vector<AggregateCall> FindAggregateCalls(const QString& code, const std::function<bool(const QString&)>& isBand) {
    static const QStringList kFunctions = {"SUM", "COUNT", "MIN", "MAX"};
    std::vector<AggregateCall> calls;
    const std::vector<ScriptToken> tokens = ScanScript(code);
    for (size_t t = 0; t + 1 < tokens.size(); ++t) {
        const ScriptToken& token = tokens[t];
        if (token.kind != ScriptToken::Identifier || !kFunctions.contains(TokenText(code, token))) continue;
        if (t > 0 && IsPunct(code, tokens[t - 1], '.')) continue;
        if (!IsPunct(code, tokens[t + 1], '(')) continue;
        // The arguments: split at the commas of depth 1 up to the closing ")".
        int depth = 0;
        size_t u = t + 1;
        std::vector<std::pair<int, int>> arguments;  // start and end in the code
        // depth starts at 0 and the "(" at t + 1 raises it to 1, so commas inside nested brackets,
        // as in SUM(f(a, b), Band), do not split. The ")" that brings depth back to 0 closes the
        // last argument and ends the scan.
        int argumentStart = tokens[t + 1].start + 1;
        for (; u < tokens.size(); ++u) {
            const ScriptToken& inner = tokens[u];
            if (inner.kind != ScriptToken::Punctuation) continue;
            const QChar c = code[inner.start];
            if (c == '(' || c == '[' || c == '{') ++depth;
            if (c == ')' || c == ']' || c == '}') --depth;
            if ((c == ',' && depth == 1) || depth == 0) {
                arguments.push_back({argumentStart, inner.start});
                argumentStart = inner.start + 1;
            }
            if (depth == 0) break;
        }
        // An unclosed call also ends the search for any later calls.
        if (u >= tokens.size()) break;  // not closed: the script engine will say so
        AggregateCall call;
        call.function = TokenText(code, token);
        call.start = token.start;
        call.length = tokens[u].start + 1 - token.start;
        QStringList values;
        for (const auto& [from, to] : arguments) values << code.mid(from, to - from).trimmed();
        // COUNT() yields one empty argument, which is dropped so the call has no arguments.
        if (values.size() == 1 && values[0].isEmpty()) values.clear();
        // The last argument becomes the band only for COUNT or when another argument precedes it,
        // so SUM(Band) keeps Band as the summed expression.
        if (!values.isEmpty() && isBand(values.back()) && (call.function == "COUNT" || values.size() > 1)) {
            call.band = values.takeLast();
        }
        // SUM(a, b) with b not a band keeps "a, b" as its argument, while COUNT never keeps one.
        if (call.function != "COUNT" && !values.isEmpty()) call.argument = values.join(", ");
        calls.push_back(call);
        // Resuming after the closing parenthesis means an aggregate nested inside another's
        // arguments is not reported on its own.
        t = u;
    }
    return calls;
}

SimpleExpression ClassifyExpression(const QString& expression) {
    static const QRegularExpression field(QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*\\.\\s*([A-Za-z_]\\w*)\\s*$"));
    static const QRegularExpression variable(QStringLiteral("^\\s*([A-Za-z_]\\w*)\\s*$"));
    SimpleExpression simple;
    // Names must start with an ASCII letter or underscore, and whitespace around them is allowed.
    // Anything else, such as "a.b.c" or "Page + 1", stays None with empty names.
    if (const auto match = field.match(expression); match.hasMatch()) {
        simple.kind = SimpleExpression::Field;
        simple.first = match.captured(1);
        simple.second = match.captured(2);
    } else if (const auto match = variable.match(expression); match.hasMatch()) {
        simple.kind = SimpleExpression::Variable;
        simple.first = match.captured(1);
    }
    return simple;
}

}  // namespace orvel::reports
