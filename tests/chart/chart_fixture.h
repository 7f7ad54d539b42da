#pragma once
#include <map>
#include <string>
#include <vector>

#include "chart/chart_rules.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "store/company_store.h"

namespace orvel::testing {

// One account of a fixture chart, with its classification in masked form
// under the default mask (levels 7 and 11 have two digits, level 12 four).
struct Account {
    int codigo;
    std::string classificacao;
    std::string nome;
    char analitica = 'N';  // 'S' analytic, 'N' synthetic
    std::string natureza = "D";
    int tipo = 0;
    int status = 0;
    // Memo columns filled: column -> text.
    std::map<std::string, std::string> memos = {};
};

// The digits of a masked classification.
std::string Plain(const std::string& masked);

// Writes the company folder: PlanoContas with the accounts (Nivel from the
// classification, Sintetica the account itself for a synthetic account and
// its parent for an analytic one), the annotations table with its
// placeholder and the default masks.
void WriteCompanyFolder(const std::string& folder, const std::vector<Account>& accounts);

// What the rules ask of the window, recorded.
class RecordingHost : public chart::HeadlessChartHost {
public:
    bool GridFocused() const override { return gridFocused; }
    void FocusGrid() override { calls.push_back("FocusGrid"); }
    void ShowRecordPageForInsert() override { calls.push_back("ShowRecordPageForInsert"); }
    void FocusRecordPageForEdit() override { calls.push_back("FocusRecordPageForEdit"); }
    void SetEditProtection(bool isProtected) override { editProtected = isProtected; }
    void SetAnsCommentsEditable(bool editable) override { ansCommentsEditable = editable; }
    void ShowAnnotationEditor() override { calls.push_back("ShowAnnotationEditor"); }

    bool gridFocused = true;
    bool editProtected = false;
    bool ansCommentsEditable = false;
    std::vector<std::string> calls;
};

// A company open in a store with the rules connected, as the main window
// has it, and the scripted dialogs. The row-change steps the rules own
// (edit protection, annotation position) run after every scroll.
class ChartFixture {
public:
    explicit ChartFixture(const std::vector<Account>& accounts);

    // Makes the account current; fails the test when it is missing.
    void Select(const std::string& masked);
    bool Exists(const std::string& masked);
    // The current account as "classification|name|A|nature|sintetica|level|status".
    std::string Current();
    // Every account in classification order, as Current() shows it.
    std::vector<std::string> Rows();
    // Codigo of an account.
    int64_t CodigoOf(const std::string& masked);
    // Types a classification (masked form) as the editor hands it over.
    void Type(const std::string& masked);
    // Closes the company and opens it again with the annotations page hidden,
    // so without the annotations table.
    void ReopenWithoutAnnotations();

    TempFolder folder;
    ScriptedUserInterface ui;
    RecordingHost host;
    store::CompanyStore store;
    chart::ChartRules rules{store, host};
};

// The message of the exception an action raises; empty when none.
std::string ErrorOf(const std::function<void()>& action);

}  // namespace orvel::testing
