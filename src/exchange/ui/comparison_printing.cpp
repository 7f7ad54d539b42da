/*
 * Hands the comparison to the report engine. ComparisonReportDataSet turns each difference into a
 * row of six display strings once, at construction, so later tick changes do not reach a report
 * already built. ComparisonReport parses the embedded layout, registers the data set and answers
 * the template's variables from a fixed list of name and value pairs. PreviewComparison builds the
 * report on the stack and shows its preview. The bracketed names in the template must match the
 * data set's UserName, its field names and the variable names given here.
 */
#include "exchange/ui/comparison_printing.h"

#include <QCoreApplication>

#include "accounts/classification.h"
#include "reports/template_xml.h"
#include "reports/ui/preview_window.h"

namespace orvel::exchange {

namespace {

// Converts a UTF-8 std::string to a QString.
QString Qs(const std::string& text) { return QString::fromStdString(text); }

// The layout: landscape, so that the chart's value and the standard's stand
// side by side at a readable width; one group per account; the counts at the
// end.
constexpr char kTemplate[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Report version="1">
    <Options name="Comparação com o Plano Padrão"/>
    <Page paper="A4" orientation="landscape" width="297" height="210"/>
    <Band type="PageHeader" name="Cabecalho" height="25">
        <Text name="Titulo" left="0" top="0" width="200" height="7" fontSize="13" bold="true" fontColor="#1f4e79">Comparação com o Plano Padrão</Text>
        <Text name="Data" left="200" top="1" width="77" height="5" fontSize="8" fontColor="#555555" hAlign="right">Comparado em [DataComparacao]</Text>
        <Text name="Empresa" left="0" top="7.5" width="277" height="4.5" fontSize="9">Empresa: [Empresa]</Text>
        <Text name="Padrao" left="0" top="12" width="277" height="4.5" fontSize="9">Plano padrão: [PlanoPadrao]</Text>
        <Line name="LinhaCabecalho" left="0" top="17.5" width="277" height="0" frameWidth="0.4" frameColor="#1f4e79"/>
        <Text name="ColunaDiferenca" left="10" top="19" width="35" height="4.5" fontSize="8.5" bold="true">Diferença</Text>
        <Text name="ColunaAtual" left="45" top="19" width="116" height="4.5" fontSize="8.5" bold="true">Atual</Text>
        <Text name="ColunaPadrao" left="161" top="19" width="116" height="4.5" fontSize="8.5" bold="true">Plano padrão</Text>
        <Line name="LinhaColunas" left="0" top="24" width="277" height="0" frameWidth="0.2" frameColor="#555555"/>
    </Band>
    <Band type="GroupHeader" name="Conta" height="6" condition="dstComparacao.Classificacao">
        <Text name="Classificacao" left="0" top="1.2" width="45" height="4.5" fontSize="9" bold="true">[dstComparacao.Classificacao]</Text>
        <Text name="NomeConta" left="45" top="1.2" width="232" height="4.5" fontSize="9" bold="true" stretch="true">[dstComparacao.Conta]</Text>
    </Band>
    <Band type="MasterData" name="Diferencas" height="4.6" dataSet="dstComparacao">
        <Text name="Marca" left="2" top="0.2" width="8" height="4" fontSize="8.5" font="Courier New">[dstComparacao.Marca]</Text>
        <Text name="Diferenca" left="10" top="0.2" width="35" height="4" fontSize="8.5">[dstComparacao.Diferenca]</Text>
        <Text name="Atual" left="45" top="0.2" width="114" height="4" fontSize="8.5" stretch="true">[dstComparacao.Atual]</Text>
        <Text name="PadraoValor" left="161" top="0.2" width="116" height="4" fontSize="8.5" stretch="true">[dstComparacao.Padrao]</Text>
    </Band>
    <Band type="ReportSummary" name="Resumo" height="8">
        <Line name="LinhaResumo" left="0" top="1" width="277" height="0" frameWidth="0.3"/>
        <Text name="TextoResumo" left="0" top="2" width="277" height="4.5" fontSize="9" bold="true" stretch="true">[Resumo]</Text>
    </Band>
    <Band type="PageFooter" name="Rodape" height="8">
        <Line name="LinhaRodape" left="0" top="1" width="277" height="0" frameWidth="0.2" frameColor="#555555"/>
        <Text name="Programa" left="0" top="2" width="200" height="5" fontSize="7.5" fontColor="#555555">[ApplicationTitle] - Comparação com o Plano Padrão</Text>
        <Text name="Pagina" left="200" top="2" width="77" height="5" fontSize="8" hAlign="right">Página [Page] de [TotalPages]</Text>
    </Band>
</Report>
)xml";

}  // namespace

ComparisonReportDataSet::ComparisonReportDataSet(const std::string& editMask, const std::vector<Difference>& differences,
                                                 const std::vector<bool>& ticked) {
    // One row per difference, in the comparison's order, with its values in the order FieldNames
    // lists.
    rows_.reserve(differences.size());
    for (size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        // The mark is looked up by index, so ticked must be read at the same positions as
        // differences. The classification is shown under the chart's edit mask, as in the dialog.
        rows_.push_back({Qs(DifferenceMark(differences, ticked, i)), Qs(FormatClassification(editMask, d.classificacao)),
                         Qs(d.nome), Qs(DifferenceCaption(d)), Qs(CurrentValueText(d)), Qs(StandardValueText(d))});
    }
}

QStringList ComparisonReportDataSet::FieldNames() const {
    // Positions here are the field indexes DisplayText reads: 0 is Marca, 5 is Padrao.
    return {"Marca", "Classificacao", "Conta", "Diferenca", "Atual", "Padrao"};
}

QString ComparisonReportDataSet::DisplayText(int field) {
    // A record outside the rows gives empty text. Because record_ starts at 0, an empty comparison
    // is also guarded here instead of reading rows_[0].
    if (record_ < 0 || record_ >= RecordCount()) return {};
    // QStringList::value answers an empty string for a field index past the row's six values.
    return rows_[static_cast<size_t>(record_)].value(field);
}

ComparisonReport::ComparisonReport(const ComparisonReportHeader& header, const std::vector<Difference>& differences,
                                   const std::vector<bool>& ticked)
    : dataSet_(header.editMask, differences, ticked) {
    // The layout is parsed from the embedded XML and given the report's name.
    component_.Template() = reports::ReadTemplate(QByteArray(kTemplate), QStringLiteral("Comparação com o Plano Padrão"));
    component_.AddDataSet(&dataSet_);
    QStringList summary;
    // The summary lines become one Resumo value separated by newlines; the summary band's
    // stretching text then shows them on several lines.
    for (const std::string& line : ComparisonSummaryLines(differences, ticked)) summary << Qs(line);
    const std::vector<std::pair<QString, QVariant>> values = {
        {"Empresa", Qs(header.company)},
        {"PlanoPadrao", Qs(header.standard)},
        {"DataComparacao", Qs(header.date)},
        {"Resumo", summary.join('\n')},
        {"ApplicationTitle", QCoreApplication::applicationName()},
    };
    // Only the names are registered here; their values are answered by OnGetValue.
    for (const auto& [name, value] : values) component_.AddVariable(name);
    // Names are matched ignoring case, as templates write them either way.
    component_.OnGetValue = [values](const QString& name, QVariant& value) {
        for (const auto& [known, knownValue] : values)
            if (known.compare(name, Qt::CaseInsensitive) == 0) value = knownValue;
    };
}

void PreviewComparison(const ComparisonReportHeader& header, const std::vector<Difference>& differences,
                       const std::vector<bool>& ticked, QWidget* parent) {
    // The preview is modal and returns when closed, so the report on the stack outlives it.
    ComparisonReport report(header, differences, ticked);
    reports::ShowReportPreview(report.Component(), nullptr, parent);
}

}  // namespace orvel::exchange
