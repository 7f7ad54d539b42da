// Comparing with a standard chart as a person does it: the model of the
// differences (ticks that keep an account with its parent, filters, marked
// words), the window (choice of the standard, counts, search, Space, export,
// settings), applying and its failure, and the main window's command.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "app/form_principal.h"
#include "browse/chart_grid.h"
#include "chart/chart_rules.h"
#include "reports/ui/preview_window.h"
#include "common/browse_fixture.h"
#include "common/modal_watcher.h"
#include "common/scripted_ui.h"
#include "common/shell_fixture.h"
#include "common/temp_folder.h"
#include "exchange/company_import_fixture.h"
#include "exchange/ui/comparison_printing.h"
#include "exchange/ui/dlg_comparar_plano_padrao.h"
#include "exchange/ui/standard_comparison_model.h"
#include "util/inifile.h"

using namespace orvel;
using namespace orvel::testing;
using namespace orvel::testing::company_import;
using exchange::DifferenceKind;
using exchange::StandardComparisonModel;
using exchange::TDlgCompararPlanoPadrao;

namespace {

// The open company's chart. Against Standard() it gives one row for each difference kind the tests
// expect: 1.1 renamed, 1.1.1 with a longer comment, 1.2 missing from the standard, and 1.3 and
// 1.3.1 new. 1.2.1 is the account the comparison reports as the company's own.
std::vector<Account> Chart() {
    return {
        {"1", "ATIVO", false, "D", 1},
        {"1.1", "Circulante", false, "D", 1},
        {"1.1.1", "Caixa", true, "D", 1, 0, "", {{"Funcao", "Registra o caixa."}}},
        {"1.2", "Antigo", false, "D", 1},
        {"1.2.1", "Minha conta", true, "D", 0},
    };
}

// The standard chart compared against Chart(). It has no 1.2 group, and it adds group 1.3 with
// account 1.3.1, which makes the two Added rows and the one Withdrawn row.
std::vector<Account> Standard() {
    return {
        {"1", "ATIVO", false, "D", 1},
        {"1.1", "Ativo Circulante", false, "D", 1},
        {"1.1.1", "Caixa", true, "D", 1, 0, "", {{"Funcao", "Registra o caixa e os bancos."}}},
        {"1.3", "Novo grupo", false, "D", 1},
        {"1.3.1", "Nova conta", true, "D", 1},
    };
}

// The companies EMPRESA (open in a store with the rules) and PADRAO, and the
// window's settings file; files asked for are answered from `files`.
struct Machine {
    // PADRAO is written into the same base folder as EMPRESA, and the store is opened on EMPRESA
    // only. The dialog therefore finds PADRAO as another company and never as the open one.
    // Passing a different standard lets a test add accounts the chart cannot take.
    explicit Machine(std::vector<Account> standard = Standard()) {
        WriteCompany(base.path(), "PADRAO", standard);
        company = WriteCompany(base.path(), "EMPRESA", Chart());
        store.SetClassificationMask(store::kDefaultEmptyMask);
        store.SetCompanyFolder(company);
        context.store = &store;
        context.rules = &rules;
        context.baseFolder = base.str();
        context.companyCode = "EMPRESA";
        context.companyName = "EMPRESA - Empresa";
        context.iniFile = (base / "Orvel.ini").string();
        // Captures this, so a Machine must outlive any dialog built on its context. It returns
        // `file` as it is at the moment of the call, so a test can reassign `file` between two
        // prompts and get two different answers. Save prompts are recorded with " (gravar)" so the
        // test can tell them apart.
        context.promptFile = [this](const std::string& title, const std::string&, bool save) {
            asked.push_back(title + (save ? " (gravar)" : ""));
            return file;
        };
        // HandlerErrors is shared by every test, so it is emptied here. Later checks for an empty
        // list then only see errors raised by this test.
        HandlerErrors().clear();
    }

    // The rows the grid shows, as a person reads them, with their ticks.
    static QStringList Shown(const TDlgCompararPlanoPadrao& dialog) {
        // Reads through the grid's model, which is the filter, so only rows left by the kind
        // filters and the search appear.
        QStringList rows;
        auto* model = dialog.grdDiferencas->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant tick = model->index(row, 0).data(Qt::CheckStateRole);
            // A row whose CheckStateRole is invalid has no tick at all, as with an Atenção row,
            // and is shown as "[!]". Columns are joined with single spaces, so an empty column
            // leaves a double space, as in "Conta nova  Sintética".
            QString line = !tick.isValid() ? "[!]" : tick.value<Qt::CheckState>() == Qt::Checked ? "[x]" : "[ ]";
            for (int column = 0; column < model->columnCount(); ++column)
                line += " " + model->index(row, column).data().toString();
            rows << line.trimmed();
        }
        return rows;
    }

    // Walks tblPlano from First to Eof, so the store's cursor is left at the end. Each row is the
    // masked classification, the name and the status as text.
    std::vector<std::string> Accounts() {
        std::vector<std::string> rows;
        store::DataSet& plano = store.tblPlano;
        for (plano.First(); !plano.Eof(); plano.Next())
            rows.push_back(store.tblPlanoClassificacao->DisplayText() + " " + store.tblPlanoNome->AsString() + " " +
                           store.tblPlanoStatus->AsString());
        return rows;
    }

    TempFolder base;
    std::string company;
    ScriptedUserInterface ui;
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    chart::ChartRules rules{store, host};
    exchange::StandardComparisonContext context;
    std::string file;
    std::vector<std::string> asked;
};

// Selects the company source and picks PADRAO by its item data rather than its text. The text
// includes the company's display name, which a test can change through Configuracoes.ini.
void Compare(TDlgCompararPlanoPadrao& dialog) {
    dialog.rbEmpresa->setChecked(true);
    dialog.cbEmpresa->setCurrentIndex(dialog.cbEmpresa->findData("PADRAO"));
    dialog.btnComparar->click();
}

}  // namespace

// Both the source model and the filter run under QAbstractItemModelTester in Fatal mode. Any break
// of the item-model contract while rows are reset or ticks change aborts the test at once.
TEST(StandardComparisonModel, KeepsAccountsToAddWithTheirParentsAndFiltersByKindAndText) {
    Machine machine;
    StandardComparisonModel model(machine.store.tblPlanoClassificacao->EditMask());
    exchange::StandardComparisonFilter filter;
    filter.setSourceModel(&model);
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The standard's folder is built by plain concatenation onto base.str(), so that string has to
    // end with a path separator. The same holds later for "padrao.txt".
    model.SetDifferences(
        exchange::CompareWithStandardCompany(machine.store, machine.base.str() + "Dados/PADRAO", "PADRAO", "EMPRESA"));

    // Rows are matched by classification and by kind together, because one classification could
    // appear under more than one kind. It returns -1 when no row matches.
    auto row = [&](const QString& classification, DifferenceKind kind) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, 0).data() == classification && model.index(r, 0).data(StandardComparisonModel::KindRole) == int(kind))
                return r;
        return -1;
    };
    auto ticked = [&](int r) { return model.index(r, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked; };
    // There are six rows but only five are applicable, because the Atenção row for 1.2.1 cannot be
    // ticked. All five start ticked.
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.ApplicableCount(), 5);
    EXPECT_EQ(model.TickedCount(), 5);
    EXPECT_EQ(model.Count(DifferenceKind::Added), 2);
    const int group = row("1.3", DifferenceKind::Added), account = row("1.3.1", DifferenceKind::Added);
    const int attention = row("1.2.1", DifferenceKind::Attention);
    // The attention row has no tick to give.
    EXPECT_FALSE(model.flags(model.index(attention, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(model.index(attention, 0), Qt::Checked, Qt::CheckStateRole));
    // Unticking the group unticks its account; ticking the account ticks the group.
    EXPECT_TRUE(model.setData(model.index(group, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(ticked(account));
    EXPECT_EQ(model.TickedCount(), 3);
    model.SetTicked({account}, true);
    EXPECT_TRUE(ticked(group));
    EXPECT_EQ(model.TickedCount(), 5);

    // The words that changed, marked on each side.
    const int name = row("1.1", DifferenceKind::Name);
    // The current side has no highlight, and on the standard side only the word "Ativo" is marked
    // as added. white-space:pre keeps spacing as it is when the HTML is rendered.
    EXPECT_EQ(model.index(name, StandardComparisonModel::kColAtual).data(StandardComparisonModel::MarkedTextRole).toString(),
              QString("<span style=\"white-space:pre\">Circulante</span>"));
    EXPECT_EQ(model.index(name, StandardComparisonModel::kColPadrao).data(StandardComparisonModel::MarkedTextRole).toString(),
              QString("<span style=\"white-space:pre\"><span style=\"background-color:#c6eabe\">Ativo</span> "
                      "Circulante</span>"));

    // Hiding the Atenção kind removes only the 1.2.1 row, leaving 5 of 6.
    filter.SetKindShown(DifferenceKind::Attention, false);
    EXPECT_EQ(filter.rowCount(), 5);
    // The search ignores capitals and accents, and finds masked classifications.
    filter.SetSearchText("FUNCAO");
    ASSERT_EQ(filter.rowCount(), 1);
    EXPECT_EQ(filter.index(0, 0).data().toString(), QString("1.1.1"));
    filter.SetSearchText("1.3");
    EXPECT_EQ(filter.rowCount(), 2);
    // Clearing the search and showing Atenção again restores all 6 rows. This shows both filters
    // are undone independently.
    filter.SetSearchText("");
    filter.SetKindShown(DifferenceKind::Attention, true);
    EXPECT_EQ(filter.rowCount(), 6);
}

TEST(DlgCompararPlanoPadrao, ComparesWithTheChosenCompanyAndShowsTheDifferences) {
    Machine machine;
    // The Fantasia entry under [Empresa] is the name the company combo shows after the code, as in
    // "PADRAO - Padrão revisado".
    std::ofstream(machine.base / "Dados" / "PADRAO" / "Configuracoes.ini") << "[Empresa]\r\nFantasia=Padrão revisado\r\n";
    TDlgCompararPlanoPadrao dialog(machine.context);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Comparar com Plano Padrão"));
    // The other companies; the open one is not a standard for itself.
    ASSERT_EQ(dialog.cbEmpresa->count(), 1);
    EXPECT_EQ(dialog.cbEmpresa->itemText(0), QString::fromUtf8("PADRAO - Padrão revisado"));
    EXPECT_EQ(dialog.cbEmpresa->itemData(0).toString(), QString("PADRAO"));
    EXPECT_EQ(dialog.lblResumo->text(), QString::fromUtf8("Escolha o plano padrão e clique em Comparar."));
    EXPECT_FALSE(dialog.btnAplicar->isEnabled());

    Compare(dialog);
    EXPECT_TRUE(HandlerErrors().empty());
    EXPECT_EQ(Machine::Shown(dialog),
              (QStringList{
                  "[x] 1.1 Circulante Nome Circulante Ativo Circulante",
                  QString::fromUtf8("[x] 1.1.1 Caixa Função Registra o caixa. Registra o caixa e os bancos."),
                  QString::fromUtf8("[x] 1.2 Antigo Retirada Visível Oculta"),
                  QString::fromUtf8("[!] 1.2.1 Minha conta Atenção A sintética 1.2 - Antigo foi retirada do plano "
                                    "padrão: esta conta própria não é alterada."),
                  QString::fromUtf8("[x] 1.3 Novo grupo Conta nova  Sintética, Devedora"),
                  QString::fromUtf8("[x] 1.3.1 Nova conta Conta nova  Analítica, Devedora"),
              }));
    // ckbTipos is indexed by DifferenceKind (see the cast below), so this list follows the order
    // of the kinds. Each label carries that kind's count from the comparison.
    QStringList counts;
    for (QCheckBox* box : dialog.ckbTipos) counts << box->text();
    EXPECT_EQ(counts, (QStringList{"Novas (2)", "Nome (1)", "Natureza (0)", QString::fromUtf8("Analítica (0)"),
                                   QString::fromUtf8("Nível (0)"), QString::fromUtf8("Comentários (1)"),
                                   "Retiradas (1)", QString::fromUtf8("Atenção (1)")}));
    EXPECT_EQ(dialog.lblResumo->text(), QString("Diferenças: 6   Marcadas para aplicar: 5 de 5"));
    // The first row is selected, its values in full under the grid.
    EXPECT_EQ(dialog.grdDiferencas->currentIndex().row(), 0);
    EXPECT_EQ(dialog.mmoAtual->toPlainText(), QString("Circulante"));
    EXPECT_EQ(dialog.mmoPadrao->toPlainText(), QString("Ativo Circulante"));

    // Filters and search narrow the rows; Space unticks the current one.
    dialog.ckbTipos[static_cast<size_t>(DifferenceKind::Attention)]->setChecked(false);
    dialog.edtLocalizar->setText("caixa");
    EXPECT_EQ(dialog.grdDiferencas->model()->rowCount(), 1);
    dialog.grdDiferencas->setFocus();
    dialog.grdDiferencas->setCurrentIndex(dialog.grdDiferencas->model()->index(0, 3));
    QTest::keyClick(dialog.grdDiferencas, Qt::Key_Space);
    EXPECT_EQ(dialog.lblResumo->text(), QString("Diferenças: 6   Marcadas para aplicar: 4 de 5"));
    // "Desmarcar exibidas" acts on the rows shown only.
    dialog.edtLocalizar->setText("nova");
    dialog.btnDesmarcar->click();
    EXPECT_EQ(dialog.lblResumo->text(), QString("Diferenças: 6   Marcadas para aplicar: 2 de 5"));
    dialog.btnMarcar->click();
    EXPECT_EQ(dialog.lblResumo->text(), QString("Diferenças: 6   Marcadas para aplicar: 4 de 5"));
}

TEST(DlgCompararPlanoPadrao, AppliesTheTickedChangesAndCloses) {
    Machine machine;
    TDlgCompararPlanoPadrao dialog(machine.context);
    dialog.show();
    Compare(dialog);
    // The name change is left out.
    dialog.model().SetTicked({0}, false);
    dialog.btnAplicar->click();

    EXPECT_TRUE(HandlerErrors().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The confirmation counts only ticked changes, 4 of them. The apply went ahead, so the
    // scripted ask was accepted.
    EXPECT_EQ(machine.ui.Calls("ask"),
              std::vector<std::string>{"ask: Você confirma a aplicação das 4 alterações marcadas ao plano de contas? As "
                                       "contas próprias da empresa não são alteradas."});
    EXPECT_EQ(machine.ui.Calls("information"),
              std::vector<std::string>{"information: Plano padrão aplicado.\r\nContas incluídas: 2\r\nContas alteradas: "
                                       "1\r\nContas ocultadas: 1"});
    // 1.1 keeps its old name because it was unticked. 1.2 is the only row with status 1, which is
    // the one hidden account the summary reports. The own account 1.2.1 stays, and 1.3 and 1.3.1
    // are added.
    EXPECT_EQ(machine.Accounts(),
              (std::vector<std::string>{"1 ATIVO 0", "1.1 Circulante 0", "1.1.1 Caixa 0", "1.2 Antigo 1",
                                        "1.2.1 Minha conta 0", "1.3 Novo grupo 0", "1.3.1 Nova conta 0"}));
    // FindKey takes the classification without its mask, "111" for 1.1.1. It confirms that the
    // ticked comment change replaced Funcao with the standard's text.
    ASSERT_TRUE(machine.store.tblPlano.FindKey({store::Value{std::string("111")}}));
    EXPECT_EQ(machine.store.tblPlanoFuncao->AsString(), "Registra o caixa e os bancos.");
}

// Account 9.1 needs a synthetic account 9 above it, and neither chart has one. Applying therefore
// fails on that account after the others were queued.
TEST(DlgCompararPlanoPadrao, AFailedApplicationIsShownAndTheWindowStays) {
    // Group 9 of the standard has no account above it in the chart.
    auto standard = Standard();
    standard.push_back({"9.1", "Sem grupo", false, "D", 1});
    Machine machine(standard);
    const auto before = machine.Accounts();
    TDlgCompararPlanoPadrao dialog(machine.context);
    dialog.show();
    Compare(dialog);
    dialog.btnAplicar->click();

    // The single error names the account and states that nothing was changed. The Accounts() check
    // below shows the whole application was rolled back, not only 9.1.
    EXPECT_EQ(HandlerErrors(), std::vector<std::string>{
                                   "Erro ao aplicar o plano padrão na conta 9.1:\r\nNão foi encontrada nenhuma conta "
                                   "sintética correspondente à classificação informada!\r\nNenhuma alteração foi feita."});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(machine.Accounts(), before);
    // Esc closes it as ever.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The file holds one account line in comma-separated form, with quoted text fields and a CRLF line
// end. Against it, "Caixa Geral" renames 1.1.1.
TEST(DlgCompararPlanoPadrao, ReadsAnAccountFileExportsAReportAndKeepsTheChoice) {
    Machine machine;
    machine.file = machine.base.str() + "padrao.txt";
    std::ofstream(machine.file) << "0,\"Caixa Geral\",A,1.1.1,D,,,3,,,\r\n";
    {
        TDlgCompararPlanoPadrao dialog(machine.context);
        // The file button both prompts for the path and switches the source to the file option. No
        // separate radio click is needed before comparing.
        dialog.btnArquivo->click();
        EXPECT_TRUE(dialog.rbArquivo->isChecked());
        EXPECT_EQ(dialog.edtArquivo->text().toStdString(), machine.file);
        dialog.btnComparar->click();
        EXPECT_TRUE(HandlerErrors().empty());
        // Every regulator account but 1.1.1 is withdrawn by so small a standard.
        EXPECT_EQ(dialog.model().Count(DifferenceKind::Name), 1);
        EXPECT_EQ(dialog.model().Count(DifferenceKind::Withdrawn), 3);

        // `file` is reassigned before exporting, so the save prompt writes to a second file.
        // `asked` then holds both prompt titles in order.
        machine.file = machine.base.str() + "comparacao.txt";
        dialog.btnExportar->click();
        EXPECT_EQ(machine.asked, (std::vector<std::string>{"Arquivo de contas do plano padrão",
                                                           "Exportar comparação (gravar)"}));
        // The report is read as raw bytes. It is written in a single-byte encoding where "ã" is
        // 0xE3, with CRLF line ends.
        std::ifstream in(machine.file, std::ios::binary);
        const std::string report(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(report.find("Plano padr\xE3o: arquivo " + machine.base.str() + "padrao.txt\r\n"), std::string::npos);
        EXPECT_NE(report.find("[x] Nome\r\n    Atual: Caixa\r\n    Padr\xE3o: Caixa Geral\r\n"), std::string::npos);
    }
    // Kept for the next time.
    IniFile ini(machine.context.iniFile);
    EXPECT_EQ(ini.ReadInteger("DlgCompararPlanoPadrao", "Padrao", -1), 1);
    EXPECT_EQ(ini.ReadString("DlgCompararPlanoPadrao", "Arquivo", ""), machine.base.str() + "padrao.txt");
    TDlgCompararPlanoPadrao again(machine.context);
    EXPECT_TRUE(again.rbArquivo->isChecked());
    EXPECT_EQ(again.edtArquivo->text().toStdString(), machine.base.str() + "padrao.txt");
}

// The comparison as a report: each account once with its differences under
// it, their marks and both values, and the counts at the end; "Imprimir..." shows it in
// the preview.
TEST(DlgCompararPlanoPadrao, PrintsTheComparisonThroughTheReportPreview) {
    Machine machine;
    TDlgCompararPlanoPadrao dialog(machine.context);
    // Printing is disabled until a comparison exists.
    EXPECT_FALSE(dialog.btnImprimir->isEnabled());
    Compare(dialog);
    dialog.model().SetTicked({0}, false);  // the new name of 1.1

    // The report is built straight from the model's differences and ticks. It uses a fixed date
    // string, so the prepared text can be compared exactly.
    exchange::ComparisonReport report({"EMPRESA - Empresa", "empresa PADRAO", "01/02/2026 10:30",
                                       machine.store.tblPlanoClassificacao->EditMask()},
                                      dialog.model().Differences(), dialog.model().Ticks());
    ASSERT_TRUE(report.Component().PrepareReport());
    const reports::PreparedReport& prepared = report.Component().Prepared();
    ASSERT_EQ(prepared.PageCount(), 1);
    QStringList texts;
    // Only records with text are kept, in drawing order. Joining them with '|' lets each expected
    // part check both content and order within the page.
    for (const reports::DrawRecord& record : prepared.pages[0].records)
        if (!prepared.TextOf(record).isEmpty()) texts << prepared.TextOf(record);
    const QString page = texts.join('|');
    for (const char* part : {
             "Empresa: EMPRESA - Empresa|Plano padrão: empresa PADRAO|Diferença|Atual|Plano padrão|"
             "1.1|Circulante|[ ]|Nome|Circulante|Ativo Circulante|1.1.1|Caixa|[x]|Função|Registra o caixa.|"
             "Registra o caixa e os bancos.|1.2|Antigo|[x]|Retirada|Visível|Oculta|1.2.1|Minha conta| ! |Atenção|",
             "1.3|Novo grupo|[x]|Conta nova|Sintética, Devedora|1.3.1|Nova conta|[x]|Conta nova|Analítica, Devedora|"
             "Novas: 2   Nome: 1   Natureza: 0   Analítica: 0   Nível: 0   Comentários: 1   Retiradas: 1   "
             "Atenção: 1\nMarcadas para aplicar: 4 de 5",
             "Página 1 de 1",
         })
        EXPECT_TRUE(page.contains(QString::fromUtf8(part))) << part << "\n" << page.toStdString();

    int pages = 0;
    bool found = false;
    // The preview prepares its pages asynchronously, so a 10 ms timer parented to the preview
    // polls until Preparing() is false. Then it reads the page count, searches, and closes the
    // preview, which ends the modal loop so the click below returns. The timer is deleted with the
    // preview. `pages` and `found` are captured by reference and stay valid because the click
    // blocks until the close.
    ModalWatcher watcher([&](QWidget* modal) {
        auto preview = qobject_cast<reports::TReportPreview*>(modal);
        if (!preview) return;
        auto poll = new QTimer(preview);
        QObject::connect(poll, &QTimer::timeout, preview, [&, preview, poll] {
            if (preview->Preparing()) return;
            poll->stop();
            pages = preview->PageCount();
            found = preview->FindNext("Registra o caixa e os bancos.");
            preview->close();
        });
        poll->start(10);
    });
    dialog.btnImprimir->click();
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(found);
    EXPECT_TRUE(HandlerErrors().empty());
}

// The main window: the command in "Utilitários", unavailable while an account
// is edited; after applying, the grid shows the new accounts at once, on the
// account the person had.
TEST(StandardComparisonFromTheMainWindow, ShowsTheResultOnTheAccountSelected) {
    ShellFixture machine;
    // EMPRESA exists before Start, but PADRAO is written only afterward. The dialog therefore has
    // to list the companies present when it opens, not those seen at startup.
    WriteCompany(machine.folder.path(), "EMPRESA", Chart());
    auto window = machine.NewWindow();
    window->Start();
    WriteCompany(machine.folder.path(), "PADRAO", Standard());
    window->show();
    QApplication::processEvents();
    QAction* command = window->actCompararPlanoPadrao;
    EXPECT_TRUE(window->mnuUtilitarios->actions().contains(command));
    EXPECT_EQ(command->text(), QString::fromUtf8("Comparar com Plano Padrão..."));
    EXPECT_EQ(command->property("category").toString(), QString::fromUtf8("Utilitários"));
    // The command's state only changes after UpdateActions is called, both when editing starts and
    // when it is cancelled.
    window->store.tblPlano.Edit();
    window->UpdateActions();
    EXPECT_FALSE(command->isEnabled());
    window->store.tblPlano.Cancel();
    window->UpdateActions();
    EXPECT_TRUE(command->isEnabled());
    // Selects 1.2.1, the own account, so the test can check that the grid returns to it after
    // applying.
    ASSERT_TRUE(window->store.tblPlano.FindKey({store::Value{std::string("121")}}));
    QApplication::processEvents();

    // Runs inside the modal dialog once it opens, comparing with PADRAO and applying every default
    // tick. trigger() below returns only after the dialog closes.
    ModalWatcher watcher([](QWidget* modal) {
        auto* dialog = qobject_cast<TDlgCompararPlanoPadrao*>(modal);
        if (!dialog) return;
        Compare(*dialog);
        dialog->btnAplicar->click();
    });
    command->trigger();

    EXPECT_TRUE(HandlerErrors().empty());
    auto* model = window->grdPlano->chartModel();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + " " + model->index(row, 3).data().toString();
    EXPECT_EQ(rows, (QStringList{"1 ATIVO", "1.1 Ativo Circulante", "1.1.1 Caixa", "1.2 Antigo", "1.2.1 Minha conta",
                                 "1.3 Novo grupo", "1.3.1 Nova conta"}));
    EXPECT_EQ(window->store.tblPlanoNome->AsString(), "Minha conta");
    EXPECT_EQ(model->CurrentRow(), 4);
    EXPECT_EQ(window->focusWidget(), window->grdPlano);
}
