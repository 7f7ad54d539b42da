// The annex comment import: entries stored in the accounts they name, the
// ">" mark, and the chart's view given back.
#include <gtest/gtest.h>

#include "chart/chart_fixture.h"
#include "exchange/annex_import.h"
#include "text_import_fixture.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::testing;
using exchange::ImportAnnex;
using Lines = std::vector<std::string>;

namespace {

const std::vector<Account> kChart = {
    {16, "1", "ATIVO"},
    {24, "1.2", "Ativo Circulante"},
    {32, "1.2.1", "Disponível", 'S'},
    {49, "1.2.2", "Aplicações", 'S', "D", 1, 1},  // an ANS account, hidden
    {57, "1.2.3", "Créditos", 'S'},
};

// The codes 121 and 122 match accounts; "1.2.3" and "999" match none, which gives two changed and
// two skipped. The empty line inside FUNCIONAMENTO does not reach the stored text.
const Lines kAnnex = {
    "PLANO DE CONTAS PADRÃO",
    "CLASSIFICAÇÃO",
    "| CÓDIGOS | DESCRIÇÃO |",
    "| 121 | Disponível |",
    "| 122 | Aplicações |",
    "| 1.2.3 | com separadores |",
    "| 999 | sem conta |",
    "CONCEITUAÇÃO",
    "FUNÇÃO",
    "Registra o disponível.",
    "FUNCIONAMENTO",
    "Debitada pelos ingressos;",
    "",
    "creditada pelas saídas.",
    "OBSERVAÇÃO",
    "Nenhuma.",
};

// The three ANS texts of an account.
std::string Texts(ChartFixture& fx, const std::string& masked) {
    // A separate data set on the master connection reads the stored record, whatever index, filter
    // or cursor the chart's own tblPlano has.
    store::DataSet chart;
    chart.SetDatabase(&fx.store.conMaster);
    chart.SetTableName("PlanoContas");
    chart.Open();
    // The lookup searches on Plain(masked), because the column holds classifications as digits.
    EXPECT_TRUE(chart.Locate("Classificacao", store::Value{Plain(masked)})) << masked;
    // An account with none of the three texts reads "||".
    return chart.FieldByName("Funcao")->AsString() + "|" + chart.FieldByName("Funcionamento")->AsString() + "|" +
           chart.FieldByName("Observacao")->AsString();
}

}  // namespace

TEST(AnnexImport, StoresAnEntryInEveryAccountItNames) {
    ChartFixture fx(kChart);
    RecordingProgress progress;
    const auto counts = ImportAnnex(fx.store, kAnnex, progress);
    // Every text line, the last one too, ends in CRLF. The two FUNCIONAMENTO lines come out as
    // neighbours because the empty line between them is dropped.
    const std::string texts = "Registra o disponível.\r\n|Debitada pelos ingressos;\r\ncreditada pelas saídas.\r\n|Nenhuma.\r\n";
    EXPECT_EQ(Texts(fx, "1.2.1"), texts);
    EXPECT_EQ(Texts(fx, "1.2.2"), texts);
    // Classifications are stored as digits: a code with separators names no account.
    EXPECT_EQ(Texts(fx, "1.2.3"), "||");
    EXPECT_EQ(counts.changed, 2);
    EXPECT_EQ(counts.skipped, 2);
    // The maximum is the number of lines given, 16 here, and the position is 0 once the import has
    // returned.
    EXPECT_EQ(progress.maximum, static_cast<int>(kAnnex.size()));
    EXPECT_EQ(progress.position, 0);
    EXPECT_EQ(fx.ui.Calls("information:"), Lines{"information: Concluído!"});
}

TEST(AnnexImport, AnAccountNamedAgainIsMarkedAndThenLeftAlone) {
    ChartFixture fx(kChart);
    RecordingProgress progress;
    ImportAnnex(fx.store, kAnnex, progress);
    // The second run finds 1.2.1 and 1.2.2 already filled. Funcao becomes a lone ">", the other
    // two texts are emptied, and the third run then changes nothing.
    ImportAnnex(fx.store, kAnnex, progress);
    EXPECT_EQ(Texts(fx, "1.2.1"), ">||");
    EXPECT_EQ(Texts(fx, "1.2.2"), ">||");
    const auto third = ImportAnnex(fx.store, kAnnex, progress);
    EXPECT_EQ(third.changed, 0);
    EXPECT_EQ(Texts(fx, "1.2.1"), ">||");

    // Two entries naming one account in one file: the second marks it.
    ChartFixture twice(kChart);
    Lines annex = kAnnex;
    // The added entry lists 123 twice. The first listing fills 1.2.3 and the second, in the same
    // run, marks it, so its text "x" is gone.
    annex.insert(annex.end(), {"PLANO DE CONTAS", "CLASSIFICAÇÃO", "|123|", "|123|", "CONCEITUAÇÃO", "FUNÇÃO", "x"});
    ImportAnnex(twice.store, annex, progress);
    EXPECT_EQ(Texts(twice, "1.2.3"), ">||");
}

TEST(AnnexImport, AnEmptyFileChangesNothingAndSaysNothing) {
    ChartFixture fx(kChart);
    RecordingProgress progress;
    // With no lines, progress never starts and nothing is logged, not even the closing message.
    const auto counts = ImportAnnex(fx.store, {}, progress);
    EXPECT_EQ(counts.changed + counts.skipped, 0);
    EXPECT_EQ(progress.starts, 0);
    EXPECT_TRUE(fx.ui.log.empty());
}

TEST(AnnexImport, ReachesAccountsTheViewHidesAndGivesTheViewBack) {
    ChartFixture fx(kChart);
    // The index, the filter and the cursor on 1.2.3 are set here because the import must hand all
    // three back unchanged.
    store::DataSet& plano = fx.store.tblPlano;
    fx.Select("1.2.3");
    plano.SetIndexName(store::kIndexNome);
    plano.SetFilter("(Status=0)");
    plano.SetFiltered(true);
    RecordingProgress progress;
    ImportAnnex(fx.store, kAnnex, progress);
    EXPECT_EQ(Texts(fx, "1.2.2").substr(0, 8), "Registra");
    EXPECT_EQ(plano.IndexName(), store::kIndexNome);
    EXPECT_TRUE(plano.Filtered());
    // Four of the five accounts pass Status=0. The hidden one, 1.2.2, still received its texts.
    EXPECT_EQ(plano.RecordCount(), 4);
    // The cursor is back on 1.2.3, read as the digits "123".
    EXPECT_EQ(fx.store.tblPlanoClassificacao->AsString(), "123");
}
