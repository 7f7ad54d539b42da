/*
 * Checks that Format follows the printf conversions used in the program's messages, including
 * std::string arguments and '%%'. It also checks that a missing argument raises orvel::Error.
 */
#include <gtest/gtest.h>

#include "util/errors.h"
#include "util/format.h"

using orvel::Format;

// '%.2d' pads each number to two digits, which is how names like u040506.log are built.
TEST(Format, ConversionsUsedByMessages) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {Format("A classificação %s já existe!", "1.2"), "A classificação 1.2 já existe!"},
        {Format("Invalid value for level %d: %d! Value for this level must be between 0 and %d.", 7, 100, 99),
         "Invalid value for level 7: 100! Value for this level must be between 0 and 99."},
        {Format("%x-%X", 0x4e4, 0x4e4), "4e4-4E4"},
        {Format("%s - %s", std::string("ABC"), "Empresa"), "ABC - Empresa"},
        {Format("100%% %s", "ok"), "100% ok"},
        {Format("%.2f", 1.5), "1.50"},
        {Format("u%.2d%.2d%.2d.log", 4, 5, 6), "u040506.log"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, TooFewArgumentsIsAnError) { EXPECT_THROW(Format("%s %s", "a"), orvel::Error); }
