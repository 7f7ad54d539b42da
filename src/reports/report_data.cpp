/*
 * Adapts a store cursor to the report engine's record-by-record reading interface, and converts
 * field values to the text a report prints. StoreReportDataSet lists the cursor's fields followed
 * by any extra computed fields, so a field index beyond the cursor's count selects an extra.
 * SetRecord holds a row scope on the chosen record, and Value and DisplayText read through it
 * until EndRead releases it. VariantText and IsNumberVariant are the shared helpers the engine
 * uses to print, compare and sum those values.
 */
#include "reports/report_data.h"

#include <QDateTime>
#include <cmath>

#include "store/field.h"

namespace orvel::reports {

// Matches case-insensitively against a freshly built name list, so the first of two names
// differing only in case wins. Answers -1 when no name matches, and the engine then reports an
// unknown field.
int ReportDataSet::FieldIndex(const QString& name) const {
    const QStringList names = FieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

StoreReportDataSet::StoreReportDataSet(QString userName, store::DataSet& dataSet, Range range)
    : userName_(std::move(userName)), dataSet_(dataSet), range_(range) {}

StoreReportDataSet::~StoreReportDataSet() = default;

// Extras are appended after the cursor's fields. Their index is FieldCount plus their position,
// and the function is called on every read, so it must answer for whatever record is current at
// that moment.
void StoreReportDataSet::AddExtraField(const QString& name, std::function<QVariant()> value) {
    extras_.push_back({name, std::move(value)});
}

// Cursor fields come first and extras after, in the order they were added. Value and DisplayText
// depend on this order when they subtract the cursor's field count.
QStringList StoreReportDataSet::FieldNames() const {
    QStringList names;
    for (const store::Field* field : dataSet_.Fields()) names << QString::fromStdString(field->FieldName());
    for (const Extra& extra : extras_) names << extra.name;
    return names;
}

// A closed or empty cursor counts as zero records. In CurrentRecord range the count is 1 whatever
// the cursor holds, so the run reads only the record the cursor already stands on.
int StoreReportDataSet::RecordCount() {
    if (!dataSet_.Active() || dataSet_.IsEmpty()) return 0;
    return range_ == Range::CurrentRecord ? 1 : dataSet_.RecordCount();
}

// In CurrentRecord range no scope is made and reads fall through to the cursor's current record.
// Otherwise the old scope is destroyed before the new one is built, so only one row scope exists
// at a time.
void StoreReportDataSet::SetRecord(int record) {
    if (range_ == Range::CurrentRecord) return;
    row_.reset();
    row_.emplace(dataSet_, record);
}

void StoreReportDataSet::EndRead() { row_.reset(); }

// Example: with 5 cursor fields, field 6 calls the second extra's function. Integer and Smallint
// come out as qlonglong, and a null date-time comes out as an empty text.
QVariant StoreReportDataSet::Value(int field) {
    const int count = dataSet_.FieldCount();
    if (field >= count) return extras_[static_cast<size_t>(field - count)].value();
    // A closed or empty data set has no record: its fields read empty.
    if (!row_ && (!dataSet_.Active() || dataSet_.IsEmpty())) return QString();
    const store::Field& f = *dataSet_.Fields()[static_cast<size_t>(field)];
    switch (f.DataType()) {
    case store::FieldType::Boolean: return f.AsBoolean();
    case store::FieldType::Integer:
    case store::FieldType::Smallint: return static_cast<qlonglong>(f.AsInteger());
    case store::FieldType::Float: return f.AsFloat();
    case store::FieldType::DateTime: {
        if (f.IsNull()) return QString();
        int y, m, d, h, n, s;
        store::DecodeDateTime(f.AsFloat(), y, m, d, h, n, s);
        return QDateTime(QDate(y, m, d), QTime(h, n, s));
    }
    default: return QString::fromStdString(f.AsString());
    }
}

// Extras have no display mask of their own, so they are printed through VariantText.
QString StoreReportDataSet::DisplayText(int field) {
    const int count = dataSet_.FieldCount();
    if (field >= count) return VariantText(extras_[static_cast<size_t>(field - count)].value());
    if (!row_ && (!dataSet_.Active() || dataSet_.IsEmpty())) return {};
    const store::Field& f = *dataSet_.Fields()[static_cast<size_t>(field)];
    // A memo's display text is a placeholder on screen; a report prints the text.
    if (f.DataType() == store::FieldType::Memo) return QString::fromStdString(f.AsString());
    return QString::fromStdString(f.DisplayText());
}

// Booleans, strings and dates count as non-numbers here, so CompareValues and SUM treat them
// differently from numbers.
bool IsNumberVariant(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// An invalid variant prints as empty text. A whole double below 1e15 prints with no decimals, so
// 3.0 prints as 3. Other doubles use 15 significant digits with the point turned into a comma, so
// 2.5 prints as 2,5.
QString VariantText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number)) return QString::number(number);
        // The 1e15 limit keeps very large whole numbers out of fixed notation; they take the 'g'
        // branch instead.
        if (number == std::trunc(number) && std::fabs(number) < 1e15) return QString::number(number, 'f', 0);
        return QString::number(number, 'g', 15).replace('.', ',');
    }
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (!when.isValid()) return {};
        return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("dd/MM/yy"))
                                          : when.toString(QStringLiteral("dd/MM/yy hh:mm:ss"));
    }
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yy"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: return value.toString();
    }
}

}  // namespace orvel::reports
