/*
 * Sets up a fake machine for main-window tests. It has a temporary base folder with a "Dados"
 * subfolder and an Orvel.ini inside it. While the object lives, ORVEL_INI names that file, and the
 * file's DiretorioBase is the base folder. AddCompany and AddBrokenCompany create company folders
 * under Dados. ChooserAnswer uses a ModalWatcher to answer the company dialog. NewWindow builds a
 * main window that leaves the fixture's ScriptedUserInterface installed.
 */
#include "common/shell_fixture.h"

#include <QPushButton>
#include <QTableView>
#include <filesystem>

#include "app/dlg_empresa.h"
#include "company_builder.h"

#include "store/company_settings.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "util/inifile.h"

namespace orvel::testing {

// folder is declared before iniFile, so the temporary folder exists when its path is used here.
ShellFixture::ShellFixture() : iniFile((folder / "Orvel.ini").string()) {
    qputenv("ORVEL_INI", QByteArray::fromStdString(iniFile));
    // folder.str() ends in '/', so DiretorioBase is stored with the trailing separator.
    WriteIni("Iniciar", "DiretorioBase", folder.str());
    std::filesystem::create_directories(folder / "Dados");
}

ShellFixture::~ShellFixture() { qunsetenv("ORVEL_INI"); }

std::vector<std::pair<std::string, std::string>> ShellFixture::DefaultAccounts() {
    return {{"1", "ATIVO"}, {"11", "ATIVO CIRCULANTE"}, {"111", "DISPONÍVEL"}, {"2", "PASSIVO"}, {"21", "CIRCULANTE"}};
}

std::string ShellFixture::AddCompany(const std::string& code, const std::string& fantasia,
                                     const std::vector<std::pair<std::string, std::string>>& accounts) {
    using namespace store;
    const std::string companyFolder = (folder / "Dados" / code).string();
    std::filesystem::create_directories(companyFolder);
    std::vector<demo::ChartAccount> chart;
    for (const auto& [classification, name] : accounts) {
        // Codigos are 10, 20, 30… in list order, because the size is read before each push; the
        // default list gives "11" the codigo 20.
        chart.push_back({.codigo = static_cast<int>(chart.size() + 1) * 10,
                         .classificacao = classification,
                         .nome = name,
                         .natureza = classification[0] == '2' ? "C" : "D",
                         .nivel = static_cast<int>(classification.size())});
    }
    demo::WriteChartTable(companyFolder, chart);
    IniFile settings(CompanySettingsFile(companyFolder));
    settings.WriteString("Empresa", "Fantasia", fantasia);
    // Writing the default masks into the same settings file that holds Fantasia gives each company
    // the standard mask.
    WriteDefaultMasks(CompanySettingsFile(companyFolder));
    return companyFolder;
}

void ShellFixture::AddBrokenCompany(const std::string& code) {
    const auto companyFolder = folder / "Dados" / code;
    std::filesystem::create_directories(companyFolder);
    // Text goes where the chart table is expected, so opening this company's chart meets a file
    // that is not a table.
    WriteTextFile(companyFolder / "PlanoContas.DAT", "not a table at all, just some text that is no database");
}

void ShellFixture::WriteIni(const std::string& section, const std::string& key, const std::string& value) {
    // Each call opens the ini file afresh, so writes and reads see the file as it stands on disk.
    IniFile(iniFile).WriteString(section, key, value);
}

std::string ShellFixture::ReadIni(const std::string& section, const std::string& key) const {
    // A missing key reads as an empty string.
    return IniFile(iniFile).ReadString(section, key, "");
}

ChooserAnswer::ChooserAnswer(bool select, int moveToRow)
    : watcher_([this, select, moveToRow](QWidget* modal) {
          auto chooser = qobject_cast<app::TDlgEmpresa*>(modal);
          if (!chooser) return;
          ++shown;
          // The code is read from column 0 of the row the dialog opened on, before any move.
          shownCode = chooser->grdEmpresa->currentIndex().siblingAtColumn(0).data().toString();
          // A negative row leaves the dialog's own selection in place.
          if (moveToRow >= 0) chooser->grdEmpresa->setCurrentIndex(chooser->grdEmpresa->model()->index(moveToRow, 0));
          if (select) {
              chooser->BotOk->click();
          } else {
              chooser->BotCancelar->click();
          }
      }) {}

std::unique_ptr<app::TFormPrincipal> ShellFixture::NewWindow() const {
    app::TFormPrincipal::Options options;
    // Without this, the window would install its own user interface over the fixture's scripted
    // one.
    options.installUserInterface = false;
    return std::make_unique<app::TFormPrincipal>(options);
}

}  // namespace orvel::testing
