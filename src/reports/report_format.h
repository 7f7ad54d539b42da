#pragma once
#include <QString>
#include <QVariant>

namespace orvel::reports {

// A value written by a text object's display format:
// - "" : as it is (see VariantText);
// - "number:<pattern>": "0" a digit always written, "#" a digit when there
//   is one, "," thousands separated by ".", "." the decimal comma; any other
//   character around them is written as it is ("R$ #,##0.00" gives
//   "R$ 1.234,50"); a value that is not a number is written as it is;
// - "date:<pattern>": dd, d, mm, m, yyyy, yy, hh, nn, ss ("dd/mm/yyyy");
// - "text:<pattern>": "%s" replaced by the value.
// An unknown kind writes the value as it is.
QString FormatDisplayValue(const QVariant& value, const QString& displayFormat);

// The pattern part of "number:<pattern>" applied to a number.
QString FormatNumber(double value, const QString& pattern);
// The pattern part of "date:<pattern>" applied to a date and time.
QString FormatDate(const QDateTime& value, const QString& pattern);

}  // namespace orvel::reports
