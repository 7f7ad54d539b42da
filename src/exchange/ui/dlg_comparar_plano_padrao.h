#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "chart/chart_rules.h"
#include "exchange/chart_comparison.h"
#include "exchange/comparison_report.h"
#include "exchange/standard_apply.h"
#include "store/company_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTextBrowser;

namespace orvel::exchange {

class StandardComparisonFilter;
class StandardComparisonModel;

// What the comparison window needs of the program: the open company (its
// chart tblPlano and the rules connected to it, borrowed), where the
// companies are, and the file dialogs.
struct StandardComparisonContext {
    store::CompanyStore* store = nullptr;
    chart::ChartRules* rules = nullptr;
    std::string baseFolder;
    std::string companyCode;
    // How the open company is named in the report.
    std::string companyName;
    // Orvel.ini, where the window keeps the last standard chosen.
    std::string iniFile;
    // Asks for a file to read (save false: an existing one) or to write;
    // empty when the person cancels.
    std::function<std::string(const std::string& title, const std::string& filter, bool save)> promptFile;
};

// "Comparar com Plano Padrão": the person picks the standard chart (another
// company, or an account file in the import format), compares, works through
// the differences (ticks, filters by kind with their counts, a search, the
// old and new values side by side with the changed words marked), and
// applies the ticked ones to the open chart, all or nothing. The comparison
// can be written as a text report, or previewed and printed as a report. A
// failed application is shown and the window stays open; a successful one
// says what it did and closes with the positive result.
class TDlgCompararPlanoPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TDlgCompararPlanoPadrao(const StandardComparisonContext& context, QWidget* parent = nullptr);
    // Writes the standard chosen, whatever the outcome.
    ~TDlgCompararPlanoPadrao() override;

    // "&Comparar": reads the standard chosen and lists the differences.
    void btnCompararClick();
    // "..." beside the file: asks for the account file.
    void btnArquivoClick();
    // Tick or untick the rows the filters show.
    void btnMarcarClick(bool ticked);
    // "E&xportar...": the comparison as a text report.
    void btnExportarClick();
    // "&Imprimir...": the comparison in the report preview.
    void btnImprimirClick();
    // "&Aplicar": asks, then applies the ticked differences.
    void btnAplicarClick();

    StandardComparisonModel& model() { return *model_; }
    StandardComparisonFilter& filter() { return *filter_; }
    const StandardApplyResult& applyResult() const { return result_; }

    QRadioButton* rbEmpresa;
    QComboBox* cbEmpresa;
    QRadioButton* rbArquivo;
    QLineEdit* edtArquivo;
    QPushButton* btnArquivo;
    QPushButton* btnComparar;
    // One per kind, in the order of DifferenceKind: shows the kind's rows,
    // with their count.
    std::array<QCheckBox*, kDifferenceKindCount> ckbTipos;
    QLineEdit* edtLocalizar;
    QTableView* grdDiferencas;
    QTextBrowser* mmoAtual;
    QTextBrowser* mmoPadrao;
    QLabel* lblResumo;
    QPushButton* btnMarcar;
    QPushButton* btnDesmarcar;
    QPushButton* btnExportar;
    QPushButton* btnImprimir;
    QPushButton* btnAplicar;
    QPushButton* btnFechar;

    // Esc or the window's close button: not while the changes are applied
    // (the progress window lets pending events through).
    void reject() override;

private:
    void UpdateCounts();
    void ShowSelected();
    // The standard as the report and the messages name it.
    std::string StandardName() const;
    ComparisonReportHeader ReportHeader() const;

    StandardComparisonContext context_;
    StandardComparisonModel* model_;
    StandardComparisonFilter* filter_;
    std::string compared_;  // the standard of the differences shown
    std::string comparedAt_;
    StandardApplyResult result_;
    bool applying_ = false;
};

// Shows the window modally for the open company and answers whether it
// closed with the positive result (changes applied).
bool ShowStandardComparisonDialog(const StandardComparisonContext& context, QWidget* parent = nullptr);

}  // namespace orvel::exchange
