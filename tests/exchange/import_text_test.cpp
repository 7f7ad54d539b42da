// The text of import files: encodings, line ends and the comma-text items.
#include <gtest/gtest.h>

#include "common/temp_folder.h"
#include "exchange/import_text.h"
#include "util/errors.h"

using namespace orvel;
using namespace orvel::exchange;
using Items = std::vector<std::string>;

TEST(SplitCommaText, FollowsTheCommaTextRules) {
    struct Case {
        const char* line;
        Items items;
    };
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a,b,c", {"a", "b", "c"}},
        // Blanks and control characters end an item and are skipped around separators.
        {"  a , b\t,\x01" "c  ", {"a", "b", "c"}},
        {"a b", {"a", "b"}},
        {"a\x1f" "b", {"a", "b"}},
        // Quotes hold commas and blanks; two quotes stand for one.
        {"\"CAIXA GERAL\",x", {"CAIXA GERAL", "x"}},
        {"\"a, \"\"b\"\"\"", {"a, \"b\""}},
        {"\"\",x", {"", "x"}},
        // A quote inside an unquoted item is an ordinary character.
        {"ab\"c,d", {"ab\"c", "d"}},
        // A closing quote ends the item; what follows it starts another.
        {"\"ab\"cd", {"ab", "cd"}},
        // An unclosed quote runs to the end of the line.
        {"x,\"abc", {"x", "abc"}},
        // Two commas give an empty item; so does a leading comma.
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a, ,b", {"a", "", "b"}},
        // A comma that ends the line gives a final empty item; one followed by blanks does not.
        {"a,", {"a", ""}},
        {"a,,", {"a", "", ""}},
        {"a, ", {"a"}},
        // Text outside ASCII is part of the items.
        {"Conta Provisões,ÁGUA", {"Conta", "Provisões", "ÁGUA"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommaText(c.line), c.items) << c.line;
}

TEST(SplitTextLines, EndsLinesAtCrLfCrOrLf) {
    EXPECT_EQ(SplitTextLines(""), Items{});
    EXPECT_EQ(SplitTextLines("a\r\nb\rc\nd"), (Items{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\r\n"), Items{"a"});
    EXPECT_EQ(SplitTextLines("\r\n\r\n"), (Items{"", ""}));
    // LF CR is two ends.
    EXPECT_EQ(SplitTextLines("a\n\rb"), (Items{"a", "", "b"}));
}

TEST(DecodeImportText, ReadsUtf8AsItIsAndAnythingElseAsWindows1252) {
    EXPECT_EQ(DecodeImportText("FUN\xC7\xC3O"), "FUNÇÃO");
    EXPECT_EQ(DecodeImportText("FUNÇÃO"), "FUNÇÃO");
    EXPECT_EQ(DecodeImportText("\xEF\xBB\xBF" "FUNÇÃO"), "FUNÇÃO");
    EXPECT_EQ(DecodeImportText("\x93" "a\x94"), "“a”");
}

TEST(ReadImportLines, ReadsAFileAndNamesOneThatCannotBeRead) {
    orvel::testing::TempFolder folder;
    orvel::testing::WriteTextFile(folder / "contas.txt", "PROVIS\xd5" "ES\r\nfim");
    EXPECT_EQ(ReadImportLines((folder / "contas.txt").string()), (Items{"PROVISÕES", "fim"}));
    const std::string missing = (folder / "nada.txt").string();
    for (const std::string& path : {missing, folder.path().string()}) {
        try {
            ReadImportLines(path);
            ADD_FAILURE() << path;
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), "Não foi possível ler o arquivo \"" + path + "\"!");
        }
    }
}
