/*
 * Checks the backup archive writer and reader end to end: files made under a temporary source
 * folder with a fixed modification time are written with TBackupFile::WriteArchive, restored with
 * ExtractArchive, and compared by name, content and date. Layout tests take the written bytes
 * apart with ParseArchive or compare them with archives assembled by ArchiveBuilder, which also
 * crafts archives in the older zlib form. Further groups cover volume splitting and disk prompts,
 * restore modes and callbacks, progress and stopping, error messages, pattern selection and the
 * incremental archive attribute. The fixture gives each test fresh folders, and handlers such as
 * OnProgress are set on the TBackupFile before the call they should observe.
 */
#include "backup/backup_file.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <map>

#include "archive_bytes.h"
#include "backup/backup_platform.h"
#include "backup_test_support.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "util/errors.h"

namespace orvel::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::vector<std::pair<std::string, std::string>>;  // relative name, content

// The modification time of every file MakeFiles creates, so restored dates and packed dates in the
// archive can be compared with one known value.
constexpr std::time_t kFileTime = 1706723102;  // 31/01/2024 17:45:02 UTC

class BackupFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixing the time zone to UTC keeps the date fields derived from kFileTime the same on
        // every machine, matching the date spelled out above.
        setenv("TZ", "UTC", 1);
        tzset();
        fs::create_directories(source);
        fs::create_directories(destination);
    }
    // Each file is stamped with kFileTime after writing, so its stored date is known.
    void MakeFiles(const Files& files) {
        for (const auto& [name, content] : files) {
            WriteTextFile(source / name, content);
            SetModificationTime(source / name, kFileTime);
        }
    }
    // The name a member of this source file carries in the archive: the full path lowered by the
    // component's own LowerName, so ".../Origem/a.dat" becomes ".../origem/a.dat".
    std::string SourceName(const std::string& relative) const {
        return backup::LowerName((source / relative).string());
    }

    TempFolder temp;
    // Its capital O comes out lowered in stored names, as the ends_with("/origem/vazio.dat") check
    // shows.
    fs::path source = temp / "Origem";
    fs::path destination = temp / "destino";
    // The archive sits beside the source folder, not inside it, so the "*.*" patterns below don't
    // pick it up.
    std::string archive = (temp / "copia.bck").string();
};

// ---------------------------------------------------------------- round trips

TEST_F(BackupFileTest, RoundTripsFilesAtEveryLevelAndThreadCount) {
    // An empty file, 40000 bytes (two full 16384-byte blocks and 7232 left over), random bytes
    // that won't shrink, exactly two blocks with no remainder, and a non-ASCII name with a capital
    // letter.
    const Files files = {
        {"vazio.dat", ""},
        {"PlanoContas.DAT", CompressibleText(40000)},
        {"aleatorio.bin", RandomBytes(40000)},
        {"exato.dat", CompressibleText(2 * 16384, 7)},
        {"Relatórios.txt", "um byte a mais\n"},
    };
    MakeFiles(files);
    struct Case {
        TBackupFile::TCompressionLevel level;
        int threads;
        bool fileList;
    };
    // Each case pairs a compression level with a thread count, 0 included, and with whether the
    // file list member is written; FileCount stays 5 either way because the list is not counted as
    // a file.
    const Case cases[] = {{TBackupFile::clMax, 1, true},     {TBackupFile::clMax, 2, false},
                          {TBackupFile::clNone, 1, true},    {TBackupFile::clFastest, 1, false},
                          {TBackupFile::clDefault, 0, true}, {TBackupFile::clNone, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " threads " + std::to_string(c.threads));
        // Each case restores into an empty folder, so FilesBelow sees only this case's output.
        fs::remove_all(destination);
        TBackupFile backup;
        backup.SetCompressionLevel(c.level);
        backup.SetCompressionThreads(c.threads);
        backup.SetSaveFileID(c.fileList);
        EventLog events(backup);
        ASSERT_TRUE(backup.WriteArchive({(source / "*.*").string()}, archive));
        EXPECT_EQ(backup.FileCount(), 5);
        ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
        EXPECT_EQ(backup.FileCount(), 5);
        EXPECT_TRUE(events.errors.empty());
        // Names are stored in lower case; the list member is never written out.
        std::vector<std::string> expected = {"aleatorio.bin", "exato.dat", "planocontas.dat", "relatórios.txt",
                                             "vazio.dat"};
        EXPECT_EQ(FilesBelow(destination), expected);
        for (const auto& [name, content] : files) {
            // Restored files carry the lowered name, so the expectation lowers the source name the
            // same way; the date must come back exactly, which the two-second packed form allows
            // because kFileTime's seconds are even.
            fs::path restored = destination / backup::LowerName(name);
            EXPECT_EQ(ReadFileBytes(restored), content) << name;
            EXPECT_EQ(ModificationTime(restored), kFileTime) << name;
        }
    }
}

// Archives written before the blocks were made by libdeflate: zlib's own
// streams, at every level it was asked for.
TEST_F(BackupFileTest, ArchivesOfZlibStreamsRestore) {
    {
        SCOPED_TRACE("archive written by the zlib-based writer at clMax");
        TBackupFile backup;
        EventLog events(backup);
        // A stored archive holding three files whose contents are regenerated here from the same
        // seeds, so the restore is compared with known bytes.
        ASSERT_TRUE(backup.ExtractArchive(ORVEL_TEST_DATA "/backup/copia-zlib.bck", destination.string()));
        EXPECT_EQ(backup.FileCount(), 3);
        EXPECT_EQ(FilesBelow(destination), (std::vector<std::string>{"anexo.bin", "planocontas.dat", "vazio.dat"}));
        EXPECT_EQ(ReadFileBytes(destination / "planocontas.dat"), CompressibleText(40000));
        EXPECT_EQ(ReadFileBytes(destination / "anexo.bin"), RandomBytes(17000));
        EXPECT_EQ(ReadFileBytes(destination / "vazio.dat"), "");
        EXPECT_EQ(ModificationTime(destination / "planocontas.dat"), kFileTime);
        EXPECT_TRUE(events.errors.empty());
    }
    // 20000 bytes give one full 16384-byte block and a second of 3616 bytes, each built as a zlib
    // stream at the level of the loop.
    std::string content = CompressibleText(20000, 5);
    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE("zlib level " + std::to_string(level));
        ArchiveBuilder archive;
        // The default header, one member with a backslash-separated name, then the marker that
        // precedes its blocks; the restore keeps only the last name part, so the file lands as
        // a.dat.
        archive.Header().Member("c:\\dados\\a.dat").Marker();
        // At level 0 a full block's stream is larger than the block, which was then stored.
        if (level == 0) {
            archive.StoredBlock(content.substr(0, 16384));
        } else {
            archive.CompressedBlock(content.substr(0, 16384), level);
        }
        archive.CompressedBlock(content.substr(16384), level);
        archive.SegmentEnd().End();
        archive.Save(temp / "zlib.bck");
        TBackupFile backup;
        ASSERT_TRUE(backup.ExtractArchive((temp / "zlib.bck").string(), destination.string()));
        EXPECT_EQ(ReadFileBytes(destination / "a.dat"), content);
    }
}

TEST_F(BackupFileTest, ThreadedWriterMakesTheSameArchiveByteForByte) {
    MakeFiles({{"a.dat", CompressibleText(300000)},
               {"b.bin", RandomBytes(100000)},
               {"c.dat", ""},
               {"d.dat", CompressibleText(16384 * 5, 3)}});
    // Writes the same sources into a folder of its own per thread count and size limit, and
    // returns every volume's name and bytes joined, so volume names and splits are compared too.
    auto write = [&](int threads, std::int32_t maxSize) {
        TBackupFile backup;
        backup.SetCompressionThreads(threads);
        backup.SetMaxSize(maxSize);
        backup.SetSaveFileID(false);  // the list's own date is the time of the backup
        EventLog events(backup);
        fs::path folder = temp / ("t" + std::to_string(threads) + "-" + std::to_string(maxSize));
        fs::create_directories(folder);
        EXPECT_TRUE(backup.WriteArchive({(source / "*.*").string()}, (folder / "a.bck").string()));
        std::string bytes;
        for (const auto& file : FilesBelow(folder)) bytes += file + ":" + ReadFileBytes(folder / file);
        return bytes;
    };
    // 0 gives a single volume; 60000 forces volume changes, since the 100000 random bytes alone
    // exceed it.
    for (std::int32_t maxSize : {0, 60000}) {
        std::string single = write(1, maxSize);
        EXPECT_EQ(write(2, maxSize), single);
        EXPECT_EQ(write(3, maxSize), single);
        EXPECT_EQ(write(0, maxSize), single);
        EXPECT_EQ(write(-1, maxSize), single);  // below 1: on the calling thread, at the same level
    }
}

// ---------------------------------------------------------------- layout

TEST_F(BackupFileTest, EmptyFileIsHeaderMemberMarkerTerminatorAndEnd) {
    MakeFiles({{"Vazio.DAT", ""}});
    TBackupFile backup;
    backup.SetSaveFileID(false);
    backup.SetBackupTitle("copia.bck");
    ASSERT_TRUE(backup.WriteArchive({(source / "Vazio.DAT").string()}, archive));
    // kFileTime's packed date built by hand: the high half holds year 44 (2024 less 1980) shifted
    // by 9, month 1 by 5 and day 31; the low half holds hour 17 by 11, minute 45 by 5, and 1 for
    // the 2 seconds, counted in two-second units.
    std::int32_t date = (44 << 9 | 1 << 5 | 31) << 16 | (17 << 11 | 45 << 5 | 1);
    ArchiveBuilder expected;
    // An empty file has no blocks at all: header with total 0 and count 1, member, marker, then
    // the zero ints that close the segment and the archive.
    expected.Header("copia.bck", 0, 1).Member(SourceName("Vazio.DAT"), date).Marker().SegmentEnd().End();
    EXPECT_EQ(ReadFileBytes(archive), expected.bytes);
    EXPECT_TRUE(SourceName("Vazio.DAT").ends_with("/origem/vazio.dat"));
}

TEST_F(BackupFileTest, CompressibleFileIsCutIntoBlocksOf16384Bytes) {
    // 40000 bytes are cut into 16384 + 16384 + 7232; inputSizes records what each block stands
    // for, however it was encoded.
    std::string content = CompressibleText(40000);
    MakeFiles({{"a.dat", content}});
    TBackupFile backup;
    backup.SetSaveFileID(false);
    backup.SetBackupTitle("titulo");
    ASSERT_TRUE(backup.WriteArchive({(source / "a.dat").string()}, archive));
    ParsedArchive parsed = ParseArchive(archive);
    EXPECT_EQ(parsed.title, "titulo");
    EXPECT_EQ(parsed.total, 40000);
    EXPECT_EQ(parsed.count, 1);
    EXPECT_TRUE(parsed.ended);
    ASSERT_EQ(parsed.members.size(), 1u);
    const auto& member = parsed.members[0];
    EXPECT_EQ(member.inputSizes, (std::vector<std::int32_t>{16384, 16384, 7232}));
    // A positive length field marks a block kept compressed.
    for (auto length : member.lengths) EXPECT_GT(length, 0);
    // ParseArchive inflates each block with zlib as one whole stream of its own.
    EXPECT_EQ(member.content, content);
    ArchiveBuilder start;
    // Only the bytes up to the marker are compared directly; the compressed blocks after it are
    // checked through ParseArchive.
    start.Header("titulo", 40000, 1).Member(SourceName("a.dat"), backup::PackedDateOf(kFileTime)).Marker();
    EXPECT_TRUE(ReadFileBytes(archive).starts_with(start.bytes));
}

TEST_F(BackupFileTest, IncompressibleFullBlocksAreStoredWithANegativeLength) {
    // Random bytes can't shrink, so each full 16384-byte block is kept as is, in the form
    // StoredBlock writes, negative length field included.
    std::string content = RandomBytes(40000);
    MakeFiles({{"a.bin", content}});
    TBackupFile backup;
    backup.SetSaveFileID(false);
    ASSERT_TRUE(backup.WriteArchive({(source / "a.bin").string()}, archive));
    ArchiveBuilder start;
    start.Header("", 40000, 1).Member(SourceName("a.bin"), backup::PackedDateOf(kFileTime)).Marker();
    start.StoredBlock(content.substr(0, 16384)).StoredBlock(content.substr(16384, 16384));
    EXPECT_TRUE(ReadFileBytes(archive).starts_with(start.bytes));
    // The last 7232 bytes fit in the output area even as a zlib stream of stored deflate blocks.
    ParsedArchive parsed = ParseArchive(archive);
    ASSERT_EQ(parsed.members.size(), 1u);
    EXPECT_EQ(parsed.members[0].inputSizes, (std::vector<std::int32_t>{16384, 16384, 7232}));
    EXPECT_GT(parsed.members[0].lengths.back(), 0);
    EXPECT_EQ(parsed.members[0].content, content);
    EXPECT_TRUE(parsed.ended);
}

TEST_F(BackupFileTest, FileListIsTheFirstMemberAndIsNeverRestored) {
    MakeFiles({{"a.dat", "abc"}, {"B.dat", CompressibleText(20000)}});
    fs::path tempFolder = temp / "tmp";
    fs::create_directories(tempFolder);
    // Points the temporary folder at an empty folder of its own, so the test can see that the
    // list's temporary file is gone afterwards.
    setenv("TMPDIR", tempFolder.c_str(), 1);
    TBackupFile backup;
    bool ok = backup.WriteArchive({(source / "*.dat").string()}, archive);
    unsetenv("TMPDIR");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(FilesBelow(tempFolder).empty()) << "the temporary list is removed";
    ParsedArchive parsed = ParseArchive(archive);
    ASSERT_EQ(parsed.members.size(), 3u);
    std::int32_t date = backup::PackedDateOf(kFileTime);
    // One line per file: lowered full name, a tab, the packed date, "=", the byte count and CRLF;
    // a.dat, with "abc", ends in "=3\r\n".
    std::string list = SourceName("a.dat") + "\t" + std::to_string(date) + "=3\r\n" + SourceName("b.dat") + "\t" +
                       std::to_string(date) + "=20000\r\n";
    EXPECT_EQ(parsed.members[0].name, "FILE:LIST");
    EXPECT_EQ(parsed.members[0].content, list);
    // count leaves out the list member, while total adds the list's own bytes to the 3 + 20000
    // file bytes.
    EXPECT_EQ(parsed.count, 2);
    EXPECT_EQ(parsed.total, static_cast<std::int32_t>(20003 + list.size()));

    ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
    // Only the two files come back; the FILE:LIST member is skipped on restore.
    EXPECT_EQ(FilesBelow(destination), (std::vector<std::string>{"a.dat", "b.dat"}));
}

// ---------------------------------------------------------------- volumes

TEST_F(BackupFileTest, VolumesStartNoBlockPastTheLimitAndRestoreAcrossDisks) {
    // 3,000,000 random bytes stay about that size when stored, so under a 1,400,000-byte limit the
    // file spills over two volume changes.
    std::string big = RandomBytes(3000000);
    MakeFiles({{"a.dat", "antes"}, {"grande.bin", big}, {"z.dat", "depois"}});
    TBackupFile backup;
    backup.SetMaxSize(1400000);
    EventLog events(backup);
    ASSERT_TRUE(backup.WriteArchive({(source / "*.*").string()}, archive));
    // EventLog records the disk numbers asked for; the volumes are copia.bck, copia.002 and
    // copia.003.
    EXPECT_EQ(events.disks, (std::vector<int>{2, 3}));
    for (const char* volume : {"copia.bck", "copia.002", "copia.003"}) {
        EXPECT_LE(fs::file_size(temp / volume), 1400000u) << volume;
    }
    ParsedArchive parsed = ParseArchive(archive);
    EXPECT_TRUE(parsed.ended);
    // Each volume change leaves a record naming the next disk, in order.
    EXPECT_EQ(parsed.records, (std::vector<std::string>{"NEXT:DISK002", "NEXT:DISK003"}));
    ASSERT_EQ(parsed.blockOffsets.size(), 3u);
    for (const auto& offsets : parsed.blockOffsets) {
        // No block starts at or past 1383516 in any volume; together with the size check above,
        // this is the rule the writer keeps when deciding to change volume.
        for (auto offset : offsets) EXPECT_LT(offset, 1383516);
    }
    // The first volume is filled up to the rule, not before.
    EXPECT_GE(parsed.blockOffsets[0].back() + 4 + 16384, 1383516);
    // Members are the list, a.dat and grande.bin in that order; the large file runs through all
    // three volumes, so it has three segments.
    EXPECT_EQ(parsed.members[2].segments, 3);

    events.disks.clear();
    ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
    // The restore asks for the same disks in the same order as the backup did.
    EXPECT_EQ(events.disks, (std::vector<int>{2, 3}));
    EXPECT_EQ(ReadFileBytes(destination / "grande.bin"), big);
    EXPECT_EQ(ReadFileBytes(destination / "z.dat"), "depois");
}

TEST_F(BackupFileTest, DefaultDiskPromptAsksAndARefusalStopsTheWork) {
    // With a 40000-byte limit the 90000 random bytes need two more volumes, hence two prompts.
    MakeFiles({{"a.dat", "antes"}, {"b.bin", RandomBytes(90000)}});
    // The scripted interface records each prompt and answers from the queued values; with no event
    // handler set, the component's default prompt goes through it.
    ScriptedUserInterface ui;
    TBackupFile backup;
    backup.SetMaxSize(40000);
    ui.AnswerNext(true);
    ui.AnswerNext(true);
    ASSERT_TRUE(backup.WriteArchive({(source / "*.*").string()}, archive));
    EXPECT_EQ(ui.Calls("ok/cancel:"), (std::vector<std::string>{
                                    "ok/cancel: Por favor, insira o disquete 2 e clique OK para continuar.",
                                    "ok/cancel: Por favor, insira o disquete 3 e clique OK para continuar.",
                                }));

    // Restore: the third disk is missing; the prompt repeats until refused.
    fs::remove(temp / "copia.003");
    ui.log.clear();
    // The first answer accepts disk 2, which exists; the other three answer the repeated request
    // for the missing third disk, the last one refusing, giving four prompts and no error box.
    for (bool answer : {true, true, true, false}) ui.AnswerNext(answer);
    EXPECT_FALSE(backup.ExtractArchive(archive, destination.string()));
    EXPECT_EQ(ui.Calls("ok/cancel:").size(), 4u);
    EXPECT_TRUE(ui.Calls("error:").empty());
    // a.dat was complete before the missing disk, and b.bin's partial data is not left behind.
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"a.dat"}) << "the interrupted member is not written";

    // Backup: refusing the second disk leaves an unfinished archive.
    ui.AnswerNext(false);
    // The queued refusal answers the request for disk 2, so the writer returns false and the
    // archive has no end marker.
    EXPECT_FALSE(backup.WriteArchive({(source / "*.*").string()}, archive));
    EXPECT_FALSE(ParseArchive(archive).ended);
}

TEST_F(BackupFileTest, TinyMaxSizeStillMovesOnABlockPerVolume) {
    // Three full blocks of random data, each stored at 16384 bytes, far above the 100-byte limit.
    MakeFiles({{"a.bin", RandomBytes(3 * 16384)}});
    TBackupFile backup;
    backup.SetSaveFileID(false);
    backup.SetMaxSize(100);
    EventLog events(backup);
    ASSERT_TRUE(backup.WriteArchive({(source / "a.bin").string()}, archive));
    // Even though no block fits in 100 bytes, each new volume still takes a block, so the work
    // ends after three changes instead of prompting forever.
    EXPECT_EQ(events.disks, (std::vector<int>{2, 3, 4}));
    ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
    EXPECT_EQ(ReadFileBytes(destination / "a.bin"), ReadFileBytes(source / "a.bin"));
}

// ---------------------------------------------------------------- restore options

TEST_F(BackupFileTest, RestoreModesDecideByExistenceAndDate) {
    MakeFiles({{"a.dat", "arquivo"}});
    TBackupFile backup;
    ASSERT_TRUE(backup.WriteArchive({(source / "a.dat").string()}, archive));
    // The existing target is either absent, two seconds older than the archived date, or about
    // thirty years newer.
    enum Existing { kMissing, kOlder, kNewer };
    struct Case {
        TBackupFile::TRestoreMode mode;
        Existing existing;
        bool written;
    };
    // rmAll writes in every case; rmNoOverwrite only when the target is absent; rmNewer when
    // absent or older; rmExisting only when present; rmExistingNewer only when present and older.
    const Case cases[] = {
        {TBackupFile::rmAll, kMissing, true},           {TBackupFile::rmAll, kOlder, true},
        {TBackupFile::rmAll, kNewer, true},             {TBackupFile::rmNoOverwrite, kMissing, true},
        {TBackupFile::rmNoOverwrite, kOlder, false},    {TBackupFile::rmNoOverwrite, kNewer, false},
        {TBackupFile::rmNewer, kMissing, true},         {TBackupFile::rmNewer, kOlder, true},
        {TBackupFile::rmNewer, kNewer, false},          {TBackupFile::rmExisting, kMissing, false},
        {TBackupFile::rmExisting, kOlder, true},        {TBackupFile::rmExisting, kNewer, true},
        {TBackupFile::rmExistingNewer, kMissing, false}, {TBackupFile::rmExistingNewer, kOlder, true},
        {TBackupFile::rmExistingNewer, kNewer, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " existing " + std::to_string(c.existing));
        fs::remove_all(destination);
        fs::path target = destination / "a.dat";
        if (c.existing != kMissing) {
            WriteTextFile(target, "velho");
            // Within the packed form's two seconds the dates are equal: not newer.
            SetModificationTime(target, kFileTime + (c.existing == kOlder ? -2 : 3600 * 24 * 365 * 30));
        }
        backup.SetRestoreMode(c.mode);
        ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
        // A skipped file keeps its old content, and a missing one is expected to read as "".
        std::string expected = c.written ? "arquivo" : (c.existing == kMissing ? "" : "velho");
        EXPECT_EQ(ReadFileBytes(target), expected);
        // FileCount counts only the files actually written.
        EXPECT_EQ(backup.FileCount(), c.written ? 1 : 0);
    }
}

TEST_F(BackupFileTest, OnRestoreFileHasTheLastWordAndOnFileRestoredSeesTheOpenFile) {
    MakeFiles({{"a.dat", "um"}, {"b.dat", "dois"}});
    TBackupFile backup;
    ASSERT_TRUE(backup.WriteArchive({(source / "*.dat").string()}, archive));
    std::vector<std::string> asked, restored;
    // The handler sees each member's name and packed date and may veto it; here only b.dat is
    // kept, whatever the restore mode decided.
    backup.OnRestoreFile = [&](TBackupFile&, const std::string& name, std::int32_t fa, bool& doRestore) {
        asked.push_back(fs::path(name).filename().string() + " " + std::to_string(fa));
        doRestore = name.ends_with("b.dat");
    };
    // Called only for restored files, with their stream still open and placed after the 4 bytes of
    // "dois".
    backup.OnFileRestored = [&](TBackupFile&, const std::string& name, std::FILE* stream) {
        restored.push_back(fs::path(name).filename().string() + " at " + std::to_string(std::ftell(stream)));
    };
    ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
    std::string date = std::to_string(backup::PackedDateOf(kFileTime));
    EXPECT_EQ(asked, (std::vector<std::string>{"a.dat " + date, "b.dat " + date}));
    EXPECT_EQ(restored, std::vector<std::string>{"b.dat at 4"});
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"b.dat"});
}

TEST_F(BackupFileTest, FullPathKeepsTheStoredFoldersBelowTheDestination) {
    MakeFiles({{"Dados/001/PlanoContas.dat", "plano"}});
    TBackupFile backup;
    ASSERT_TRUE(backup.WriteArchive({(source / "Dados/001/PlanoContas.dat").string()}, archive));

    // Names match existing files ignoring case: the file is replaced, not doubled.
    WriteTextFile(destination / "PlanoContas.DAT", "antigo");
    ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
    // The existing name's case is kept: the file is written over "PlanoContas.DAT" rather than
    // created under the lowered stored name.
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"PlanoContas.DAT"});
    EXPECT_EQ(ReadFileBytes(destination / "PlanoContas.DAT"), "plano");

    fs::remove_all(destination);
    backup.SetRestoreFullPath(true);
    // With full path on, the stored lowered path is rebuilt below the destination; the trailing
    // slash is accepted.
    ASSERT_TRUE(backup.ExtractArchive(archive, destination.string() + "/"));
    // substr(1) drops the leading '/' of the absolute stored name, giving the path expected below
    // the destination.
    std::string relative = SourceName("Dados/001/PlanoContas.dat").substr(1);
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{relative});

    // An empty destination puts the file back where it came from.
    fs::remove(source / "Dados/001/PlanoContas.dat");
    ASSERT_TRUE(backup.ExtractArchive(archive, ""));
    // Existing folders keep their case through the case-blind match, while the removed file comes
    // back under the lowered stored name.
    EXPECT_EQ(FilesBelow(source), std::vector<std::string>{"Dados/001/planocontas.dat"});
    EXPECT_EQ(ReadFileBytes(source / "Dados/001/planocontas.dat"), "plano");
}

// ---------------------------------------------------------------- progress and stop

TEST_F(BackupFileTest, ProgressRunsFromZeroToOneHundred) {
    // 50000 bytes in all: a.dat reports after 16384, 32768 and 40000 bytes, that is 32.8, 65.5 and
    // 80 percent, shown as 33, 66 and 80, and b.dat's single block reaches 100.
    MakeFiles({{"a.dat", CompressibleText(40000)}, {"b.dat", CompressibleText(10000)}});
    TBackupFile backup;
    backup.SetSaveFileID(false);
    std::vector<std::pair<std::string, int>> reports;
    backup.OnProgress = [&](TBackupFile&, const std::string& name, int percent, bool&) {
        reports.emplace_back(fs::path(name).filename().string(), percent);
    };
    ASSERT_TRUE(backup.WriteArchive({(source / "*.dat").string()}, archive));
    // Reports with an empty name open and close the work, at 0 and at 100.
    std::vector<std::pair<std::string, int>> expected = {{"", 0},       {"a.dat", 33}, {"a.dat", 66},
                                                         {"a.dat", 80}, {"b.dat", 100}, {"", 100}};
    EXPECT_EQ(reports, expected);

    reports.clear();
    ASSERT_TRUE(backup.ExtractArchive(archive, destination.string()));
    expected.erase(expected.begin());  // a restore does not report its start
    EXPECT_EQ(reports, expected);
}

TEST_F(BackupFileTest, StoppedBackupHasNoEndMarkerAndItsRestoreKeepsFinishedFiles) {
    MakeFiles({{"a.dat", "primeiro"}, {"b.dat", CompressibleText(50000)}, {"c.dat", "terceiro"}});
    // The single-threaded and the two-thread writer must stop at the same point.
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        TBackupFile backup;
        backup.SetCompressionThreads(threads);
        std::vector<int> percents;
        backup.OnProgress = [&](TBackupFile& sender, const std::string& name, int percent, bool&) {
            percents.push_back(percent);
            // Stop is requested from b.dat's first progress report.
            if (name.ends_with("b.dat")) sender.Stop();
        };
        EXPECT_FALSE(backup.WriteArchive({(source / "*.dat").string()}, archive));
        // The last report still says 100 although the work stopped.
        EXPECT_EQ(percents.back(), 100);
        ParsedArchive parsed = ParseArchive(archive);
        EXPECT_FALSE(parsed.ended);
        // The list, a.dat, and b.dat's part written before stopping: one 16384-byte block and no
        // end marker.
        ASSERT_EQ(parsed.members.size(), 3u);
        EXPECT_EQ(parsed.members[2].name, SourceName("b.dat"));
        EXPECT_EQ(parsed.members[2].inputSizes, std::vector<std::int32_t>{16384});

        fs::remove_all(destination);
        WriteTextFile(destination / "b.dat", "versão boa");
        backup.OnProgress = nullptr;
        // The reader throws, instead of returning false, when the archive ends inside a member.
        try {
            backup.ExtractArchive(archive, destination.string());
            ADD_FAILURE() << "an unfinished archive is damaged";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Erro ao ler o pacote");
        }
        // a.dat comes back before the damage is met; b.dat keeps its earlier content because its
        // member is incomplete, and c.dat is never reached.
        EXPECT_EQ(ReadFileBytes(destination / "a.dat"), "primeiro");
        EXPECT_EQ(ReadFileBytes(destination / "b.dat"), "versão boa");
        EXPECT_EQ(FilesBelow(destination), (std::vector<std::string>{"a.dat", "b.dat"}));
    }
}

TEST_F(BackupFileTest, StoppedRestoreKeepsFinishedFilesOnly) {
    MakeFiles({{"a.dat", "primeiro"}, {"b.dat", CompressibleText(50000)}});
    TBackupFile backup;
    ASSERT_TRUE(backup.WriteArchive({(source / "*.dat").string()}, archive));
    // Refusing at b.dat's report stops the restore before that file is kept.
    backup.OnProgress = [&](TBackupFile&, const std::string& name, int, bool& continueWork) {
        continueWork = !name.ends_with("b.dat");
    };
    EXPECT_FALSE(backup.ExtractArchive(archive, destination.string()));
    EXPECT_EQ(FilesBelow(destination), std::vector<std::string>{"a.dat"});
}

// ---------------------------------------------------------------- errors

TEST_F(BackupFileTest, ErrorsAreReportedOnceWithTheirMessages) {
    MakeFiles({{"a.dat", CompressibleText(1000)}});
    std::string pattern = (source / "a.dat").string();
    {
        SCOPED_TRACE("archive can't be created");
        TBackupFile backup;
        EventLog events(backup);
        // A folder that doesn't exist makes the archive impossible to create; EventLog shows the
        // single OnError call as "error", the code and the message.
        EXPECT_FALSE(backup.WriteArchive({pattern}, (temp / "nao/existe.bck").string()));
        EXPECT_EQ(events.errors, std::vector<std::string>{"error 4 Erro ao gravar no pacote"});
    }
    {
        SCOPED_TRACE("archive named like its next volume");
        TBackupFile backup;
        backup.SetMaxSize(100);
        EventLog events(backup);
        // With a 100-byte limit the next volume of copia.002 would take that same name; the writer
        // fails with code 4 before asking for any disk.
        EXPECT_FALSE(backup.WriteArchive({pattern}, (temp / "copia.002").string()));
        EXPECT_EQ(events.errors, std::vector<std::string>{"error 4 Erro ao gravar no pacote"});
        EXPECT_TRUE(events.disks.empty());
    }
    {
        SCOPED_TRACE("no temporary folder for the list");
        TBackupFile backup;
        EventLog events(backup);
        // The list's temporary file goes in TMPDIR, so a folder that doesn't exist fails the
        // backup with code 7.
        setenv("TMPDIR", (temp / "sem-pasta").c_str(), 1);
        bool ok = backup.WriteArchive({pattern}, archive);
        unsetenv("TMPDIR");
        EXPECT_FALSE(ok);
        EXPECT_EQ(events.errors, std::vector<std::string>{
                                     "error 7 Erro ao criar arquivo temporário para salvar a identificação dos arquvios"});
    }
    {
        SCOPED_TRACE("output file can't be created");
        TBackupFile backup;
        ASSERT_TRUE(backup.WriteArchive({pattern}, archive));
        // A folder where the output file should go makes creating it fail, reported with code 1.
        fs::create_directories(destination / "a.dat");
        EventLog events(backup);
        EXPECT_FALSE(backup.ExtractArchive(archive, destination.string()));
        EXPECT_EQ(events.errors, std::vector<std::string>{"error 1 Erro ao ler um arquivo"});
    }
    {
        SCOPED_TRACE("without OnError the message is an error box");
        ScriptedUserInterface ui;
        TBackupFile backup;
        // With no OnError handler the message goes to the user interface as an error box.
        EXPECT_FALSE(backup.WriteArchive({pattern}, (temp / "nao/existe.bck").string()));
        EXPECT_EQ(ui.Calls("error:"), std::vector<std::string>{"error: Erro ao gravar no pacote"});
    }
    {
        SCOPED_TRACE("missing archive");
        ScriptedUserInterface ui;
        TBackupFile backup;
        // A missing archive only makes ExtractArchive return false, with no message shown.
        EXPECT_FALSE(backup.ExtractArchive((temp / "nada.bck").string(), destination.string()));
        EXPECT_TRUE(ui.log.empty());
    }
}

// ---------------------------------------------------------------- file selection

TEST_F(BackupFileTest, PatternsTakeSubfoldersFirstSkipDuplicatesAndTheArchive) {
    // Files at three depths, an extension in capitals, a name without extension, a .txt file and a
    // hidden one.
    MakeFiles({{"z.dat", "z"}, {"b/y.DAT", "y"}, {"a/x.dat", "x"}, {"a/deep/w.dat", "w"}, {"leia", "sem extensão"},
               {"nota.txt", "t"}, {".oculto.dat", "h"}});
    std::string archiveInside = (source / "Copia.DAT").string();
    TBackupFile backup;
    backup.SetSaveFileID(false);
    // " /S" after a pattern takes its subfolders too; z.dat is named twice; le*.* matches "leia",
    // which has no dot.
    ASSERT_TRUE(backup.WriteArchive({(source / "*.dat").string() + " /S", (source / "z.dat").string(),
                                     (source / "le*.*").string()},
                                    archiveInside));
    std::vector<std::string> names;
    for (const auto& member : ParseArchive(archiveInside).members) names.push_back(member.name);
    // A folder's subfolders come before its own files, and the top folder's files follow in name
    // order; the archive Copia.DAT, the repeated z.dat and nota.txt are left out.
    EXPECT_EQ(names, (std::vector<std::string>{SourceName("a/deep/w.dat"), SourceName("a/x.dat"), SourceName("b/y.dat"),
                                               SourceName(".oculto.dat"), SourceName("z.dat"), SourceName("leia")}));
}

TEST_F(BackupFileTest, NamesThatDifferOnlyInCaseStopTheBackupInsteadOfLosingOne) {
    // Lowered, these two names would become the same member name.
    MakeFiles({{"Nota.txt", "maiúscula"}, {"nota.txt", "minúscula"}, {"outro.txt", "o"}});
    TBackupFile backup;
    std::string message;
    try {
        backup.WriteArchive({(source / "*.*").string()}, archive);
    } catch (const Error& e) {
        message = e.what();
    }
    // The error names both paths, and no archive is created.
    EXPECT_NE(message.find("têm nomes que só diferem em maiúsculas e minúsculas"), std::string::npos) << message;
    EXPECT_NE(message.find((source / "Nota.txt").string()), std::string::npos) << message;
    EXPECT_NE(message.find((source / "nota.txt").string()), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(archive));
}

// ---------------------------------------------------------------- archive attribute

bool HasUserAttributes(const fs::path& folder) {
    // Probes whether the file system takes a user extended attribute; the incremental test is
    // skipped when it doesn't.
    fs::path probe = folder / "probe";
    WriteTextFile(probe, "");
    bool ok = setxattr(probe.c_str(), "user.orvel.probe", "1", 1, 0) == 0;
    fs::remove(probe);
    return ok;
}

TEST_F(BackupFileTest, IncrementalTakesFilesChangedSinceACompletedBackup) {
    if (!HasUserAttributes(temp.path())) GTEST_SKIP() << "no user extended attributes here";
    MakeFiles({{"a.dat", "a"}, {"b.dat", "b"}});
    std::string pattern = (source / "*.dat").string();
    auto storedNames = [&] {
        std::vector<std::string> names;
        for (const auto& member : ParseArchive(archive).members) names.push_back(fs::path(member.name).filename());
        return names;
    };
    TBackupFile backup;
    backup.SetSaveFileID(false);
    backup.SetBackupMode(TBackupFile::bmIncremental);
    // With the archive flag on, a completed backup clears the attribute of each saved file; true
    // shows the flag could be set.
    EXPECT_TRUE(backup.SetArchiveFlag());

    // A stopped backup marks nothing as saved.
    backup.OnProgress = [](TBackupFile& sender, const std::string& name, int, bool&) {
        // Stops at the first report that names a file.
        if (!name.empty()) sender.Stop();
    };
    EXPECT_FALSE(backup.WriteArchive({pattern}, archive));
    backup.OnProgress = nullptr;
    ASSERT_TRUE(backup.WriteArchive({pattern}, archive));
    // Both files still carry the attribute, so both are stored after the stopped attempt marked
    // nothing.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"a.dat", "b.dat"}));

    ASSERT_TRUE(backup.WriteArchive({pattern}, archive));
    // Nothing changed since the completed backup, so the incremental one stores no members.
    EXPECT_TRUE(storedNames().empty());

    // Rewriting b.dat sets its attribute again.
    WriteTextFile(source / "b.dat", "mudou");
    ASSERT_TRUE(backup.WriteArchive({pattern}, archive));
    EXPECT_EQ(storedNames(), std::vector<std::string>{"b.dat"});

    // A full backup without SetArchiveFlag takes everything and clears nothing.
    WriteTextFile(source / "a.dat", "mudou");
    TBackupFile full;
    full.SetSaveFileID(false);
    ASSERT_TRUE(full.WriteArchive({pattern}, archive));
    // a.dat was rewritten, so its attribute is set and the full backup left it so; b.dat's was
    // cleared by the last incremental backup.
    EXPECT_TRUE(backup::ArchiveAttributeSet((source / "a.dat").string()));
    EXPECT_FALSE(backup::ArchiveAttributeSet((source / "b.dat").string()));
}

}  // namespace
}  // namespace orvel::testing
