// The comparison as a text report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "chart/chart_fixture.h"
#include "common/temp_folder.h"
#include "exchange/comparison_report.h"

using namespace orvel;
using namespace orvel::exchange;

namespace {

// Builds a difference from the fields every kind shares. Field, current and standard default to
// empty, and the added, withdrawn and attention entries below leave them that way.
Difference Make(DifferenceKind kind, const std::string& classificacao, const std::string& nome,
                const std::string& field = {}, const std::string& current = {}, const std::string& standard = {}) {
    Difference d;
    d.kind = kind;
    d.classificacao = classificacao;
    d.nome = nome;
    d.field = field;
    d.current = current;
    d.standard = standard;
    return d;
}

}  // namespace

TEST(ComparisonReport, ListsEveryDifferenceUnderItsAccountWithItsMark) {
    Difference added = Make(DifferenceKind::Added, "13", "Realizável");
    ComparedAccount account;
    account.natureza = "D";
    // Only natureza is set, and the account is otherwise default, which the report shows as
    // "Sintética, Devedora".
    added.account = std::make_shared<const ComparedAccount>(account);
    Difference attention = Make(DifferenceKind::Attention, "141", "Minha conta");
    // An attention entry gets " ! " instead of a checkbox, and its note follows "Atenção:".
    attention.note = "A sintética 1.4 - Antigo foi retirada do plano padrão: esta conta própria não é alterada.";
    const std::vector<Difference> differences = {
        Make(DifferenceKind::Name, "1211", "Caixa", "Nome", "Caixa", "Caixa e Equivalentes"),
        Make(DifferenceKind::Comment, "1211", "Caixa", "Funcionamento", "Debitada.\r\nCreditada.", "Debitada."),
        added,
        Make(DifferenceKind::Withdrawn, "14", "Antigo"),
        attention,
    };
    // Company, standard chart, date and the classification mask, in that order.
    const ComparisonReportHeader header{"ANS - Demo ANS", "PADRAO (empresa)", "01/07/2024 10:30",
                                        "9.9.9.9.9.9.99.9.9.9.99.9999;0"};
    // Marks pair with differences by position. The attention entry is not among those that can be
    // applied, so three of the four are marked. The comment's current value spans CR LF lines, so
    // it is split onto indented lines under "Atual:", while the one-line standard value stays
    // beside "Padrão:".
    EXPECT_EQ(ComparisonReportLines(header, differences, {true, false, true, true, false}),
              (std::vector<std::string>{
                  "Comparação com o plano padrão",
                  "Empresa: ANS - Demo ANS",
                  "Plano padrão: PADRAO (empresa)",
                  "Data: 01/07/2024 10:30",
                  "",
                  "Novas: 1   Nome: 1   Natureza: 0   Analítica: 0   Nível: 0   Comentários: 1   Retiradas: 1   "
                  "Atenção: 1",
                  "Marcadas para aplicar: 3 de 4",
                  "",
                  "1.2.1.1  Caixa",
                  "[x] Nome",
                  "    Atual: Caixa",
                  "    Padrão: Caixa e Equivalentes",
                  "[ ] Funcionamento",
                  "    Atual:",
                  "        Debitada.",
                  "        Creditada.",
                  "    Padrão: Debitada.",
                  "",
                  "1.3  Realizável",
                  "[x] Conta nova: Sintética, Devedora",
                  "",
                  "1.4  Antigo",
                  "[x] Retirada do plano padrão: a conta será ocultada",
                  "",
                  "1.4.1  Minha conta",
                  " !  Atenção: A sintética 1.4 - Antigo foi retirada do plano padrão: esta conta própria não é alterada.",
              }));
}

// Every line, the last included, ends in CR LF, and letters outside ASCII become single
// Windows-1252 bytes.
TEST(ComparisonReport, IsWrittenInWindows1252WithCrLf) {
    orvel::testing::TempFolder folder;
    const std::string path = folder.str() + "comparacao.txt";
    WriteComparisonReport(path, {"Comparação", "ok"});
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Compara\xE7\xE3o\r\nok\r\n");
    // A path inside a folder that does not exist makes the write fail with an error naming that
    // path.
    const std::string missing = folder.str() + "nao/existe.txt";
    EXPECT_EQ(orvel::testing::ErrorOf([&] { WriteComparisonReport(missing, {"x"}); }),
              "Não foi possível gravar o arquivo \"" + missing + "\"!");
}
