// The words marked as changed between an old and a new text.
#include <gtest/gtest.h>

#include "exchange/changed_words.h"

using orvel::exchange::MarkChangedWords;
using orvel::exchange::TextSegment;

namespace {

// The segments as text, the marked ones in brackets.
std::string Shown(const std::vector<TextSegment>& segments) {
    std::string shown;
    for (const TextSegment& s : segments) shown += s.changed ? "[" + s.text + "]" : s.text;
    return shown;
}

}  // namespace

TEST(ChangedWords, MarksTheWordsOutsideTheLongestCommonRun) {
    struct Case {
        std::string before, after, shownBefore, shownAfter;
    };
    const Case cases[] = {
        {"Caixa", "Caixa", "Caixa", "Caixa"},
        {"", "Caixa Geral", "", "[Caixa Geral]"},
        {"Bancos Conta Movimento", "Bancos Conta Corrente", "Bancos Conta [Movimento]", "Bancos Conta [Corrente]"},
        // Blanks between two changed words go with them; others stay unmarked.
        {"PROVISÃO DE EVENTOS A LIQUIDAR", "PROVISÃO PARA EVENTOS OCORRIDOS A LIQUIDAR",
         "PROVISÃO [DE] EVENTOS A LIQUIDAR", "PROVISÃO [PARA] EVENTOS [OCORRIDOS] A LIQUIDAR"},
        {"um dois três quatro", "zero um três quatro cinco seis", "um [dois] três quatro",
         "[zero] um três quatro [cinco seis]"},
        // Only blanks changed: nothing to mark, both texts kept as they are.
        {"Debitada pelos\r\nrecebimentos.", "Debitada  pelos recebimentos.", "Debitada pelos\r\nrecebimentos.",
         "Debitada  pelos recebimentos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " -> " + c.after);
        const auto marked = MarkChangedWords(c.before, c.after);
        EXPECT_EQ(Shown(marked.before), c.shownBefore);
        EXPECT_EQ(Shown(marked.after), c.shownAfter);
    }
}

TEST(ChangedWords, LongTextsRewrittenThroughoutKeepTheirCommonEnds) {
    std::string before = "Início", after = "Início";
    for (int i = 0; i < 3000; ++i) {
        before += " a" + std::to_string(i);
        after += " b" + std::to_string(i);
    }
    before += " fim.";
    after += " fim.";
    const auto marked = MarkChangedWords(before, after);
    ASSERT_EQ(marked.after.size(), 3u);
    EXPECT_EQ(marked.after[0].text, "Início ");
    EXPECT_TRUE(marked.after[1].changed);
    EXPECT_EQ(marked.after[2].text, " fim.");
    EXPECT_EQ(marked.after[0].text + marked.after[1].text + marked.after[2].text, after);
}
