/*
 * Drives the chart's export dialog through Qt: the fields it lists and ticks, moving fields, the
 * choices it remembers in Orvel.ini, the file it writes, and how cancelling, interrupting and
 * failures leave the dialog and the chart. Each test points ORVEL_INI at a temporary Orvel.ini. It
 * hands the dialog a save-file callback that counts its calls and answers a file in the temporary
 * folder. The dialog asks for that file as soon as it is shown. Errors land in
 * fixture::HandlerErrors, and questions and warnings go to the company's scripted ui, where tests
 * read and answer them.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/browse_fixture.h"
#include "common/temp_folder.h"
#include "exchange/text_export.h"
#include "exchange/ui/dlg_exportacao.h"
#include "util/inifile.h"

using namespace orvel;
using orvel::exchange::TDlgExportacao;
namespace fixture = orvel::testing;

namespace {

// The Orvel.ini section for this chart's export dialog. Each field's tick is stored under its
// label as "1" or "0", next to the format, separator, qualifier and title choices.
constexpr const char* kSection = "DlgExportacao_tblPlano";

// A chart open in a company store, Orvel.ini in a temporary folder, and a
// save dialog that answers with a file of that folder.
struct ExportDialogTest : ::testing::Test {
    // Takes the accounts so that LongExportDialogTest can open its own chart, using the sample
    // chart otherwise.
    explicit ExportDialogTest(const std::vector<fixture::ChartAccount>& accounts = fixture::SampleChart())
        : company(accounts) {}

    // Members are built in declaration order. The temporary folder comes before the paths made
    // from it, and company comes before the chart reference into its store.
    fixture::TempFolder machine;
    std::string iniFile = (machine / "Orvel.ini").string();
    fixture::BrowseCompany company;
    store::DataSet& chart = company.store.tblPlano;
    std::string destination = (machine / "saida" / "plano.txt").string();
    int prompts = 0;

    // The filter hides the accounts with Status 1. Account 312 is selected so tests can check that
    // the cursor comes back to it.
    void SetUp() override {
        qputenv("ORVEL_INI", QByteArray::fromStdString(iniFile));
        fixture::HandlerErrors().clear();
        chart.SetFilter("Status<>1");
        chart.SetFiltered(true);
        company.Select("312");
    }
    void TearDown() override { qunsetenv("ORVEL_INI"); }

    // The callback fills the file name by reference and returns true to accept it. processEvents
    // lets the dialog's prompt run before returning, so prompts is 1 and EditDestino already holds
    // the destination.
    std::unique_ptr<TDlgExportacao> NewDialog() {
        auto dialog = std::make_unique<TDlgExportacao>(chart, [this](QString& fileName, QWidget*) {
            ++prompts;
            fileName = QString::fromStdString(destination);
            return true;
        });
        dialog->show();
        QCoreApplication::processEvents();  // the save dialog comes at once
        return dialog;
    }
    // Each label is prefixed with "+" when ticked and "-" when not.
    static QStringList Items(const TDlgExportacao& dialog) {
        QStringList items;
        for (int i = 0; i < dialog.CheckListBoxCampos->count(); ++i) {
            const QListWidgetItem* item = dialog.CheckListBoxCampos->item(i);
            items << (item->checkState() == Qt::Checked ? "+" : "-") + item->text();
        }
        return items;
    }
    // Ticks only these labels.
    static void Tick(TDlgExportacao& dialog, const QStringList& labels) {
        for (int i = 0; i < dialog.CheckListBoxCampos->count(); ++i) {
            QListWidgetItem* item = dialog.CheckListBoxCampos->item(i);
            item->setCheckState(labels.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // "(none)" tells a key never written apart from "0".
    std::string Ini(const std::string& key) { return IniFile(iniFile).ReadString(kSection, key, "(none)"); }
    std::string Current() { return company.store.tblPlanoClassificacao->AsString(); }
};

// A first dialog finds no saved choices: every field is ticked, the format is fixed width with its
// details hidden, the separator is comma, the qualifier is double quotes, and titles are on.
TEST_F(ExportDialogTest, OpensWithTheVisibleFieldsAndTheRememberedChoices) {
    {
        auto dialog = NewDialog();
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(dialog->EditDestino->text().toStdString(), destination);
        EXPECT_EQ(dialog->CheckListBoxCampos->count(), 20);
        EXPECT_EQ(Items(*dialog).mid(0, 3), (QStringList{"+Classificação", "+Classificação Sem Máscara", "+Nome"}));
        EXPECT_EQ(Items(*dialog).last(), "+Status");
        EXPECT_TRUE(dialog->rdbLarguraFixa->isChecked());
        EXPECT_TRUE(dialog->GroupBoxFormatoDetalhes->isHidden());
        EXPECT_EQ(dialog->ComboBoxSeparador->currentText(), "Vírgula");
        EXPECT_EQ(dialog->ComboBoxDelimitador->currentText(), "Aspas (\")");
        EXPECT_TRUE(dialog->ckbIncluirTitulos->isChecked());
        // "delimitado" shows the details.
        dialog->rdbDelimitado->click();
        EXPECT_TRUE(dialog->GroupBoxFormatoDetalhes->isVisible());
        dialog->rdbLarguraFixa->click();
        EXPECT_TRUE(dialog->GroupBoxFormatoDetalhes->isHidden());
    }
    // The combo boxes are stored by index. Separator 2 is Tabulação and qualifier 2 is Nenhum,
    // while RadioGroupFormato 1 is delimited.
    IniFile ini(iniFile);
    ini.WriteString(kSection, "Nome", "0");
    ini.WriteString(kSection, "RadioGroupFormato", "1");
    ini.WriteString(kSection, "ComboBoxSeparador", "2");
    ini.WriteString(kSection, "ComboBoxDelimitador", "2");
    ini.WriteString(kSection, "ckbIncluirTitulos", "0");
    auto dialog = NewDialog();
    EXPECT_EQ(Items(*dialog)[2], "-Nome");
    EXPECT_TRUE(dialog->rdbDelimitado->isChecked());
    EXPECT_TRUE(dialog->GroupBoxFormatoDetalhes->isVisible());
    EXPECT_EQ(dialog->ComboBoxSeparador->currentText(), "Tabulação");
    EXPECT_EQ(dialog->ComboBoxDelimitador->currentText(), "Nenhum");
    EXPECT_FALSE(dialog->ckbIncluirTitulos->isChecked());
}

TEST_F(ExportDialogTest, MovingAFieldTakesItsTickAndTheSelectionAlong) {
    auto dialog = NewDialog();
    QListWidget* list = dialog->CheckListBoxCampos;
    // With no current row, neither move button is enabled.
    EXPECT_FALSE(dialog->BotCampoAcima->isEnabled());
    EXPECT_FALSE(dialog->BotCampoAbaixo->isEnabled());
    list->item(0)->setCheckState(Qt::Unchecked);
    // Clicking the first row makes it current. Only the down button is enabled, and the row keeps
    // its unticked state.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(dialog->BotCampoAcima->isEnabled());
    EXPECT_TRUE(dialog->BotCampoAbaixo->isEnabled());
    dialog->BotCampoAbaixo->click();
    // The move swaps the two rows with their ticks, and the selection follows the moved row to row
    // 1.
    EXPECT_EQ(Items(*dialog).mid(0, 2), (QStringList{"+Classificação Sem Máscara", "-Classificação"}));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(dialog->BotCampoAcima->isEnabled());
    // The last item goes no further down.
    list->setCurrentRow(19);
    EXPECT_TRUE(dialog->BotCampoAcima->isEnabled());
    EXPECT_FALSE(dialog->BotCampoAbaixo->isEnabled());
    dialog->MoveField(1);
    EXPECT_EQ(Items(*dialog).last(), "+Status");
    dialog->BotCampoAcima->click();
    EXPECT_EQ(Items(*dialog).mid(18), (QStringList{"+Status", "+Class.Anterior"}));
    EXPECT_EQ(list->currentRow(), 18);
}

TEST_F(ExportDialogTest, ExportsInTheChosenOrderAndRemembersTheTicksByLabel) {
    {
        auto dialog = NewDialog();
        // Nome is row 2. Two moves up put it first, giving the order Nome, Classificação, Nível.
        Tick(*dialog, {"Nome", "Nível", "Classificação"});
        dialog->CheckListBoxCampos->setCurrentRow(2);  // Nome to the top
        dialog->MoveField(-1);
        dialog->MoveField(-1);
        dialog->rdbDelimitado->click();
        // Separator index 1 is the semicolon seen in the file, and the qualifier stays at index 0,
        // double quotes.
        dialog->ComboBoxSeparador->setCurrentIndex(1);
        dialog->BotExportar->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(fixture::HandlerErrors().empty());
    }
    EXPECT_EQ(fixture::ReadTextFile(destination),
              "\"Nome\";\"Classifica\xE7\xE3o\";\"N\xEDvel\"\r\n"
              "\"Receitas\";\"3\";\"1\"\r\n\"Operacionais\";\"3.1\";\"2\"\r\n\"Contrapresta\xE7\xF5"
              "es\";\"3.1.1\";\"3\"\r\n"
              "\"Planos coletivos\";\"3.1.1.2\";\"4\"\r\n\"Empresariais\";\"3.1.1.2.05\";\"5\"\r\n"
              "\"Zeladoria\";\"3.1.2\";\"3\"\r\n\"Juros\";\"3.2.1\";\"3\"\r\n\"Despesas\";\"4\";\"1\"\r\n"
              "\"Assistenciais\";\"4.1\";\"2\"\r\n");
    // The export leaves the chart on 312 with its controls enabled, and stores each tick by label.
    EXPECT_EQ(Current(), "312");
    EXPECT_FALSE(chart.ControlsDisabled());
    EXPECT_EQ(Ini("Nome"), "1");
    EXPECT_EQ(Ini("Classificação Sem Máscara"), "0");
    EXPECT_EQ(Ini("RadioGroupFormato"), "1");
    EXPECT_EQ(Ini("ComboBoxSeparador"), "1");
    EXPECT_EQ(Ini("ComboBoxDelimitador"), "0");
    EXPECT_EQ(Ini("ckbIncluirTitulos"), "1");
    // Back in field order, with the ticks found by label.
    auto dialog = NewDialog();
    // The list comes back in field order, not the exported order, with each tick found by its
    // label. Nível is at row 7, as in ExportableFields.
    EXPECT_EQ(Items(*dialog).mid(0, 4),
              (QStringList{"+Classificação", "-Classificação Sem Máscara", "+Nome", "-Analítica"}));
    EXPECT_EQ(Items(*dialog)[7], "+Nível");
}

// Cancelling before exporting writes no file and saves no setting.
TEST_F(ExportDialogTest, CancellingBeforeAnExportWritesNothing) {
    auto dialog = NewDialog();
    dialog->BotCancelar->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(Ini("Nome"), "(none)");
}

// The callback gets the dialog as its parent. singleShot(0) clicks Exportar once the dialog's
// event loop runs, and ShowExportDialog answers true. The default fixed-width file starts with the
// title padded to 30.
TEST_F(ExportDialogTest, TheCommandShowsTheDialogAndAnswersWhetherItExported) {
    bool exported = exchange::ShowExportDialog(QStringLiteral("Exportar Plano de Contas"), chart,
                                               [this](QString& fileName, QWidget* parent) {
                                                   EXPECT_EQ(parent->windowTitle(), "Exportar Plano de Contas");
                                                   fileName = QString::fromStdString(destination);
                                                   auto* dialog = static_cast<TDlgExportacao*>(parent);
                                                   QTimer::singleShot(0, dialog->BotExportar, &QPushButton::click);
                                                   return true;
                                               });
    EXPECT_TRUE(exported);
    EXPECT_EQ(fixture::ReadTextFile(destination).substr(0, 30), "Classifica\xE7\xE3o                 ");
    // Declining the file name and cancelling makes ShowExportDialog answer false.
    exported = exchange::ShowExportDialog(QStringLiteral("Exportar"), chart, [](QString&, QWidget* parent) {
        QTimer::singleShot(0, static_cast<TDlgExportacao*>(parent)->BotCancelar, &QPushButton::click);
        return false;
    });
    EXPECT_FALSE(exported);
}

// Destinations that cannot be made leave the dialog as it was, for another
// try; a failure once the file is open closes it, keeping what was written.
TEST_F(ExportDialogTest, AFailedDestinationLeavesTheDialogUsable) {
    fixture::WriteTextFile(machine / "arquivo", "x");
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {"", "Unable to create directory"},
        {(machine / "arquivo" / "plano.txt").string(),
         "Não foi possível criar o arquivo \"" + (machine / "arquivo" / "plano.txt").string() +
             "\": pasta inexistente."},
    };
    // For a destination that cannot be made, the error is reported once and the dialog stays open
    // with Exportar shown and the list enabled. Cancelar keeps its own caption. The settings were
    // already saved, so RadioGroupFormato reads "0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fixture::HandlerErrors().clear();
        auto dialog = NewDialog();
        dialog->EditDestino->setText(QString::fromStdString(c.path));
        dialog->BotExportar->click();
        EXPECT_EQ(fixture::HandlerErrors(), std::vector<std::string>{c.error});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->BotExportar->isVisible());
        EXPECT_TRUE(dialog->CheckListBoxCampos->isEnabled());
        EXPECT_EQ(dialog->BotCancelar->text(), "Cancelar");
        EXPECT_EQ(Ini("RadioGroupFormato"), "0");  // the settings were saved first
        EXPECT_FALSE(chart.ControlsDisabled());
        dialog->BotCancelar->click();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    fixture::HandlerErrors().clear();
    auto dialog = NewDialog();
    // Once the file is open, a full disk reports its error and closes the dialog. The chart is
    // back on 312 with its controls enabled.
    dialog->EditDestino->setText("/dev/full");
    dialog->BotExportar->click();
    EXPECT_EQ(fixture::HandlerErrors(),
              std::vector<std::string>{"Não foi possível gravar o arquivo \"/dev/full\": disco cheio. O que já havia "
                                       "sido gravado foi mantido no arquivo."});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Current(), "312");
    EXPECT_FALSE(chart.ControlsDisabled());
}

std::vector<fixture::ChartAccount> LongChart() {
    std::vector<fixture::ChartAccount> accounts;
    for (int i = 1; i <= 250; ++i) accounts.push_back({i, std::to_string(1000 + i), "Conta " + std::to_string(i), 4});
    accounts.push_back({251, "2", "Złoty", 1});
    return accounts;
}

struct LongExportDialogTest : ExportDialogTest {
    LongExportDialogTest() : ExportDialogTest(LongChart()) {}
    // Unlike the base SetUp, no filter is set, and the cursor starts on 1010.
    void SetUp() override {
        qputenv("ORVEL_INI", QByteArray::fromStdString(iniFile));
        fixture::HandlerErrors().clear();
        company.Select("1010");
    }
    // Counts the lines by their '\n', so every line ending counts once.
    static size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }
};

TEST_F(LongExportDialogTest, InterruptingAsksEveryHundredRecordsUntilYes) {
    auto dialog = NewDialog();
    Tick(*dialog, {"Nome"});
    // At position 50 the export is under way: Exportar is hidden, Cancelar reads "Interromper" and
    // the chart's controls are disabled. The click only asks for an interruption.
    QObject::connect(dialog->ProgressBar1, &QProgressBar::valueChanged, dialog.get(), [&](int value) {
        if (value != 50) return;
        EXPECT_TRUE(dialog->Exporting());
        EXPECT_TRUE(dialog->BotExportar->isHidden());
        EXPECT_EQ(dialog->BotCancelar->text(), "Interromper");
        EXPECT_TRUE(chart.ControlsDisabled());
        dialog->BotCancelar->click();  // the request, not a close
        EXPECT_TRUE(dialog->isVisible());
    });
    // The request is answered at the next hundred records: no at 100 and yes at 200. So the export
    // stops with the progress at 200 and 201 lines, the title plus 200 records. It still counts as
    // accepted, with no warning.
    company.ui.AnswerNext(false);
    company.ui.AnswerNext(true);
    dialog->BotExportar->click();
    EXPECT_EQ(company.ui.Calls("ask"), (std::vector<std::string>{"ask: Você deseja interromper a exportação?",
                                                                  "ask: Você deseja interromper a exportação?"}));
    EXPECT_EQ(dialog->ProgressBar1->value(), 200);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Lines(fixture::ReadTextFile(destination)), 201u);  // the title and 200 records
    EXPECT_EQ(Current(), "1010");
    EXPECT_FALSE(chart.ControlsDisabled());
    EXPECT_TRUE(company.ui.Calls("warning").empty());
}

TEST_F(LongExportDialogTest, CharactersWrittenAsQuestionMarksAreCountedAtTheEnd) {
    auto dialog = NewDialog();
    Tick(*dialog, {"Nome"});
    dialog->BotExportar->click();
    EXPECT_TRUE(company.ui.Calls("ask").empty());
    EXPECT_EQ(Lines(fixture::ReadTextFile(destination)), 252u);
    // Each fixed-width line is 100 bytes of Nome plus CR LF, which is 102. The title and 250
    // records come before Złoty, so it starts at byte 251 * 102.
    EXPECT_EQ(fixture::ReadTextFile(destination).substr(251 * 102, 7), "Z?oty  ");  // lines of 100 and CR LF
    EXPECT_EQ(company.ui.Calls("warning"),
              std::vector<std::string>{"warning: 1 caractere sem representação no padrão Windows-1252 foi gravado "
                                       "como \"?\" no arquivo exportado."});
}

}  // namespace
