/*
 * Tests the report data module TDmRelatorio against a sample company store, through the shared
 * browse and report fixtures. The fixture points ORVEL_INI at Orvel.ini in the company's base
 * folder, writes the company's settings and fills the company list. Run replaces the module's
 * template with one master-data band of texts, prepares it and gathers every page's printed texts.
 * Call invokes the user-function hook directly. The tests cover the offered functions, each
 * function's results, parameter and settings persistence, error reporting, and how the chart and
 * company data sets reach a report.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "accounts/classification.h"
#include "common/browse_fixture.h"
#include "report_fixture.h"
#include "reports/dm_relatorio.h"
#include "reports/report_functions.h"
#include "store/schemas.h"
#include "util/errors.h"
#include "util/inifile.h"

namespace orvel {
namespace {

using namespace reports;

// The company EMP of the sample chart open in a store, its company list, a
// report data module on it and Orvel.ini in a temporary folder.
class DataModuleTest : public ::testing::Test {
protected:
    // Overwrites any existing ORVEL_INI (third argument 1). Writes Configuracoes.ini for EMP with
    // company name, CNPJ and the sample chart mask, which FormatarClassificacao and dstEmpresa
    // later read. Then fills the store's company list with the single code EMP.
    DataModuleTest() {
        iniFile = company.base.str() + "Orvel.ini";
        setenv("ORVEL_INI", iniFile.c_str(), 1);
        testing::WriteTextFile(company.base / "Dados" / "EMP" / "Configuracoes.ini",
                               "[Empresa]\nRazao=Operadora Exemplo Ltda\nFantasia=Exemplo\nCNPJ=12345678000195\n"
                               "[Plano]\nEmptyMask=" +
                                   std::string(testing::kSampleMask) + "\n");
        company.store.FillCompanyList(company.base.str() + "Dados/", {"EMP"});
    }
    // Clears the variable so it does not outlive the fixture.
    ~DataModuleTest() override { unsetenv("ORVEL_INI"); }

    // The texts a one-band report prints, the band bound to dataSet (or
    // printed once).
    QStringList Run(const QStringList& texts, const QString& dataSet = {}, const QString& name = "Balancete") {
        // A reference, so that the assignment below resets the module's own template and drops the
        // bands of an earlier Run.
        ReportTemplate& report = dm.frRelatorio.Template();
        report = ReportTemplate{};
        report.options.name = name;
        // The band is 5 tall per text and each object sits 5 below the previous one at full width
        // 190; three texts give a 15 tall band with objects at 0, 5 and 10.
        Band band = testing::MakeBand(BandType::MasterData, "Dados", 5 * texts.size());
        band.dataSet = dataSet;
        for (int i = 0; i < texts.size(); ++i)
            band.objects.push_back(testing::Text(QStringLiteral("T%1").arg(i), texts[i], 0, 5 * i, 190, 5));
        report.bands.push_back(band);
        dm.frRelatorio.PrepareReport();
        QStringList printed;
        // Pages are read in order, so a band bound to a data set yields one entry per object for
        // each record it prints.
        for (int page = 0; page < dm.frRelatorio.Prepared().PageCount(); ++page)
            printed << testing::PageTexts(dm.frRelatorio.Prepared(), page);
        return printed;
    }

    QVariant Call(const QString& name, const QVariantList& arguments) {
        // A marker value, so a test can tell an unknown name, which leaves result untouched, from
        // a function that answered.
        QVariant result = QStringLiteral("<intocado>");
        dm.frRelatorioUserFunction(name, arguments, result);
        return result;
    }

    testing::BrowseCompany company;
    std::string iniFile;
    // Built from company.store; members initialise in declaration order, so company must stay
    // declared before dm.
    TDmRelatorio dm{company.store};
};

// Besides the order and categories of the functions, checks the settings file name and that the
// designer's open and template folders end in Relatorios and Relatorios/Modelos.
TEST_F(DataModuleTest, TheElevenFunctionsAreOfferedInOrderWithTheirCategories) {
    QStringList offered;
    for (const ScriptFunctionInfo& function : dm.frRelatorio.Functions())
        offered << function.Name() + " " + function.category;
    EXPECT_EQ(offered, QStringList({"LoadParam Persistência", "SaveParam Persistência", "FormatarRegistro ctFormat",
                                    "StringReplaceAll ctString", "GetValoresMapaBits SQL", "GetIniValue Persistência",
                                    "SetIniValue Persistência", "ValorExtenso ctFormat", "RemoverAcentos ctString",
                                    "IncMonth ctDate", "FormatarClassificacao ctFormat"}));
    EXPECT_EQ(dm.frRelatorio.Functions().back().description,
              "Retorna o parâmetro <Classificacao> formatado de acordo com a máscara definada para o plano de contas "
              "selecionado.");
    EXPECT_EQ(dm.SettingsFileName(), "Orvel.ini");
    EXPECT_TRUE(dm.frDesigner1.openFolder.endsWith("/Relatorios"));
    EXPECT_TRUE(dm.frDesigner1.templateFolder.endsWith("/Relatorios/Modelos"));
}

TEST_F(DataModuleTest, EachFunctionByNameWithoutRegardToCase) {
    const QDateTime january31(QDate(2024, 1, 31), QTime(10, 20, 30));
    struct Case {
        const char* name;
        QVariantList arguments;
        QVariant expected;
    };
    // The expectations show StringReplaceAll matching without regard to case, not rescanning
    // inserted text ("aaa" gives "aaaaaa") and leaving text alone for an empty pattern.
    // GetValoresMapaBits lists the values below 2^(second+1) whose bit numbered by the first
    // argument is set. For example, {2, 3} spans 0 to 15, giving 4 to 7 and 12 to 15. It gives
    // "()" when that bit lies outside the range or the width is 31 or negative.
    const Case cases[] = {
        {"StringReplaceAll", {"Conta CONTA conta", "conta", "X"}, "X X X"},
        {"stringreplaceall", {"aaa", "a", "aa"}, "aaaaaa"},
        {"StringReplaceAll", {"abc", "", "X"}, "abc"},
        {"GetValoresMapaBits", {2, 3}, "(4, 5, 6, 7, 12, 13, 14, 15)"},
        {"GETVALORESMAPABITS", {0, 2}, "(1, 3, 5, 7)"},
        {"GetValoresMapaBits", {1, 2}, "(2, 3, 6, 7)"},
        {"GetValoresMapaBits", {3, 2}, "()"},
        {"GetValoresMapaBits", {0, 31}, "()"},
        {"GetValoresMapaBits", {31, 5}, "()"},
        {"GetValoresMapaBits", {0, -1}, "()"},
        {"GetValoresMapaBits", {"1", 2.0}, "(2, 3, 6, 7)"},
        {"IncMonth", {january31, 1}, QDateTime(QDate(2024, 2, 29), QTime(10, 20, 30))},
        {"incmonth", {january31, -1}, QDateTime(QDate(2023, 12, 31), QTime(10, 20, 30))},
        {"IncMonth", {january31, 13}, QDateTime(QDate(2025, 2, 28), QTime(10, 20, 30))},
        {"IncMonth", {"31/01/2024", 1}, QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"FormatarRegistro", {"12345678000195", 1}, "12.345.678/0001-95"},
        {"FormatarRegistro", {"12345678000195", 2}, ""},
        {"FormatarRegistro", {"123.456.789-01", 0}, "123.456.789-01"},
        {"FormatarRegistro", {"", 1}, ""},
        {"ValorExtenso", {123.45}, "(Cento e vinte e três reais e quarenta e cinco centavos.)"},
        {"ValorExtenso", {"10,50"}, "(Dez reais e cinqüenta centavos.)"},
        {"RemoverAcentos", {"  Ação Ótima  "}, "Acao Otima"},
        {"FormatarClassificacao", {"311"}, "3.1.1"},
        {"formatarclassificacao", {"311205"}, "3.1.1.2.05"},
        {"FuncaoDesconhecida", {1}, "<intocado>"},
    };
    // IncMonth clamps to the month's last day, as in 31 January plus one month giving 29 February
    // 2024, and parses a day-first date string at midnight. Each failure is labelled with the
    // function name.
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, c.arguments), c.expected) << c.name;
}

// Run names the report Balancete unless told otherwise, so parameters land in that section under
// the trimmed name with the trimmed value. The report named Outro reads its own section and gets
// the default x.
TEST_F(DataModuleTest, ParametersLiveUnderTheRunningReportsSection) {
    // Absent: the default (an empty one) after trimming the name.
    EXPECT_EQ(Run({"[LoadParam(' Periodo ', '')]|"}), QStringList({"|"}));
    Run({"[SaveParam(' Periodo ', ' 03/2024 ')]"});
    EXPECT_EQ(ReadIniString(nullptr, iniFile, "Balancete", "?", "Periodo"), "03/2024");
    EXPECT_EQ(Run({"[LoadParam('Periodo', 'x')]"}), QStringList({"03/2024"}));
    EXPECT_EQ(Run({"[LoadParam('Periodo', 'x')]"}, {}, "Outro"), QStringList({"x"}));
    // The settings functions name their section and keep blanks.
    Run({"[SetIniValue('Geral', 'Chave', 'valor')]"});
    // GetIniValue keeps its default untrimmed, blanks included.
    EXPECT_EQ(Run({"[GetIniValue('Geral', 'Chave', '')]", "[GetIniValue('Geral', 'Falta', ' padrão ')]|"}),
              QStringList({"valor", " padrão |"}));
}

// A failing function propagates out of Run as Error, whose text names the argument that is not an
// integer.
TEST_F(DataModuleTest, ReportsReachTheTitleTheFunctionsAndTheirErrors) {
    EXPECT_EQ(Run({"[ApplicationTitle]", "[FormatarClassificacao('3112')] [ValorExtenso(1)]",
                   "[IncMonth(Date, 1) > Date]"}),
              QStringList({"Orvel", "3.1.1.2 (Um real.)", "True"}));
    std::string error;
    try {
        Run({"[GetValoresMapaBits('abc', 2)]"});
    } catch (const Error& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("'abc' is not a valid integer value"), std::string::npos) << error;
}

// Indexed by name, filtered to Nivel<=3 and positioned on 312. The AfterScroll counter shows
// whether printing the chart moved the grid's cursor.
TEST_F(DataModuleTest, TheChartIsListedAsTheGridShowsItAndTheGridStaysWhereItWas) {
    store::DataSet& chart = company.store.tblPlano;
    chart.SetIndexName(store::kIndexNome);
    chart.SetFilter("(Nivel<=3)");
    chart.SetFiltered(true);
    company.Select("312");
    int scrolls = 0;
    chart.AfterScroll = [&](store::DataSet&) { ++scrolls; };

    QStringList expected;
    // The expectation is what the grid shows, each classification formatted with the Classificacao
    // field's edit mask.
    for (const std::string& classification : company.Shown())
        expected << QString::fromStdString(FormatClassification(company.store.tblPlanoClassificacao->EditMask(),
                                                                classification));
    const QStringList printed = Run({"[dstPlano.Classificacao]"}, "dstPlano");
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(printed.size(), 8);
    EXPECT_EQ(company.Selected(), "312");
    EXPECT_EQ(scrolls, 0);
}

// dstEmpresa prints the current company's code together with the name and CNPJ written by the
// fixture constructor.
TEST_F(DataModuleTest, TheCompanyIsTheCurrentRecordOfTheCompanyList) {
    EXPECT_EQ(Run({"[dstEmpresa.Codigo] - [dstEmpresa.Razao]", "CNPJ [FormatarRegistro(dstEmpresa.CNPJ, 1)]"},
                  "dstEmpresa"),
              QStringList({"EMP - Operadora Exemplo Ltda", "CNPJ 12.345.678/0001-95"}));
}

}  // namespace
}  // namespace orvel
