/*
 * Tests TLXExtenso, which writes an amount of money out in Portuguese words. ExpectWords uses the
 * default settings: parentheses, final point, upper-case first letter, reais and centavos. The
 * cases cover the bounds, the joining words between thousands groups, cents alone, rounding to
 * whole cents before the amount is split, settings and currency names, and handlers that may
 * change each hundred, ten and unit word as the text is built.
 */
#include <gtest/gtest.h>

#include "reports/extenso.h"
#include "util/errors.h"

using orvel::TLXExtenso;

namespace {

struct AmountCase {
    double amount;
    const char* want;
};

// Each amount written with the defaults.
void ExpectWords(std::initializer_list<AmountCase> cases) {
    // A new object for every amount, so no setting or name from one case reaches the next.
    for (const auto& c : cases) {
        TLXExtenso extenso;
        extenso.SetNumberValue(c.amount);
        EXPECT_EQ(extenso.ValueText(), c.want) << c.amount;
    }
}

}  // namespace

// Zero gives an empty text. Amounts below a cent, negative ones and 4294967296, one past the
// largest 32-bit unsigned value, are out of bounds, while 4294967295 is still written. Groups join
// with " e " when the rest is a round hundred (1100, 1500) and with a comma otherwise (1234,
// 2000001). Round millions and billions take "de reais".
TEST(Extenso, AmountsWithTheDefaults) {
    ExpectWords({
        {1, "(Um real.)"},
        {2, "(Dois reais.)"},
        {0, ""},
        {0.001, "Valor fora dos limites!"},
        {0.009, "Valor fora dos limites!"},
        {-5, "Valor fora dos limites!"},
        {4294967296.0, "Valor fora dos limites!"},
        {100, "(Cem reais.)"},
        {101, "(Cento e um reais.)"},
        {110, "(Cento e dez reais.)"},
        {200, "(Duzentos reais.)"},
        {999, "(Novecentos e noventa e nove reais.)"},
        {1000, "(Um mil reais.)"},
        {1100, "(Um mil e cem reais.)"},
        {1500, "(Um mil e quinhentos reais.)"},
        {1234, "(Um mil, duzentos e trinta e quatro reais.)"},
        {15015, "(Quinze mil, quinze reais.)"},
        {1000000, "(Um milhão de reais.)"},
        {2500000, "(Dois milhões e quinhentos mil reais.)"},
        {2000001, "(Dois milhões, um reais.)"},
        {1000000000, "(Um bilhão de reais.)"},
        {3100000000.0, "(Três bilhões e cem milhões de reais.)"},
        {4294967295.0,
         "(Quatro bilhões, duzentos e noventa e quatro milhões, novecentos e sessenta e sete mil, duzentos e noventa e "
         "cinco reais.)"},
        {10.50, "(Dez reais e cinqüenta centavos.)"},
        {123.45, "(Cento e vinte e três reais e quarenta e cinco centavos.)"},
        {1000000.75, "(Um milhão de reais e setenta e cinco centavos.)"},
    });
}

// 0.125 rounds to 12 cents, halves going to the even cent.
TEST(Extenso, AmountsBelowOneReadAsCentsOnly) {
    ExpectWords({
        {0.50, "(Cinqüenta centavos.)"},
        {0.01, "(Um centavo.)"},
        {0.99, "(Noventa e nove centavos.)"},
        {0.125, "(Doze centavos.)"},  // halves to even
    });
}

// Each of these must come out with exactly one cent and its singular word.
TEST(Extenso, OneCentIsSingularWhateverTheDoubleHolds) {
    // 5.01 - 5 is 0.00999999999999979 in double precision, not 0.01.
    ExpectWords({
        {5.01, "(Cinco reais e um centavo.)"},
        {1.01, "(Um real e um centavo.)"},
        {1234567.01, "(Um milhão, duzentos e trinta e quatro mil, quinhentos e sessenta e sete reais e um centavo.)"},
        {2.02, "(Dois reais e dois centavos.)"},
    });
}

// Rounding happens before reais and cents are separated. 1.999 becomes 200 cents, which is two
// reais. 4294967294.999 becomes 4294967295, still in bounds.
TEST(Extenso, AmountsAreRoundedToWholeCentsFirst) {
    ExpectWords({
        {1.999, "(Dois reais.)"},  // not "um real e cem centavos"
        {1.004, "(Um real.)"},     // not "um real e centavos"
        {0.996, "(Um real.)"},
        {4294967294.999, "(Quatro bilhões, duzentos e noventa e quatro milhões, novecentos e sessenta e sete mil, "
                         "duzentos e noventa e cinco reais.)"},
    });
}

// Each setter recomputes the current text at once, so ValueText can be read right after it without
// setting the amount again.
TEST(Extenso, Settings) {
    TLXExtenso extenso;
    extenso.SetUseParentesis(false);
    extenso.SetUsePoint(false);
    extenso.SetUpperCaseFirstChar(false);
    extenso.SetNumberValue(21);
    EXPECT_EQ(extenso.ValueText(), "vinte e um reais");
    extenso.SetUsePoint(true);
    EXPECT_EQ(extenso.ValueText(), "vinte e um reais.");
    extenso.CurrencyTitle().SetPlural("dólares");
    EXPECT_EQ(extenso.ValueText(), "vinte e um dólares.");
    extenso.CurrencyTitle().SetName(0, "dólar");
    extenso.SetNumberValue(1);
    EXPECT_EQ(extenso.ValueText(), "um dólar.");
    EXPECT_EQ(extenso.CurrencyTitle().Name(1), "dólares");
    // Only indexes 0 (singular) and 1 (plural) exist; any other throws Error.
    EXPECT_THROW(extenso.CurrencyTitle().SetName(2, "x"), orvel::Error);

    // A currency without a plural loses the "de" of round millions.
    extenso.CurrencyTitle().SetPlural("");
    // With an empty plural the currency words vanish as well as "de", leaving "um milhão."
    extenso.SetNumberValue(1000000);
    EXPECT_EQ(extenso.ValueText(), "um milhão.");

    extenso.SetUseParentesis(true);
    extenso.SetUpperCaseFirstChar(true);
    extenso.SetErrorOutOfBounds("Fora!");
    extenso.SetNumberValue(-1);
    EXPECT_EQ(extenso.ValueText(), "Fora!");
    extenso.SetNumberValue(0);
    // Zero still prints nothing, even with a custom out-of-bounds text.
    EXPECT_EQ(extenso.ValueText(), "");

    // Assigning names copies both forms and recomputes the receiver.
    TLXExtenso other;
    other.SetNumberValue(3.01);
    // Assign copies singular and plural into the cent names, so the one cent of 3.01 reads "um
    // dólar".
    other.NameCent().Assign(extenso.CurrencyTitle());
    EXPECT_EQ(other.ValueText(), "(Três reais e um dólar.)");
    // An empty singular drops the cent word, leaving just "um".
    other.NameCent().SetSingular("");
    EXPECT_EQ(other.ValueText(), "(Três reais e um.)");
}

// Handlers receive the group's number and the default word and may replace it. For 121.01 they are
// called for hundred 121, ten 21, then unit 1 once for the reais and once for the cent, and the
// change to "hum" shows in both.
TEST(Extenso, HandlersChangeWordsAndTheTextIsComputedEagerly) {
    TLXExtenso extenso;
    EXPECT_EQ(extenso.ValueText(), "");  // nothing computed before the first change
    std::vector<std::string> calls;
    extenso.SetOnCalculateUnit([&](uint32_t n, std::string& text) {
        calls.push_back("unit " + std::to_string(n) + " " + text);
        if (n == 1) text = "hum";
    });
    extenso.SetOnCalculateTen([&](uint32_t n, std::string& text) { calls.push_back("ten " + std::to_string(n) + " " + text); });
    extenso.SetOnCalculateHundred([&](uint32_t n, std::string& text) {
        calls.push_back("hundred " + std::to_string(n) + " " + text);
    });
    extenso.SetNumberValue(121.01);
    EXPECT_EQ(extenso.ValueText(), "(Cento e vinte e hum reais e hum centavo.)");
    EXPECT_EQ(calls, (std::vector<std::string>{"hundred 121 cento", "ten 21 vinte", "unit 1 um", "unit 1 um"}));

    calls.clear();
    // Setting an equal amount or an unchanged setting runs no handler, as the empty call list
    // proves.
    extenso.SetNumberValue(121.01);  // the same amount: nothing is computed
    extenso.SetUsePoint(true);       // the same setting
    EXPECT_TRUE(calls.empty());
    extenso.SetNumberValue(1);
    EXPECT_EQ(extenso.ValueText(), "(Hum real.)");
    // Clearing the handler recomputes the text straight away.
    extenso.SetOnCalculateUnit(nullptr);  // a new handler applies at once
    EXPECT_EQ(extenso.ValueText(), "(Um real.)");
}
