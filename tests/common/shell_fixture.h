#pragma once
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/form_principal.h"
#include "common/modal_watcher.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"

namespace orvel::testing {

// A machine for the main window's tests: a base folder with its "Dados"
// companies and an Orvel.ini (ORVEL_INI points at it while the object lives)
// whose DiretorioBase is that folder; the scripted dialogs answer questions
// and record warnings.
class ShellFixture {
public:
    ShellFixture();
    ~ShellFixture();

    // A company folder with a small chart (classification and name per
    // account, under the default mask); returns its folder.
    std::string AddCompany(const std::string& code, const std::string& fantasia,
                           const std::vector<std::pair<std::string, std::string>>& accounts = DefaultAccounts());
    static std::vector<std::pair<std::string, std::string>> DefaultAccounts();
    // A company folder whose chart table is not a table at all.
    void AddBrokenCompany(const std::string& code);
    void WriteIni(const std::string& section, const std::string& key, const std::string& value);
    std::string ReadIni(const std::string& section, const std::string& key) const;

    // A main window on this machine, not started, with the scripted dialogs.
    std::unique_ptr<app::TFormPrincipal> NewWindow() const;

    TempFolder folder;
    std::string iniFile;
    ScriptedUserInterface ui;
};

// Answers the company chooser: records the company it shows when it opens,
// optionally moves to another row, then selects or cancels.
class ChooserAnswer {
public:
    explicit ChooserAnswer(bool select = true, int moveToRow = -1);
    int shown = 0;
    QString shownCode;

private:
    ModalWatcher watcher_;
};

}  // namespace orvel::testing
