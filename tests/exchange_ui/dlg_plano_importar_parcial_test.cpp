// The import from another company as a person uses it: the dialog's list,
// grid, search, settings and keys; the import, its failure and its success;
// and the main window's chart right after it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/form_principal.h"
#include "browse/chart_grid.h"
#include "chart/chart_rules.h"
#include "common/browse_fixture.h"
#include "common/modal_watcher.h"
#include "common/scripted_ui.h"
#include "common/shell_fixture.h"
#include "common/temp_folder.h"
#include "exchange/company_import_fixture.h"
#include "exchange/ui/dlg_plano_importar_parcial.h"
#include "util/inifile.h"

using namespace orvel;
using namespace orvel::testing;
using namespace orvel::testing::company_import;
using exchange::TDlgPlanoImportarParcial;

namespace {

// Font colours handed to the dialog through the context; the painting test looks for these exact
// pixel values, so the two must differ for a row's pixels to tell which colour was used.
const QColor kAnalytic(0, 0, 255);
const QColor kSynthetic(0, 128, 0);

std::vector<Account> SourceChart() {
    return {
        {"1", "ATIVO"},
        {"1.2", "Grupo da origem"},
        {"1.2.1", "Subgrupo da origem"},
        {"1.2.1.1", "Conta da origem", true},
        {"1.5", "Outro grupo"},
        {"1.5.1", "Outra conta", true},
    };
}

// The companies ORIGEM, DESTINO (open in a store with the rules) and VELHA
// (an old chart), and the dialog's settings file.
struct DialogMachine {
    // Writes the three companies, then opens DESTINO in the store with the empty mask and fills
    // the context. HandlerErrors is cleared last so that each test starts with no errors left from
    // an earlier one.
    DialogMachine() {
        WriteCompany(base.path(), "ORIGEM", SourceChart());
        // DESTINO already holds 1, 1.2 and 1.5. Its 1.2 carries the extra fields that make
        // rewriting it fail with the ANS message in the failed-import test. Importing a branch
        // therefore meets one existing account.
        destination = WriteCompany(base.path(), "DESTINO",
                                   {{"1", "ATIVO"}, {"1.2", "Grupo do destino", false, "D", 1}, {"1.5", "Outra"}});
        // The dialog refuses a chart written in this version as not updated when VELHA is chosen.
        WriteChart(base.str() + "Dados/VELHA/", SourceChart(), store::kChartVersion41);
        store.SetClassificationMask(store::kDefaultEmptyMask);
        store.SetCompanyFolder(destination);
        context.store = &store;
        context.baseFolder = base.str();
        context.companyCode = "DESTINO";
        context.analyticFont = kAnalytic;
        context.syntheticFont = kSynthetic;
        // The settings file lives in the temporary base, so a remembered source or checkbox never
        // carries over from one test to another.
        context.iniFile = (base / "Orvel.ini").string();
        HandlerErrors().clear();
    }

    // Writes the two keys the dialog reads when it is built; "1" and "0" are the same checkbox
    // values the dialog itself writes, as the settings test shows.
    void Remember(const std::string& origem, const std::string& atualizar) {
        IniFile ini(context.iniFile);
        ini.WriteString("DlgPlanoImportarParcial", "Origem", origem);
        ini.WriteString("DlgPlanoImportarParcial", "ckbAtualizar.Checked", atualizar);
    }

    // The grid's rows as a person reads them.
    static QStringList Shown(const TDlgPlanoImportarParcial& dialog) {
        // Each row is the classification and the name joined by a space, for example "1.2 Grupo da
        // origem".
        QStringList rows;
        auto* model = dialog.GridOrigem->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + " " + model->index(row, 1).data().toString();
        return rows;
    }
    static QString Selected(const TDlgPlanoImportarParcial& dialog) {
        // Gives an empty string when no row is current, so a test can tell "nothing selected" from
        // a selected row.
        const QModelIndex current = dialog.GridOrigem->currentIndex();
        return current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
    }

    // Members are destroyed in reverse order, so the folder is removed only after the store, the
    // rules and the context that point into it are gone.
    TempFolder base;
    std::string destination;
    // Tests read the calls it records with Calls and queue answers to questions with AnswerNext.
    ScriptedUserInterface ui;
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    // Built from store and host, which works because both are declared above it and members are
    // constructed in declaration order.
    chart::ChartRules rules{store, host};
    exchange::CompanyImportContext context;
};

// Whether a painted row holds a pixel of the colour.
bool RowHasColour(const QImage& image, const QRect& row, const QColor& colour) {
    // Scans the rectangle inclusively and stops at the first pixel that equals the colour exactly;
    // antialiased edges do not count, so some pixel must carry the exact colour.
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

}  // namespace

// The dialog opens on the remembered source and checkbox. The grid selects the source account that
// matches the chart's current account.
TEST(DlgPlanoImportarParcial, OpensOnTheRememberedSourceAtTheChartsCurrentAccount) {
    DialogMachine machine;
    machine.Remember("ORIGEM", "1");
    // "121" is the destination's current account without dots, and the grid selects "1.2.1". The
    // undotted code is matched against the source's dotted classifications.
    TDlgPlanoImportarParcial dialog(machine.context, "121");
    dialog.resize(640, 400);
    dialog.show();
    QApplication::processEvents();

    EXPECT_EQ(dialog.windowTitle(), QString("Importar contas de outra empresa"));
    EXPECT_EQ(dialog.objectName(), QString("DlgPlanoImportarParcial"));
    EXPECT_EQ(dialog.ckbAtualizar->text(), QString::fromUtf8("Atualizar contas com a mesma classificação"));
    EXPECT_EQ(dialog.BotProcessar->text(), QString("&Importar"));
    EXPECT_EQ(dialog.BotCancelar->text(), QString("&Cancelar"));
    // Every company folder, the open one too, sorted.
    QStringList companies;
    // The combo lists every company folder, including the open company DESTINO and the outdated
    // VELHA.
    for (int i = 0; i < dialog.ComboBoxOrigem->count(); ++i) companies << dialog.ComboBoxOrigem->itemText(i);
    EXPECT_EQ(companies, (QStringList{"DESTINO", "ORIGEM", "VELHA"}));
    EXPECT_EQ(dialog.ComboBoxOrigem->currentText(), QString("ORIGEM"));
    EXPECT_TRUE(dialog.ckbAtualizar->isChecked());
    EXPECT_EQ(DialogMachine::Shown(dialog),
              (QStringList{"1 ATIVO", "1.2 Grupo da origem", "1.2.1 Subgrupo da origem", "1.2.1.1 Conta da origem",
                           "1.5 Outro grupo", "1.5.1 Outra conta"}));
    EXPECT_EQ(DialogMachine::Selected(dialog), QString("1.2.1"));
    auto* header = dialog.GridOrigem->horizontalHeader();
    EXPECT_TRUE(header->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Classificação"));
    EXPECT_FALSE(header->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Column 1 takes the width left over from the dialog width minus column 0 minus 56. The same
    // formula holds after the resize to 700, so a resize recomputes it.
    EXPECT_EQ(dialog.GridOrigem->columnWidth(1), 640 - dialog.GridOrigem->columnWidth(0) - 56);
    dialog.resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(dialog.GridOrigem->columnWidth(1), 700 - dialog.GridOrigem->columnWidth(0) - 56);

    // Analytic accounts in their colour, the others in theirs; the selected
    // row in the selection colours.
    const QImage painted = dialog.GridOrigem->viewport()->grab().toImage();
    auto rowRect = [&](int row) {
        return QRect(0, dialog.GridOrigem->rowViewportPosition(row), dialog.GridOrigem->viewport()->width(),
                     dialog.GridOrigem->rowHeight(row));
    };
    EXPECT_TRUE(RowHasColour(painted, rowRect(3), kAnalytic));
    EXPECT_FALSE(RowHasColour(painted, rowRect(3), kSynthetic));
    EXPECT_TRUE(RowHasColour(painted, rowRect(1), kSynthetic));
    EXPECT_FALSE(RowHasColour(painted, rowRect(1), kAnalytic));
    EXPECT_TRUE(RowHasColour(painted, rowRect(2), dialog.GridOrigem->palette().color(QPalette::Highlight)));
    EXPECT_TRUE(HandlerErrors().empty());
}

// With nothing remembered, the dialog opens with no source and the box unchecked. Cancelling still
// stores the choices made.
TEST(DlgPlanoImportarParcial, KeepsTheChosenSourceAndCheckBoxInTheSettings) {
    DialogMachine machine;
    {
        TDlgPlanoImportarParcial dialog(machine.context, "");
        EXPECT_EQ(dialog.ComboBoxOrigem->currentIndex(), -1);
        EXPECT_FALSE(dialog.ckbAtualizar->isChecked());
        // With no company chosen, no source chart is open.
        EXPECT_FALSE(dialog.source().Active());
        dialog.ComboBoxOrigem->setCurrentText("DESTINO");
        dialog.ckbAtualizar->setChecked(true);
        // The ini is read only after the dialog's scope ends, so the values checked are what the
        // dialog left after closing with Cancel.
        dialog.reject();
    }
    IniFile ini(machine.context.iniFile);
    EXPECT_EQ(ini.ReadString("DlgPlanoImportarParcial", "Origem", "?"), "DESTINO");
    EXPECT_EQ(ini.ReadString("DlgPlanoImportarParcial", "ckbAtualizar.Checked", "?"), "1");
}

TEST(DlgPlanoImportarParcial, SearchesTheNearestClassificationAsItIsTyped) {
    DialogMachine machine;
    machine.Remember("ORIGEM", "0");
    TDlgPlanoImportarParcial dialog(machine.context, "");
    dialog.show();
    QApplication::processEvents();
    // With an empty current account, the first row is selected.
    EXPECT_EQ(DialogMachine::Selected(dialog), QString("1"));
    dialog.EditLocalizar->setFocus();
    const std::pair<const char*, const char*> steps[] = {
        {"1", "1"}, {".", "1"}, {"2", "1.2"}, {".1", "1.2.1"}, {".1", "1.2.1.1"}, {"\b\b\b\b\b4", "1.5"}, {"\b51", "1.5.1"},
    };
    for (const auto& [typed, selected] : steps) {
        QTest::keyClicks(dialog.EditLocalizar, QString::fromUtf8(typed));
        EXPECT_EQ(DialogMachine::Selected(dialog), QString(selected)) << "after " << dialog.EditLocalizar->text().toStdString();
    }
}

TEST(DlgPlanoImportarParcial, RefusesToImportWithoutASourceAndAnOldSource) {
    DialogMachine machine;
    TDlgPlanoImportarParcial dialog(machine.context, "");
    dialog.show();
    dialog.activateWindow();
    // The window must really be active for the focus checks below to mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Focus starts away from the combo, so finding it on the combo shows the dialog moved it
    // there.
    dialog.EditLocalizar->setFocus();
    QTest::mouseClick(dialog.BotProcessar, Qt::LeftButton);
    EXPECT_EQ(HandlerErrors(),
              std::vector<std::string>{"Você precisa selecionar a empresa de origem das contas a serem importadas!"});
    EXPECT_EQ(QApplication::focusWidget(), dialog.ComboBoxOrigem);

    HandlerErrors().clear();
    // The refusal comes as soon as VELHA is chosen, before any import is tried. It names both
    // VELHA and the destination DESTINO.
    dialog.ComboBoxOrigem->setCurrentText("VELHA");
    EXPECT_EQ(HandlerErrors(),
              std::vector<std::string>{
                  "O arquivo de Plano de Contas da Empresa \"VELHA\" não está atualizado!\r\nAbra a empresa de origem "
                  "para que este arquivo seja atualizado. Depois volte para a empresa de Destino (\"DESTINO\") para "
                  "realizar a importação."});
    EXPECT_FALSE(dialog.source().Active());
    EXPECT_EQ(dialog.GridOrigem->model()->rowCount(), 0);
    // Another choice opens again.
    dialog.ComboBoxOrigem->setCurrentText("ORIGEM");
    EXPECT_EQ(dialog.GridOrigem->model()->rowCount(), 6);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(DlgPlanoImportarParcial, AFailedImportIsShownAndTheDialogStaysForAnotherChoice) {
    DialogMachine machine;
    machine.Remember("ORIGEM", "1");
    TDlgPlanoImportarParcial dialog(machine.context, "12");
    dialog.show();
    QApplication::processEvents();
    // The count taken before the import proves the failed import leaves no account behind.
    const auto before = machine.store.tblPlano.RecordCount();

    // "Não" to the question: nothing happens.
    machine.ui.AnswerNext(false);
    // The scripted "no" answers the confirmation, so the click only asks the question.
    dialog.BotProcessar->click();
    EXPECT_EQ(machine.ui.Calls("ask"),
              std::vector<std::string>{"ask: Você confirma a importação da conta selecionada e todas as suas sub-contas?"});
    EXPECT_TRUE(HandlerErrors().empty());

    // The ANS account 1.2 cannot be rewritten: the error names it, nothing
    // was imported, the dialog stays with its buttons back.
    dialog.BotProcessar->click();
    EXPECT_EQ(HandlerErrors(), std::vector<std::string>{
                                   "Erro ao importar a conta 1.2:\r\nNão é permitido alterar a Classificação de contas "
                                   "definidas pela ANS!\r\nA importação foi desfeita: nenhuma conta foi importada."});
    EXPECT_EQ(machine.store.tblPlano.RecordCount(), before);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.BotProcessar->isEnabled());
    EXPECT_TRUE(dialog.BotCancelar->isEnabled());
    EXPECT_EQ(DialogMachine::Shown(dialog).size(), 6);

    // Without "Atualizar" the same branch goes in, and the dialog says so.
    HandlerErrors().clear();
    dialog.ckbAtualizar->setChecked(false);
    dialog.BotProcessar->click();
    EXPECT_TRUE(HandlerErrors().empty());
    EXPECT_EQ(machine.ui.Calls("information"),
              std::vector<std::string>{
                  "information: Importação concluída.\r\nContas incluídas: 2\r\nContas atualizadas: 0\r\nContas já "
                  "existentes, mantidas sem alteração: 1"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(machine.store.tblPlano.RecordCount(), before + 2);
}

TEST(DlgPlanoImportarParcial, EscWhileImportingDoesNotCloseTheDialogUnderTheImport) {
    DialogMachine machine;
    machine.Remember("ORIGEM", "0");
    TDlgPlanoImportarParcial dialog(machine.context, "12");
    dialog.show();
    QApplication::processEvents();
    // The person presses Esc while the progress window shows.
    bool stayed = true;
    // Called for each line the scripted UI records. On every progress line it presses Esc and
    // folds the dialog's visibility into stayed, so a single close during the import fails the
    // test.
    machine.ui.onRecord = [&](const std::string& line) {
        if (!line.starts_with("progress:")) return;
        QTest::keyClick(&dialog, Qt::Key_Escape);
        stayed = stayed && dialog.isVisible();
    };
    dialog.BotProcessar->click();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(HandlerErrors().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Same branch as before without Atualizar, so two accounts are added.
    EXPECT_EQ(dialog.importResult().added, 2);
}

TEST(DlgPlanoImportarParcial, EnterGoesOnToTheNextControlAndPressesAFocusedButton) {
    DialogMachine machine;
    machine.Remember("ORIGEM", "0");
    TDlgPlanoImportarParcial dialog(machine.context, "15");
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.ComboBoxOrigem->setFocus();
    // Return moves focus through these controls in this order, starting from the combo.
    const QWidget* order[] = {dialog.ckbAtualizar, dialog.EditLocalizar, dialog.GridOrigem, dialog.BotProcessar};
    for (const QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
    // "15" selected 1.5. Its branch is 1.5 and 1.5.1, and DESTINO has 1.5, so Return on the
    // focused button imports exactly one account.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // "&Importar" on 1.5
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.importResult().added, 1);
}

// The main window: "Importar da Empresa..." on a chart in name order, with
// an account of the branch's group selected; afterwards the chart, its grid
// and the synthetics panel show the imported accounts at once, on that account.
TEST(CompanyImportFromTheMainWindow, ShowsTheImportedBranchAtOnceOnTheAccountSelected) {
    ShellFixture machine;
    // The main window's store keeps classifications without dots, such as 12 and 121. The chart
    // shows them dotted.
    machine.AddCompany("DESTINO", "Destino", {{"1", "ATIVO"}, {"12", "Grupo"}, {"121", "Subgrupo"}, {"2", "PASSIVO"}});
    auto window = machine.NewWindow();
    window->Start();
    // The source comes after the start, which then had one company to open.
    WriteCompany(machine.folder.path(), "ORIGEM",
                 {{"1", "ATIVO"}, {"1.2", "Grupo"}, {"1.2.1", "Subgrupo"}, {"1.2.1.1", "Conta nova", true},
                  {"1.2.1.2", "Outra conta nova", true}});
    window->show();
    QApplication::processEvents();
    // Puts the chart in name order, then makes Subgrupo (121) the current account by name.
    window->mnuPorNome->trigger();
    ASSERT_TRUE(window->store.tblPlano.Locate("Nome", store::Value{std::string("Subgrupo")}));
    QApplication::processEvents();

    // Runs for each modal and ignores any that is not the import dialog. It checks that the dialog
    // selected 1.2.1 from the window's current 121, then imports.
    ModalWatcher watcher([](QWidget* modal) {
        auto* dialog = qobject_cast<TDlgPlanoImportarParcial*>(modal);
        if (!dialog) return;
        dialog->ComboBoxOrigem->setCurrentText("ORIGEM");
        EXPECT_EQ(DialogMachine::Selected(*dialog), QString("1.2.1"));
        dialog->BotProcessar->click();
    });
    // The dialog runs modally inside this call, so everything it did has finished when the call
    // returns.
    window->actImportarDaEmpresa->trigger();

    EXPECT_TRUE(HandlerErrors().empty());
    EXPECT_EQ(machine.ui.Calls("information"),
              std::vector<std::string>{"information: Importação concluída.\r\nContas incluídas: 2\r\nContas "
                                       "atualizadas: 0\r\nContas já existentes, mantidas sem alteração: 1"});
    auto* model = window->grdPlano->chartModel();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) rows << model->index(row, 0).data().toString();
    EXPECT_EQ(rows, (QStringList{"1", "1.2", "1.2.1", "1.2.1.1", "1.2.1.2", "2"}));
    // Row 2 is 1.2.1, so the current account is still the one selected before the import.
    EXPECT_EQ(model->CurrentRow(), 2);
    EXPECT_EQ(window->store.tblPlanoNome->AsString(), "Subgrupo");
    EXPECT_EQ(window->mmoSinteticas->toPlainText(), QString("1 - ATIVO\n1.2 - Grupo"));
    // The chart is in classification order, and the window says so.
    EXPECT_TRUE(window->mnuPorClassificacao->isChecked());
    // Column 0's title is bold and column 3's is not, in line with the switch to classification
    // order.
    EXPECT_TRUE(model->TitleBold(0));
    EXPECT_FALSE(model->TitleBold(3));
    // The last new account shows its parent in the panel as soon as it is selected.
    ASSERT_TRUE(window->store.tblPlano.FindKey({store::Value{std::string("1212")}}));
    EXPECT_EQ(window->mmoSinteticas->toPlainText(), QString("1 - ATIVO\n1.2 - Grupo\n1.2.1 - Subgrupo"));
}
