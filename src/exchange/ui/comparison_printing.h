#pragma once
// The comparison with a standard chart printed through the report engine:
// the same content as the text report, laid out in pages with the preview,
// printing and the report exports the program offers for any report.
#include <QStringList>
#include <vector>

#include "exchange/chart_comparison.h"
#include "exchange/comparison_report.h"
#include "reports/report_component.h"
#include "reports/report_data.h"

class QWidget;

namespace orvel::exchange {

// The differences as the report data set "dstComparacao", one record each in
// the comparison's order: Marca ("[x]", "[ ]" or " ! "), Classificacao (under
// the chart's edit mask), Conta, Diferenca, Atual and Padrao.
class ComparisonReportDataSet : public reports::ReportDataSet {
public:
    ComparisonReportDataSet(const std::string& editMask, const std::vector<Difference>& differences,
                            const std::vector<bool>& ticked);

    QString UserName() const override { return QStringLiteral("dstComparacao"); }
    QStringList FieldNames() const override;
    int RecordCount() override { return static_cast<int>(rows_.size()); }
    void SetRecord(int record) override { record_ = record; }
    QVariant Value(int field) override { return DisplayText(field); }
    QString DisplayText(int field) override;

private:
    std::vector<QStringList> rows_;
    int record_ = 0;
};

// A report component ready to prepare the comparison: the program's own
// layout, the data set, and the variables Empresa, PlanoPadrao,
// DataComparacao, Resumo (the summary lines) and ApplicationTitle.
class ComparisonReport {
public:
    ComparisonReport(const ComparisonReportHeader& header, const std::vector<Difference>& differences,
                     const std::vector<bool>& ticked);
    ComparisonReport(const ComparisonReport&) = delete;
    ComparisonReport& operator=(const ComparisonReport&) = delete;

    reports::ReportComponent& Component() { return component_; }

private:
    ComparisonReportDataSet dataSet_;
    reports::ReportComponent component_;
};

// Opens the preview of the comparison modally (print, page set-up and
// exports from there); answers when it closes.
void PreviewComparison(const ComparisonReportHeader& header, const std::vector<Difference>& differences,
                       const std::vector<bool>& ticked, QWidget* parent);

}  // namespace orvel::exchange
