/*
 * Checks how a four-part version becomes display text, and that the program's own text and
 * FileVersion value come from the build info, while a plain text file gives no version lines,
 * false and empty text.
 */
#include <gtest/gtest.h>

#include "util/buildinfo.h"
#include "util/version.h"

TEST(VersionText, DropsTrailingZeroPartsDownToFourCharacters) {
    struct Case {
        const char* version;
        const char* flags;
        const char* want;
    } cases[] = {
        {"4.3.4.0", "", "4.3.4"},       {"2.0.0.0", "", "2.0"},
        {"4.3.10.0", "", "4.3.10"},     {"1.0.0.0", "", "1.0"},
        {"10.0.0.0", "", "10.0"},       {"4.3.4.0", "*Pre-Release Build*", "4.3.4 *Pre-Release Build*"},
    };
    for (const auto& c : cases) EXPECT_EQ(orvel::VersionTextOf(c.version, c.flags), c.want) << c.version;
}

TEST(VersionText, ProgramTextComesFromTheBuildVersion) {
    std::string expected = orvel::VersionTextOf(orvel::buildinfo::kFileVersion, "");
    EXPECT_EQ(orvel::GetVersionText(""), expected);
    EXPECT_EQ(orvel::GetVersionValue("", "FileVersion"), orvel::buildinfo::kFileVersion);
    std::vector<std::string> lines;
    EXPECT_FALSE(orvel::GetVersionInfo("/etc/hostname", lines));
    EXPECT_EQ(orvel::GetVersionText("/etc/hostname"), "");
}
