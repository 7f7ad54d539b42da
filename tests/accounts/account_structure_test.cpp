/*
 * Unit tests for TLXAccountStructure. They cover building levels from an empty mask, parsing plain
 * classification text into levels, the errors for bad pieces, values and sizes, null propagation
 * between levels, loading, and assignment. A derived collection that parses its stored text again
 * for every question is tested as well. Tests reach each level through Structure().Levels(i),
 * numbered from 1, and compare whole structures through the Sizes and EmptyValues vectors.
 */
#include <gtest/gtest.h>

#include "accounts/account_structure.h"
#include "util/errors.h"

using orvel::TLXAccountStructure;

namespace {

// Twelve digit runs, so twelve levels; the '9' of the sixth run gives that level an empty value of
// 9, and every other run gives 0.
const char* kDefaultMask = "0.0.0.0.0.9.00.0.0.0.00.0000";

// The message of the error a call raises, or "no error".
template <class F>
std::string ErrorOf(F call) {
    // Only orvel::Error and its subclasses are caught, so any other exception still fails the
    // test.
    try {
        call();
    } catch (const orvel::Error& e) {
        return e.what();
    }
    return "no error";
}

std::vector<int> Sizes(const TLXAccountStructure& s) {
    std::vector<int> out;
    // Levels are numbered 1 to Count(), so the bound is inclusive.
    for (int i = 1; i <= s.Structure().Count(); ++i) out.push_back(s.Structure().Levels(i).Size());
    return out;
}

std::vector<int> EmptyValues(const TLXAccountStructure& s) {
    std::vector<int> out;
    for (int i = 1; i <= s.Structure().Count(); ++i) out.push_back(s.Structure().Levels(i).EmptyValue());
    return out;
}

}  // namespace

TEST(AccountStructure, DefaultMask) {
    TLXAccountStructure s(kDefaultMask);
    EXPECT_EQ(Sizes(s), (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 4}));
    EXPECT_EQ(EmptyValues(s), (std::vector<int>{0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.EmptyMask(), kDefaultMask);
    EXPECT_EQ(s.Structure().EditMaskText(), "9.9.9.9.9.9.99.9.9.9.99.9999;0");
    // A fresh structure has no value, so no level is counted.
    EXPECT_EQ(s.LevelCount(), 0);
    EXPECT_EQ(s.Value(), "");
    // The four-character last run gives a maximum of 9999.
    EXPECT_EQ(s.Structure().Levels(12).MaxValue(), 9999);
}

TEST(AccountStructure, LevelsFromAnyMask) {
    // Each run of digits in the mask becomes one level, sized by the run's length, with the run
    // read as a number for its empty value. Any other character only separates runs, so
    // "..x0..05ab9" gives the runs 0, 05 and 9, and a trailing separator adds nothing.
    struct Case {
        const char* mask;
        std::vector<int> sizes, emptyValues;
        const char *emptyMask, *editMask;
    } cases[] = {
        {"0-00/000", {1, 2, 3}, {0, 0, 0}, "0.00.000", "9.99.999;0"},
        {"0.00", {1, 2}, {0, 0}, "0.00", "9.99;0"},
        {"0.00.", {1, 2}, {0, 0}, "0.00", "9.99;0"},
        {"..x0..05ab9", {1, 2, 1}, {0, 5, 9}, "0.05.9", "9.99.9;0"},
        {"123456789", {9}, {123456789}, "123456789", "999999999;0"},
        {"", {}, {}, "", ""},
        {"abc", {}, {}, "", ""},
    };
    for (const auto& c : cases) {
        TLXAccountStructure s(c.mask);
        EXPECT_EQ(Sizes(s), c.sizes) << c.mask;
        EXPECT_EQ(EmptyValues(s), c.emptyValues) << c.mask;
        EXPECT_EQ(s.EmptyMask(), c.emptyMask) << c.mask;
        // The edit mask writes each level as nines of its size joined by '.', with ";0" at the
        // end; a mask without levels gives an empty edit mask.
        EXPECT_EQ(s.Structure().EditMaskText(), c.editMask) << c.mask;
    }
}

TEST(AccountStructure, ParsesPlainValues) {
    struct Case {
        const char* value;
        int levels;
        const char *plain, *masked, *upTo6;
    } cases[] = {
        {"12345601", 7, "12345601", "1.2.3.4.5.6.01", "123456"},
        {"1234567", 7, "12345607", "1.2.3.4.5.6.07", "123456"},  // a short last piece is a number
        {"1", 1, "1", "1", "1"},
        {"", 0, "", "", ""},
        {"12345601234567890", 12, "12345601234567890", "1.2.3.4.5.6.01.2.3.4.56.7890", "123456"},
        {"1234560123456789012", 12, "12345601234567890", "1.2.3.4.5.6.01.2.3.4.56.7890", "123456"},  // extra ignored
        {"00000", 5, "00000", "0.0.0.0.0", "00000"},
    };
    // One structure serves every case, so each SetValue must replace all the levels left by the
    // case before it.
    TLXAccountStructure s(kDefaultMask);
    for (const auto& c : cases) {
        s.SetValue(c.value);
        EXPECT_EQ(s.LevelCount(), c.levels) << c.value;
        EXPECT_EQ(s.Value(), c.plain) << c.value;
        EXPECT_EQ(s.MaskedValue(), c.masked) << c.value;
        EXPECT_EQ(s.ValueUpToLevel(6), c.upTo6) << c.value;
        // A level beyond the count gives the whole value.
        EXPECT_EQ(s.ValueUpToLevel(20), c.plain) << c.value;
        EXPECT_EQ(s.ValueUpToLevel(0), "") << c.value;
        EXPECT_EQ(s.ValueUpToLevel(-1), "") << c.value;
        // Levels 1 and 2 are one digit each, so the masked text up to level 2 is at most "d.d".
        // For an empty value, levels*2-1 is -1, which substr takes as a huge length, so the whole
        // empty text is expected.
        EXPECT_EQ(s.Structure().MaskedValueUpToLevel(2), std::string(c.masked).substr(0, std::min(3, c.levels * 2 - 1)))
            << c.value;
    }
}

TEST(AccountStructure, PiecesThatAreNotDigitsFail) {
    struct Case {
        const char* value;
        const char* message;
        int levelsKept;
    } cases[] = {
        {"12a", "'a' is not a valid integer value", 2},
        {"1 ", "' ' is not a valid integer value", 1},       // a partly typed classification
        {"123456 1", "' 1' is not a valid integer value", 6},  // leading blank: refused too
        {"1234561 ", "'1 ' is not a valid integer value", 6},
        {"123456-1", "'-1' is not a valid integer value", 6},  // no sign
        {"123456+1", "'+1' is not a valid integer value", 6},
        {"123456$1", "'$1' is not a valid integer value", 6},  // no hexadecimal
        {"1.2", "'.' is not a valid integer value", 1},
        {"12é", "'é' is not a valid integer value", 2},        // whole characters in the message
    };
    TLXAccountStructure s(kDefaultMask);
    for (const auto& c : cases) {
        // Filling two levels first shows that a failed parse keeps only the levels read before the
        // bad piece: "12a" keeps 2 and "1.2" keeps 1.
        s.SetValue("99");
        // The message quotes the piece as the level's size cuts it from the text, so a two-digit
        // level 7 gives "' 1'" and "'-1'".
        EXPECT_EQ(ErrorOf([&] { s.SetValue(c.value); }), c.message) << c.value;
        EXPECT_EQ(s.LevelCount(), c.levelsKept) << c.value;
        // The level after the last kept one is null, so nothing of the failed piece stays behind.
        EXPECT_TRUE(s.Structure().Levels(c.levelsKept + 1).IsNull()) << c.value;
    }
}

TEST(AccountStructure, RangeAndSizeFailuresLeaveTheLevelUnchanged) {
    TLXAccountStructure s(kDefaultMask);
    s.SetValue("12345612");
    auto& level7 = s.Structure().Levels(7);
    EXPECT_EQ(ErrorOf([&] { level7.SetValue(100); }),
              "Invalid value for level 7: 100! Value for this level must be between 0 and 99.");
    EXPECT_EQ(ErrorOf([&] { s.Structure().Levels(1).SetValue(-1); }),
              "Invalid value for level 1: -1! Value for this level must be between 0 and 9.");
    // Size 1 allows at most 9, below the stored 12, so the size is refused and both size and value
    // stay as they were.
    EXPECT_EQ(ErrorOf([&] { level7.SetSize(1); }),
              "Invalid size for value of level 7: 1! Value is greather than the maximum value for this size.");
    EXPECT_EQ(level7.Size(), 2);
    EXPECT_EQ(s.Value(), "12345612");
    // The size is checked through the text of that many nines. Ten nines exceed 32 bits, and size
    // 0 gives an empty text, so both fail with the conversion message.
    EXPECT_EQ(ErrorOf([&] { level7.SetSize(10); }), "'9999999999' is not a valid integer value");
    EXPECT_EQ(ErrorOf([&] { level7.SetSize(0); }), "'' is not a valid integer value");
    EXPECT_EQ(level7.Size(), 2);
    // Levels accepts only 1 to Count().
    EXPECT_EQ(ErrorOf([&] { s.Structure().Levels(13); }), "List index out of bounds (13)");
    EXPECT_EQ(ErrorOf([&] { s.Structure().Levels(0); }), "List index out of bounds (0)");
    // The conversion failures are the platform's conversion errors.
    EXPECT_THROW(s.SetValue("x"), orvel::EConvertError);
}

TEST(AccountStructure, MaskRunTooWideForAnInteger) {
    TLXAccountStructure s;
    // The fourth run is never reached, so it adds no level.
    EXPECT_EQ(ErrorOf([&] { s.SetEmptyMask("0.00.0000000000.0"); }), "'9999999999' is not a valid integer value");
    // The levels built so far, then the failing one with the creation defaults.
    EXPECT_EQ(Sizes(s), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(s.EmptyMask(), "0.00.0");
}

TEST(AccountStructure, NullPropagation) {
    TLXAccountStructure s(kDefaultMask);
    s.SetValue("123");
    s.Structure().Levels(5).SetValue(7);  // fills level 4 with its empty value
    EXPECT_EQ(s.Value(), "12307");

    s.SetValue("12345601");
    // Clearing a level makes every deeper level null too, and each null level reads as its empty
    // value.
    s.Structure().Levels(3).Clear();
    EXPECT_EQ(s.LevelCount(), 2);
    EXPECT_EQ(s.Value(), "12");
    for (int i = 3; i <= 12; ++i) {
        EXPECT_TRUE(s.Structure().Levels(i).IsNull()) << i;
        EXPECT_EQ(s.Structure().Levels(i).Value(), s.Structure().Levels(i).EmptyValue()) << i;
    }
    // Level 6 takes its empty value of 9 from the mask.
    EXPECT_EQ(s.Structure().Levels(6).Value(), 9);

    // Making a deep level non-null shows the shallower empty values.
    s.SetValue("");
    s.Structure().Levels(7).SetIsNull(false);
    EXPECT_EQ(s.MaskedValue(), "0.0.0.0.0.9.00");

    // A new empty value shows only on a null level.
    s.SetValue("1");
    // Level 1 holds 1, so its new empty value does not show; level 2 is null, so it now reads 3.
    s.Structure().Levels(1).SetEmptyValue(5);
    s.Structure().Levels(2).SetEmptyValue(3);
    EXPECT_EQ(s.Structure().Levels(1).Value(), 1);
    EXPECT_EQ(s.Structure().Levels(2).Value(), 3);
    // An empty text makes level 1 null, and with it every deeper level, so no level is counted.
    s.Structure().Levels(1).SetText("");
    EXPECT_EQ(s.Structure().Levels(1).Value(), 5);
    EXPECT_EQ(s.LevelCount(), 0);
}

TEST(AccountStructure, LoadingKeepsStoredNullFlags) {
    TLXAccountStructure s("0.00.0");
    {
        // While the scope lives, values are stored without clearing the null flag and texts are
        // ignored; leaving the scope ends loading, as IsLoading then shows.
        TLXAccountStructure::LoadingScope loading(s);
        auto& items = s.Structure();
        items.Levels(1).SetValue(4);   // stored, still null
        items.Levels(2).SetText("55");  // ignored
        EXPECT_TRUE(items.Levels(1).IsNull());
        EXPECT_EQ(items.Levels(1).Value(), 4);
        EXPECT_EQ(items.Levels(2).Value(), 0);
        items.Levels(1).SetIsNull(false);  // the stored flag
        s.SetValue("9");                  // a text while loading changes nothing but the flags
    }
    EXPECT_FALSE(s.IsLoading());
    EXPECT_EQ(s.LevelCount(), 0);
    // Outside loading, setting a value makes the level non-null, so it shows in Value().
    s.Structure().Levels(1).SetValue(4);
    EXPECT_EQ(s.Value(), "4");
}

TEST(AccountStructure, AssigningTheStructureCopiesWidthsAndValues) {
    TLXAccountStructure source("5.00.9");
    source.SetValue("312");
    TLXAccountStructure target(kDefaultMask);
    // Widths come from the source, so the target's twelve levels become the source's three.
    target.SetStructure(source.Structure());
    EXPECT_EQ(Sizes(target), (std::vector<int>{1, 2, 1}));
    // Each assigned level takes the source's value and becomes non-null; the
    // empty values are not copied.
    EXPECT_EQ(target.MaskedValue(), "3.12.9");
    EXPECT_EQ(target.EmptyMask(), "0.00.0");
    // Assigning a structure onto itself is expected to leave both widths and values as they are.
    target.SetStructure(target.Structure());  // onto itself: unchanged
    EXPECT_EQ(target.MaskedValue(), "3.12.9");
}

// A collection that keeps its value elsewhere (as a table field does) and
// parses it again for every question.
namespace {

class StoredText;

// The level type of the derived collection; it never reports loading, so values set on it take
// effect at once.
class StoredTextItem : public orvel::TCustomLXAccountStructureItem {
public:
    using TCustomLXAccountStructureItem::TCustomLXAccountStructureItem;
    bool IsLoading() const override { return false; }
};

// Keeps the classification text in stored and parses it again before LevelCount,
// MaskedValueUpToLevel and ValueUpToLevel; parses counts the calls to ParseValue.
class StoredTextItems : public orvel::TCustomLXAccountStructureItems {
public:
    std::string stored;
    int parses = 0;

    int LevelCount() override {
        Reparse();
        return TCustomLXAccountStructureItems::LevelCount();
    }
    std::string MaskedValueUpToLevel(int n) override {
        Reparse();
        return TCustomLXAccountStructureItems::MaskedValueUpToLevel(n);
    }
    std::string ValueUpToLevel(int n) override {
        Reparse();
        return TCustomLXAccountStructureItems::ValueUpToLevel(n);
    }
    void ParseValue(std::string_view text) override {
        ++parses;
        TCustomLXAccountStructureItems::ParseValue(text);
    }

protected:
    // Every level that SetEmptyMask builds comes from here, so each one is a StoredTextItem, as
    // the dynamic_cast below checks.
    std::unique_ptr<orvel::TCustomLXAccountStructureItem> CreateLevel() override {
        return std::make_unique<StoredTextItem>(*this);
    }

private:
    void Reparse() { ParseValue(stored); }
};

}  // namespace

TEST(AccountStructure, DerivedCollectionsAnswerFromTheirOwnValue) {
    StoredTextItems items;
    items.SetEmptyMask(kDefaultMask);
    EXPECT_NE(dynamic_cast<StoredTextItem*>(&items.Levels(1)), nullptr);
    items.stored = "12345601";
    EXPECT_EQ(items.LevelCount(), 7);
    items.parses = 0;
    EXPECT_EQ(items.MaskedValue(), "1.2.3.4.5.6.01");
    EXPECT_EQ(items.parses, 1);  // one parse per question
    items.stored = "1";
    // Changing stored is enough, because the next question parses it again.
    EXPECT_EQ(items.Value(), "1");
    // The parse error comes out of LevelCount, because LevelCount parses stored again before it
    // answers.
    EXPECT_EQ(ErrorOf([&] { items.stored = "1x"; items.LevelCount(); }), "'x' is not a valid integer value");
}
