#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "store/dataset.h"

namespace orvel::reports {

// A data set as templates see it: named fields read record by record.
class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    // The name templates use ("dstPlano").
    virtual QString UserName() const = 0;
    virtual QStringList FieldNames() const = 0;
    // The number of records, taken when a run starts.
    virtual int RecordCount() = 0;
    // Reads answer for this record (0-based) until the next call or EndRead.
    virtual void SetRecord(int record) = 0;
    virtual void EndRead() {}
    // The field's value: QString, qlonglong, double, bool or QDateTime; an
    // empty value reads as the empty text, zero or false by the field's type.
    virtual QVariant Value(int field) = 0;
    // The field as the program shows it (a classification under its mask,
    // Analitica as S/N, a memo's whole text).
    virtual QString DisplayText(int field) = 0;

    int FieldIndex(const QString& name) const;
};

// A cursor of the company store as a report data set: every record in the
// cursor's order and filter, or only its current record. The cursor never
// moves: records are read in place.
class StoreReportDataSet : public ReportDataSet {
public:
    enum class Range { AllRecords, CurrentRecord };
    StoreReportDataSet(QString userName, store::DataSet& dataSet, Range range);
    ~StoreReportDataSet() override;

    // A field the cursor lacks, computed for the current record.
    void AddExtraField(const QString& name, std::function<QVariant()> value);

    QString UserName() const override { return userName_; }
    QStringList FieldNames() const override;
    int RecordCount() override;
    void SetRecord(int record) override;
    void EndRead() override;
    QVariant Value(int field) override;
    QString DisplayText(int field) override;

private:
    struct Extra {
        QString name;
        std::function<QVariant()> value;
    };
    QString userName_;
    store::DataSet& dataSet_;
    Range range_;
    std::vector<Extra> extras_;
    std::optional<store::DataSet::RowScope> row_;
};

// Converts a QVariant of a field or script value for display: dates as
// dd/mm/yy (with the time when there is one), numbers with a decimal comma,
// booleans as True/False.
QString VariantText(const QVariant& value);
// Whether the variant holds a number (of any width).
bool IsNumberVariant(const QVariant& value);

}  // namespace orvel::reports
