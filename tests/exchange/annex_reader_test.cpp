// The annex reader: entries, code tables, the three texts and their markers.
#include <gtest/gtest.h>

#include "exchange/annex_reader.h"

using namespace orvel::exchange;
using Lines = std::vector<std::string>;

namespace {

// Every line goes to one reader, and each entry ReadLine returns is kept. Finish returns the entry
// still open at the end, such as the one that ends on "|123|".
std::vector<AnnexEntry> Read(const Lines& lines) {
    AnnexReader reader;
    std::vector<AnnexEntry> entries;
    for (const std::string& line : lines)
        if (auto entry = reader.ReadLine(line)) entries.push_back(*entry);
    if (auto entry = reader.Finish()) entries.push_back(*entry);
    return entries;
}

}  // namespace

TEST(AnnexReader, YieldsEachEntryWithItsCodesAndTexts) {
    // The first line comes before any PLANO DE CONTAS heading and joins no entry. Entry lines
    // count from 1, so the heading on the second line gives 2 and the one on the twentieth line
    // gives 20.
    const auto entries = Read({
        "Anexo - texto antes do primeiro plano",
        "Plano de Contas Padrão - ANS",  // ASCII letters compared in capitals
        "CLASSIFICAÇÃO",
        "| CÓDIGOS | DESCRIÇÃO |",
        "|   121   | Disponível |",
        "|| vazio |",
        "| 1.2.2 | com separadores |",
        "  CONCEITUAÇÃO  ",
        "",
        "FUNÇÃO",
        "   ",
        "",
        "Registra os valores",
        "",
        "   em caixa.",
        "Funcionamento:",
        "Debitada pelos ingressos.",
        "Observação: a heading with text after it",
        "Ver também a função da conta.",
        "PLANO DE CONTAS",
        "CLASSIFICAÇÃO",
        "|123|",
    });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].line, 2);
    // The header cell and the empty cell give no code. A code is kept as written, separators
    // included.
    EXPECT_EQ(entries[0].codes, (Lines{"121", "1.2.2"}));
    // Leading blank lines dropped, exactly empty lines left out, blank ones kept untrimmed.
    EXPECT_EQ(entries[0].funcao, (Lines{"Registra os valores", "   em caixa."}));
    EXPECT_EQ(entries[0].funcionamento, (Lines{"Debitada pelos ingressos."}));
    // "função" in small letters is text, not a marker.
    EXPECT_EQ(entries[0].observacao, (Lines{"Ver também a função da conta."}));
    EXPECT_EQ(entries[1].line, 20);
    EXPECT_EQ(entries[1].codes, Lines{"123"});
    EXPECT_TRUE(entries[1].funcao.empty());
}

TEST(AnnexReader, MarkersSwitchTheTextsAndEntriesWithoutCodesAreDropped) {
    const auto entries = Read({
        "PLANO DE CONTAS",
        "texto sem entrada",
        "CLASSIFICAÇÃO",
        "|31|",
        "CONCEITUAÇÃO",
        "FUNCIONAMENTO",
        "operação 1",
        // Capital FUNÇÃO anywhere in a line is a marker; the operation flag stays.
        "a FUNÇÃO da conta",
        "função 1",
        "OBSERVAÇÕES",
        "nota 1",
        "FUNCIONAMENTO",
        "operação 2",
        "PLANO DE CONTAS",
        "CONCEITUAÇÃO",
        "FUNÇÃO",
        "texto de uma entrada sem códigos",
        "plano de contas",
        "CLASSIFICAÇÃO",
        "|41|",
        "CONCEITUAÇÃO",
        "texto sem marcador",
    });
    // The second PLANO DE CONTAS has no codes, so it is dropped. The lowercase "plano de contas"
    // still opens the third entry. "texto sem entrada", before CLASSIFICAÇÃO, and "texto sem
    // marcador", with no marker after CONCEITUAÇÃO, go into no text.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].codes, Lines{"31"});
    EXPECT_EQ(entries[0].funcao, (Lines{"função 1"}));
    // A repeated FUNCIONAMENTO adds to the lines already gathered.
    EXPECT_EQ(entries[0].funcionamento, (Lines{"operação 1", "operação 2"}));
    EXPECT_EQ(entries[0].observacao, (Lines{"nota 1"}));
    EXPECT_EQ(entries[1].codes, Lines{"41"});
    EXPECT_TRUE(entries[1].funcao.empty() && entries[1].funcionamento.empty() && entries[1].observacao.empty());
}

TEST(AnnexCodeCell, NeverReadsPastTheLine) {
    // The cell is the text between the first and second bar, with spaces and control characters
    // trimmed from its ends and inner spaces kept. Without a closing bar it is empty, and
    // "a|b|c|d" gives "b".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},      {"|", ""},         {"||", ""},         {"| 121", ""},       {"121 |", ""},
        {"|121|", "121"}, {" | 1 2 |x|", "1 2"}, {"|\t\x01 121 \r|", "121"}, {"a|b|c|d", "b"},
    };
    for (const auto& [line, code] : cases) EXPECT_EQ(AnnexCodeCell(line), code) << line;
}
