/*
 * Tests two exports of the shown chart. ExportToKelvra writes a text unit whose procedures each
 * hold AppendRecord lines for accounts grouped by first level, at most 1800 per procedure; the
 * file is compared byte for byte with stored data and is replaced only through a ".tmp" file.
 * ExportToBrisum copies a model table into a destination folder and fills it. Both return the
 * number of accounts written, show and hide a progress window, and leave the chart on its current
 * record. The helpers parse procedures back out of a unit's lines and read the destination table
 * through a connection of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../chart/chart_fixture.h"
#include "exchange/chart_walk.h"
#include "exchange/companion_export.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::exchange;
using orvel::testing::Account;
using orvel::testing::ChartFixture;
using orvel::testing::ErrorOf;
using orvel::testing::TempFolder;

namespace {

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The procedures of a unit, each as "group:record lines" ("1_01:3").
std::vector<std::string> Procedures(const KelvraUnit& unit) {
    // For a line such as "procedure CtbPlano_AdicionarRegistros_2007_1_01(" the group is "1_01";
    // lines before "implementation" are skipped so that declarations are not counted as
    // procedures.
    const std::string head = "procedure CtbPlano_AdicionarRegistros_2007_";
    std::vector<std::pair<std::string, int>> found;
    bool implementation = false;
    for (const std::string& line : unit.Lines()) {
        if (line == "implementation") implementation = true;
        if (implementation && line.starts_with(head))
            found.emplace_back(line.substr(head.size(), line.find('(') - head.size()), 0);
        if (line.starts_with("    AppendRecord(")) ++found.back().second;
    }
    std::vector<std::string> procedures;
    for (const auto& [group, records] : found) procedures.push_back(group + ":" + std::to_string(records));
    return procedures;
}

// The accounts of a unit built from (first level, Tipo) pairs.
KelvraUnit UnitOf(const std::vector<std::pair<std::string, int>>& accounts) {
    // Each account is given classification first level + "1" and name "Conta"; the last argument
    // is false only for Tipo 4.
    KelvraUnit unit;
    for (const auto& [firstLevel, tipo] : accounts) unit.Add(firstLevel, firstLevel + "1", "Conta", tipo != 4);
    return unit;
}

// An account opens a procedure when its first level differs from the previous account's, unless it
// is Tipo 4. {2,0} after {2,4} stays in 1_01; the very first account opens one whatever its Tipo;
// numbering is kept per first level and starts again when a first level returns, so "1_01" can
// appear twice.
TEST(KelvraUnit, ProceduresFollowTheFirstLevelAndHoldAtMost1800Records) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> accounts;
        std::vector<std::string> procedures;
    };
    std::vector<std::pair<std::string, int>> many(1801, {"3", 0});
    std::vector<std::pair<std::string, int>> tipo4First{{"2", 4}, {"2", 0}, {"5", 4}};
    const Case cases[] = {
        {"Tipo 4 never opens a procedure", {{"1", 0}, {"2", 4}, {"2", 4}, {"3", 0}}, {"1_01:3", "3_01:1"}},
        {"after Tipo 4 of the same first level", {{"1", 0}, {"2", 4}, {"2", 0}}, {"1_01:3"}},
        {"a Tipo 4 first account opens the first", tipo4First, {"2_01:3"}},
        {"1801 accounts under one first level", many, {"3_01:1800", "3_02:1"}},
        {"first level 1, 2, then 1 again", {{"1", 0}, {"2", 0}, {"1", 0}}, {"1_01:1", "2_01:1", "1_01:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KelvraUnit unit = UnitOf(c.accounts);
        EXPECT_EQ(Procedures(unit), c.procedures);
        EXPECT_EQ(unit.Procedures(), static_cast<int>(c.procedures.size()));
    }

    // Without accounts: the main procedure alone, still a whole unit.
    const std::vector<std::string> empty = KelvraUnit().Lines();
    // The last five lines of an empty unit: the main block showing progress, then the end of the
    // unit.
    EXPECT_EQ(std::vector<std::string>(empty.end() - 5, empty.end()),
              (std::vector<std::string>{"begin", "  ShowProgress('Atualizando o conteúdo do arquivo \"CTB_PLANO\"', 0);",
                                        "end;", "", "end."}));
}

// Seven accounts over four first levels; 3 is a Vurarezev account, which
// opens no procedure.
std::vector<Account> UnitChart() {
    // Since the Tipo 4 account opens no procedure, 3 and 3.1 go into the procedure of 2, which
    // gives three procedures: first levels 1, 2 and 4.
    return {
        {1, "1", "ATIVO"},
        {2, "1.1", "Circulante"},
        {3, "2", "PASSIVO"},
        {4, "2.1", "Fornecedores D'Ávila"},
        {5, "3", "Contas Vurarezev", 'N', "D", 4},
        {6, "3.1", "Receitas de Serviços"},
        {7, "4", "DESPESAS"},
    };
}

// The nested folder "Kelvra" does not exist beforehand; replaced goes from 99 to 0 because there
// was no earlier file to replace.
TEST(KelvraExport, WritesTheUnitByteForByteAndReplacesTheFileWhole) {
    ChartFixture chart(UnitChart());
    chart.Select("2.1");
    TempFolder out;
    const std::string file = (out / "Kelvra" / "Plano.txt").string();
    ProgressWindow progress(kKelvraProgressText, kCompanionProgressCaption);
    size_t replaced = 99;
    EXPECT_EQ(ExportToKelvra(chart.store, file, &progress, &replaced), 7);
    EXPECT_EQ(Bytes(file), Bytes(std::string(ORVEL_TEST_DATA) + "/exchange/kelvra_three_procedures.txt"));
    EXPECT_EQ(replaced, 0u);
    EXPECT_EQ(chart.ui.Calls("progress"),
              std::vector<std::string>{"progress: Exportando para o Kelvra max=7 caption=Exportar"});
    EXPECT_FALSE(chart.ui.progressVisible);
    EXPECT_EQ(chart.store.tblPlanoNome->AsString(), "Fornecedores D'Ávila");

    // A file that cannot be written leaves the previous one whole.
    const std::string before = Bytes(file);
    // A folder named like the temporary file stops the write before the old file is touched; the
    // record edited beforehand stays posted and current in the chart.
    std::filesystem::create_directory(file + ".tmp");
    chart.Select("1");
    chart.store.tblPlano.Edit();
    chart.store.tblPlanoNome->SetAsString("Ativo");
    chart.store.tblPlano.Post();
    EXPECT_EQ(ErrorOf([&] { ExportToKelvra(chart.store, file, nullptr); }),
              "Não foi possível criar o arquivo \"" + file + ".tmp\": o nome indicado é uma pasta.");
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(chart.Current().substr(0, 7), "1|Ativo");
}

// The destination table read back, one line a record: the chart's fields,
// then whether the dates are as the export sets them.
std::vector<std::string> Destination(const std::string& folder) {
    // Uses a separate connection, so the check reads what is in the folder, not the exporter's
    // open tables.
    store::Database database("Leitura");
    database.SetFolder(folder);
    store::DataSet plano;
    plano.SetDatabase(&database);
    plano.SetTableName(kBookkeepingTableName);
    plano.Open();
    std::vector<std::string> rows;
    for (plano.First(); !plano.Eof(); plano.Next()) {
        auto text = [&](const char* name) { return plano.FieldByName(name)->AsString(); };
        // True when the inclusion date is set and equals the alteration date, the exclusion date
        // is empty and Excluido is false; any other row gets "|dates?" appended, so the mismatch
        // shows in the comparison.
        const bool dates = !plano.FieldByName("DtInclusao")->IsNull() &&
                           text("DtInclusao") == text("DtAlteracao") && plano.FieldByName("DtExclusao")->IsNull() &&
                           plano.FieldByName("Excluido")->AsValue() == store::Value{false};
        rows.push_back(text("Codigo") + "|" + text("Classificacao") + "|" + text("Nome") + "|" + text("Analitica") +
                       "|" + text("Natureza") + "|" + text("Sintetica") + "|" + text("Nivel") + "|" + text("Tipo") +
                       (dates ? "" : "|dates?"));
    }
    return rows;
}

// Only the model folder is created; the destination folder does not exist until the export makes
// it. Account 1.1.1 has status 1.
struct BrisumTest : ::testing::Test {
    TempFolder places;
    std::string model = (places / "Modelo").string();
    std::string destination = (places / "Brisum").string();
    ChartFixture chart{{
        {1, "1", "ATIVO"},
        {2, "1.1", "Circulante", 'N', "D", 1},
        {3, "1.1.1", "Caixa", 'S', "D", 0, 1},
        {4, "2", "PASSIVO", 'N', "C"},
    }};
    void SetUp() override {
        std::filesystem::create_directory(model);
        CreateBookkeepingModel(model);
    }
};

TEST_F(BrisumTest, TheShownAccountsFillAFreshCopyOfTheModel) {
    store::DataSet& plano = chart.store.tblPlano;
    chart.Select("1.1");
    ProgressWindow progress(kBrisumProgressText, kCompanionProgressCaption);
    // The model is only read (it may lie where nothing can be written).
    const auto modelTime = std::filesystem::last_write_time(model);
    EXPECT_EQ(ExportToBrisum(chart.store, model, destination, &progress), 4);
    EXPECT_EQ(std::filesystem::last_write_time(model), modelTime);
    // Fields are Codigo, plain Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel and
    // Tipo; Sintetica is the account itself for 1, 11 and 2, and the parent 11 for the analytic
    // 111.
    const std::vector<std::string> all{
        "1|1|ATIVO|False|D|1|1|0",
        "2|11|Circulante|False|D|11|2|1",
        "3|111|Caixa|True|D|11|3|0",
        "4|2|PASSIVO|False|C|2|1|0",
    };
    EXPECT_EQ(Destination(destination), all);
    EXPECT_EQ(chart.ui.Calls("progress"),
              std::vector<std::string>{"progress: Exportando para o Brisum max=4 caption=Exportar"});
    EXPECT_FALSE(chart.ui.progressVisible);
    EXPECT_EQ(chart.store.tblPlanoNome->AsString(), "Circulante");

    // Each export starts again from the model; a level filter and the hidden
    // accounts' filter leave out what the grid does not show; an empty Nivel
    // stays empty.
    plano.SetFilter(store::ChartFilterExpression(2, 12, "", false));
    plano.SetFiltered(true);
    chart.Select("2");
    plano.Edit();
    chart.store.tblPlanoNivel->Clear();
    plano.Post();
    // Only 1, 1.1 and 2 pass the filter, and the destination holds just those three, so nothing
    // from the first export's four rows remains.
    EXPECT_EQ(ExportToBrisum(chart.store, model, destination, nullptr), 3);
    EXPECT_EQ(Destination(destination),
              (std::vector<std::string>{all[0], all[1], "4|2|PASSIVO|False|C|2||0"}));
}

// The missing model is reported by its Plano.DAT path; a plain file standing where the
// destination's parent folder should be makes creating the folder fail.
TEST_F(BrisumTest, FailuresSayWhatIsMissingOrInTheWay) {
    const std::string noModel = (places / "SemModelo").string();
    EXPECT_EQ(ErrorOf([&] { ExportToBrisum(chart.store, noModel, destination, nullptr); }),
              "A tabela modelo \"" + noModel + "/Plano.DAT\" não foi encontrada.");
    // A file where the companion folder should be.
    const std::filesystem::path blocked = places / "Arquivo";
    orvel::testing::WriteTextFile(blocked, "x");
    EXPECT_EQ(ErrorOf([&] { ExportToBrisum(chart.store, model, (blocked / "Brisum").string(), nullptr); }),
              "Não foi possível criar a pasta \"" + (blocked / "Brisum").string() + "\": pasta inexistente.");
    // Neither failure leaves the progress window visible.
    EXPECT_FALSE(chart.ui.progressVisible);
}

}  // namespace
