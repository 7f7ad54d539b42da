// The account import: the item table, the chart rules run for every line,
// and the line that stops the import.
#include <gtest/gtest.h>

#include "chart/chart_fixture.h"
#include "exchange/account_import.h"
#include "text_import_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using exchange::ImportAccounts;
using Lines = std::vector<std::string>;

namespace {

// 1.1.1.1 for the cash accounts, and a chain under 2 down to level 11 of the
// default mask.
std::vector<Account> Chart() {
    std::vector<Account> chart = {
        {16, "1", "ATIVO"}, {24, "1.1", "Circulante"}, {32, "1.1.1", "Disponível"}, {49, "1.1.1.1", "Caixa"},
    };
    std::string masked = "2";
    int code = 100;
    chart.push_back({code++, masked, "PASSIVO", 'N', "C"});
    for (const char* piece : {"1", "1", "1", "1", "1", "01", "1", "1", "1", "01"}) {
        masked += std::string(".") + piece;
        chart.push_back({code++, masked, "Nível", 'N', "C"});
    }
    return chart;
}

const char* const kCaixaGeral = "0,\"CAIXA GERAL\",A,1.1.1.1.1,D,,,5,,,";

}  // namespace

TEST(AccountImport, AppendsEachLineThroughTheChartRules) {
    ChartFixture fx(Chart());
    RecordingProgress progress;
    const Lines lines = {
        kCaixaGeral,
        // Only a capital A marks an analytic account; the rules make the deepest level analytic.
        "1 , \"Conta a\" , a , 1.1.1.1.2 , D ,,, 5 ,,,",
        "2,Conta-S,S,1.1.1.1.3,D,,,5,,,",
        "3,\"Última\",N,2.1.1.1.1.1.01.1.1.1.01.0001,C,,,12,,,",
        // Item 10 filled: skipped.
        "4,\"Excluída\",A,1.1.1.1.4,D,,,5,,,X",
        // The nature and level of the file replace what the rules derive; items after 10 are ignored.
        "5,\"Natureza do arquivo\",A,1.1.1.1.6,C,x,y,7,z,w,,mais,itens",
        "6,\"Nível vazio\",A,1.1.1.1.7,D,,,,,,",
    };
    const auto counts = ImportAccounts(fx.store, lines, progress);
    EXPECT_EQ(counts.added, 6);
    EXPECT_EQ(counts.skipped, 1);
    const Lines expected = {
        "1.1.1.1.1|CAIXA GERAL|S|D|1111|5|0",
        "1.1.1.1.2|Conta a|N|D|1111|5|0",
        "1.1.1.1.3|Conta-S|N|D|1111|5|0",
        "1.1.1.1.6|Natureza do arquivo|S|C|1111|7|0",
        // An empty level is stored empty, and without a level there is no synthetic parent.
        "1.1.1.1.7|Nível vazio|S|D|||0",
    };
    for (const std::string& row : expected) {
        fx.Select(row.substr(0, row.find('|')));
        EXPECT_EQ(fx.Current(), row);
    }
    fx.Select("2.1.1.1.1.1.01.1.1.1.01.0001");
    EXPECT_EQ(fx.Current(), "2.1.1.1.1.1.01.1.1.1.01.0001|Última|S|C|2111110111101|12|0");
    EXPECT_FALSE(fx.Exists("1.1.1.1.4"));
    EXPECT_EQ(progress.maximum, 7);
    EXPECT_EQ(progress.position, 7);
    EXPECT_EQ(fx.ui.Calls("information:"), Lines{"information: Importação concluída!"});
}

TEST(AccountImport, FillsMissingSyntheticsOnlyWithTheSwitch) {
    const Lines lines = {"0,\"Fundo fixo\",A,1.1.1.1.1.1,D,,,6,,,"};
    ChartFixture off(Chart());
    RecordingProgress progress;
    EXPECT_EQ(ImportAccounts(off.store, lines, progress).added, 1);
    EXPECT_FALSE(off.Exists("1.1.1.1.1"));

    ChartFixture on(Chart());
    on.host.fillMissingSynthetics = true;
    EXPECT_EQ(ImportAccounts(on.store, lines, progress).added, 2);
    on.Select("1.1.1.1.1");
    EXPECT_EQ(on.Current(), "1.1.1.1.1|Caixa|N|D|11111|5|0");
}

TEST(AccountImport, AFailingLineIsNamedItsRecordCancelledAndEarlierAccountsStay) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        // Without quotes the name is two items and every later item shifts:
        // the classification item holds "A", which has no digits.
        {"0,CAIXA GERAL,A,1.1.1.1.1,D,,,5,,,", "Linha 2: Field 'Classificação' must have a value"},
        {"0,\"Curto\",A,1.1.1.1.5,D,,,5,,", "Linha 2: List index out of bounds (10)"},
        {"0,\"Nível\",A,1.1.1.1.5,D,,,cinco,,,", "Linha 2: 'cinco' is not a valid integer value for field 'Nível'"},
        {"0,\"Repetida\",A,1.1,D,,,2,,,", "Linha 2: A classificação 1.1 já existe!"},
        {"0,\"Órfã\",A,9.1,D,,,2,,,",
         "Linha 2: Não foi encontrada nenhuma conta sintética correspondente à classificação informada!"},
    };
    for (const auto& c : cases) {
        ChartFixture fx(Chart());
        const auto before = fx.Rows().size();
        RecordingProgress progress;
        EXPECT_EQ(LineErrorOf([&] { ImportAccounts(fx.store, {kCaixaGeral, c.line, kCaixaGeral}, progress); }),
                  c.message);
        EXPECT_FALSE(fx.store.tblPlano.Editing()) << c.line;
        EXPECT_EQ(fx.Rows().size(), before + 1) << c.line;
        EXPECT_TRUE(fx.Exists("1.1.1.1.1")) << c.line;
        EXPECT_EQ(progress.position, 1) << c.line;
        EXPECT_TRUE(fx.ui.Calls("information:").empty()) << c.line;
    }
}

TEST(AccountImport, ReadsAWindows1252File) {
    ChartFixture fx(Chart());
    const auto file = fx.folder / "contas.txt";
    WriteTextFile(file, "0,\"PROVIS\xd5" "ES\",A,1.1.1.1.1,D,,,5,,,\r\n");
    RecordingProgress progress;
    exchange::ImportAccountsFile(fx.store, file.string(), progress);
    fx.Select("1.1.1.1.1");
    EXPECT_EQ(fx.store.tblPlanoNome->AsString(), "PROVISÕES");
}
