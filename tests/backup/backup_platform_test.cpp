/*
 * Checks the backup's platform helpers. It packs a local time into 32 bits and reads it back: the
 * high half holds year minus 1980, month and day, and the low half holds hour, minute and the
 * seconds halved. It also orders packed values and turns archive member names into lowered, UTF-8
 * and root-free relative forms.
 */
#include "backup/backup_platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvel::backup {
namespace {

// Sets TZ while the object lives, so packing reads the clock of that zone. On destruction TZ goes
// back to UTC, which the UTC cases rely on.
class LocalTime {
public:
    explicit LocalTime(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalTime() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

std::int32_t Packed(int year, int month, int day, int hour, int minute, int second) {
    // Example: 2044-01-01 gives 64<<9 = 32768 in the date half, and shifting that up sixteen bits
    // lands it on bit 31.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day) << 16 |
                                     static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2));
}

TEST(PackedDateTest, PacksTheLocalTimeWithTwoSecondSteps) {
    struct Case {
        const char* zone;
        std::time_t time;
        std::int32_t packed;
    };
    // The odd second 1706723103 packs like 1706723102 because seconds are stored halved. São Paulo
    // shows the same instant three hours earlier on its clock.
    const Case cases[] = {
        {"UTC", 1706723102, Packed(2024, 1, 31, 17, 45, 2)},
        {"UTC", 1706723103, Packed(2024, 1, 31, 17, 45, 2)},
        {"America/Sao_Paulo", 1706723102, Packed(2024, 1, 31, 14, 45, 2)},
        {"UTC", 315532800, Packed(1980, 1, 1, 0, 0, 0)},
        {"UTC", 0, Packed(1980, 1, 1, 0, 0, 0)},  // before 1980: the first date there is
        {"UTC", 2335219200, Packed(2044, 1, 1, 0, 0, 0)},  // the sign bit
    };
    for (const auto& c : cases) {
        LocalTime zone(c.zone);
        EXPECT_EQ(PackedDateOf(c.time), c.packed) << c.zone << " " << c.time;
        // Times before 1980 clamp to the first packable date, so only later ones read back to
        // themselves, rounded down to an even second.
        if (c.time >= 315532800) {
            EXPECT_EQ(TimeOfPackedDate(c.packed), c.time - c.time % 2);
        }
    }
    EXPECT_LT(Packed(2044, 1, 1, 0, 0, 0), 0);
    // A plain signed comparison would put the negative 2044 value before 2043, so the ordering has
    // to hold across the sign bit.
    EXPECT_TRUE(PackedDateEarlier(Packed(2043, 12, 31, 23, 59, 58), Packed(2044, 1, 1, 0, 0, 0)));
}

TEST(PackedDateTest, InvalidFieldsGiveNoTime) {
    for (std::int32_t packed : {Packed(2024, 0, 1, 0, 0, 0), Packed(2024, 13, 1, 0, 0, 0), Packed(2024, 1, 0, 0, 0, 0),
                                Packed(2024, 1, 1, 24, 0, 0), Packed(2024, 1, 1, 0, 60, 0), Packed(2024, 1, 1, 0, 0, 60)}) {
        // A second of 60 packs as 30 in the halved field, one past the largest valid 29, so it is
        // refused like month 0 or 13, day 0, hour 24 and minute 60.
        EXPECT_FALSE(TimeOfPackedDate(packed).has_value()) << packed;
    }
}

TEST(ArchiveNameTest, NamesAreLoweredAndReadBackAsUtf8) {
    EXPECT_EQ(LowerName("/Dados/001/PlanoContas.DAT"), "/dados/001/planocontas.dat");
    EXPECT_EQ(LowerName("/DADOS/RELATÓRIOS/AÇÃO.TXT"), "/dados/relatórios/ação.txt");
    EXPECT_EQ(LowerName("/X/\xC3\x28.DAT"), "/x/\xC3\x28.dat");  // not UTF-8: ASCII only, bytes kept
    // Bytes that are not valid UTF-8 are converted one by one. A name that is already UTF-8 passes
    // unchanged.
    EXPECT_EQ(NameToUtf8("c:\\relat\xF3rio\x80.dat"), "c:\\relatório€.dat");
    EXPECT_EQ(NameToUtf8("/dados/relatório.dat"), "/dados/relatório.dat");
}

TEST(ArchiveNameTest, RelativeNameDropsTheRootAndRefusesDotParts) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"c:\\pasta\\dados\\001\\planocontas.dat", "pasta/dados/001/planocontas.dat"},
        {"/srv/orvel/x.dat", "srv/orvel/x.dat"},
        {"C:/a//b.dat", "a/b.dat"},
        {"\\\\servidor\\pasta\\x.dat", "servidor/pasta/x.dat"},
        {"x.dat", "x.dat"},
        {"a/../x.dat", std::nullopt},
        {"a/./x.dat", std::nullopt},
        {"a/b/", std::nullopt},
        {"c:", std::nullopt},
        {"", std::nullopt},
        {"1:x", "1:x"},
    };
    // Drive, leading and doubled separators are dropped and backslashes become slashes. A "." or
    // ".." part, an empty last part, a bare drive or an empty name gives nothing, while "1:x"
    // stays because only a letter forms a drive.
    for (const auto& [name, expected] : cases) EXPECT_EQ(RelativeNameBelowRoot(name), expected) << name;
    EXPECT_EQ(FinalNamePart("c:\\pasta/dados\\planocontas.dat"), "planocontas.dat");
}

}  // namespace
}  // namespace orvel::backup
