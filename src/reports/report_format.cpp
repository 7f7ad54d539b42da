/*
 * Turns report values into display text from a "kind:pattern" format, where kind is number, date
 * or text. Any other value falls back to VariantText. Number patterns are written with "," for
 * thousands and "." for decimals, while the output uses "." and "," the other way round.
 */
#include "reports/report_format.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

#include "reports/report_data.h"

namespace orvel::reports {

namespace {

bool IsNumberPlaceholder(QChar c) { return c == '0' || c == '#' || c == ',' || c == '.'; }

QString GroupThousands(const QString& digits) {
    QString out;
    const int size = static_cast<int>(digits.size());
    for (int i = 0; i < size; ++i) {
        // A dot goes before each digit that has a multiple of three digits after it, so "1234"
        // gives "1.234".
        if (i > 0 && (size - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

}  // namespace

QString FormatNumber(double value, const QString& pattern) {
    int first = 0, last = static_cast<int>(pattern.size()) - 1;
    while (first <= last && !(pattern[first] == '0' || pattern[first] == '#')) ++first;
    // A pattern with no "0" or "#" is returned unchanged for any value.
    if (first > last) return pattern;  // no digit in the pattern
    while (last > first && !IsNumberPlaceholder(pattern[last])) --last;
    // A separator just before the first digit belongs to the number.
    while (first > 0 && IsNumberPlaceholder(pattern[first - 1])) --first;
    // With "R$ #,##0.00" the prefix is "R$ " and the core "#,##0.00". With ".00" the leading dot
    // joins the core, leaving an empty integer part.
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString core = pattern.mid(first, last - first + 1);

    const qsizetype point = core.indexOf('.');
    const QString integerPart = point < 0 ? core : core.left(point);
    const QString fractionPart = point < 0 ? QString() : core.mid(point + 1);
    // After the point, a "0" is a decimal always shown and a "#" one shown only when non-zero.
    // Before it, the "0"s set the minimum integer digits.
    const int minDecimals = static_cast<int>(fractionPart.count('0'));
    const int maxDecimals = minDecimals + static_cast<int>(fractionPart.count('#'));
    const int minIntegerDigits = static_cast<int>(integerPart.count('0'));
    const bool thousands = integerPart.contains(',');

    // The value is rounded to the maximum decimals, then zeros beyond the minimum are chopped: 1.5
    // with "0.0#" gives "1.50", then "1,5".
    QString digits = QString::number(std::fabs(value), 'f', maxDecimals);
    QString integer = digits, fraction;
    if (const qsizetype dot = digits.indexOf('.'); dot >= 0) {
        integer = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    while (fraction.size() > minDecimals && fraction.endsWith('0')) fraction.chop(1);
    // Leading zeros are put back only up to the minimum, so 0.5 with ".00" gives ",50".
    integer.remove(QRegularExpression(QStringLiteral("^0+")));
    while (integer.size() < minIntegerDigits) integer.prepend('0');
    if (thousands) integer = GroupThousands(integer);
    // The sign shows only if a non-zero digit survives rounding (-0.001 with "0.00" gives "0,00")
    // and goes before the prefix: -1234.5 with "R$ #,##0.00" gives "-R$ 1.234,50".
    const bool negative = value < 0 && (integer.contains(QRegularExpression("[1-9]")) || fraction.contains(QRegularExpression("[1-9]")));
    QString out = prefix + integer;
    if (!fraction.isEmpty()) out += ',' + fraction;
    out += suffix;
    return negative ? '-' + out : out;
}

QString FormatDate(const QDateTime& value, const QString& pattern) {
    struct Token {
        const char* text;
        QString (*write)(const QDateTime&);
    };
    // Tokens are tried in table order, longer before shorter, so "yyyy" beats "yy". Matching
    // ignores case, so "MM" is the month and minutes are "nn". Other characters, including a lone
    // "y", are copied as they are.
    static const Token kTokens[] = {
        {"yyyy", [](const QDateTime& d) { return QString::number(d.date().year()).rightJustified(4, '0'); }},
        {"yy", [](const QDateTime& d) { return QString::number(d.date().year() % 100).rightJustified(2, '0'); }},
        {"mm", [](const QDateTime& d) { return QString::number(d.date().month()).rightJustified(2, '0'); }},
        {"m", [](const QDateTime& d) { return QString::number(d.date().month()); }},
        {"dd", [](const QDateTime& d) { return QString::number(d.date().day()).rightJustified(2, '0'); }},
        {"d", [](const QDateTime& d) { return QString::number(d.date().day()); }},
        {"hh", [](const QDateTime& d) { return QString::number(d.time().hour()).rightJustified(2, '0'); }},
        {"h", [](const QDateTime& d) { return QString::number(d.time().hour()); }},
        {"nn", [](const QDateTime& d) { return QString::number(d.time().minute()).rightJustified(2, '0'); }},
        {"n", [](const QDateTime& d) { return QString::number(d.time().minute()); }},
        {"ss", [](const QDateTime& d) { return QString::number(d.time().second()).rightJustified(2, '0'); }},
        {"s", [](const QDateTime& d) { return QString::number(d.time().second()); }},
    };
    QString out;
    int i = 0;
    const int size = static_cast<int>(pattern.size());
    while (i < size) {
        bool matched = false;
        for (const Token& token : kTokens) {
            const QLatin1String text(token.text);
            if (pattern.mid(i, text.size()).compare(text, Qt::CaseInsensitive) == 0) {
                out += token.write(value);
                i += static_cast<int>(text.size());
                matched = true;
                break;
            }
        }
        if (!matched) out += pattern[i++];
    }
    return out;
}

QString FormatDisplayValue(const QVariant& value, const QString& displayFormat) {
    if (displayFormat.isEmpty()) return VariantText(value);
    const qsizetype colon = displayFormat.indexOf(':');
    const QString kind = displayFormat.left(colon).trimmed().toLower();
    const QString pattern = colon < 0 ? QString() : displayFormat.mid(colon + 1);
    if (kind == QLatin1String("number")) {
        bool ok = false;
        double number = value.toDouble(&ok);
        // A string such as "1,5" is retried with the comma as decimal point. Booleans convert to
        // numbers but are shown as text.
        if (!ok && value.typeId() == QMetaType::QString) number = value.toString().replace(',', '.').toDouble(&ok);
        if (!ok || value.typeId() == QMetaType::Bool) return VariantText(value);
        return FormatNumber(number, pattern);
    }
    if (kind == QLatin1String("date")) {
        QDateTime when;
        // Only QDateTime and QDate values are formatted, a date taken at midnight; date strings
        // fall back to VariantText.
        if (value.typeId() == QMetaType::QDateTime) when = value.toDateTime();
        if (value.typeId() == QMetaType::QDate) when = QDateTime(value.toDate(), QTime(0, 0));
        if (!when.isValid()) return VariantText(value);
        return FormatDate(when, pattern);
    }
    if (kind == QLatin1String("text")) {
        // Every "%s" is replaced, and without a colon the pattern is empty.
        QString out = pattern;
        return out.replace(QLatin1String("%s"), VariantText(value));
    }
    return VariantText(value);
}

}  // namespace orvel::reports
