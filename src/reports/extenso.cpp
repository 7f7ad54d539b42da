/*
 * Writes a money amount in Portuguese words. Each setter stores its value and calls Recalculate,
 * which rounds the amount to cents, splits it into whole and cents, and joins NumberToWords for
 * each part with the singular or plural held by the two TNumberNames. Those name objects call
 * their owner's Recalculate whenever they change. NumberToWords recurses by magnitude and passes
 * unit, ten and hundred words through the optional handlers before joining them.
 */
#include "reports/extenso.h"

#include <cmath>

#include "util/errors.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel {

namespace {

// Indexed by n from 1 to 19; index 0 is never read because NumberToWords returns early for 0.
constexpr const char* kUnits[] = {"",      "um",       "dois",      "três",     "quatro",
                                  "cinco", "seis",     "sete",      "oito",     "nove",
                                  "dez",   "onze",     "doze",      "treze",    "quatorze",
                                  "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Indexed by n / 10 for 20 to 99; the first two entries are never read.
constexpr const char* kTens[] = {"", "", "vinte", "trinta", "quarenta", "cinqüenta", "sessenta", "setenta", "oitenta",
                                 "noventa"};
// "cem" is only for exactly 100; NumberToWords uses "cento" for 101 to 199.
constexpr const char* kHundreds[] = {"",           "cem",       "duzentos",   "trezentos",  "quatrocentos",
                                     "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// The word chosen for n, passed through the owner's handler when there is one.
std::string Word(const char* word, uint32_t n, const TCalculateNumber& handler) {
    // The handler gets the whole number, not just the digit: for 45 the tens handler receives 45
    // with "quarenta".
    std::string text = word;
    if (handler) handler(n, text);
    return text;
}

}  // namespace

// --- TNumberNames ----------------------------------------------------------

const std::string& TNumberNames::Name(int index) const {
    if (index == 0) return singular_;
    if (index == 1) return plural_;
    throw Error(Format("List index out of bounds (%d)", index));
}

void TNumberNames::SetName(int index, std::string_view text) {
    // Called only for its check: an index other than 0 or 1 throws before any text is changed.
    Name(index);  // checks the index
    (index == 0 ? singular_ : plural_) = text;
    // Recomputes even when the text is unchanged, unlike the owner's own setters.
    owner_->Recalculate();
}

void TNumberNames::Assign(const TNumberNames& source) {
    if (&source == this) return;
    singular_ = source.singular_;
    plural_ = source.plural_;
    owner_->Recalculate();
}

// --- TLXExtenso ------------------------------------------------------------

TLXExtenso::TLXExtenso() : currencyTitle_(*this, "real", "reais"), nameCent_(*this, "centavo", "centavos") {}

namespace {
// Reports whether the value changed, so setters recompute only on a real change; a NaN never
// compares equal, so setting NaN always recomputes.
template <class T, class V>
bool Change(T& field, const V& value) {
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

void TLXExtenso::SetErrorOutOfBounds(std::string_view text) {
    if (Change(errorOutOfBounds_, text)) Recalculate();
}
void TLXExtenso::SetNumberValue(double value) {
    if (Change(numberValue_, value)) Recalculate();
}
void TLXExtenso::SetUpperCaseFirstChar(bool value) {
    if (Change(upperCaseFirstChar_, value)) Recalculate();
}
void TLXExtenso::SetUseParentesis(bool value) {
    if (Change(useParentesis_, value)) Recalculate();
}
void TLXExtenso::SetUsePoint(bool value) {
    if (Change(usePoint_, value)) Recalculate();
}
// Handlers can't be compared, so every set recomputes.
void TLXExtenso::SetOnCalculateUnit(TCalculateNumber handler) {
    onCalculateUnit_ = std::move(handler);
    Recalculate();
}
void TLXExtenso::SetOnCalculateTen(TCalculateNumber handler) {
    onCalculateTen_ = std::move(handler);
    Recalculate();
}
void TLXExtenso::SetOnCalculateHundred(TCalculateNumber handler) {
    onCalculateHundred_ = std::move(handler);
    Recalculate();
}

// Empty for 0, so no part is ever written as "zero"; callers append a part only when it is
// nonzero.
std::string TLXExtenso::NumberToWords(uint32_t n) const {
    if (n == 0) return {};
    if (n < 20) return Word(kUnits[n], n, onCalculateUnit_);
    if (n < 100) {
        std::string text = Word(kTens[n / 10], n, onCalculateTen_);
        if (n % 10 > 0) text += " e " + NumberToWords(n % 10);
        return text;
    }
    if (n < 1000) {
        // For example, 100 gives "cem", 150 gives "cento e cinqüenta", and 200 gives "duzentos".
        const char* word = (n < 200 && n % 100 != 0) ? "cento" : kHundreds[n / 100];
        std::string text = Word(word, n, onCalculateHundred_);
        if (n % 100 > 0) text += " e " + NumberToWords(n % 100);
        return text;
    }
    if (n < 1000000) {
        std::string text = NumberToWords(n / 1000) + " mil";
        // The separator depends on n itself: 2300 gives "dois mil e trezentos", while 2345 gives
        // "dois mil, trezentos e quarenta e cinco".
        if (uint32_t rest = n % 1000; rest > 0) text += (n % 100 == 0 ? " e " : ", ") + NumberToWords(rest);
        return text;
    }
    // Millions and billions: "de" before the currency when nothing follows
    // ("um milhão de reais").
    const bool millions = n < 1000000000;
    const uint32_t unit = millions ? 1000000 : 1000000000;
    const uint32_t count = n / unit, rest = n % unit;
    std::string text = NumberToWords(count) + " " +
                       (millions ? (count == 1 ? "milhão" : "milhões") : (count == 1 ? "bilhão" : "bilhões"));
    if (rest == 0) {
        // For example, 2000000 gives "dois milhões de", and Recalculate then appends " reais".
        // With an empty plural no "de" is added.
        if (!currencyTitle_.Plural().empty()) text += " de";
    } else {
        // For example, 1500000 gives "um milhão e quinhentos mil", while 1234567 takes ", ".
        bool round = millions ? n % 100000 == 0 : rest % 100000000 == 0;
        text += (round ? " e " : ", ") + NumberToWords(rest);
    }
    return text;
}

void TLXExtenso::Recalculate() {
    const double value = numberValue_;
    if (value == 0) {
        valueText_.clear();
        return;
    }
    // Zero was handled above; negatives and NaN fail the first test.
    if (!(value >= 0.01) || value > 4294967295.0) {  // NaN is out of bounds too
        valueText_ = errorOutOfBounds_;
        return;
    }
    // Under the default rounding mode nearbyint rounds halves to even: 0.125 gives 12.5, which
    // becomes 12 cents. The upper bound keeps whole within uint32_t.
    const int64_t totalCents = static_cast<int64_t>(std::nearbyint(value * 100.0));  // halves to even
    const auto whole = static_cast<uint32_t>(totalCents / 100);
    const auto cents = static_cast<uint32_t>(totalCents % 100);

    std::string text;
    // The singular is used only when whole is exactly 1.
    if (whole > 0) text = NumberToWords(whole) + " " + (whole == 1 ? currencyTitle_.Singular() : currencyTitle_.Plural());
    if (cents > 0) {
        // Below one whole unit text is still empty, so the cents get no leading " e ".
        if (!text.empty()) text += " e ";
        text += NumberToWords(cents) + " " + (cents == 1 ? nameCent_.Singular() : nameCent_.Plural());
    }

    // Collapses runs of spaces left where a name or handler word is empty; TrimRight then drops a
    // trailing space such as the one after "cinco" when the plural is empty.
    for (size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
    text.resize(TrimRight(text).size());
    if (!text.empty()) {
        if (upperCaseFirstChar_) {
            size_t end = 0;
            // Decodes the first UTF-8 code point so an accented first letter is upper-cased whole;
            // end is its length in bytes.
            char32_t first = NextCodePoint(text, end);
            std::string upper;
            AppendUtf8(upper, UpperCaseOf(first));
            text.replace(0, end, upper);
        }
        if (usePoint_) text += '.';
    }
    // Unlike the point, the parentheses are added even when the text is empty.
    if (useParentesis_) text = "(" + text + ")";
    valueText_ = std::move(text);
}

}  // namespace orvel
