// The cursor layer: order, navigation, editing, events, filters, searches
// and two cursors on one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "store_fixture.h"
#include "util/errors.h"

using namespace orvel::store;
using orvel::testing::EngineFixture;

namespace {

// Seven accounts given as Codigo, Classificacao, Nome, Nivel. In classification order the prefixes
// form a hierarchy ("12" under "1"). The names mix case and accents ("Água", "PASSIVO") to
// exercise the name index.
const std::vector<orvel::testing::AccountRow> kChart = {
    {16, "1", "ATIVO", 1},
    {24, "12", "Ativo Circulante", 2},
    {32, "121", "Disponível", 3},
    {49, "1211", "Caixa", 4},
    {57, "2", "PASSIVO", 1},
    {65, "21", "Água e esgoto", 2},
    {73, "3", "Receitas", 1},
};

// Same helper as in the table-file tests: returns the exception text, or an empty string when the
// action completes.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Engine, WalksInIndexOrderWithBofAndEofAsClassicDataSets) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    // A freshly opened cursor sits on the first record with Bof set.
    EXPECT_TRUE(table->Bof());
    EXPECT_FALSE(table->Eof());
    // Column walks the whole table, so it leaves Eof set with the last record, "3", still current.
    EXPECT_EQ(EngineFixture::Column(*table, "Classificacao"),
              (std::vector<std::string>{"1", "12", "121", "1211", "2", "21", "3"}));
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "3");  // Next at the end does not move
    // Prior from Eof moves onto the previous record and clears Eof, so "21" is current rather than
    // "3".
    table->Prior();
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "21");
    table->First();
    EXPECT_TRUE(table->Bof());
    // Prior on the first record does not move and keeps Bof. The following Next is what clears it.
    table->Prior();
    EXPECT_TRUE(table->Bof());
    table->Next();
    EXPECT_FALSE(table->Bof());
    table->Last();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->RecordCount(), 7);

    // Case- and accent-insensitive name order: "Água" sorts with the A's.
    table->SetIndexName("por Nome");
    // "Água e esgoto" sorts first because the comparison reads it as "agua", and "g" comes before
    // the "t" of "ativo". "ATIVO" and "Ativo Circulante" compare as equal up to the shorter one's
    // end.
    EXPECT_EQ(EngineFixture::Column(*table, "Nome"),
              (std::vector<std::string>{"Água e esgoto", "ATIVO", "Ativo Circulante", "Caixa", "Disponível", "PASSIVO",
                                        "Receitas"}));
}

TEST(Engine, ChangingTheIndexKeepsTheCurrentRecord) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    // FindKey makes "1211" (Caixa, Codigo 49) current. Both index changes below must keep that
    // same record.
    ASSERT_TRUE(table->FindKey({Value{std::string("1211")}}));
    table->SetIndexName("por Nome");
    EXPECT_EQ(table->FieldByName("Nome")->AsString(), "Caixa");
    table->SetIndexFieldNames("Codigo");
    EXPECT_EQ(table->FieldByName("Codigo")->AsInteger(), 49);
    // Ordering by field names clears the named index, so IndexName reports an empty string.
    EXPECT_EQ(table->IndexName(), "");
}

// Each case changes the index and then searches from wherever the previous case left the cursor.
// The failed exact search on "122" therefore stays on Disponível from the case before.
TEST(Engine, KeySearches) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    struct Case {
        std::string index, key;
        bool exact;
        bool found;
        std::string nameAfter;
    } cases[] = {
        {"por Classificação", "121", true, true, "Disponível"},
        {"por Classificação", "122", true, false, "Disponível"},  // not found: no move
        {"por Classificação", "122", false, true, "PASSIVO"},     // nearest: first key >= 122
        {"por Classificação", "9", false, true, "Receitas"},      // past the end: last record
        {"por Nome", "caixa", true, true, "Caixa"},               // case-insensitive index
        {"por Nome", "agua e", false, true, "Água e esgoto"},
        {"por Nome", "Ana", false, true, "ATIVO"},
    };
    // FindNearest on "122" lands on "2", because "122" sorts after "1211" and before "2". For "9"
    // no key is greater, so it takes the last record. "Ana" falls between "agua" and "ativo",
    // giving ATIVO.
    for (const auto& c : cases) {
        table->SetIndexName(c.index);
        if (c.exact) {
            EXPECT_EQ(table->FindKey({Value{c.key}}), c.found) << c.key;
        } else {
            table->FindNearest({Value{c.key}});
        }
        EXPECT_EQ(table->FieldByName("Nome")->AsString(), c.nameAfter) << c.index << " " << c.key;
    }
    table->SetIndexName("");
    // With no index name the order is the integer primary key Codigo, so the key must be an
    // integer: 57 finds PASSIVO, and "abc" fails conversion with EConvertError.
    EXPECT_TRUE(table->FindKey({Value{int64_t{57}}}));
    EXPECT_EQ(table->FieldByName("Nome")->AsString(), "PASSIVO");
    EXPECT_THROW(table->FindKey({Value{std::string("abc")}}), orvel::EConvertError);
}

TEST(Engine, EventsRunInTheClassicOrder) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    std::vector<std::string> log;
    // Each handler appends its own name. The name is a string literal captured by pointer, which
    // stays valid for the whole test.
    auto record = [&](const char* name) { return [&log, name](DataSet&) { log.push_back(name); }; };
    table->BeforeInsert = record("BeforeInsert");
    table->OnNewRecord = record("OnNewRecord");
    table->AfterInsert = record("AfterInsert");
    table->BeforeEdit = record("BeforeEdit");
    table->AfterEdit = record("AfterEdit");
    table->BeforePost = record("BeforePost");
    table->AfterPost = record("AfterPost");
    table->BeforeCancel = record("BeforeCancel");
    table->AfterCancel = record("AfterCancel");
    table->BeforeDelete = record("BeforeDelete");
    table->AfterDelete = record("AfterDelete");
    table->BeforeScroll = record("BeforeScroll");
    table->AfterScroll = record("AfterScroll");
    table->FieldByName("Nome")->OnValidate = [&](Field&) { log.push_back("NomeValidate"); };
    table->FieldByName("Nome")->OnChange = [&](Field&) { log.push_back("NomeChange"); };

    table->Insert();
    table->FieldByName("Codigo")->SetAsInteger(81);
    table->FieldByName("Classificacao")->SetAsString("4");
    table->FieldByName("Nome")->SetAsString("Despesas");
    table->Post();
    table->Edit();
    table->Cancel();
    table->Insert();
    table->Cancel();
    table->Delete();
    // Insert fires BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll. Setting Nome
    // fires validate then change, and Codigo and Classificacao log nothing. Post adds only
    // BeforePost and AfterPost. Cancelling an insert ends with AfterScroll as the cursor returns
    // to a stored record. Delete wraps its scroll inside BeforeDelete and AfterDelete.
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                             "NomeValidate", "NomeChange", "BeforePost", "AfterPost", "BeforeEdit",
                                             "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeInsert", "BeforeScroll",
                                             "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "AfterCancel",
                                             "AfterScroll", "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
}

TEST(Engine, PostErrorEventRunsWhenTheWriteFailsAfterBeforePost) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    std::vector<std::string> log;
    table->BeforePost = [&](DataSet&) { log.push_back("BeforePost"); };
    table->OnPostError = [&](DataSet&) { log.push_back("OnPostError"); };
    table->AfterPost = [&](DataSet&) { log.push_back("AfterPost"); };
    table->Append();
    // Codigo 16 already belongs to ATIVO, so the first Post fails on the key after BeforePost has
    // run, and OnPostError follows.
    table->FieldByName("Codigo")->SetAsInteger(16);  // taken
    table->FieldByName("Classificacao")->SetAsString("9");
    EXPECT_THROW(table->Post(), orvel::Error);
    // A cleared required field also fails only after BeforePost, so it logs the same pair. The
    // dataset stays in Insert, which lets the record be fixed and posted with Codigo 99.
    table->FieldByName("Classificacao")->Clear();
    EXPECT_THROW(table->Post(), orvel::Error);
    EXPECT_EQ(log, (std::vector<std::string>{"BeforePost", "OnPostError", "BeforePost", "OnPostError"}));
    EXPECT_EQ(table->State(), DataSetState::Insert);
    table->FieldByName("Codigo")->SetAsInteger(99);
    table->FieldByName("Classificacao")->SetAsString("9");
    table->Post();
    EXPECT_EQ(log.back(), "AfterPost");

    // A refusal in BeforePost itself is BeforePost's own business.
    log.clear();
    // When BeforePost itself throws, neither OnPostError nor AfterPost runs, so the log stays
    // empty.
    table->BeforePost = [&](DataSet&) { throw orvel::Error("recusado"); };
    table->Edit();
    EXPECT_THROW(table->Post(), orvel::Error);
    EXPECT_TRUE(log.empty());
}

TEST(Engine, AnOrderLeftUnreadThroughABurstOfChangesComesBackRight) {
    EngineFixture fx;
    // The writer orders by the primary key Codigo, while the reader opened below uses the
    // classification index.
    auto writer = fx.OpenAccounts("");
    std::map<int64_t, std::string> chart;  // Codigo -> Classificacao
    // Prefixing "1" to 100000+n gives fixed-width text for the n used here, so text order matches
    // numeric order: n = 2 gives "1100002".
    auto classification = [](int n) { return "1" + std::to_string(100000 + n); };
    fx.database.StartTransaction();
    for (int i = 1; i <= 5000; ++i) {
        chart[i] = classification(2 * i);
        writer->AppendRecord({Value{int64_t{i}}, Value{chart[i]}, Value{std::string("Conta")}, Value{int64_t{2}}});
    }
    fx.database.Commit();
    auto reader = fx.OpenAccounts();
    auto expected = [&] {
        std::vector<std::string> all;
        for (const auto& [codigo, c] : chart) all.push_back(c);
        std::sort(all.begin(), all.end());
        return all;
    };
    ASSERT_EQ(EngineFixture::Column(*reader, "Classificacao"), expected());

    // Hundreds of moves, deletions and insertions the reader does not see
    // one by one.
    fx.database.StartTransaction();
    for (int i = 1; i <= 300; ++i) {
        // Because 37 and 5000 share no factor, the 300 values of (i*37)%5000+1 are all distinct.
        // No record is visited twice, and FindKey never meets one already deleted: i = 1 gives 38,
        // and i = 3 deletes 112.
        const int64_t codigo = (i * 37) % 5000 + 1;
        ASSERT_TRUE(writer->FindKey({Value{codigo}}));
        if (i % 3 == 0) {
            writer->Delete();
            chart.erase(codigo);
            continue;
        }
        writer->Edit();
        // For i up to 300, 26*i stays below 9999, so the modulo leaves it unchanged and adding 1
        // makes it odd and distinct per i. For example, i = 1 gives n = 27, "1100027", which no
        // even initial key can equal.
        chart[codigo] = classification(2 * i * 13 % 9999 + 1);  // odd: never an existing key
        writer->FieldByName("Classificacao")->SetAsString(chart[codigo]);
        writer->Post();
        const int64_t added = 6000 + i;
        // The trailing "5" makes an eight-character key that no seven-character key can equal. For
        // example, i = 1 gives "11099995".
        chart[added] = classification(2 * (5000 - i) + 1) + "5";
        writer->AppendRecord({Value{added}, Value{chart[added]}, Value{std::string("Nova")}, Value{int64_t{2}}});
    }
    fx.database.Commit();
    // The reader last read its order before the whole burst. It must still produce the final
    // sorted list and count: 5000 - 100 deleted + 200 added = 5100 records.
    EXPECT_EQ(EngineFixture::Column(*reader, "Classificacao"), expected());
    EXPECT_EQ(reader->RecordCount(), static_cast<int>(chart.size()));

    // Read again, it follows single changes as before.
    ASSERT_TRUE(writer->FindKey({Value{int64_t{2}}}));
    writer->Edit();
    // "0" sorts before every key starting with "1", so the edited record must become the reader's
    // first.
    chart[2] = "0";
    writer->FieldByName("Classificacao")->SetAsString("0");
    writer->Post();
    reader->First();
    EXPECT_EQ(reader->FieldByName("Classificacao")->AsString(), "0");
    EXPECT_EQ(EngineFixture::Column(*reader, "Classificacao"), expected());
}

TEST(Engine, PostedRecordIsCurrentInItsPlaceAndDefaultsApply) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    table->Append();
    // A new record starts with the column default 0 in Status before any field is set.
    EXPECT_EQ(table->FieldByName("Status")->AsInteger(), 0);  // column default
    table->FieldByName("Codigo")->SetAsInteger(81);
    table->FieldByName("Classificacao")->SetAsString("122");
    table->FieldByName("Nome")->SetAsString("Aplicações");
    table->Post();
    EXPECT_EQ(table->FieldByName("Nome")->AsString(), "Aplicações");
    table->Next();
    // "122" sorts after "1211" and before "2". The posted record stays current in its place, so
    // Next reaches "2".
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "2");
    EXPECT_EQ(table->RecordCount(), 8);
}

TEST(Engine, ErrorsCarryTheEngineMessages) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    struct Case {
        std::function<void()> action;
        std::string message;
    } cases[] = {
        {[&] { table->FieldByName("Nome")->SetAsString("x"); }, "Dataset not in edit or insert mode"},
        {[&] {
             table->Append();
             table->FieldByName("Codigo")->SetAsInteger(99);
             table->Post();
         },
         "Field 'Classificacao' must have a value"},
        {[&] { table->FieldByName("Nivel")->SetAsString("1x"); }, "'1x' is not a valid integer value for field 'Nivel'"},
        {[&] {
             // Classificacao now has a value, so this Post gets past the required check and fails
             // on Codigo 16, which already exists.
             table->FieldByName("Codigo")->SetAsInteger(16);
             table->FieldByName("Classificacao")->SetAsString("9");
             table->Post();
         },
         "Key violation in the table \"Contas.DAT\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.action), c.message);
    // Cancel drops the record left pending by the failed cases, so the count is back to 7.
    table->Cancel();
    EXPECT_EQ(table->RecordCount(), 7);
    DataSet persistent;
    persistent.SetDatabase(&fx.database);
    persistent.SetTableName("Contas");
    // A field added to a dataset that was never opened raises the closed-dataset error as soon as
    // it is read.
    Field* nome = persistent.AddField<StringField>("Nome", 100);
    EXPECT_EQ(ErrorOf([&] { nome->AsString(); }), "Cannot perform this operation on a closed dataset");
}

TEST(Engine, RefusedValidationKeepsTheOldValue) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    Field* nome = table->FieldByName("Nome");
    std::string seenDuringValidation;
    nome->OnValidate = [&](Field& f) {
        seenDuringValidation = f.AsString();
        // OnValidate runs with the new value already readable through the field. Throwing rejects
        // it: the old value comes back and the dataset stays in Edit.
        if (f.AsString() == "proibido") throw orvel::EValidateError("não pode");
    };
    table->Edit();
    EXPECT_THROW(nome->SetAsString("proibido"), orvel::EValidateError);
    EXPECT_EQ(seenDuringValidation, "proibido");
    EXPECT_EQ(nome->AsString(), "ATIVO");
    EXPECT_EQ(table->State(), DataSetState::Edit);
}

TEST(Engine, TwoCursorsSeeEachOthersChanges) {
    EngineFixture fx(kChart);
    auto user = fx.OpenAccounts();
    auto clone = fx.OpenAccounts();
    ASSERT_TRUE(user->FindKey({Value{std::string("121")}}));

    // The other cursor renames and moves the user's current record.
    ASSERT_TRUE(clone->FindKey({Value{std::string("121")}}));
    clone->Edit();
    clone->FieldByName("Classificacao")->SetAsString("13");
    clone->FieldByName("Nome")->SetAsString("Realizável");
    clone->Post();
    // The user cursor's current record was renamed and moved to "13" through the clone. It still
    // reads as current with its new values.
    EXPECT_EQ(user->FieldByName("Nome")->AsString(), "Realizável");
    user->Next();
    // Next follows the record's new place, going from "13" to "2" rather than from the old "121"
    // position.
    EXPECT_EQ(user->FieldByName("Classificacao")->AsString(), "2");

    // A record inserted through one cursor shows in the other at once.
    clone->Append();
    clone->FieldByName("Codigo")->SetAsInteger(90);
    clone->FieldByName("Classificacao")->SetAsString("211");
    clone->Post();
    EXPECT_EQ(user->RecordCount(), 8);

    // Deleting the user's current record leaves the user on the next one.
    ASSERT_TRUE(user->FindKey({Value{std::string("21")}}));
    ASSERT_TRUE(clone->FindKey({Value{std::string("21")}}));
    clone->Delete();
    // In order, "211" follows the deleted "21", so the user lands there. Prior then gives "2".
    EXPECT_EQ(user->FieldByName("Classificacao")->AsString(), "211");
    user->Prior();
    EXPECT_EQ(user->FieldByName("Classificacao")->AsString(), "2");
}

TEST(Engine, FiltersSelectRowsAndFollowChanges) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    struct Case {
        std::string filter;
        std::vector<std::string> classifications;
    } cases[] = {
        {"(Classificacao>='12') and (Classificacao<'12A')", {"12", "121", "1211"}},
        {"(Nivel<=2)", {"1", "12", "2", "21", "3"}},
        {"(Nivel<=3) and (Classificacao>='1') and (Classificacao<'1A') and Status<>1", {"1", "12", "121"}},
        {"(Classificacao>'12') and (Classificacao<'12A') and (Nivel>2)", {"121", "1211"}},
        {"Nome='Caixa'", {"1211"}},
        {"", {"1", "12", "121", "1211", "2", "21", "3"}},
    };
    for (const auto& c : cases) {
        table->SetFilter(c.filter);
        table->SetFiltered(true);
        EXPECT_EQ(EngineFixture::Column(*table, "Classificacao"), c.classifications) << c.filter;
        EXPECT_EQ(table->RecordCount(), static_cast<int>(c.classifications.size()));
    }
    // A filter that does not parse is refused by SetFilter itself.
    EXPECT_THROW(table->SetFilter("Classificacao >> 1"), orvel::Error);

    // The filtered view follows posts made through another cursor.
    table->SetFilter("(Classificacao>'1') and (Classificacao<'1A')");
    auto clone = fx.OpenAccounts();
    ASSERT_TRUE(clone->FindKey({Value{std::string("21")}}));
    clone->Edit();
    clone->FieldByName("Classificacao")->SetAsString("13");
    clone->Post();
    // Moving "21" to "13" through the clone brings it into the range. The filtered cursor shows it
    // without being reset.
    EXPECT_EQ(EngineFixture::Column(*table, "Classificacao"), (std::vector<std::string>{"12", "121", "1211", "13"}));

    // A per-record callback narrows the rows too.
    table->SetOnFilterRecord([](DataSet& ds, bool& accept) { accept = ds.FieldByName("Nivel")->AsInteger() == 2; });
    // The callback applies on top of the text filter: of "12", "121", "1211" and "13", only "12"
    // and the moved record (Nivel 2) pass.
    EXPECT_EQ(EngineFixture::Column(*table, "Classificacao"), (std::vector<std::string>{"12", "13"}));
    table->SetFiltered(false);
    // Turning Filtered off drops both the text filter and the callback.
    EXPECT_EQ(table->RecordCount(), 7);
}

TEST(Engine, FilterKeepsTheCurrentRecordOrTheNextOne) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    ASSERT_TRUE(table->FindKey({Value{std::string("121")}}));
    table->SetFilter("(Nivel<=3)");
    table->SetFiltered(true);
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "121");
    table->SetFilter("(Nivel<=2)");
    // "121" has Nivel 3, so the stricter filter hides it. The cursor moves forward to the next
    // passing record: "1211" (Nivel 4) fails, and "2" passes.
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "2");
}

TEST(Engine, RecordMatcherFindsWithoutFiltering) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    // The matcher picks the Nivel 1 records ("1", "2", "3") only for the Find calls. Navigation
    // and RecordCount still see all seven.
    table->RecordMatcher = [](DataSet& ds) { return ds.FieldByName("Nivel")->AsInteger() == 1; };
    ASSERT_TRUE(table->FindFirst());
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "1");
    ASSERT_TRUE(table->FindNext());
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "2");
    ASSERT_TRUE(table->FindLast());
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "3");
    // With no later match, FindNext returns false and leaves the cursor on "3".
    EXPECT_FALSE(table->FindNext());
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "3");
    ASSERT_TRUE(table->FindPrior());
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "2");
    EXPECT_EQ(table->RecordCount(), 7);
}

TEST(Engine, CalculatedFieldsAndMemos) {
    EngineFixture fx(kChart);
    auto table = std::make_unique<DataSet>();
    table->SetDatabase(&fx.database);
    table->SetTableName("Contas");
    table->AddField<IntegerField>("Codigo");
    table->AddField<StringField>("Classificacao", 30);
    // The field is declared five characters wide, so values set through it are cut to five:
    // "ABCDEFGH" reads back as "ABCDE".
    auto* nome = table->AddField<StringField>("Nome", 5);  // declared narrower than the column
    auto* funcao = table->AddField<MemoField>("Funcao");
    auto* comentada = table->AddField<BooleanField>("Comentada");
    comentada->SetCalculated(true);
    // The calculated field is recomputed from Funcao. The check before Post shows it updates as
    // soon as the memo changes during Edit.
    table->OnCalcFields = [&](DataSet&) { comentada->SetAsBoolean(!funcao->IsNull()); };
    table->SetIndexName("por Classificação");
    table->Open();
    EXPECT_FALSE(comentada->AsBoolean());
    // A null memo displays as "(Memo)", and one with text as "(MEMO)".
    EXPECT_EQ(funcao->DisplayText(), "(Memo)");
    table->Edit();
    funcao->SetAsString("Registra os valores em caixa.");
    nome->SetAsString("ABCDEFGH");
    EXPECT_TRUE(comentada->AsBoolean());
    table->Post();
    EXPECT_EQ(funcao->AsString(), "Registra os valores em caixa.");
    EXPECT_EQ(funcao->DisplayText(), "(MEMO)");
    EXPECT_EQ(nome->AsString(), "ABCDE");
    EXPECT_TRUE(comentada->AsBoolean());
    table->Next();
    EXPECT_FALSE(comentada->AsBoolean());
    {
        // The scope makes row 0 current for its duration. The calculated field and the memo are
        // read for that row, not for row "12" where Next left the cursor.
        DataSet::RowScope first(*table, 0);
        EXPECT_TRUE(comentada->AsBoolean());
        EXPECT_EQ(funcao->AsString(), "Registra os valores em caixa.");
    }
    // Emptying a memo makes it null.
    table->First();
    table->Edit();
    // Setting an empty string stores null, not an empty memo.
    funcao->SetAsString("");
    table->Post();
    EXPECT_TRUE(funcao->IsNull());
}

TEST(Engine, BookmarksAndDisabledControls) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    // Counts the notifications the data source passes on: changes and scrolls.
    struct CountingLink : DataLink {
        int changes = 0, scrolls = 0;
        void DataSetChanged() override { ++changes; }
        void DataSetScrolled() override { ++scrolls; }
    } link;
    DataSource source(table.get());
    source.AddLink(&link);
    table->FindKey({Value{std::string("21")}});
    auto mark = table->GetBookmark();
    int scrolls = link.scrolls;
    table->DisableControls();
    table->First();
    table->Next();
    // While controls are disabled, moving the cursor sends no scroll notifications.
    EXPECT_EQ(link.scrolls, scrolls);
    table->EnableControls();
    // Re-enabling sends at least one change notification in place of the scrolls that were held
    // back.
    EXPECT_GT(link.changes, 0);
    table->GotoBookmark(mark);
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "21");
    EXPECT_TRUE(table->BookmarkValid(mark));
    table->Delete();
    // Deleting the bookmarked record makes its bookmark invalid.
    EXPECT_FALSE(table->BookmarkValid(mark));
    source.RemoveLink(&link);
}

TEST(Engine, EditingAnEmptyTableInserts) {
    EngineFixture fx;
    auto table = fx.OpenAccounts();
    EXPECT_TRUE(table->IsEmpty());
    EXPECT_TRUE(table->Bof());
    EXPECT_TRUE(table->Eof());
    table->Edit();
    // On an empty table Edit has no record to edit, so it switches to Insert.
    EXPECT_EQ(table->State(), DataSetState::Insert);
    EXPECT_EQ(ErrorOf([&] {
                  table->Cancel();
                  // After cancelling the insert the table is empty again, so Delete fails with the
                  // empty-dataset message.
                  table->Delete();
              }),
              "Cannot perform this operation on an empty dataset");
}

TEST(Engine, RollbackUndoesChangesInFileAndCursors) {
    EngineFixture fx(kChart);
    auto table = fx.OpenAccounts();
    auto clone = fx.OpenAccounts();
    table->FindKey({Value{std::string("12")}});
    fx.database.StartTransaction();
    clone->SetFilter("(Classificacao>'12') and (Classificacao<'12A')");
    clone->SetFiltered(true);
    while (!clone->IsEmpty()) clone->Delete();
    EXPECT_EQ(table->RecordCount(), 5);
    fx.database.Rollback();
    EXPECT_EQ(table->RecordCount(), 7);
    // Rollback restores the count, and the other cursor is still on "12".
    EXPECT_EQ(table->FieldByName("Classificacao")->AsString(), "12");
    clone->SetFiltered(false);

    // A cursor opened after the rollback also sees seven records, so the file itself was restored,
    // not only the open cursors.
    auto fresh = EngineFixture::Column(*fx.OpenAccounts(), "Classificacao");
    EXPECT_EQ(fresh.size(), 7u);

    fx.database.StartTransaction();
    clone->FindKey({Value{std::string("3")}});
    clone->Delete();
    fx.database.Commit();
    // A committed delete of "3" stays, leaving 6.
    EXPECT_EQ(table->RecordCount(), 6);
}

TEST(Engine, MemoryTables) {
    // Database::Memory() is reached as a static accessor returning a reference. The table is
    // defined on the dataset itself and created before being opened exclusively.
    auto& memory = Database::Memory();
    DataSet list;
    list.SetDatabase(&memory);
    list.SetTableName("Empresa");
    list.Definitions().fields = {{"Codigo", FieldType::String, 8, false, "", ""},
                                 {"Fantasia", FieldType::String, 30, false, "", ""}};
    list.Definitions().indexes = {{"", {"Codigo"}, true, false}};
    list.CreateTable();
    list.SetExclusive(true);
    list.Open();
    list.AppendRecord({Value{std::string("BETA")}, Value{std::string("Beta Saúde")}});
    list.AppendRecord({Value{std::string("ALFA")}, Value{std::string("Alfa")}});
    // Appended out of order, the records come back ordered by the Codigo index.
    EXPECT_EQ(EngineFixture::Column(list, "Codigo"), (std::vector<std::string>{"ALFA", "BETA"}));
    // rfind with position 0 checks that the message starts with "Key violation". The repeated
    // "ALFA" shows the Codigo index refuses duplicates.
    EXPECT_NE(ErrorOf([&] { list.AppendRecord({Value{std::string("ALFA")}, Value{}}); }).rfind("Key violation", 0),
              std::string::npos);
    // Cancel discards the record left pending by the failed append before the table is closed and
    // deleted.
    list.Cancel();
    list.Close();
    list.DeleteTable();
    EXPECT_FALSE(list.Exists());
}
