/*
 * Tests the demo company builder. BuildChart turns a listed chart plus per-account details into a
 * complete chart. It adds missing parent accounts, numbers codes in classification order, derives
 * levels, parents, natures and analytic flags, applies the details, and refuses bad input with
 * exact messages. ReadAccountList and ReadAccountDetails parse the semicolon-separated sources.
 * CreateCompany writes a company folder that CompanyStore then opens, and an old first-format
 * company is upgraded when it is opened.
 */
#include "company_builder.h"

#include <gtest/gtest.h>

#include "common/temp_folder.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/files.h"

namespace orvel::demo {
namespace {

using testing::TempFolder;
using testing::WriteTextFile;

// A missing account throws std::runtime_error rather than Error, so the test reports it as an
// unexpected exception.
const ChartAccount& Account(const std::vector<ChartAccount>& chart, const std::string& classification) {
    for (const auto& account : chart) {
        if (account.classificacao == classification) return account;
    }
    throw std::runtime_error("no account " + classification);
}

// Each listed account gives its classification, name, analytic flag and nature. A nullopt flag or
// an empty nature is left for BuildChart to derive.
CompanyDefinition SmallCompany() {
    CompanyDefinition definition;
    definition.accounts = {
        {"1", "ATIVO", false, "D"},
        {"121", "DISPONÍVEL", std::nullopt, ""},
        {"121119011", "Caixa", std::nullopt, ""},
        {"2", "PASSIVO", false, "C"},
        {"21", "Passivo Circulante", false, ""},
        {"219", "(-) Redutora", true, "D"},
    };
    // The company's tipo becomes the Tipo of every account that has no Tipo detail, as the checks
    // on 12111901 and 21 show.
    definition.tipo = 1;
    return definition;
}

TEST(BuildChart, AddsMissingParentsInClassificationOrder) {
    // "121119011" needs the chain 1, 12, 121, 1211, 12111, 121119, 12111901. Of these, 12, 1211,
    // 12111, 121119 and 12111901 are not listed, so the 6 listed accounts become 11, with codes 1
    // to 11.
    const std::vector<ChartAccount> chart = BuildChart(SmallCompany());
    std::vector<std::string> order;
    for (const auto& account : chart) order.push_back(account.classificacao);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "12", "121", "1211", "12111", "121119", "12111901", "121119011", "2",
                                               "21", "219"}));
    for (size_t i = 0; i < chart.size(); ++i) EXPECT_EQ(chart[i].codigo, static_cast<int>(i) + 1);

    // An added parent takes its root account's name, followed by its own classification grouped by
    // level.
    const ChartAccount& added = Account(chart, "12111901");
    EXPECT_FALSE(added.listed);
    EXPECT_EQ(added.nome, "ATIVO - Grupo 1.2.1.1.1.9.01");
    EXPECT_FALSE(added.analitica);
    EXPECT_EQ(added.tipo, 1);
}

TEST(BuildChart, DerivesLevelParentNatureAndAnalyticFlag) {
    const std::vector<ChartAccount> chart = BuildChart(SmallCompany());
    struct Case {
        std::string classification;
        int nivel;
        std::string sintetica;
        std::string natureza;
        bool analitica;
    };
    const Case cases[] = {
        {"1", 1, "", "D", false},
        {"121", 3, "12", "D", false},          // nature from the parent; synthetic: has sub-accounts
        {"121119011", 8, "12111901", "D", true},  // analytic: nothing under it
        {"21", 2, "2", "C", false},            // listed synthetic stays synthetic
        {"219", 3, "21", "D", true},           // listed nature wins over the parent's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classification);
        const ChartAccount& account = Account(chart, c.classification);
        EXPECT_EQ(account.nivel, c.nivel);
        EXPECT_EQ(account.sintetica, c.sintetica);
        EXPECT_EQ(account.natureza, c.natureza);
        EXPECT_EQ(account.analitica, c.analitica);
    }
}

// Each detail is a classification, a column name and a value given as text.
TEST(BuildChart, AppliesDetails) {
    CompanyDefinition definition = SmallCompany();
    definition.details = {
        {"219", "Tipo", "3"},
        {"219", "Status", "1"},
        {"219", "ClassAnterior", "218"},
        {"121119011", "Funcao2", "Comentário"},
        {"121119011", "Anotacao", "Conferir"},
        // Values of the list replaced, as a revised chart gives them.
        {"121", "Nome", "DISPONIBILIDADES"},
        {"121", "Natureza", "C"},
        {"121", "Analitica", "S"},
    };
    const std::vector<ChartAccount> chart = BuildChart(definition);
    const ChartAccount& redutora = Account(chart, "219");
    EXPECT_EQ(redutora.tipo, 3);
    EXPECT_EQ(redutora.status, 1);
    EXPECT_EQ(redutora.classAnterior, "218");
    // A column the chart has no field for, such as Funcao2, lands in the account's memos map under
    // its own name.
    EXPECT_EQ(Account(chart, "121119011").memos.at("Funcao2"), "Comentário");
    EXPECT_EQ(Account(chart, "121119011").anotacao, "Conferir");
    EXPECT_EQ(Account(chart, "21").tipo, 1);
    const ChartAccount& disponivel = Account(chart, "121");
    EXPECT_EQ(disponivel.nome, "DISPONIBILIDADES");
    EXPECT_EQ(disponivel.natureza, "C");
    // The Analitica detail "S" makes 121 analytic even though it has sub-accounts, so the detail
    // wins over the derived flag.
    EXPECT_TRUE(disponivel.analitica);
}

TEST(BuildChart, RefusesBadSources) {
    struct Case {
        std::vector<ListedAccount> accounts;
        std::vector<AccountDetail> details;
        std::string message;
    };
    // Classifications are checked against the default empty mask, and the messages quote it.
    const std::string mask = store::kDefaultEmptyMask;
    const Case cases[] = {
        {{{"12a", "X", {}, ""}}, {}, "'12a' is not a classification of the mask " + mask},
        {{{"1234567", "X", {}, ""}}, {}, "'1234567' is not a classification of the mask " + mask},
        {{{"1", "X", {}, ""}, {"1", "Y", {}, ""}}, {}, "classification 1 is listed twice"},
        {{{"1", "X", {}, ""}}, {{"2", "Tipo", "1"}}, "no account 2 for its Tipo"},
        {{{"1", "X", {}, ""}}, {{"1", "Cor", "1"}}, "unknown column 'Cor' for 1"},
        {{{"1", "X", {}, ""}}, {{"1", "Tipo", "6"}}, "Tipo of 1 must be 0 to 5"},
        {{{"1", "X", {}, ""}}, {{"1", "Status", "x"}}, "Status of 1 must be 0 to 1"},
        {{{"1", "X", {}, ""}}, {{"1", "Funcao", "a"}, {"1", "Funcao", "b"}}, "Funcao of 1 is given twice"},
        {{{"1", "X", {}, ""}}, {{"1", "Natureza", "X"}}, "Natureza of 1 must be D or C"},
        {{{"1", "X", {}, ""}}, {{"1", "Analitica", "A"}}, "Analitica of 1 must be S or N"},
        {{{"1", "X", {}, ""}}, {{"1", "Nome", ""}}, "Nome of 1 is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CompanyDefinition definition;
        definition.accounts = c.accounts;
        definition.details = c.details;
        try {
            BuildChart(definition);
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(ReadSources, ReadsListColumnsByHeaderAndDetailLineBreaks) {
    TempFolder folder;
    // Columns are found by their header names. A trailing "*" is dropped, "D/C*" leaves the nature
    // empty, "S*" in the list reads as not analytic, and an empty column leaves the flag unset.
    // The blank last line adds no account.
    WriteTextFile(folder / "list.csv",
                  "nature;code;name;synthetic_or_analytic;source_ref\r\n"
                  "D*;1;ATIVO;S*;x\r\n"
                  "D/C*;12;Circulante;;x\r\n"
                  "\r\n");
    const std::vector<ListedAccount> accounts = ReadAccountList((folder / "list.csv").string());
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].classification, "1");
    EXPECT_EQ(accounts[0].name, "ATIVO");
    EXPECT_EQ(accounts[0].analytic, false);
    EXPECT_EQ(accounts[0].nature, "D");
    EXPECT_EQ(accounts[1].analytic, std::nullopt);
    EXPECT_EQ(accounts[1].nature, "");

    // The value keeps its semicolon, so the third column takes the rest of the line. The escaped
    // \n in the file becomes a \r\n line break.
    WriteTextFile(folder / "details.csv", "code;column;value\n1;Funcao;Debitada; creditada.\\nFim\n");
    const std::vector<AccountDetail> details = ReadAccountDetails((folder / "details.csv").string());
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].value, "Debitada; creditada.\r\nFim");

    // Headers without the expected names are refused.
    WriteTextFile(folder / "bad.csv", "codigo;nome\n1;ATIVO\n");
    EXPECT_THROW(ReadAccountList((folder / "bad.csv").string()), Error);
}

TEST(CreateCompany, OldFirstFormatCompanyIsUpgradedWhenOpened) {
    TempFolder data;
    const std::string folder = (data / "ANTIGA").string();
    CompanyDefinition definition = SmallCompany();
    definition.details = {{"219", "Tipo", "3"}, {"219", "Funcao", "Texto"}};
    definition.razao = "Antiga S.A.";
    definition.version = store::kChartVersion30;
    definition.firstFormat = true;
    const CreatedCompany created = CreateCompany(folder, definition);
    // 6 listed accounts plus the 5 added parents traced in the first BuildChart test.
    EXPECT_EQ(created.accounts, 11);
    EXPECT_EQ(created.addedParents, 5);

    // Before the company is opened, the chart is still in format 1.0, with no Auxiliar table and
    // no mask in the settings.
    EXPECT_EQ(store::ReadTableFormatVersion(store::ResolveTablePath(folder, "PlanoContas")), "1.0");
    EXPECT_FALSE(store::TableFileExists(folder, "Auxiliar"));
    store::CompanySettings before = store::ReadCompanySettings(folder, "ANTIGA");
    EXPECT_EQ(before.razao, "Antiga S.A.");
    EXPECT_EQ(before.emptyMask, "");

    {
        store::CompanyStore store;
        store.SetCompanyFolder(folder);
        EXPECT_EQ(store.tblPlano.UserVersion(), store::kChartVersion42);
        EXPECT_EQ(store.tblPlano.RecordCount(), 11);
        ASSERT_TRUE(store.tblPlano.Locate("Classificacao", store::Value{std::string("219")}));
        EXPECT_EQ(store.tblPlanoTipo->AsInteger(), 0);  // a 3.0 chart had no types
        EXPECT_EQ(store.tblPlanoFuncao->AsString(), "Texto");
        EXPECT_EQ(store.tblPlanoSintetica->AsString(), "21");
        // Clearing the folder closes the company before the files are inspected below.
        store.SetCompanyFolder("");
    }
    EXPECT_EQ(store::ReadTableFormatVersion(store::ResolveTablePath(folder, "PlanoContas")), store::kFormatVersion);
    EXPECT_TRUE(store::TableFileExists(folder, "Auxiliar"));
    store::CompanySettings after = store::ReadCompanySettings(folder, "ANTIGA");
    EXPECT_EQ(after.emptyMask, store::kDefaultEmptyMask);
    EXPECT_EQ(after.emptyMaskAnterior, store::kDefaultEmptyMask);
    std::vector<std::string> logs;
    // Opening the company leaves exactly one file matching u*.log in its folder.
    EXPECT_EQ(ListFiles(data.str() + "ANTIGA/u*.log", logs), 1);
}

TEST(CreateCompany, CurrentCompanyOpensWithItsTypesAnnotationsAndSettings) {
    TempFolder data;
    const std::string folder = (data / "ANS").string();
    CompanyDefinition definition = SmallCompany();
    definition.details = {{"219", "Tipo", "3"}, {"219", "Status", "1"}, {"121119011", "Anotacao", "Conferir"}};
    definition.razao = "Operadora";
    definition.fantasia = "Demo";
    definition.email = "a@b.example";
    definition.descricao = "Descrição";
    CreateCompany(folder, definition);

    store::CompanySettings settings = store::ReadCompanySettings(folder, "ANS");
    EXPECT_EQ(settings.razao, "Operadora");
    EXPECT_EQ(settings.fantasia, "Demo");
    EXPECT_EQ(settings.email, "a@b.example");
    EXPECT_EQ(settings.descricao, "Descrição");
    EXPECT_EQ(settings.emptyMask, store::kDefaultEmptyMask);

    store::CompanyStore store;
    store.SetCompanyFolder(folder);
    EXPECT_EQ(store.tblPlano.UserVersion(), store::kChartVersion42);
    ASSERT_TRUE(store.tblPlano.Locate("Classificacao", store::Value{std::string("219")}));
    EXPECT_EQ(store.tblPlanoTipo->AsInteger(), 3);
    EXPECT_EQ(store.tblPlanoStatus->AsInteger(), 1);
    ASSERT_TRUE(store.tblPlano.Locate("Classificacao", store::Value{std::string("121119011")}));
    // The chart record only flags an annotation. The text itself is in Auxiliar, under the
    // account's Codigo.
    EXPECT_TRUE(store.tblPlanoPossuiAnotacao->AsBoolean());
    ASSERT_TRUE(store.tblAuxiliar.FindKey({store::Value{store.tblPlanoCodigo->AsInteger()}}));
    EXPECT_EQ(store.tblAuxiliar.FieldByName("Anotacao")->AsString(), "Conferir");

    // A company is never written over.
    EXPECT_THROW(CreateCompany(folder, definition), Error);
}

}  // namespace
}  // namespace orvel::demo
