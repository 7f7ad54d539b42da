#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Money amounts written out in Brazilian Portuguese words, as on cheques and
// receipts: 123.45 gives "(Cento e vinte e três reais e quarenta e cinco
// centavos.)".

namespace orvel {

class TLXExtenso;

// A word in its two forms; changing either recomputes the owner's text.
class TNumberNames {
public:
    TNumberNames(TLXExtenso& owner, std::string singular, std::string plural)
        : owner_(&owner), singular_(std::move(singular)), plural_(std::move(plural)) {}
    TNumberNames(const TNumberNames&) = delete;
    TNumberNames& operator=(const TNumberNames&) = delete;

    const std::string& Singular() const { return singular_; }  // for exactly one
    const std::string& Plural() const { return plural_; }
    void SetSingular(std::string_view text) { SetName(0, text); }
    void SetPlural(std::string_view text) { SetName(1, text); }
    // Index 0 is the singular, 1 the plural; another index raises orvel::Error.
    const std::string& Name(int index) const;
    void SetName(int index, std::string_view text);
    // Both forms, then one recomputation of this object's owner.
    void Assign(const TNumberNames& source);

private:
    TLXExtenso* owner_;
    std::string singular_, plural_;
};

// Lets the owner replace the word chosen for a number: the number being
// written and the word.
using TCalculateNumber = std::function<void(uint32_t value, std::string& text)>;

// The text is recomputed at once whenever the amount or a setting changes
// (an equal value changes nothing); reading ValueText never computes.
//
// Amounts are first rounded to whole cents (halves to even), so the cents
// never read "cem centavos" or an empty number. Below one whole unit only the
// cents are written ("(Cinqüenta centavos.)"), and the cent's singular is used
// whenever the number of cents is one ("(Cinco reais e um centavo.)").
class TLXExtenso {
public:
    TLXExtenso();
    TLXExtenso(const TLXExtenso&) = delete;
    TLXExtenso& operator=(const TLXExtenso&) = delete;

    TNumberNames& CurrencyTitle() { return currencyTitle_; }  // "real" / "reais"
    const TNumberNames& CurrencyTitle() const { return currencyTitle_; }
    TNumberNames& NameCent() { return nameCent_; }  // "centavo" / "centavos"
    const TNumberNames& NameCent() const { return nameCent_; }

    // The text for amounts below 0.01 (0 excepted) or above 4294967295,
    // negative ones included; shown without parentheses or point.
    const std::string& ErrorOutOfBounds() const { return errorOutOfBounds_; }
    void SetErrorOutOfBounds(std::string_view text);
    double NumberValue() const { return numberValue_; }
    void SetNumberValue(double value);
    bool UpperCaseFirstChar() const { return upperCaseFirstChar_; }
    void SetUpperCaseFirstChar(bool value);
    bool UseParentesis() const { return useParentesis_; }
    void SetUseParentesis(bool value);
    bool UsePoint() const { return usePoint_; }
    void SetUsePoint(bool value);

    // The words for 1 to 19, for the tens of 20 to 99, for the hundreds of 100
    // to 999. Setting a handler recomputes the text too.
    void SetOnCalculateUnit(TCalculateNumber handler);
    void SetOnCalculateTen(TCalculateNumber handler);
    void SetOnCalculateHundred(TCalculateNumber handler);

    // The words for the current settings; empty until the first change and
    // for the amount 0.
    const std::string& ValueText() const { return valueText_; }

    void Recalculate();
    std::string NumberToWords(uint32_t n) const;

private:
    TNumberNames currencyTitle_;
    TNumberNames nameCent_;
    std::string errorOutOfBounds_ = "Valor fora dos limites!";
    double numberValue_ = 0;
    bool upperCaseFirstChar_ = true;
    bool useParentesis_ = true;
    bool usePoint_ = true;
    TCalculateNumber onCalculateUnit_, onCalculateTen_, onCalculateHundred_;
    std::string valueText_;
};

}  // namespace orvel
