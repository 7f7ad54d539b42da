#include <gtest/gtest.h>

#include "util/errors.h"
#include "util/text.h"

using namespace orvel;

namespace {

// The message of the conversion error a call raises, or "no error".
template <class F>
std::string ConversionError(F call) {
    try {
        call();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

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

TEST(StrToInt, RejectsEverythingElseWithThePlatformMessage) {
    const char* bad[] = {"", " ", "12 ", "1 2", "12a", "a", "-", "+", "$", "0x", "1.5", "2147483648",
                         "-2147483649", "$100000000", "--1", "１"};
    for (const char* text : bad) {
        EXPECT_EQ(ConversionError([&] { StrToInt(text); }), std::string("'") + text + "' is not a valid integer value")
            << text;
        EXPECT_EQ(StrToIntDef(text, -7), -7) << text;
    }
}

TEST(DigitsToInt, TakesDecimalDigitsOnly) {
    EXPECT_EQ(DigitsToInt("0012"), 12);
    EXPECT_EQ(DigitsToInt("999999999"), 999999999);
    for (const char* text : {"", " 1", "1 ", "+1", "-1", "$1", "0x1", "1a"})
        EXPECT_EQ(ConversionError([&] { DigitsToInt(text); }), std::string("'") + text + "' is not a valid integer value")
            << text;
}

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

TEST(Windows1252, ConvertsBothWays) {
    EXPECT_EQ(Utf8ToWin1252("Ação € “x”"), "A\xE7\xE3o \x80 \x93x\x94");
    EXPECT_EQ(Win1252ToUtf8("A\xE7\xE3o \x80 \x93x\x94"), "Ação € “x”");
    // What 1252 lacks becomes '?', one per character; malformed bytes too.
    EXPECT_EQ(Utf8ToWin1252("ł中😀\xFFz"), "????z");
    // The undefined bytes survive a round trip.
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8("\x81\x8D\x8F\x90\x9D")), "\x81\x8D\x8F\x90\x9D");
    std::string big(100000, '\xE9');
    EXPECT_EQ(CharacterCount(Win1252ToUtf8(big)), big.size());
}

TEST(Utf8, ValidatesStrictly) {
    EXPECT_TRUE(IsValidUtf8("Ação 😀"));
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xE9z"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}
