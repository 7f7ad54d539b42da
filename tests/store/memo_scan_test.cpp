/*
 * Tests the data set's memo scan and its record walk on a five-account table. Fill appends the
 * rows in classification order. Find asks FindMemoPosition for the first record, counted from a
 * start position by a step, whose "Funcao" memo passes a predicate. The tests compare each answer,
 * or -1, with a table of cases on a file table, on an in-memory table and on a filtered cursor,
 * and check that the cursor is not moved. A last test walks the records with ReadRecords with and
 * without a MemoPreload, and edits a memo while the preload is active.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"
#include "util/errors.h"
#include "store_fixture.h"

using namespace orvel;
using namespace orvel::store;
using orvel::testing::EngineFixture;

namespace {

// Accounts in classification order, with their memo "Funcao" (empty: null).
const struct {
    int codigo;
    const char* classificacao;
    const char* funcao;
} kRows[] = {
    {1, "1", "caixa e bancos"}, {2, "11", ""}, {3, "12", "bancos"}, {4, "2", ""}, {5, "21", "caixa"},
};

// Every row gets Nivel 1. Under the classification index the rows take positions 0 to 4 in the
// order of kRows, which is the order the expected positions in kCases rely on.
void Fill(DataSet& table) {
    for (const auto& row : kRows) {
        table.Append();
        table.FieldByName("Codigo")->SetAsInteger(row.codigo);
        table.FieldByName("Classificacao")->SetAsString(row.classificacao);
        table.FieldByName("Nivel")->SetAsInteger(1);
        table.FieldByName("Funcao")->SetAsString(row.funcao);
        table.Post();
    }
}

// An empty part is found in any text, so Find cannot use this to pick out empty memos.
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// start is the position the scan begins at and is itself tested; step is +1 to scan forward and -1
// to scan back; position is the expected answer, -1 when nothing matches.
struct ScanCase {
    const char* part;  // the memo must hold it; "" accepts only empty memos
    int start;
    int step;
    int position;
};

// For example, {"caixa", 1, 1, 4} reads positions 1 (empty), 2 ("bancos"), 3 (empty) and 4
// ("caixa"), giving 4, while {"caixa", 3, -1, 0} reads 3, 2 and 1 and then matches "caixa e
// bancos" at 0.
const ScanCase kCases[] = {
    {"caixa", 0, 1, 0},   {"caixa", 1, 1, 4},  {"caixa", 4, -1, 4}, {"caixa", 3, -1, 0},
    {"bancos", 1, 1, 2},  {"nada", 0, 1, -1},  {"nada", 4, -1, -1},
    {"", 0, 1, 1},        {"", 2, 1, 3},       // a null memo reads as an empty text
    {"caixa", 5, 1, -1},  {"caixa", -1, -1, -1},  // outside the records
};

int Find(DataSet& table, const ScanCase& c) {
    return table.FindMemoPosition(*table.FieldByName("Funcao"), c.start, c.step, [&](std::string_view text) {
        // An empty part switches from a substring test to an emptiness test. Otherwise every memo
        // would match.
        return *c.part ? Contains(text, c.part) : text.empty();
    });
}

TEST(MemoScan, FindsTheFirstMemoMatchInTheCursorsOrderWithoutMoving) {
    EngineFixture fixture;
    auto table = fixture.OpenAccounts();
    Fill(*table);
    // The cursor is left on the second record, Codigo 2. The check after each scan catches any
    // scan that moves it.
    table->First();
    table->Next();
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.part) + " from " + std::to_string(c.start) + " by " + std::to_string(c.step));
        EXPECT_EQ(Find(*table, c), c.position);
        EXPECT_EQ(table->FieldByName("Codigo")->AsInteger(), 2);
    }
}

// The same cases, run on a table in the shared Memory database. The table is deleted at the end,
// so the name is free again.
TEST(MemoScan, InMemoryTablesAndFilteredCursors) {
    Database::Memory().CreateMemoryTable("MemoScan", orvel::testing::AccountsSchema());
    DataSet table;
    table.SetDatabase(&Database::Memory());
    table.SetTableName("MemoScan");
    table.SetIndexName("por Classificação");
    table.Open();
    Fill(table);
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.part) + " from " + std::to_string(c.start));
        EXPECT_EQ(Find(table, c), c.position);
    }
    // Positions count the records that pass the filter: 1, 2 and 21.
    table.SetFilter("(Codigo<>3) and (Codigo<>4)");
    table.SetFiltered(true);
    // With codes 3 and 4 hidden, positions 0, 1 and 2 hold codes 1, 2 and 5. The scan from 1 reads
    // the empty memo of code 2 and then "caixa" at position 2.
    EXPECT_EQ(Find(table, {"caixa", 1, 1, 0}), 2);
    EXPECT_EQ(Find(table, {"bancos", 1, 1, 0}), -1);  // 12 is filtered out
    table.Close();
    Database::Memory().DeleteMemoryTable("MemoScan");
}

// The records a walk reads in turn, as "code:memo".
std::vector<std::string> ReadAll(DataSet& table) {
    std::vector<std::string> out;
    // Positions run from 0 through RecordCount() - 1 inclusive. The callback reads the fields of
    // the record at each position, and its position argument is not used.
    table.ReadRecords(0, table.RecordCount() - 1, [&](int) {
        out.push_back(table.FieldByName("Codigo")->AsString() + ":" + table.FieldByName("Funcao")->AsString());
    });
    return out;
}

// The table is opened with the name index and then switched to classification with code 4 filtered
// out. The walk therefore covers four records, in classification order.
TEST(MemoScan, PreloadedMemosReadInTurnAndNeverStale) {
    EngineFixture fixture;
    auto table = fixture.OpenAccounts("por Nome");
    Fill(*table);
    table->SetIndexName("por Classificação");
    table->SetFilter("Codigo<>4");
    table->SetFiltered(true);
    table->First();
    table->Next();
    const std::vector<std::string> expected = {"1:caixa e bancos", "2:", "3:bancos", "5:caixa"};
    EXPECT_EQ(ReadAll(*table), expected);
    {
        // The preload lasts until the closing brace. The walk inside that block must give the same
        // text as the walk before it.
        const DataSet::MemoPreload preload(*table, {table->FieldByName("Funcao"), table->FieldByName("Nome")});
        EXPECT_EQ(ReadAll(*table), expected);
        // A change made while preloaded is read, not the text read before it.
        table->Edit();
        table->FieldByName("Funcao")->SetAsString("outra");
        table->Post();
        // Only code 2 changes, because Edit acts on the current record, which is still code 2
        // after the walks.
        EXPECT_EQ(ReadAll(*table), (std::vector<std::string>{"1:caixa e bancos", "2:outra", "3:bancos", "5:caixa"}));
    }
    EXPECT_EQ(table->FieldByName("Codigo")->AsInteger(), 2);  // reading never moved the cursor
    // With the filter, RecordCount() is 4, so position 4 lies past the last record, 3, and the
    // walk throws.
    EXPECT_THROW(table->ReadRecords(0, 4, [](int) {}), Error);
}

}  // namespace
