/*
 * Tests the classification helpers that work from an edit mask text and a digit string: digit
 * counts per level, the level and the parent of a classification, and the masked form. Besides
 * fixed answers for the twelve-level edit mask, the helpers are compared with a
 * TLXAccountStructure built from the matching empty mask, so the two ways of reading a
 * classification must agree.
 */
#include <gtest/gtest.h>

#include "accounts/account_structure.h"
#include "accounts/classification.h"

using namespace orvel;

namespace {
const char* kEditMask = "9.9.9.9.9.9.99.9.9.9.99.9999;0";
const int kMaxLevel = 12;
}  // namespace

TEST(Classification, LevelDigitCount) {
    // The number of digits up to and including each level: level 7 is two digits wide, so 6 is
    // followed by 8, and levels 0 and 13, outside 1 to 12, give all 17 digits.
    const int want[] = {17, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 17, 17};
    for (int level = 0; level <= 13; ++level) EXPECT_EQ(LevelDigitCount(kEditMask, level), want[level]) << level;
    EXPECT_EQ(LevelDigitCount("", 1), 0);
    EXPECT_EQ(LevelDigitCount("99.999", 2), 5);  // without the ";0" part too
}

TEST(Classification, LevelAndParent) {
    struct Case {
        const char* digits;
        int level;
        const char* parent;
    } cases[] = {
        {"", 1, ""},
        {"3", 1, ""},
        {"31", 2, "3"},
        {"311111", 6, "31111"},
        {"3111111", 7, "311111"},  // a partly filled level counts as that level
        {"31111101", 7, "311111"},
        {"311111012", 8, "31111101"},
        {"31111101234567890", 12, "3111110123456"},
        {"311111012345678901", 13, "31111101234567890"},  // longer than the mask
    };
    // A text belongs to the level its digits reach into, even partly; its parent is the text cut
    // at the end of the level before that one.
    for (const auto& c : cases) {
        EXPECT_EQ(ClassificationLevel(kEditMask, kMaxLevel, c.digits), c.level) << c.digits;
        EXPECT_EQ(ParentClassification(kEditMask, kMaxLevel, c.digits), c.parent) << c.digits;
    }
    // With no mask and no levels, "123" still counts as level 1.
    EXPECT_EQ(ClassificationLevel("", 0, "123"), 1);
}

TEST(Classification, AgreesWithTheMaskStructure) {
    // For whole levels, the helpers and the structure give the same level and parent.
    TLXAccountStructure s("0.0.0.0.0.9.00.0.0.0.00.0000");
    const std::string editMask = s.Structure().EditMaskText();
    ASSERT_EQ(editMask, kEditMask);
    for (const char* digits : {"3", "31", "31111101", "3111110123", "31111101234567890"}) {
        s.SetValue(digits);
        // Only whole levels are tried, because the structure pads a partly filled level as a
        // number ("1234567" reads as "12345607") while the helpers keep the digits as given.
        EXPECT_EQ(ClassificationLevel(editMask, s.Structure().Count(), digits), s.LevelCount()) << digits;
        EXPECT_EQ(ParentClassification(editMask, s.Structure().Count(), digits), s.ValueUpToLevel(s.LevelCount() - 1))
            << digits;
        EXPECT_EQ(FormatClassification(editMask, digits), s.MaskedValue()) << digits;
    }
}

TEST(Classification, FormatCutsBeforeTheFirstEmptyLevel) {
    struct Case {
        const char *digits, *want;
    } cases[] = {
        {"3111", "3.1.1.1"},
        {"31111101234567890", "3.1.1.1.1.1.01.2.3.4.56.7890"},
        {"3111111", "3.1.1.1.1.1.1 "},  // a partly filled level keeps its blank
        {"311111012345678", "3.1.1.1.1.1.01.2.3.4.56.78  "},
        {"", " "},
    };
    // The digits are laid into the mask and the text is cut before the first level with no digit.
    // A partly filled level is padded with blanks, and an empty text gives the single blank of
    // level 1.
    for (const auto& c : cases) EXPECT_EQ(FormatClassification(kEditMask, c.digits), c.want) << c.digits;
}
