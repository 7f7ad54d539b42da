/*
 * Covers the text helpers: integer parsing and its exact error message, case folding that includes
 * accented Latin letters, and Windows-1252 and UTF-8 conversion and validation. It also covers
 * accent stripping, edit-mask and CPF/CNPJ formatting, character-based padding, bitmap value
 * lists, path delimiters, the mod-10 check digit and case-insensitive substring search.
 * ConversionError turns an EConvertError into its message so tests can compare the wording.
 */
#include <gtest/gtest.h>

#include "util/errors.h"
#include "util/text.h"

using namespace orvel;

namespace {

// The message of the conversion error a call raises, or "no error".
template <class F>
std::string ConversionError(F call) {
    // Only EConvertError is caught. Any other exception escapes and fails the test.
    try {
        call();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// Leading spaces and a sign are allowed, and hex comes as '$' or '0x'. Hex is read as 32 bits and
// reinterpreted, so $FFFFFFFF is -1 and $8000000F is -2147483633. A decimal value must fit in an
// int outright.
TEST(StrToInt, AcceptsThePlatformForms) {
    struct Case {
        const char* text;
        int want;
    } cases[] = {
        {"0", 0},           {"123", 123},         {"007", 7},           {"-45", -45},
        {"+45", 45},        {"  12", 12},         {"$1F", 31},          {"0x1f", 31},
        {"-$10", -16},      {"$8000000F", -2147483633}, {"$FFFFFFFF", -1},  {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.want) << c.text;
}

// Trailing or inner spaces, lone signs or prefixes, fractions, decimals outside int, hex wider
// than 32 bits, doubled signs and non-ASCII digits all fail. StrToIntDef returns its default for
// exactly these inputs.
TEST(StrToInt, RejectsEverythingElseWithThePlatformMessage) {
    const char* bad[] = {"", " ", "12 ", "1 2", "12a", "a", "-", "+", "$", "0x", "1.5", "2147483648",
                         "-2147483649", "$100000000", "--1", "１"};
    for (const char* text : bad) {
        EXPECT_EQ(ConversionError([&] { StrToInt(text); }), std::string("'") + text + "' is not a valid integer value")
            << text;
        EXPECT_EQ(StrToIntDef(text, -7), -7) << text;
    }
}

// Only ASCII digits are accepted, with no spaces, sign or hex prefix. Leading zeros are fine.
TEST(DigitsToInt, TakesDecimalDigitsOnly) {
    EXPECT_EQ(DigitsToInt("0012"), 12);
    EXPECT_EQ(DigitsToInt("999999999"), 999999999);
    for (const char* text : {"", " 1", "1 ", "+1", "-1", "$1", "0x1", "1a"})
        EXPECT_EQ(ConversionError([&] { DigitsToInt(text); }), std::string("'") + text + "' is not a valid integer value")
            << text;
}

// Folding covers accented Latin letters, including ÿ/Ÿ and Œ/œ. An accented letter never equals
// its base letter, and × and ÷ are not a case pair.
TEST(SameText, FoldsAsciiAndAccentedLatinLetters) {
    struct Case {
        const char *a, *b;
        bool want;
    } cases[] = {
        {"JanelaSéculo", "JANELASÉCULO", true}, {"ação", "AÇÃO", true},  {"Œuvre", "œUVRE", true},
        {"ÿ", "Ÿ", true},                        {"abc", "abd", false},   {"abc", "ab", false},
        {"e", "é", false},                       {"×", "÷", false},       {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(SameText(c.a, c.b), c.want) << c.a << " / " << c.b;
}

// For the characters shown, the two conversions must be exact inverses, including the euro sign
// and curly quotes.
TEST(Windows1252, ConvertsBothWays) {
    EXPECT_EQ(Utf8ToWin1252("Ação € “x”"), "A\xE7\xE3o \x80 \x93x\x94");
    EXPECT_EQ(Win1252ToUtf8("A\xE7\xE3o \x80 \x93x\x94"), "Ação € “x”");
    // What 1252 lacks becomes '?', one per character; malformed bytes too.
    EXPECT_EQ(Utf8ToWin1252("ł中😀\xFFz"), "????z");
    size_t replaced = 1;
    EXPECT_EQ(Utf8ToWin1252("ł é 中 \xC2\x81", &replaced), "? \xE9 ? \x81");
    EXPECT_EQ(replaced, 3u);  // added to what was counted; the undefined byte is no replacement
    // The undefined bytes survive a round trip.
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8("\x81\x8D\x8F\x90\x9D")), "\x81\x8D\x8F\x90\x9D");
    // A long run of one byte checks that each input byte becomes exactly one character, counted in
    // characters rather than bytes.
    std::string big(100000, '\xE9');
    EXPECT_EQ(CharacterCount(Win1252ToUtf8(big)), big.size());
}

// Each byte string in this list breaks a UTF-8 rule, and strict validation must reject every one.
TEST(Utf8, ValidatesStrictly) {
    EXPECT_TRUE(IsValidUtf8("Ação 😀"));
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xE9z"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}

// Surrounding whitespace, including tab and CRLF, is trimmed first. Accented vowels, Ç, Ñ, Ý and Ÿ
// become plain letters, and every other non-ASCII character becomes one space. Because trimming
// comes first, Æ alone still yields one space.
TEST(StripAccents, WritesLatinLettersWithoutAccents) {
    struct Case {
        const char *text, *want;
    } cases[] = {
        {"  Ação  ", "Acao"},
        {"Æ", " "},
        {"ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝŸ", "AAAAAACEEEEIIIINOOOOOUUUUYY"},
        {"àáâãäåçèéêëìíîïñòóôõöùúûüýÿ", "aaaaaaceeeeiiiinooooouuuuyy"},
        {"ÐØÞßæ×÷ð€Œ“中", "            "},  // one space per character
        {"Plain ASCII 123 !?", "Plain ASCII 123 !?"},
        {"\tOperações com o Exterior\r\n", "Operacoes com o Exterior"},
    };
    for (const auto& c : cases) EXPECT_EQ(StripAccents(c.text), c.want) << c.text;
}

TEST(DigitsOnly, KeepsTheDigitsInOrder) {
    EXPECT_EQ(DigitsOnly("1.2.3.4-5/6 a7"), "1234567");
    EXPECT_EQ(DigitsOnly("abc"), "");
    EXPECT_EQ(DigitsOnly("٣1"), "1");  // other scripts' digits are not decimal digits here
}

// With ';0' the value carries no literals and fills positions from the left. Unused positions
// become spaces, and extra characters go after the last position. A leading '!' aligns right: for
// !000-00 with 123, two spaces come first, then 1-23. With 1234567, the two surplus characters
// come first. A backslash makes the next character a literal, and '_' becomes a space.
TEST(FormatMaskText, LaysValuesIntoMasks) {
    struct Case {
        const char *mask, *value, *want;
    } cases[] = {
        // Classification masks: literals not in the value, blanks at the end.
        {"9.9.9.9.9.9.99.9.9.9.99.9999;0", "3111", "3.1.1.1. . .  . . . .  .    "},
        {"9.9.9.9.9.9.99.9.9.9.99.9999;0", "12345601234567890", "1.2.3.4.5.6.01.2.3.4.56.7890"},
        {"9.9.99;0", "123", "1.2.3 "},
        {"9.9.99;0", "", " . .  "},
        {"9.9.99;0", "123456", "1.2.3456"},  // more than the positions: kept at the end
        // '!' fills from the right.
        {"!000.000.000-00;0", "12345678901", "123.456.789-01"},
        {"!00.000.000/0000-00;0", "12345678000195", "12.345.678/0001-95"},
        {"!000-00;0", "123", "  1-23"},
        {"!000-00;0", "1234567", "12345-67"},  // extra characters first
        // The value holds the literals (";1" or no flag).
        {"00/00/0099;1", "01/02/2024", "01/02/2024"},
        {"00/00/0099", "0102", "01/02/    "},
        {"00/00/0099;1", "01/0", "01/0 /    "},
        // Escapes, '_' and case directives.
        {"\\(00\\)_0000;0", "119999", "(11) 9999"},
        {">LL<ll;0", "abcd", "abcd"},
        {"0º;0", "1", "1º"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.want) << c.mask << " / " << c.value;
}

// Kind 0 lays the digits into the 11-digit mask and kind 1 into the 14-digit mask. Any other kind,
// or a value with no digits, gives an empty string. Punctuation already present is dropped before
// masking, and short inputs are right-aligned.
TEST(FormatCpfCnpj, FormatsTheDigitsOfTheValue) {
    struct Case {
        const char* value;
        int kind;
        const char* want;
    } cases[] = {
        {"12345678901", 0, "123.456.789-01"},
        {"12345678000195", 1, "12.345.678/0001-95"},
        {"12.345.678/0001-95", 1, "12.345.678/0001-95"},  // already formatted
        {"1234567890", 0, " 12.345.678-90"},              // fewer digits fill from the right
        {"", 0, ""},
        {"abc", 1, ""},
        {"12345678901", 2, ""},
        {"12345678901", -1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatCpfCnpj(c.value, c.kind), c.want) << c.value << " kind " << c.kind;
}

// Widths count characters, so Ação is four long and the pad character may itself take several
// bytes. PadLeft keeps the rightmost characters when the text is too long, and PadRight keeps the
// leftmost. A zero or negative width gives an empty string.
TEST(Pad, CountsCharactersNotBytes) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {PadLeft("42", 5, U'0'), "00042"},
        {PadLeft("123456", 4, U'0'), "3456"},     // keeps the last characters
        {PadLeft("Ação", 6), "  Ação"},
        {PadLeft("Ação", 3), "ção"},
        {PadLeft("abc", 3), "abc"},
        {PadLeft("abc", 0), ""},
        {PadLeft("abc", -2), ""},
        {PadRight("Nome", 6), "Nome  "},
        {PadRight("Classificação", 10), "Classifica"},  // keeps the first characters
        {PadRight("Função", 6, U'·'), "Função"},
        {PadRight("Fu", 4, U'·'), "Fu··"},
        {PadRight("", 2, U'é'), "éé"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// value is a bit index and max the highest bit index. The list holds every number from 0 to
// 2^(max+1)-1 that has that bit set. For value 1 and max 2, the numbers 0 to 7 with bit 1 set are
// 2, 3, 6 and 7. A bit above max, a negative max or a negative value gives ().
TEST(BitmapValueList, ListsTheNumbersWithTheBitSet) {
    struct Case {
        int value, max;
        const char* want;
    } cases[] = {
        {1, 2, "(2, 3, 6, 7)"}, {0, 0, "(1)"},          {0, 2, "(1, 3, 5, 7)"}, {2, 2, "(4, 5, 6, 7)"},
        {3, 2, "()"},           {0, -1, "()"},          {-1, 3, "()"},          {31, 30, "()"},
    };
    for (const auto& c : cases) EXPECT_EQ(BitmapValueList(c.value, c.max), c.want) << c.value << "," << c.max;
    EXPECT_EQ(BitmapValueList(4, 5), "(16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, "
                                     "48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63)");
}

// A '/' is added only when missing, and an empty path becomes '/'.
TEST(WithTrailingDelimiter, AddsOneSlash) {
    EXPECT_EQ(WithTrailingDelimiter("/data/Orvel"), "/data/Orvel/");
    EXPECT_EQ(WithTrailingDelimiter("/data/Orvel/"), "/data/Orvel/");
    EXPECT_EQ(WithTrailingDelimiter(""), "/");
}

// Starting from the last digit, every other digit is doubled and its digits summed. The check
// digit tops the total up to a multiple of 10. For 18: 8 doubled is 16, which sums to 7, plus 1
// makes 8, so the digit is 2. The error names the first non-digit character whole, even when it
// takes several bytes.
TEST(Mod10CheckDigit, LuhnDigitFromTheLastDigit) {
    struct Case {
        const char* digits;
        int want;
    } cases[] = {{"12", 5}, {"2", 6}, {"3", 4}, {"7992739871", 3}, {"0", 0}, {"", 0}, {"5", 9}, {"18", 2}};
    for (const auto& c : cases) EXPECT_EQ(Mod10CheckDigit(c.digits), c.want) << c.digits;
    EXPECT_EQ(ConversionError([] { Mod10CheckDigit("12a4"); }), "'a' is not a valid integer value");
    EXPECT_EQ(ConversionError([] { Mod10CheckDigit("1 "); }), "' ' is not a valid integer value");
    EXPECT_EQ(ConversionError([] { Mod10CheckDigit("1é"); }), "'é' is not a valid integer value");
}

// Matching ignores case, including accented capitals, but not accents themselves. An empty
// substring never matches, even in empty text.
TEST(ContainsText, IgnoresCase) {
    struct Case {
        const char *text, *sub;
        bool want;
    } cases[] = {
        {"(CONTINUA NA FOLHA SEGUINTE)", "continua na folha seguinte", true},
        {"Operações com o Exterior", "OPERAÇÕES COM O EXTERIOR", true},
        {"3331|4421", "4421", true},
        {"3331|4421", "4422", false},
        {"Operacoes", "Operações", false},  // accents are not ignored
        {"abc", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ContainsText(c.text, c.sub), c.want) << c.text << " / " << c.sub;
}
