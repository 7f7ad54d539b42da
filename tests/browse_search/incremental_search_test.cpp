#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "browse/incremental_search.h"
#include "search_fixture.h"
#include "store/schemas.h"

using namespace orvel;
namespace fixture = orvel::testing;
using orvel::browse::IncrementalSearch;

namespace {

const char* const kOrderIndexes[] = {"", store::kIndexClassificacao, store::kIndexNome, store::kIndexUltimoNivel};

// The grid's search over the fixture's chart, with an ordering operation that
// records what it is asked and applies the orders 1 to 3.
struct IncrementalSearchTest : ::testing::Test {
    fixture::SearchFixture company;
    std::vector<int> ordersAsked;
    std::vector<QString> status;
    IncrementalSearch search{company.chart(),
                             [this](int k) {
                                 ordersAsked.push_back(k);
                                 if (k < 1 || k > 3) return false;
                                 company.chart().SetIndexName(kOrderIndexes[k]);
                                 return true;
                             },
                             [this](const QString& text) { status.push_back(text); }};

    void Type(const std::u32string& keys) {
        for (char32_t key : keys) search.KeyPress(key);
    }
};

struct FirstKeyCase {
    const char* startIndex;
    char32_t key;
    int orderAsked;
    int codigo;  // where the chart stands afterwards
};

TEST_F(IncrementalSearchTest, FirstKeyChoosesTheOrderAndMovesToTheNearestRecord) {
    const FirstKeyCase cases[] = {
        // A digit in name order: classification order, first classification at or after 3.
        {store::kIndexNome, U'3', 1, 8},
        // A letter: name order; "Ação" is the first name at or after A.
        {store::kIndexClassificacao, U'A', 2, 9},
        {store::kIndexUltimoNivel, U'b', 2, 8},
        // A digit keeps the classification and last-level orders.
        {store::kIndexClassificacao, U'2', 1, 6},
        {store::kIndexUltimoNivel, U'2', 3, 7},
        // An index that is none of the three: position 4, which SetOrder ignores.
        {"", U'7', 4, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.startIndex) + " key " + char(c.key));
        search.Exit();
        ordersAsked.clear();
        company.chart().SetIndexName(c.startIndex);
        search.KeyPress(c.key);
        EXPECT_EQ(ordersAsked, std::vector<int>{c.orderAsked});
        EXPECT_EQ(company.Current(), c.codigo);
        EXPECT_TRUE(search.Searching());
    }
}

TEST_F(IncrementalSearchTest, FollowingKeysExtendTheTextWithoutChangingTheOrder) {
    company.chart().SetIndexName(store::kIndexClassificacao);
    Type(U"An");
    EXPECT_EQ(ordersAsked, std::vector<int>{2});
    EXPECT_EQ(company.Current(), 7);  // Ana Fornecedores
    EXPECT_EQ(status.back(), QStringLiteral("Localizando: An"));
    // A digit after letters is part of the name, not an order switch.
    Type(U"a1");
    EXPECT_EQ(ordersAsked, std::vector<int>{2});
    EXPECT_EQ(search.Text(), "Ana1");
    EXPECT_EQ(company.Current(), 1);  // ATIVO follows "Ana1" in the name index
}

TEST_F(IncrementalSearchTest, AccentedLettersAreTypedAndRemovedWhole) {
    company.chart().SetIndexName(store::kIndexNome);
    Type(U"Aç");
    EXPECT_EQ(search.Text(), "Aç");
    EXPECT_EQ(company.Current(), 9);
    search.KeyPress(8);
    EXPECT_EQ(search.Text(), "A");
    EXPECT_EQ(status.back(), QStringLiteral("Localizando: A"));
}

TEST_F(IncrementalSearchTest, BackspaceAfterOneCharacterReturnsToTheFirstRecord) {
    company.chart().SetIndexName(store::kIndexClassificacao);
    Type(U"C");
    EXPECT_EQ(company.Current(), 4);  // Caixa, in name order now
    search.KeyPress(8);
    EXPECT_EQ(search.Text(), "");
    EXPECT_EQ(status.back(), QStringLiteral("Localizando: "));
    EXPECT_EQ(company.Current(), 9);  // the first name
    EXPECT_TRUE(search.Searching());
    // Backspace on an empty text stays there.
    search.KeyPress(8);
    EXPECT_EQ(company.Current(), 9);
}

TEST_F(IncrementalSearchTest, OtherCharactersLeaveTheTextButStillSearch) {
    company.chart().SetIndexName(store::kIndexNome);
    Type(U"Ca");
    company.GoTo(1);
    search.KeyPress(3);  // Ctrl+C
    EXPECT_EQ(search.Text(), "Ca");
    EXPECT_EQ(status.back(), QStringLiteral("Localizando: Ca"));
    EXPECT_EQ(company.Current(), 4);
    // ÿ (255) is beyond the characters the search takes.
    search.KeyPress(U'ÿ');
    EXPECT_EQ(search.Text(), "Ca");
}

TEST_F(IncrementalSearchTest, EscapeEndsARunningSearchWithoutMoving) {
    company.chart().SetIndexName(store::kIndexNome);
    Type(U"Ba");
    company.GoTo(2);
    search.KeyPress(27);
    EXPECT_FALSE(search.Searching());
    EXPECT_EQ(search.Text(), "");
    EXPECT_EQ(status.back(), QString());
    EXPECT_EQ(company.Current(), 2);
    // With no search running, Esc does nothing at all.
    const size_t written = status.size();
    search.KeyPress(27);
    EXPECT_EQ(status.size(), written);
    EXPECT_EQ(company.Current(), 2);
    // The next character starts a new search, choosing the order again.
    ordersAsked.clear();
    search.KeyPress(U'3');
    EXPECT_EQ(ordersAsked, std::vector<int>{1});
    EXPECT_EQ(company.Current(), 8);
}

TEST_F(IncrementalSearchTest, TheGridsCharactersDriveTheSearch) {
    company.chart().SetIndexName(store::kIndexNome);
    QLineEdit grid;  // stands for the grid: the characters used must not reach it
    browse::IncrementalSearchFilter filter(search);
    grid.installEventFilter(&filter);
    QTest::keyClicks(&grid, "Ban");
    EXPECT_EQ(search.Text(), "Ban");
    EXPECT_EQ(grid.text(), QString());
    EXPECT_EQ(company.Current(), 8);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    EXPECT_EQ(search.Text(), "Ba");
    // Arrows, Tab and Enter are not characters for the search.
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(search.Text(), "Ba");
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_FALSE(search.Searching());
    EXPECT_EQ(status.back(), QString());
}

// Ctrl, Alt or Meta with a letter is a command, and Backspace with no search
// running has nothing to take back: neither starts a search, writes
// "Localizando:" or moves the chart.
TEST_F(IncrementalSearchTest, CombinationsAndABackspaceWithoutASearchAreNoSearchKeys) {
    company.chart().SetIndexName(store::kIndexNome);
    QLineEdit grid;
    browse::IncrementalSearchFilter filter(search);
    grid.installEventFilter(&filter);
    company.GoTo(2);
    QTest::keyClick(&grid, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(&grid, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    EXPECT_FALSE(search.Searching());
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(ordersAsked.empty());
    EXPECT_EQ(company.Current(), 2);
}

}  // namespace
