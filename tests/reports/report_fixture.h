#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "reports/prepared_report.h"
#include "reports/report_data.h"
#include "reports/report_engine.h"
#include "reports/report_template.h"

namespace orvel::testing {

// A data set of rows written in the test.
class MemoryDataSet : public reports::ReportDataSet {
public:
    MemoryDataSet(QString name, QStringList fields, std::vector<std::vector<QVariant>> rows)
        : name_(std::move(name)), fields_(std::move(fields)), rows_(std::move(rows)) {}
    QString UserName() const override { return name_; }
    QStringList FieldNames() const override { return fields_; }
    int RecordCount() override { return static_cast<int>(rows_.size()); }
    void SetRecord(int record) override { current_ = record; }
    QVariant Value(int field) override { return rows_[static_cast<size_t>(current_)][static_cast<size_t>(field)]; }
    QString DisplayText(int field) override { return reports::VariantText(Value(field)); }

private:
    QString name_;
    QStringList fields_;
    std::vector<std::vector<QVariant>> rows_;
    int current_ = 0;
};

// A data set "dst" with the fields Nome (text "Conta 1"...), Valor (the
// number) and Grupo (number / 10), n rows.
MemoryDataSet NumberedRows(int n);

// A text object.
reports::ReportObject Text(const QString& name, const QString& text, double left, double top, double width,
                           double height, bool stretch = false);
reports::Band MakeBand(reports::BandType type, const QString& name, double height,
                       std::vector<reports::ReportObject> objects = {});

// Prepares the report over the data sets, failing the test on an error.
reports::PreparedReport Prepare(const reports::ReportTemplate& report, std::vector<reports::ReportDataSet*> dataSets,
                                const reports::PageProgress& progress = {});
// The error message raised by preparing; empty when there was none.
std::string PrepareError(const reports::ReportTemplate& report, std::vector<reports::ReportDataSet*> dataSets = {});

// The texts of a page, in the order they were laid out (lines joined by "\n").
QStringList PageTexts(const reports::PreparedReport& report, int page);
// The text record showing exactly this text on the page; nullptr when none.
const reports::DrawRecord* FindRecord(const reports::PreparedReport& report, int page, const QString& text);

}  // namespace orvel::testing
