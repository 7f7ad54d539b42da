/*
 * Exercises the company store against real table files in temporary folders: chart-of-accounts
 * upgrades from older user versions up to 4.2, locking between copies of the program, required
 * fields, calculated flags, the company list and the classification field's mask arithmetic. Each
 * test builds a company folder with WriteChart and optionally writes a settings file. It then
 * calls SetCompanyFolder, the call that connects, upgrades and opens tblPlano, tblPlanoClone and
 * tblAuxiliar. ScriptedUserInterface records progress calls, so tests can count upgrade steps or
 * act between them. Results are read back through Column, which follows the active index, so tests
 * clear the index first to get rows in Codigo order.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "company_builder.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/file_lock.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/inifile.h"

namespace fs = std::filesystem;
using namespace orvel;
using namespace orvel::store;
using orvel::testing::ReadTextFile;
using orvel::testing::ScriptedUserInterface;
using orvel::testing::TempFolder;
using orvel::testing::WriteTextFile;

namespace {

// Default classification mask that the upgrade writes into Configuracoes.ini. Its twelve levels
// have digit widths 1,1,1,1,1,1,2,1,1,1,2,4, so "12345601" fills six one-digit levels plus the
// two-digit seventh.
constexpr const char* kMask = "0.0.0.0.0.9.00.0.0.0.00.0000";

// One chart row as a test states it. The defaults give no parent, no level and Tipo 0, so short
// entries like {1, "1", "ATIVO"} are enough.
struct Account {
    Account(int codigo, std::string classificacao, std::string nome, bool analitica = false,
            std::string sintetica = {}, int nivel = 0, int tipo = 0)
        : codigo(codigo), classificacao(std::move(classificacao)), nome(std::move(nome)), analitica(analitica),
          sintetica(std::move(sintetica)), nivel(nivel), tipo(tipo) {}
    // Key that tests locate by and that Column prefixes to every value.
    int codigo;
    std::string classificacao;
    std::string nome;
    // The upgrade fills an empty Sintetica from this flag: with the parent for an analytic
    // account, with itself for a synthetic one.
    bool analitica;
    std::string sintetica;  // empty: null
    int nivel;              // 0: null
    int tipo;               // from 3.1 on
};

// Writes a chart table at a user version, with the columns that version has.
void WriteChart(const std::string& folder, TableVersion version, const std::vector<Account>& accounts) {
    // Every row gets natureza "D"; only the fields carried by Account vary between tests.
    std::vector<demo::ChartAccount> chart;
    for (const Account& a : accounts) {
        chart.push_back({.codigo = a.codigo,
                         .classificacao = a.classificacao,
                         .nome = a.nome,
                         .analitica = a.analitica,
                         .natureza = "D",
                         .sintetica = a.sintetica,
                         .nivel = a.nivel,
                         .tipo = a.tipo});
    }
    // The version passed sets the table's user version and column set, which decide where the
    // upgrade starts.
    demo::WriteChartTable(folder, chart, version);
}

// Company folder "<temp>/Dados/EMP/" with a chart at a version.
struct Company {
    // The default chart is a single root account, enough for tests that only need an openable
    // company. The folder ends in "/" because tests build file paths by plain concatenation, as in
    // folder + "Configuracoes.ini".
    explicit Company(TableVersion version, const std::vector<Account>& accounts = {{1, "1", "ATIVO"}}) {
        fs::create_directories(base / "Dados" / "EMP");
        folder = (base / "Dados" / "EMP").string() + "/";
        WriteChart(folder, version, accounts);
    }
    TempFolder base;
    std::string folder;
};

// Every record of the chart in primary order, as "codigo:field=value".
std::vector<std::string> Column(DataSet& chart, const std::string& field) {
    // Codigo is read with every value, so a missing or misordered row shows up in the comparison.
    // First/Next follow whatever index the caller has set.
    std::vector<std::string> values;
    for (chart.First(); !chart.Eof(); chart.Next())
        values.push_back(chart.FieldByName("Codigo")->AsString() + ":" + chart.FieldByName(field)->AsString());
    return values;
}

}  // namespace

// Starting at 3.0, a single SetCompanyFolder must run every step up to 4.2: fill Sintetica and
// Nivel, add Tipo, the previous classification and Status, rewrite the masks and create
// Auxiliar.DAT.
TEST(ChartUpgrade, A30ChartReaches42InOneOpeningWithItsContentCompleted) {
    Company company(kChartVersion30, {
                                         {1, "1", "ATIVO"},
                                         {2, "12", "Circulante"},
                                         {3, "121", "Caixa", true},
                                         {4, "1211", "Banco", true, "999", 7},
                                         {721603, "71191900031", "Conta corrigida", true, "71191900", 9},
                                     });
    // A mask already in the settings is replaced by kMask rather than kept, as the checks on the
    // ini file below show.
    WriteTextFile(company.folder + "Configuracoes.ini", "[Plano]\nEmptyMask=9.9\n");
    ScriptedUserInterface ui;
    CompanyStore store;
    store.SetCompanyFolder(company.folder);

    DataSet& chart = store.tblPlano;
    // An empty index name gives primary order by Codigo, which the expected vectors assume.
    chart.SetIndexName("");
    // Sintetica: the parent for an analytic account, itself for a synthetic
    // one; kept when filled. Nivel from the default mask, kept when filled.
    EXPECT_EQ(Column(chart, "Sintetica"),
              (std::vector<std::string>{"1:1", "2:12", "3:12", "4:999", "721603:71191900"}));
    // Example: "121" spans three one-digit levels of the default mask, so its Nivel is 3. Accounts
    // 4 and 721603 keep their filled 7 and 9.
    EXPECT_EQ(Column(chart, "Nivel"), (std::vector<std::string>{"1:1", "2:2", "3:3", "4:7", "721603:9"}));
    // Only the last account's classification is expected to change during this upgrade.
    EXPECT_EQ(Column(chart, "Classificacao").back(), "721603:71191900032");
    EXPECT_EQ(Column(chart, "Tipo"), (std::vector<std::string>{"1:0", "2:0", "3:0", "4:0", "721603:0"}));
    EXPECT_EQ(Column(chart, "Status"), (std::vector<std::string>{"1:0", "2:0", "3:0", "4:0", "721603:0"}));

    // Disconnecting releases the store's hold, so a separate DataSet can read the user version and
    // field definitions straight from the file.
    store.conMaster.Disconnect();
    DataSet raw;
    raw.SetDatabase(&store.conMaster);
    raw.SetTableName("PlanoContas");
    EXPECT_EQ(raw.UserVersion(), kChartVersion42);
    TableSchema definitions = raw.ReadDefinitions();
    // There are twenty fields at 4.2; the last three are the ones the later steps add, identified
    // by their descriptions.
    ASSERT_EQ(definitions.fields.size(), 20u);
    EXPECT_EQ(definitions.fields[17].description, "Tipo da Conta: 1=ANS;2=UnBR");
    EXPECT_EQ(definitions.fields[18].description, "Classificação anterior da Conta");
    EXPECT_EQ(definitions.fields[19].description, "Status da Conta: 0=Normal;1=Oculta");

    IniFile settings(company.folder + "Configuracoes.ini");
    EXPECT_EQ(settings.ReadString("Plano", "EmptyMask", ""), kMask);
    EXPECT_EQ(settings.ReadString("Plano", "EmptyMaskAnterior", ""), kMask);
    EXPECT_TRUE(fs::exists(company.folder + "Auxiliar.DAT"));
    EXPECT_FALSE(ui.progressVisible);
    // Three content passes are reported, and the progress display ends hidden.
    EXPECT_EQ(ui.Calls("progress: Atualizando o conteúdo do arquivo \"PlanoContas\"").size(), 3u);
}

// At 4.1 only the Tipo step runs. Accounts 1, 4 and 6 become 5, while 2 (level 9), 3 (Tipo 0), 5
// (level 6) and 7 (prefix 121) keep the Tipo they had.
TEST(ChartUpgrade, The41StepMarksSuggestedAccountsOnlyAmongTypedDeepAccounts) {
    Company company(kChartVersion41, {
                                         {1, "3331000001", "ANS nível 10", true, "333100000", 10, 1},
                                         {2, "333100001", "ANS nível 9", true, "33310000", 9, 1},
                                         {3, "3331000002", "Normal nível 10", true, "333100000", 10, 0},
                                         {4, "7111001", "Dodoza nível 7", true, "711100", 7, 3},
                                         {5, "711101", "ANS nível 6", true, "71110", 6, 1},
                                         {6, "4421000001", "Ampliada nível 10", true, "442100000", 10, 2},
                                         {7, "1211000001", "Outro prefixo", true, "121100000", 10, 1},
                                     });
    ScriptedUserInterface ui;
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    store.tblPlano.SetIndexName("");
    EXPECT_EQ(Column(store.tblPlano, "Tipo"),
              (std::vector<std::string>{"1:5", "2:1", "3:0", "4:5", "5:1", "6:5", "7:1"}));
}

// Each block opens a company already at a later version, to show that the remaining steps leave
// alone what earlier steps would have handled.
TEST(ChartUpgrade, StepsFromLaterVersionsDoOnlyTheirOwnWork) {
    {
        // 3.1: the default masks replace whatever the settings held.
        Company company(kChartVersion31);
        WriteTextFile(company.folder + "Configuracoes.ini", "[Plano]\nEmptyMask=9.99\nEmptyMaskAnterior=9\n");
        CompanyStore store;
        store.SetCompanyFolder(company.folder);
        IniFile settings(company.folder + "Configuracoes.ini");
        // Both keys end up as kMask whatever they held before, including a key whose value
        // differed from EmptyMask.
        EXPECT_EQ(settings.ReadString("Plano", "EmptyMask", ""), kMask);
        EXPECT_EQ(settings.ReadString("Plano", "EmptyMaskAnterior", ""), kMask);
    }
    {
        // 4.0 with 721603 under another classification: only Status is added.
        Company company(kChartVersion40, {{721603, "71191900030", "Outra", true, "711919000", 9}});
        CompanyStore store;
        store.SetCompanyFolder(company.folder);
        // The classification stays as written, and the Status column added by the step reads 0.
        EXPECT_EQ(store.tblPlanoClassificacao->AsString(), "71191900030");
        EXPECT_EQ(store.tblPlanoStatus->AsInteger(), 0);
        // No settings file is created when only the steps from 4.0 on run.
        EXPECT_FALSE(fs::exists(company.folder + "Configuracoes.ini"));
    }
}

// Two first-format tables in one folder are both upgraded, yet they share a single log file.
TEST(ChartUpgrade, OldFormatFilesAreUpgradedWithOneLogAndAnExistingAuxiliarIsKept) {
    Company company(kChartVersion42);
    // The chart is replaced with a first-format file whose only row holds codigo, classification
    // and name.
    fs::remove(company.folder + "PlanoContas.DAT");
    WriteFirstFormatTableFile(company.folder + "PlanoContas.DAT", PlanoContasSchema(), kChartVersion42,
                              {{Value{int64_t{1}}, Value{std::string("1")}, Value{std::string("ATIVO")}}});
    // A second old-format table, not the chart, is also upgraded and logged in the same file.
    WriteFirstFormatTableFile(company.folder + "Outra.DAT", AuxiliarSchema(), kAuxiliarVersion, {});
    // An empty annotations table of the company's own.
    CreateTableFile(company.folder + "Auxiliar.DAT", AuxiliarSchema(), kAuxiliarVersion, kLanguagePortugueseBrazil);

    ScriptedUserInterface ui;
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    EXPECT_EQ(store.tblPlanoNome->AsString(), "ATIVO");
    // The company's own empty Auxiliar.DAT is opened as it is, not replaced.
    EXPECT_TRUE(store.tblAuxiliar.IsEmpty());

    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(company.folder))
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    ASSERT_EQ(logs.size(), 1u);
    // Only the length of the log's name is checked, against a sample name of the expected shape.
    EXPECT_EQ(logs[0].filename().string().size(), std::string("u142305.log").size());
    std::string log = ReadTextFile(logs[0]);
    EXPECT_NE(log.find("Inciando upgrade do arquivo \"" + company.folder + "PlanoContas.DAT\" (1.0)"), std::string::npos);
    EXPECT_NE(log.find("Inciando upgrade do arquivo \"" + company.folder + "Outra.DAT\" (1.0)"), std::string::npos);

    // A current folder gets no log at the next opening.
    for (const auto& l : logs) fs::remove(l);
    // The empty folder disconnects first, so the next call really reopens the company.
    store.SetCompanyFolder("");
    store.SetCompanyFolder(company.folder);
    for (const auto& entry : fs::directory_iterator(company.folder)) EXPECT_NE(entry.path().extension(), ".log");
}

TEST(ChartUpgrade, ClassificationsStoredShortOfALevelAreCompletedAtTheOpeningAndLogged) {
    // Written by a version that stored a level typed short as it was typed.
    Company company(kChartVersion42, {
                                         {1, "111111", "Nível 6"},
                                         {2, "1111111", "Curta", false, "1111111", 7},
                                         {3, "111111011", "Filha da curta", true, "1111111", 8},
                                         {4, "11111110", "Outra", false, "11111110", 7},
                                         {5, "11111101", "Já completa", false, "11111101", 7},
                                     });
    // The mask has to be present for the level widths used to complete short classifications.
    WriteTextFile(company.folder + "Configuracoes.ini", std::string("[Plano]\nEmptyMask=") + kMask + "\n");
    ScriptedUserInterface ui;
    {
        CompanyStore store;
        store.SetCompanyFolder(company.folder);
        store.tblPlano.SetIndexName("");
        // Account 2's "1111111" has six one-digit levels and then a one-digit seventh level whose
        // mask width is two. A zero goes before its last digit, giving "11111101", and both
        // Sintetica values of "1111111" change the same way. Accounts 3, 4 and 5 are already
        // complete.
        EXPECT_EQ(Column(store.tblPlano, "Classificacao"),
                  (std::vector<std::string>{"1:111111", "2:11111101", "3:111111011", "4:11111110", "5:11111101"}));
        EXPECT_EQ(Column(store.tblPlano, "Sintetica"),
                  (std::vector<std::string>{"1:", "2:11111101", "3:11111101", "4:11111110", "5:11111101"}));
    }
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(company.folder))
        if (entry.path().extension() == ".log") logs.push_back(entry.path());
    ASSERT_EQ(logs.size(), 1u);
    // The log lists each changed value, then warns when a completed classification equals another
    // account's. Both rows stay in the chart.
    EXPECT_EQ(ReadTextFile(logs[0]),
              "Completando as classificações do arquivo \"PlanoContas.DAT\" com os zeros à esquerda do último nível\n"
              "Conta 2: Classificacao 1111111 passa a 11111101\n"
              "Conta 2: Sintetica 1111111 passa a 11111101\n"
              "Conta 3: Sintetica 1111111 passa a 11111101\n"
              "Atenção: a classificação 11111101 da conta 2 é também a da conta 5\n");

    // Once complete, the chart is not touched again (nor held while opened).
    fs::remove(logs[0]);
    // A second opening finds nothing short, so it writes no log.
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    for (const auto& entry : fs::directory_iterator(company.folder)) EXPECT_NE(entry.path().extension(), ".log");
}

TEST(ChartUpgrade, TheChartIsHeldFromTheReadingOfItsVersionToItsLastStep) {
    Company company(kChartVersion30, {{1, "1", "ATIVO"}, {2, "11", "Circulante", true}});
    ScriptedUserInterface ui;
    // Another copy of the program trying to open the chart at every step.
    std::vector<std::string> openedBetweenSteps;
    // The hook sees every recorded UI line. Only progress lines starting with "Atualizando", which
    // are emitted between steps, trigger an attempt to open the chart through a separate Database.
    ui.onRecord = [&](const std::string& line) {
        if (line.rfind("progress: Atualizando", 0) != 0) return;
        Database other("Outra");
        other.SetFolder(company.folder);
        DataSet chart;
        chart.SetDatabase(&other);
        chart.SetTableName("PlanoContas");
        try {
            chart.Open();
            // A success would mean the chart was released at a step boundary; TableInUseError is
            // the expected outcome at every step.
            openedBetweenSteps.push_back(line);
        } catch (const TableInUseError&) {
        }
    };
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    EXPECT_EQ(openedBetweenSteps, std::vector<std::string>{});
    // Four structure steps take a 3.0 chart to 4.2.
    EXPECT_EQ(ui.Calls("progress: Atualizando a estrutura").size(), 4u);
    EXPECT_EQ(store.tblPlano.UserVersion(), kChartVersion42);
}

TEST(ChartTable, ClassificationAndNameAreRequiredByTheTableWhateverCursorWrites) {
    // A chart whose definition did not say so yet gets it at the opening.
    Company company(kChartVersion42);
    {
        TableSchema schema = PlanoContasSchema();
        // Every field loses required and the table is restructured at the current version, so only
        // the opening can restore the rule.
        for (auto& field : schema.fields) field.required = false;
        DataSet raw;
        Database database("Writer");
        database.SetFolder(company.folder);
        raw.SetDatabase(&database);
        raw.SetTableName("PlanoContas");
        raw.RestructureTable(schema, kChartVersion42);
    }
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    struct Case {
        const char* empty;
        std::string error;
    } cases[] = {{"Classificacao", "Field 'Classificacao' must have a value"}, {"Nome", "Field 'Nome' must have a value"}};
    for (const Case& c : cases) {
        // The writes go through the clone cursor, so the rejection must come from the table
        // definition, not from rules on tblPlano.
        DataSet& clone = store.tblPlanoClone;
        clone.Append();
        store.tblPlanoCloneCodigo->SetAsInteger(99);
        store.tblPlanoCloneClassificacao->SetAsString("2");
        store.tblPlanoCloneNome->SetAsString("Sem nome");
        // Both fields are filled first, then exactly one is cleared per case.
        clone.FieldByName(c.empty)->Clear();
        std::string error;
        try {
            clone.Post();
        } catch (const Error& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        // Cancel discards the rejected append, so the next case starts clean and the count stays
        // at 1.
        clone.Cancel();
    }
    EXPECT_EQ(store.tblPlano.RecordCount(), 1);
}

TEST(CompanyStore, ACompanyHeldByAnotherProgramIsRefusedBeforeTheOpenOneCloses) {
    Company a(kChartVersion42, {{1, "1", "ATIVO"}, {2, "2", "PASSIVO"}});
    Company b(kChartVersion42);
    int fds[2];
    // The pipe lets the parent wait until the child holds the chart. If the child's open fails, it
    // exits, the write end closes and read returns 0, so the assertion fails instead of hanging.
    ASSERT_EQ(pipe(fds), 0);
    // The lock is held from a separate process, so the refusal comes from another program and not
    // from this store.
    const pid_t holder = fork();
    if (holder == 0) {
        close(fds[0]);
        try {
            Database database("Outro");
            database.SetFolder(b.folder);
            DataSet chart;
            chart.SetDatabase(&database);
            chart.SetTableName("PlanoContas");
            chart.SetExclusive(true);
            chart.Open();
            if (write(fds[1], "x", 1) != 1) _exit(2);
            // The child blocks here until it is killed, keeping its exclusive open.
            for (;;) pause();
        } catch (...) {
        }
        _exit(1);
    }
    // The parent closes its own write end before reading; otherwise read would never see end of
    // file if the child died.
    close(fds[1]);
    char ready = 0;
    ASSERT_EQ(read(fds[0], &ready, 1), 1);
    close(fds[0]);

    ScriptedUserInterface ui;
    CompanyStore store;
    store.SetCompanyFolder(a.folder);
    std::string refusal;
    try {
        // Switching to b must fail before a is closed, so a stays current, open and with its two
        // rows.
        store.SetCompanyFolder(b.folder);
    } catch (const TableInUseError& e) {
        refusal = e.what();
    }
    // The child is killed and reaped before any check, so the lock is gone for the rest of the
    // test.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(refusal,
              "O arquivo \"PlanoContas.DAT\" está em uso por outro programa ou janela e não pode ser aberto agora.");
    EXPECT_EQ(store.GetCompanyFolder(), a.folder);
    EXPECT_TRUE(store.tblPlano.Active());
    EXPECT_EQ(store.tblPlano.RecordCount(), 2);

    // A failure met once the open company is closed leaves no chart half open.
    WriteTextFile(b.folder + "Auxiliar.DAT", "não é uma tabela");
    EXPECT_THROW(store.SetCompanyFolder(b.folder), Error);
    EXPECT_FALSE(store.tblPlano.Active());
    EXPECT_FALSE(store.tblPlanoClone.Active());
}

TEST(CompanyList, FieldsCarryTheirLabels) {
    CompanyStore store;
    TempFolder base;
    // Even an empty folder list builds the list table, so its field labels can be read.
    store.FillCompanyList(base.str(), {});
    std::vector<std::string> labels;
    for (const Field* field : store.tblEmpresa.Fields()) labels.push_back(field->FieldName() + "=" + field->DisplayLabel());
    EXPECT_EQ(labels, (std::vector<std::string>{"Codigo=Código", "Razao=Razão Social", "Fantasia=Nome", "Email=Email",
                                                "Descricao=Descricao"}));
}

TEST(CompanyStore, CalculatedFlagsFollowTheMemosAndTheAnnotations) {
    Company company(kChartVersion42, {{1, "1", "Nada"}, {2, "2", "Observação"}, {3, "3", "Função3"}, {4, "4", "Anotada"}});
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    DataSet& chart = store.tblPlano;
    ASSERT_TRUE(chart.Locate("Codigo", Value{int64_t{2}}));
    chart.Edit();
    store.tblPlanoObservacao->SetAsString("Texto");
    chart.Post();
    ASSERT_TRUE(chart.Locate("Codigo", Value{int64_t{3}}));
    chart.Edit();
    store.tblPlanoFuncao3->SetAsString("Texto");
    chart.Post();
    // A note for account 4 goes into the open annotations table; its first value is the account
    // code.
    store.tblAuxiliar.AppendRecord({Value{int64_t{4}}, Value{std::string("minha nota")}});

    auto flags = [&](int codigo) {
        EXPECT_TRUE(chart.Locate("Codigo", Value{int64_t{codigo}}));
        return std::string(store.tblPlanoPossuiComentarios->AsBoolean() ? "C" : "-") +
               (store.tblPlanoPossuiInstrucoes->AsBoolean() ? "I" : "-") +
               (store.tblPlanoPossuiAnotacao->AsBoolean() ? "A" : "-");
    };
    EXPECT_EQ(flags(1), "---");
    EXPECT_EQ(flags(2), "C--");
    EXPECT_EQ(flags(3), "-I-");
    EXPECT_EQ(flags(4), "--A");
    // The memos show their whole text; the flags show nothing.
    ASSERT_TRUE(chart.Locate("Codigo", Value{int64_t{2}}));
    EXPECT_EQ(store.tblPlanoObservacao->DisplayText(), "Texto");
    // The flags are calculated booleans whose display text is empty, unlike the memos.
    EXPECT_EQ(store.tblPlanoPossuiComentarios->DisplayText(), "");

    // Hiding the page keeps the open table until the company closes; a
    // company opened afterwards leaves it closed, and no account is marked.
    store.SetAnnotationsShown(false);
    EXPECT_TRUE(store.tblAuxiliar.Active());
    store.SetCompanyFolder("");
    store.SetCompanyFolder(company.folder);
    // Reopened while annotations are hidden, the table stays closed and account 4 loses its A.
    // Showing annotations again opens the table and restores the flag.
    EXPECT_FALSE(store.tblAuxiliar.Active());
    EXPECT_EQ(flags(4), "---");
    store.SetAnnotationsShown(true);
    EXPECT_TRUE(store.tblAuxiliar.Active());
    EXPECT_EQ(flags(4), "--A");
}

TEST(CompanyStore, FolderChangesAndTheSecondCursor) {
    Company company(kChartVersion42, {{1, "1", "ATIVO"}});
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    ASSERT_TRUE(store.tblPlano.Active());
    EXPECT_TRUE(store.tblPlanoClone.Active());
    EXPECT_EQ(store.GetCompanyFolder(), company.folder);
    EXPECT_EQ(store.tblPlano.IndexName(), kIndexClassificacao);

    // The folder in use stays connected: the cursor keeps its place and state.
    store.tblPlano.Edit();
    // The same folder causes no reconnect, so the pending edit survives.
    store.SetCompanyFolder(company.folder);
    EXPECT_EQ(store.tblPlano.State(), DataSetState::Edit);
    store.tblPlano.Cancel();

    // Text written through the second cursor is cut to its declared widths.
    store.tblPlanoClone.Edit();
    // Sixty characters written through the clone come back as fifty once tblPlano is refreshed.
    store.tblPlanoCloneNome->SetAsString(std::string(60, 'x'));
    store.tblPlanoClone.Post();
    store.tblPlano.Refresh();
    EXPECT_EQ(store.tblPlanoNome->AsString(), std::string(50, 'x'));

    // An empty folder closes the connection, all three tables and the current folder name.
    store.SetCompanyFolder("");
    EXPECT_FALSE(store.conMaster.Connected());
    EXPECT_FALSE(store.tblPlano.Active());
    EXPECT_FALSE(store.tblPlanoClone.Active());
    EXPECT_FALSE(store.tblAuxiliar.Active());
    EXPECT_EQ(store.GetCompanyFolder(), "");
}

TEST(CompanyStore, CompanyListReadsEachFolderSettingsWithDefaults) {
    TempFolder base;
    fs::create_directories(base / "Dados" / "A");
    fs::create_directories(base / "Dados" / "B");
    WriteTextFile(base / "Dados" / "A" / "Configuracoes.ini",
                  "[Empresa]\nRazao=Alfa Saúde Ltda\nFantasia=Alfa\nEmail=a@alfa.example\n"
                  "[Inclusao]\nPreencherSinteticasInexistentes=1\n");
    CompanyStore store;
    // The last company listed decides the setting: B has none.
    EXPECT_FALSE(store.FillCompanyList(base.str() + "Dados/", {"A", "B"}));
    // A folder name longer than a code is left out.
    EXPECT_TRUE(store.FillCompanyList(base.str() + "Dados/", {"B", "A", "NOVEMARCA"}));
    DataSet& list = store.tblEmpresa;
    EXPECT_EQ(list.RecordCount(), 2);
    ASSERT_TRUE(list.FindKey({Value{std::string("B")}}));
    // A folder without settings gets its own code as both Razao and Fantasia.
    EXPECT_EQ(list.FieldByName("Razao")->AsString(), "B");
    EXPECT_EQ(list.FieldByName("Fantasia")->AsString(), "B");
    ASSERT_TRUE(list.FindKey({Value{std::string("A")}}));
    EXPECT_EQ(list.FieldByName("Razao")->AsString(), "Alfa Saúde Ltda");
    EXPECT_EQ(list.FieldByName("Email")->AsString(), "a@alfa.example");
    // Closing the list also drops its in-memory table.
    list.Close();
    EXPECT_FALSE(Database::Memory().MemoryTableExists("Empresa"));
}

TEST(ClassificationField, AnswersAboutItsContentThroughTheMask) {
    Company company(kChartVersion42, {{1, "12345601", "Conta"}});
    CompanyStore store;
    store.SetCompanyFolder(company.folder);
    TLXAccountStructureField& field = *store.tblPlanoClassificacao;
    // Without a mask every content shows as an empty text.
    EXPECT_EQ(field.DisplayText(), "");
    EXPECT_EQ(field.LevelCount(), 0);

    store.SetClassificationMask(kMask);
    // The edit mask is built from the classification mask: each 0 becomes 9 and ";0" is appended.
    EXPECT_EQ(field.EditMask(), "9.9.9.9.9.9.99.9.9.9.99.9999;0");
    EXPECT_EQ(field.LevelCount(), 7);
    EXPECT_EQ(field.PlainValue(), "12345601");
    // ValueUpToLevel(6) keeps the first six one-digit levels, "123456".
    EXPECT_EQ(field.ValueUpToLevel(6), "123456");
    // ValueWithEmptyLevel(7) zeroes the two-digit seventh level: "123456" + "00". Levels 6 and 1
    // are checked against the results as given.
    EXPECT_EQ(field.ValueWithEmptyLevel(7), "12345600");
    EXPECT_EQ(field.ValueWithEmptyLevel(6), "123459");
    EXPECT_EQ(field.ValueWithEmptyLevel(1), "0");
    // DisplayText puts the mask's dots between levels; Text returns the digits alone.
    EXPECT_EQ(field.DisplayText(), "1.2.3.4.5.6.01");
    EXPECT_EQ(field.Text(), "12345601");

    // Browsing: validated, not stored.
    field.SetPlainValue("1");
    EXPECT_EQ(field.AsString(), "12345601");
    EXPECT_THROW(field.SetPlainValue("1x"), Error);

    // Editing: a short last level is stored as the mask shows it, whether
    // given as a plain value or assigned.
    store.tblPlano.Edit();
    // "1234567" ends in a one-digit seventh level of width two, so it is stored as "12345607".
    field.SetPlainValue("1234567");
    EXPECT_EQ(field.AsString(), "12345607");
    EXPECT_EQ(field.PlainValue(), "12345607");
    EXPECT_THROW(field.SetPlainValue("12a"), Error);
    // A rejected plain value leaves the previous edit in place.
    EXPECT_EQ(field.AsString(), "12345607");
    field.SetValue(Value{std::string("123456071231")});
    // Assigned values are completed too. "123456071231" splits into 123456, 07, 1, 2, 3 and a
    // short "1" in the two-digit eleventh level, which is stored as "01".
    EXPECT_EQ(field.AsString(), "1234560712301");
    field.SetAsString("123456071");
    // "123456071" ends at the one-digit eighth level, which is complete, so it is stored
    // unchanged.
    EXPECT_EQ(field.AsString(), "123456071");
    store.tblPlano.Cancel();

    store.tblPlano.Append();
    // An empty plain value on an appended row leaves the field null.
    field.SetPlainValue("");
    EXPECT_TRUE(field.IsNull());
    store.tblPlano.Cancel();
}
