// Importing a branch of accounts from another company: what lands in the
// chart, what never changes, the refusal of an old source and a failure
// that leaves nothing behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "chart/chart_rules.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "exchange/company_import.h"
#include "exchange/company_import_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using namespace orvel::testing::company_import;
using store::Value;

namespace {

// The source: 1.2 with 1.2.1 and 1.2.1.1 below it, an account beside the
// branch. 1.2 has no Observacao: updating must not clear the destination's.
std::vector<Account> SourceChart() {
    return {
        {"1", "ATIVO"},
        {"1.2", "Grupo da origem", false, "C", 0, 0, "", {{"Funcao", "Função da origem"}, {"Funcao3", "Comentário da origem"}, {"Anotacao", "Nota da origem no grupo"}}},
        {"1.2.1", "Subgrupo da origem", false, "C"},
        {"1.2.1.1", "Conta da origem", true, "C", 0, 0, "", {{"Anotacao", "Nota da origem"}}},
        {"1.3", "Fora do ramo"},
    };
}

// The destination already holds 1.2 (hidden, with a previous classification
// and its own comments and annotation) and 1.2.3.
std::vector<Account> DestinationChart(int tipoOf12) {
    return {
        {"1", "ATIVO", false, "D", 0, 0, "", {}, 100},
        {"1.2", "Grupo do destino", false, "D", tipoOf12, 1, "9.1", {{"Funcao", "Função do destino"}, {"Observacao", "Observação do destino"}}, 500},
        {"1.2.3", "Conta do destino", true, "D", 0, 0, "", {{"Funcao2", "Exemplo do destino"}}, 200},
        {"1.5", "Outra", false, "D", 0, 0, "", {}, 300},
    };
}

// A base folder with the companies ORIGEM and DESTINO, DESTINO open in a
// store with the rules, as the main window has it.
class CompanyImport {
public:
    explicit CompanyImport(int tipoOf12 = 0, const std::vector<Account>& source = SourceChart()) {
        sourceFolder = WriteCompany(base.path(), "ORIGEM", source);
        destinationFolder = WriteCompany(base.path(), "DESTINO", DestinationChart(tipoOf12));
        store.SetClassificationMask(store::kDefaultEmptyMask);
        store.SetPreviousClassificationMask(store::kDefaultEmptyMask);
        store.SetCompanyFolder(destinationFolder);
        // The annotation with the destination's own text on 1.2.
        store.tblAuxiliar.Append();
        store.tblAuxiliar.FieldByName("Codigo")->SetAsInteger(500);
        store.tblAuxiliar.FieldByName("Anotacao")->SetAsString("Nota do destino");
        store.tblAuxiliar.Post();
        ui.log.clear();
    }

    // Opens the source on the branch's head and imports the branch, as the
    // dialog does.
    exchange::CompanyImportResult Import(const std::string& sourceCode, const std::string& head, bool update) {
        source.Open(store::CompanyFolder(base.str(), sourceCode), sourceCode, "DESTINO");
        source.Origem.FindKey({Value{Plain(head)}});
        return exchange::ImportBranch(store, source, Plain(head), update);
    }

    std::string AnnotationOf(int64_t codigo) {
        if (!store.tblAuxiliar.FindKey({Value{codigo}})) return "";
        return store.tblAuxiliar.FieldByName("Anotacao")->AsString();
    }

    // Every account of the chart, every column the import may touch or must
    // leave, and its personal annotation.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        store::DataSet& plano = store.tblPlano;
        const auto bookmark = plano.GetBookmark();
        for (plano.First(); !plano.Eof(); plano.Next()) {
            std::string row = store.tblPlanoClassificacao->DisplayText();
            for (const char* field : {"Codigo", "Nome", "Analitica", "Natureza", "Sintetica", "Nivel", "Tipo", "Status",
                                      "ClassAnterior", "Funcao", "Observacao", "Funcao2", "Funcao3"})
                row += "|" + plano.FieldByName(field)->AsString();
            rows.push_back(row + "|" + AnnotationOf(store.tblPlanoCodigo->AsInteger()));
        }
        if (bookmark) plano.GotoBookmark(bookmark);
        return rows;
    }

    TempFolder base;
    std::string sourceFolder;
    std::string destinationFolder;
    ScriptedUserInterface ui;
    store::CompanyStore store;
    chart::HeadlessChartHost host;
    chart::ChartRules rules{store, host};
    exchange::CompanySource source;
};

const std::string kAtivo = "1|100|ATIVO|N|D|1|1|0|0||||||";
const std::string kDestino12 = "1.2|500|Grupo do destino|N|D|12|2|0|1|91|Função do destino|Observação do destino|||Nota do destino";
const std::string kDestino123 = "1.2.3|200|Conta do destino|S|D|12|3|0|0||||Exemplo do destino||";
const std::string kOutra = "1.5|300|Outra|N|D|15|2|0|0||||||";
// The accounts added get the codes after the highest one, Tipo 0, Status 0
// and no previous classification.
const std::string kNovo121 = "1.2.1|511|Subgrupo da origem|N|C|121|3|0|0||||||";
const std::string kNovo1211 = "1.2.1.1|529|Conta da origem|S|C|121|4|0|0||||||Nota da origem";

std::string WithTipo(std::string row, int tipo) {
    // The Tipo column is the eighth.
    size_t pos = 0;
    for (int i = 0; i < 7; ++i) pos = row.find('|', pos) + 1;
    return row.replace(pos, 1, std::to_string(tipo));
}

}  // namespace

TEST(CompanyImport, BranchIntoAChartThatHoldsItsHead) {
    const std::string origem12 =
        "1.2|500|Grupo da origem|N|C|12|2|0|1|91|Função da origem|Observação do destino||Comentário da origem|Nota da origem no grupo";
    struct Case {
        const char* what;
        int tipoOf12;
        bool ansAllowed;
        const char* sourceCode;
        bool update;
        std::string error;
        std::vector<std::string> rows;
        exchange::CompanyImportResult result;
    };
    const std::string ansRefused =
        "Erro ao importar a conta 1.2:\r\nNão é permitido alterar a Classificação de contas definidas pela ANS!\r\n"
        "A importação foi desfeita: nenhuma conta foi importada.";
    const Case cases[] = {
        {"without update 1.2 stays, the rest is added", 0, false, "ORIGEM", false, "",
         {kAtivo, kDestino12, kNovo121, kNovo1211, kDestino123, kOutra}, {2, 0, 1}},
        {"with update 1.2 takes the source's values, empty comments stay", 0, false, "ORIGEM", true, "",
         {kAtivo, origem12, kNovo121, kNovo1211, kDestino123, kOutra}, {2, 1, 0}},
        {"an ANS account to update without permission stops everything", 1, false, "ORIGEM", true, ansRefused,
         {kAtivo, WithTipo(kDestino12, 1), kDestino123, kOutra}, {}},
        {"an extended ANS account too", 2, false, "ORIGEM", true, ansRefused,
         {kAtivo, WithTipo(kDestino12, 2), kDestino123, kOutra}, {}},
        {"an ANS account with permission is updated and stays ANS", 1, true, "ORIGEM", true, "",
         {kAtivo, WithTipo(origem12, 1), kNovo121, kNovo1211, kDestino123, kOutra}, {2, 1, 0}},
        {"an ANS account is left alone without update", 1, false, "ORIGEM", false, "",
         {kAtivo, WithTipo(kDestino12, 1), kNovo121, kNovo1211, kDestino123, kOutra}, {2, 0, 1}},
        {"the open company as its own source rewrites the branch with its own values", 0, false, "DESTINO", true, "",
         {kAtivo, kDestino12, kDestino123, kOutra}, {0, 2, 0}},
        {"the open company as its own source adds nothing without update", 0, false, "DESTINO", false, "",
         {kAtivo, kDestino12, kDestino123, kOutra}, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompanyImport fixture(c.tipoOf12);
        fixture.host.ansChangesAllowed = c.ansAllowed;
        exchange::CompanyImportResult result;
        std::string error;
        try {
            result = fixture.Import(c.sourceCode, "1.2", c.update);
        } catch (const exchange::CompanyImportError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fixture.Rows(), c.rows);
        EXPECT_EQ(result.added, c.result.added);
        EXPECT_EQ(result.updated, c.result.updated);
        EXPECT_EQ(result.kept, c.result.kept);
        EXPECT_FALSE(fixture.store.conMaster.InTransaction());
        EXPECT_FALSE(fixture.ui.progressVisible);
        // The import leaves the source's files as they were, and a second
        // opening of the destination reads what the first one showed.
        const auto rows = fixture.Rows();
        fixture.store.SetCompanyFolder("");
        fixture.store.SetCompanyFolder(fixture.destinationFolder);
        EXPECT_EQ(fixture.Rows(), rows);
    }
}

TEST(CompanyImport, ShowsItsProgressAndLandsOnTheAccountSelectedBefore) {
    CompanyImport fixture;
    store::DataSet& plano = fixture.store.tblPlano;
    plano.SetIndexName(store::kIndexNome);
    plano.SetFilter("(Nivel<=2) and Status<>1");
    plano.SetFiltered(true);
    ASSERT_TRUE(plano.Locate("Nome", Value{std::string("Outra")}));
    int rowChanges = 0;
    plano.AfterScroll = [&](store::DataSet&) { ++rowChanges; };

    fixture.Import("ORIGEM", "1.2", false);

    EXPECT_EQ(fixture.ui.Calls("progress"),
              std::vector<std::string>{"progress: Importando contas max=3 caption=Importar contas de outra empresa"});
    EXPECT_EQ(fixture.ui.progressPosition, 3);
    EXPECT_EQ(plano.IndexName(), store::kIndexClassificacao);
    EXPECT_EQ(fixture.store.tblPlanoNome->AsString(), "Outra");
    // The row change ran once, for the account the chart returned to.
    EXPECT_EQ(rowChanges, 1);
    // The filter in force shows what it showed, and the new accounts where
    // it lets them through.
    std::vector<std::string> shown;
    for (plano.First(); !plano.Eof(); plano.Next()) shown.push_back(fixture.store.tblPlanoClassificacao->DisplayText());
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "1.5"}));
    plano.SetFiltered(false);
    EXPECT_EQ(plano.RecordCount(), 6);
}

TEST(CompanyImport, CarriesTheSourceAnnotationsWithTheAnnotationsTableClosedToo) {
    CompanyImport fixture;
    fixture.store.SetCompanyFolder("");
    fixture.store.SetAnnotationsShown(false);
    fixture.store.SetCompanyFolder(fixture.destinationFolder);
    ASSERT_FALSE(fixture.store.tblAuxiliar.Active());

    fixture.Import("ORIGEM", "1.2", true);

    fixture.store.SetAnnotationsShown(true);
    EXPECT_EQ(fixture.AnnotationOf(500), "Nota da origem no grupo");
    EXPECT_EQ(fixture.AnnotationOf(529), "Nota da origem");
}

TEST(CompanyImport, AFailureInTheMiddleOfALargeBranchLeavesNothing) {
    // 1.2 with 6 x 9 x 9 accounts below it, and in the destination an ANS
    // account in the middle of that branch, which an update may not touch.
    std::vector<Account> source = {{"1", "ATIVO"}, {"1.2", "Grupo"}};
    for (int i = 1; i <= 6; ++i) {
        const std::string a = "1.2." + std::to_string(i);
        source.push_back({a, "Nível 3"});
        for (int j = 1; j <= 9; ++j) {
            const std::string b = a + "." + std::to_string(j);
            source.push_back({b, "Nível 4"});
            for (int k = 1; k <= 9; ++k) source.push_back({b + "." + std::to_string(k), "Conta " + b, true});
        }
    }
    ASSERT_GT(source.size(), 500u);
    CompanyImport fixture(0, source);
    {
        // The ANS account 1.2.4.1 and its parent 1.2.4, written beside the
        // store, which is closed meanwhile.
        fixture.store.SetCompanyFolder("");
        sqlite3* db = nullptr;
        sqlite3_open((fixture.destinationFolder + "PlanoContas.DAT").c_str(), &db);
        sqlite3_exec(db,
                     "INSERT INTO records (Codigo, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel, Tipo, Status) "
                     "VALUES (600, '124', 'Grupo 4', 0, 'D', '124', 3, 0, 0), "
                     "(610, '1241', 'Conta da ANS', 0, 'D', '1241', 4, 1, 0)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        fixture.store.SetCompanyFolder(fixture.destinationFolder);
    }
    const auto before = fixture.Rows();
    ASSERT_TRUE(fixture.store.tblPlano.FindKey({Value{std::string("15")}}));

    std::string error;
    try {
        fixture.Import("ORIGEM", "1.2", true);
    } catch (const exchange::CompanyImportError& e) {
        error = e.what();
        EXPECT_EQ(e.Classification(), "1.2.4.1");
    }
    EXPECT_EQ(error,
              "Erro ao importar a conta 1.2.4.1:\r\nNão é permitido alterar a Classificação de contas definidas pela ANS!\r\n"
              "A importação foi desfeita: nenhuma conta foi importada.");
    EXPECT_EQ(fixture.Rows(), before);
    EXPECT_EQ(fixture.store.tblPlanoNome->AsString(), "Outra");
    EXPECT_FALSE(fixture.ui.progressVisible);
    EXPECT_FALSE(fixture.store.conMaster.InTransaction());
    // The source stays open on its whole chart, on the branch's head, ready
    // for another try.
    EXPECT_TRUE(fixture.source.Active());
    EXPECT_FALSE(fixture.source.Origem.Filtered());
    EXPECT_EQ(fixture.source.Origem.RecordCount(), static_cast<int>(source.size()));
    EXPECT_EQ(fixture.source.Origem.FieldByName("Classificacao")->AsString(), "12");
}

TEST(CompanyImport, NeverChangesTheSourceFiles) {
    // A chart in the write-ahead log an older version kept it in as well as
    // in our usual rollback journal: reading it must not convert it.
    for (const bool writeAheadLog : {false, true}) {
        SCOPED_TRACE(writeAheadLog ? "write-ahead log" : "rollback journal");
        CompanyImport fixture;
        if (writeAheadLog) {
            sqlite3* db = nullptr;
            sqlite3_open((fixture.sourceFolder + "PlanoContas.DAT").c_str(), &db);
            sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        const auto before = FolderContents(fixture.sourceFolder);
        fixture.Import("ORIGEM", "1.2", true);
        fixture.source.Close();
        EXPECT_EQ(FolderContents(fixture.sourceFolder), before);
    }
}

TEST(CompanyImport, RefusesAnOldSourceWithoutTouchingIt) {
    struct Case {
        const char* what;
        std::function<void(const std::string& folder)> write;
    };
    const std::vector<Account> accounts = SourceChart();
    const Case cases[] = {
        {"version 4.1", [&](const std::string& folder) { WriteChart(folder, accounts, store::kChartVersion41); }},
        {"version 3.0", [&](const std::string& folder) { WriteChart(folder, accounts, store::kChartVersion30); }},
        {"the engine's first file format",
         [&](const std::string& folder) {
             store::WriteFirstFormatTableFile(folder + "PlanoContas.DAT", store::PlanoContasSchema(),
                                              store::kChartVersion42, {});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompanyImport fixture;
        const std::string folder = fixture.base.str() + "Dados/VELHA/";
        std::filesystem::create_directories(folder);
        c.write(folder);
        const auto before = FolderContents(folder);
        std::string error;
        try {
            fixture.Import("VELHA", "1.2", true);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error,
                  "O arquivo de Plano de Contas da Empresa \"VELHA\" não está atualizado!\r\nAbra a empresa de origem "
                  "para que este arquivo seja atualizado. Depois volte para a empresa de Destino (\"DESTINO\") para "
                  "realizar a importação.");
        EXPECT_FALSE(fixture.source.Active());
        EXPECT_EQ(FolderContents(folder), before);
    }
}

TEST(CompanyImport, ListsTheCompanyFoldersSortedIgnoringCase) {
    TempFolder base;
    for (const char* code : {"beta", "ALFA", "Gama", "001"}) std::filesystem::create_directories(base / "Dados" / code);
    WriteTextFile(base / "Dados" / "leia-me.txt", "not a company");
    EXPECT_EQ(exchange::ListSourceCompanies(base.str()), (std::vector<std::string>{"001", "ALFA", "beta", "Gama"}));
}
