/*
 * Converts the variants that scripts pass as arguments into text, integers, floats and dates,
 * raising EConvertError for what cannot be converted. It also offers thin script functions over
 * the settings-file, text and formatting helpers. Most of these only forward to those helpers.
 * ArgumentDate, ArgumentFloat and StringReplaceAll do their own parsing and matching.
 */
#include "reports/report_functions.h"

#include <QRegularExpression>
#include <cmath>

#include "accounts/classification.h"
#include "reports/report_data.h"
#include "util/errors.h"
#include "util/format.h"
#include "util/inifile.h"
#include "util/text.h"

namespace orvel::reports {

namespace {


// Gives Trim's result back as a std::string so LoadParam and SaveParam can hand it to the ini
// helpers.
std::string Trimmed(const std::string& text) { return std::string(Trim(text)); }

}  // namespace

std::string ArgumentText(const QVariant& value) { return VariantText(value).toStdString(); }

int ArgumentInteger(const QVariant& value) {
    // True becomes -1 and false 0. This is tested before the number case.
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? -1 : 0;
    if (IsNumberVariant(value)) {
        // Rounding happens before the range test, so 2147483647.4 passes as 2147483647 while
        // 2147483647.6 rounds to 2147483648 and raises. Ties go to even: 2.5 gives 2 and 3.5 gives
        // 4.
        const double number = std::nearbyint(value.toDouble());  // halves to even
        if (number < -2147483648.0 || number > 2147483647.0)
            throw EConvertError(Format("'%s' is not a valid integer value", ArgumentText(value)));
        return static_cast<int>(number);
    }
    // Any other variant is converted from its text by StrToInt.
    return StrToInt(ArgumentText(value));
}

double ArgumentFloat(const QVariant& value) {
    if (IsNumberVariant(value)) return value.toDouble();
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? -1 : 0;
    const QString text = VariantText(value).trimmed();
    bool ok = false;
    // Either separator is taken as the decimal point: "1,5" and "1.5" both give 1.5. The copy
    // leaves text untouched for the count below.
    double number = QString(text).replace(',', '.').toDouble(&ok);
    // More than one separator in total is refused, so "1.234,5" raises rather than being read with
    // a thousands separator.
    if (!ok || text.count(',') + text.count('.') > 1)
        throw EConvertError(Format("'%s' is not a valid floating point value", text.toStdString()));
    return number;
}

QDateTime ArgumentDate(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
    if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
    if (IsNumberVariant(value)) {
        // Days since 30/12/1899, the time as the fraction.
        const double days = value.toDouble();
        const double whole = std::floor(days);
        const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
        // The fraction is rounded to whole milliseconds. For example, 45000.5 gives day 45000
        // after the base at 12:00, and -0.25 floors to -1, giving 29/12/1899 at 18:00.
        const int milliseconds = static_cast<int>(std::lround((days - whole) * 86400000.0));
        return QDateTime(date, QTime(0, 0)).addMSecs(milliseconds);
    }
    const QString text = VariantText(value).trimmed();
    // Day first, then month, then a two- or four-digit year. The pattern is compiled once and
    // matched against the trimmed text.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const auto match = pattern.match(text);
    if (match.hasMatch()) {
        int year = match.captured(3).toInt();
        // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950.
        if (match.captured(3).size() == 2) year += year < 50 ? 2000 : 1900;
        const QDate date(year, match.captured(2).toInt(), match.captured(1).toInt());
        // A well-formed but impossible date such as 31/02/2020 is invalid and falls through to the
        // error below.
        if (date.isValid()) return QDateTime(date, QTime(0, 0));
    }
    throw EConvertError(Format("'%s' is not a valid date", text.toStdString()));
}

std::string LoadParam(const std::string& settingsFile, const std::string& reportName, const std::string& name,
                      const std::string& defaultValue) {
    // ReadIniString takes the default before the key name. Only LoadParam and SaveParam trim their
    // texts; GetIniValue and SetIniValue pass them unchanged.
    return ReadIniString(nullptr, settingsFile, reportName, Trimmed(defaultValue), Trimmed(name));
}

void SaveParam(const std::string& settingsFile, const std::string& reportName, const std::string& name,
               const std::string& value) {
    WriteIniString(nullptr, settingsFile, reportName, Trimmed(value), Trimmed(name));
}

std::string FormatarRegistro(const std::string& cpfCnpj, int tipo) { return FormatCpfCnpj(cpfCnpj, tipo); }

std::string StringReplaceAll(const std::string& text, const std::string& search, const std::string& replacement) {
    // An empty search would be found again at the same position every time, so the loop below
    // would never end.
    if (search.empty()) return text;
    const QString source = QString::fromStdString(text);
    QString out;
    qsizetype from = 0;
    const QString what = QString::fromStdString(search);
    // Each search resumes just past the previous match, so text that was put in is never searched
    // again. For example, "aXa" with "x" and "yy" gives "ayya".
    for (qsizetype found = source.indexOf(what, 0, Qt::CaseInsensitive); found >= 0;
         found = source.indexOf(what, from, Qt::CaseInsensitive)) {
        out += source.mid(from, found - from);
        out += QString::fromStdString(replacement);
        from = found + what.size();
    }
    out += source.mid(from);
    return out.toStdString();
}

std::string GetValoresMapaBits(int value, int maxValue) {
    // From 31 on the map has all 32 bits set, which the count cannot reach.
    if (maxValue >= 31) return "()";
    return BitmapValueList(value, maxValue);
}

std::string GetIniValue(const std::string& settingsFile, const std::string& section, const std::string& name,
                        const std::string& defaultValue) {
    return ReadIniString(nullptr, settingsFile, section, defaultValue, name);
}

void SetIniValue(const std::string& settingsFile, const std::string& section, const std::string& name,
                 const std::string& value) {
    WriteIniString(nullptr, settingsFile, section, value, name);
}

std::string ValorExtenso(TLXExtenso& extenso, double value) {
    // The number is left set on the caller's object after the call.
    extenso.SetNumberValue(value);
    return extenso.ValueText();
}

std::string RemoverAcentos(const std::string& value) { return StripAccents(value); }

QDateTime IncMonth(const QDateTime& dateTime, int months) {
    // QDate::addMonths keeps the day, or takes the month's last day.
    return QDateTime(dateTime.date().addMonths(months), dateTime.time());
}

std::string FormatarClassificacao(const std::string& editMask, const std::string& classificacao) {
    return FormatClassification(editMask, classificacao);
}

}  // namespace orvel::reports
