// Damaged and crafted archives: the reader must report them, keep what it
// finished, and never write outside the destination folder.
#include <gtest/gtest.h>

#include <climits>

#include "archive_bytes.h"
#include "backup/backup_file.h"
#include "backup_test_support.h"
#include "common/temp_folder.h"
#include "util/errors.h"

namespace orvel::testing {
namespace {

namespace fs = std::filesystem;

// Exception texts compared character for character with Outcome::exception: kDamaged is expected
// for every structural damage, and kInvalidType only for the case with a wrong segment marker.
const std::string kDamaged = "Erro ao ler o pacote";
const std::string kInvalidType = "Tipo de arquivo inválido";

// Collects the three ways the reader reports a result. These are the text of a thrown Error, the
// code it keeps afterwards, and the value ExtractArchive returns.
struct Outcome {
    std::string exception;  // the reader's exception text, or empty
    int errorCode = 0;
    // Stays false when ExtractArchive throws, because the assignment in Restore is then skipped.
    bool result = false;
};

class HostileArchiveTest : public ::testing::Test {
protected:
    // Creates both intermediate folders "um/dois" as well, so every path FilesWritten reports for
    // a restored member begins with "um/dois/destino/".
    void SetUp() override {
        fs::create_directories(destination);
        // A file of the destination that the damaged member must leave alone.
        WriteTextFile(destination / "b.dat", "original");
    }

    // Each call saves the archive afresh and uses a new TBackupFile, so no error code or setting
    // carries over from one case to the next. OnError gets a handler that does nothing, so the
    // outcome is read only from the return value, the exception and ErrorCode().
    Outcome Restore(const ArchiveBuilder& archive, bool fullPath) {
        archive.Save(archivePath);
        TBackupFile backup;
        backup.SetRestoreFullPath(fullPath);
        backup.OnError = [](TBackupFile&, int, const std::string&) {};
        Outcome outcome;
        try {
            outcome.result = backup.ExtractArchive(archivePath.string(), destination.string());
        } catch (const Error& e) {
            outcome.exception = e.what();
        }
        // Read after the catch, so a case that throws still records a code; every throwing case
        // below expects 0 here.
        outcome.errorCode = backup.ErrorCode();
        return outcome;
    }
    // Every file under the temporary folder other than the archive, relative to it.
    std::vector<std::string> FilesWritten() {
        auto files = FilesBelow(temp.path());
        // The archive sits directly in the temporary folder, so its relative name is exactly the
        // file name of archivePath.
        std::erase(files, "arquivo.bck");
        return files;
    }

    TempFolder temp;
    // Two levels deep, so a name that climbs out is still caught inside the temporary folder. For
    // example, "../../fora.dat" would land at "um/fora.dat" and show up in FilesWritten.
    fs::path destination = temp / "um/dois/destino";
    fs::path archivePath = temp / "arquivo.bck";
};

// A good first member, then the case's bytes.
ArchiveBuilder StartWithGoodMember() {
    // Header plus member "a.dat" holding "primeiro", with no end marker: each caller appends its
    // own bytes and decides whether the archive ends properly.
    ArchiveBuilder archive;
    archive.Header().File("a.dat", "primeiro");
    return archive;
}

TEST_F(HostileArchiveTest, NamesThatWouldLeaveTheDestinationAreRefused) {
    struct Case {
        std::string name;
        bool fullPath;
        std::string writtenAs;  // below the destination; empty: refused with error 1
    };
    // With full paths, a drive or root prefix is dropped and the rest kept, so
    // "c:\\dados\\001\\x.dat" becomes "dados/001/x.dat". Without full paths only the last name
    // survives, so "../../fora.dat" becomes "fora.dat". The NUL case is built with an explicit
    // length of 10 so the bytes after the NUL stay in the name.
    const Case cases[] = {
        {"../../fora.dat", true, ""},
        {"../../fora.dat", false, "fora.dat"},
        {"..\\..\\fora.dat", true, ""},
        {"..\\..\\fora.dat", false, "fora.dat"},
        {"c:\\dados\\..\\..\\..\\fora.dat", true, ""},
        {"c:\\dados\\001\\x.dat", true, "dados/001/x.dat"},
        {"c:x.dat", true, "x.dat"},
        {"/etc/fora.dat", true, "etc/fora.dat"},
        {"//servidor/fora.dat", true, "servidor/fora.dat"},
        {"dados/./x.dat", true, ""},
        {"dados\\", false, ""},
        {"..", false, ""},
        {".", false, ""},
        {"c:", false, ""},
        {std::string("a\0/../../x", 10), true, ""},
        {"rel\xF3rio.dat", false, "relório.dat"},  // Windows-1252 from the Windows program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.fullPath ? " full path" : ""));
        // Recreating the destination removes the "b.dat" written by SetUp, which is why the
        // expected list holds only "a.dat" and the restored name.
        fs::remove_all(destination);
        fs::create_directories(destination);
        ArchiveBuilder archive = StartWithGoodMember();
        archive.File(c.name, "conteúdo").End();
        Outcome outcome = Restore(archive, c.fullPath);
        // Refused names are reported through the return value and error code, never by throwing.
        EXPECT_EQ(outcome.exception, "");
        // The good first member is expected in every case: refusing the second member must not
        // undo the first.
        std::vector<std::string> expected = {"um/dois/destino/a.dat"};
        if (c.writtenAs.empty()) {
            EXPECT_FALSE(outcome.result);
            EXPECT_EQ(outcome.errorCode, TBackupFile::kErrorReadFile);
        } else {
            EXPECT_TRUE(outcome.result);
            expected.push_back("um/dois/destino/" + c.writtenAs);
            // Vector equality depends on order, so the expected names are sorted to compare with
            // FilesWritten's list.
            std::sort(expected.begin(), expected.end());
        }
        // Compares everything under the temporary root, so a file written beside or above the
        // destination also fails the case.
        EXPECT_EQ(FilesWritten(), expected);
    }
}

TEST_F(HostileArchiveTest, DamagedArchivesStopWithAClearErrorAndKeepFinishedFiles) {
    // Text longer than the 16384-byte block limit once inflated, though small after compression.
    std::string big = CompressibleText(20000);
    struct Case {
        std::string label;
        std::string tail;  // after the good member "a.dat"
        std::string exception;
        int errorCode;
    };
    // Builds a tail in a builder of its own and returns its raw bytes, which the loop appends
    // after the good member.
    auto bytes = [](auto build) {
        ArchiveBuilder b;
        build(b);
        return b.bytes;
    };
    // A member header and segment marker with no data yet: each case supplies the block bytes that
    // follow.
    auto member = [](ArchiveBuilder& b) { b.Member("c:\\dados\\b.dat").Marker(); };
    // The sign of a block length chooses its kind: a positive length is compressed and a negative
    // one stored, and both are limited to 16384 bytes. Damage in sizes or layout throws kDamaged
    // with code 0, while zlib content that fails to decode only returns false with
    // kErrorCompression.
    const Case cases[] = {
        {"block longer than 16384", bytes([&](auto& b) { member(b); b.Int(16385).Raw(std::string(16385, 'x')); }),
         kDamaged, 0},
        {"stored block longer than 16384",
         bytes([&](auto& b) { member(b); b.Int(-16385).Raw(std::string(16385, 'x')); }), kDamaged, 0},
        {"most negative length", bytes([&](auto& b) { member(b); b.Int(INT_MIN); }), kDamaged, 0},
        {"block inflating past 16384", bytes([&](auto& b) { member(b); b.CompressedBlock(big).SegmentEnd().End(); }),
         kDamaged, 0},
        {"block inflating past 16384 without its checksum",
         bytes([&](auto& b) {
             member(b);
             std::string stream = Deflate(std::string(16385, 'z'));
             // Drops the 4-byte Adler-32 trailer that closes a zlib stream, so the size limit must
             // hold even when the stream never reaches its checksum.
             b.Text(stream.substr(0, stream.size() - 4)).SegmentEnd().End();
         }),
         kDamaged, 0},
        {"compressed block of garbage",
         bytes([&](auto& b) { member(b); b.Int(100).Raw(RandomBytes(100)).SegmentEnd().End(); }), "",
         TBackupFile::kErrorCompression},
        {"zlib stream cut short",
         bytes([&](auto& b) {
             member(b);
             std::string stream = Deflate("conteúdo que não chega ao fim");
             // Cutting 3 bytes leaves the stream unfinished inside its checksum.
             b.Text(stream.substr(0, stream.size() - 3)).SegmentEnd().End();
         }),
         "", TBackupFile::kErrorCompression},
        {"checksum that does not match",
         bytes([&](auto& b) {
             member(b);
             std::string stream = Deflate("conteúdo com a soma trocada");
             // Flipping the lowest bit of the last byte alters only the Adler-32 trailer, so the
             // data inflates fully and only the checksum disagrees.
             stream.back() = static_cast<char>(stream.back() ^ 1);
             b.Text(stream).SegmentEnd().End();
         }),
         "", TBackupFile::kErrorCompression},
        {"bytes after the zlib stream",
         bytes([&](auto& b) { member(b); b.Text(Deflate("abc") + "lixo").SegmentEnd().End(); }), "",
         TBackupFile::kErrorCompression},
        {"archive cut inside a block",
         bytes([&](auto& b) { member(b); b.Int(-100).Raw(std::string(50, 'x')); }), kDamaged, 0},
        {"archive cut after a segment", bytes([&](auto& b) { member(b); b.StoredBlock("b").SegmentEnd(); }), kDamaged,
         0},
        {"wrong segment marker", bytes([](auto& b) { b.Member("c:\\dados\\b.dat").Raw("EC3").Int(0); }),
         kInvalidType, 0},
        {"negative name length", bytes([](auto& b) { b.File("c.dat", "c").Int(-5).Raw("xxxxx"); }), kDamaged, 0},
        {"huge name length", bytes([](auto& b) { b.File("c.dat", "c").Int(INT_MAX).Raw("x"); }), kDamaged, 0},
        {"volume record before any member",
         "",  // replaced below: the record must come first
         kDamaged, 0},
        {"volume record with a bad number",
         bytes([](auto& b) { b.Member("c:\\dados\\b.dat").Marker().SegmentEnd().Text("NEXT:DISK/.."); }), kDamaged,
         0},
        {"volume record naming the first volume again",
         bytes([](auto& b) { b.Member("c:\\dados\\b.dat").Marker().SegmentEnd().Text("NEXT:DISK001"); }), kDamaged,
         0},
        {"volume record skipping a volume",
         bytes([](auto& b) { b.Member("c:\\dados\\b.dat").Marker().SegmentEnd().Text("NEXT:DISK003"); }), kDamaged,
         0},
        {"volume record of the wrong length",
         bytes([](auto& b) { b.Member("c:\\dados\\b.dat").Marker().SegmentEnd().Text("NEXT:DISK0002"); }), kDamaged,
         0},
    };
    // A member is put in place once the record after its data shows that it
    // ended (the next member or the end marker): "c.dat" below, followed by
    // damage, might have gone on in a next volume, so it is not written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removed before each case so a copy from an earlier case cannot satisfy the check on
        // "a.dat". The "b.dat" from SetUp is kept across all cases and must still read "original".
        fs::remove(destination / "a.dat");
        ArchiveBuilder archive;
        if (c.label == "volume record before any member") {
            archive.Header().Text("NEXT:DISK002");
        } else {
            archive = StartWithGoodMember();
            archive.Raw(c.tail);
        }
        // Without full paths, "c:\\dados\\b.dat" maps onto destination/b.dat, the file SetUp
        // wrote, so any partial write of the damaged member would change it.
        Outcome outcome = Restore(archive, false);
        EXPECT_EQ(outcome.exception, c.exception);
        EXPECT_EQ(outcome.errorCode, c.errorCode);
        EXPECT_FALSE(outcome.result);
        // That case has no good member, so there is no "a.dat" to check.
        if (c.label != "volume record before any member") {
            EXPECT_EQ(ReadFileBytes(destination / "a.dat"), "primeiro");
        }
        EXPECT_EQ(ReadFileBytes(destination / "b.dat"), "original");
        auto written = FilesWritten();
        std::erase(written, "um/dois/destino/a.dat");
        // Only "a.dat" and "b.dat" may remain: no partial member or temporary file from the
        // damaged one.
        EXPECT_EQ(written, std::vector<std::string>{"um/dois/destino/b.dat"}) << "no temporary file is left";
    }
}

TEST_F(HostileArchiveTest, TheEndMarkerKeepsEveryMemberReadAndBytesAfterItAreDamageOnlyWhenFilesAreMissing) {
    struct Case {
        const char* label;
        std::int32_t headerCount;
        std::string exception;
    };
    const Case cases[] = {
        // A copy padded by the medium it went through: every file is there.
        {"as many files as announced", 2, ""},
        // A zero where a member was due: the files after it are lost.
        {"fewer files than announced", 3, kDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(destination / "a.dat");
        ArchiveBuilder archive;
        // The third Header argument is the announced file count. With 2, the two members before
        // the end marker are the whole archive. With 3, the bytes after the end marker stand where
        // a third member was due.
        archive.Header("t.bck", 0, c.headerCount).File("a.dat", "primeiro").File("c.dat", "segundo").End();
        // Without full paths this member would overwrite destination/b.dat, so a "b.dat" still
        // reading "original" shows it was never written.
        archive.File("c:\\b.dat", "perdido").End();
        Outcome outcome = Restore(archive, false);
        EXPECT_EQ(outcome.exception, c.exception);
        EXPECT_EQ(outcome.result, c.exception.empty());
        EXPECT_EQ(ReadFileBytes(destination / "a.dat"), "primeiro");
        EXPECT_EQ(ReadFileBytes(destination / "c.dat"), "segundo");
        EXPECT_EQ(ReadFileBytes(destination / "b.dat"), "original");
    }
}

// The first volume ends b.dat's data with a record naming volume 002. Volume 002, saved beside the
// archive, names 002 again, so the reader must throw kDamaged instead of reopening it. b.dat never
// ends and is not written.
TEST_F(HostileArchiveTest, AVolumeThatNamesItselfAsTheNextIsDamagedNotALoop) {
    ArchiveBuilder first = StartWithGoodMember();
    first.Member("c:\\dados\\b.dat").Marker().StoredBlock("b").SegmentEnd().Text("NEXT:DISK002");
    ArchiveBuilder second;
    second.Marker().StoredBlock("b").SegmentEnd().Text("NEXT:DISK002");
    second.Save(temp / "arquivo.002");
    Outcome outcome = Restore(first, false);
    EXPECT_EQ(outcome.exception, kDamaged);
    EXPECT_EQ(ReadFileBytes(destination / "a.dat"), "primeiro");
    EXPECT_EQ(ReadFileBytes(destination / "b.dat"), "original");
}

TEST_F(HostileArchiveTest, UnreadableHeadersAreDamagedArchives) {
    // Each byte string is a whole archive that stops inside or right after the header, with no
    // member at all.
    const std::pair<std::string, std::string> cases[] = {
        {"empty file", ""},
        {"title longer than the file", ArchiveBuilder().Int(50).Raw("abc").bytes},
        {"negative title length", ArchiveBuilder().Int(-1).bytes},
        {"no file count", ArchiveBuilder().Text("t").Int(0).bytes},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        ArchiveBuilder archive;
        archive.Raw(bytes);
        EXPECT_EQ(Restore(archive, false).exception, kDamaged);
    }
    // A header with an absurd total still restores, its progress kept within 0-100.
    ArchiveBuilder archive;
    // A total of -7 with one member: the progress reports must stay in range despite the negative
    // total.
    archive.Header("t", -7, 1).File("a.dat", "a").End();
    archive.Save(archivePath);
    TBackupFile backup;
    std::vector<int> percents;
    backup.OnProgress = [&](TBackupFile&, const std::string&, int percent, bool&) { percents.push_back(percent); };
    EXPECT_TRUE(backup.ExtractArchive(archivePath.string(), destination.string()));
    // Exactly two reports, 0 and 100, with nothing below 0 or above 100.
    EXPECT_EQ(percents, (std::vector<int>{0, 100}));
}

}  // namespace
}  // namespace orvel::testing
