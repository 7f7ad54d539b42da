// Table files: names, foreign files, opening modes between processes,
// maintenance (restructure, versions, the first-format upgrade, copies) and
// durability when the program is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/integrity_check.h"
#include "store/file_system.h"
#include "store/sqlite.h"
#include "store/table_file.h"
#include "store_fixture.h"
#include "util/errors.h"

using namespace orvel::store;
using orvel::testing::EngineFixture;
using orvel::testing::IntegrityCheck;
using orvel::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Runs the action and returns the what() text of any std::exception it throws, or an empty string
// when it completes, so callers can treat an empty result as success and search a non-empty one
// for the file name or phrase they expect; exceptions not derived from std::exception pass
// through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}


}  // namespace

TEST(TableFiles, NamesAreFoundIgnoringCase) {
    EngineFixture fx({{16, "1", "ATIVO", 1}});
    // After the rename the folder holds only the lowercase name, so on a case-sensitive file
    // system the open below succeeds only if the lookup matches file names without regard to case.
    fs::rename(fx.folder / "Contas.DAT", fx.folder / "contas.dat");
    auto table = fx.OpenAccounts();
    EXPECT_EQ(table->RecordCount(), 1);
    EXPECT_TRUE(fx.database.TableExists("CONTAS"));
    // The checks show TableExists accepting the bare table name in any case as well as the name
    // with its .DAT extension, while an unknown name gives false.
    EXPECT_TRUE(fx.database.TableExists("Contas.DAT"));
    EXPECT_FALSE(fx.database.TableExists("Outra"));
}

// Each case leaves something under the table's file name that is not a usable table. The open must
// fail with a message naming Contas.DAT and leave the dataset inactive. The file must stay byte
// for byte as written, and the folder must still hold only the two files, with no journal or other
// side file left.
TEST(TableFiles, ForeignOrDamagedFileGivesAClearErrorAndTouchesNothing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> write;
    } cases[] = {
        {"text", [](const fs::path& p) { orvel::testing::WriteTextFile(p, std::string(5000, 'x')); }},
        {"empty", [](const fs::path& p) { orvel::testing::WriteTextFile(p, ""); }},
        {"foreign sqlite",
         [](const fs::path& p) {
             // A valid SQLite database with an unrelated table, so only the file's content, not
             // its format, marks it as foreign.
             Connection c(p.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "x");
             c.Exec("CREATE TABLE t(a)");
         }},
        {"truncated table",
         [](const fs::path& p) {
             TempFolder other;
             // Builds a real table in another folder and keeps only its first 1500 bytes. That is
             // well past SQLite's 100-byte header, so the file starts out valid but its pages are
             // missing.
             CreateTableFile(other.str() + "Contas.DAT", orvel::testing::AccountsSchema(), {4, 2}, 1046);
             std::string bytes = orvel::testing::ReadTextFile(other / "Contas.DAT");
             orvel::testing::WriteTextFile(p, bytes.substr(0, 1500));
         }},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        c.write(folder / "Contas.DAT");
        orvel::testing::WriteTextFile(folder / "Outro.txt", "keep");
        // Snapshot taken before any open, so the comparison after the failed open shows whether
        // anything was written.
        auto before = orvel::testing::ReadTextFile(folder / "Contas.DAT");
        Database database("LXC");
        database.SetFolder(folder.str());
        DataSet table;
        table.SetDatabase(&database);
        table.SetTableName("Contas");
        std::string message = ErrorOf([&] { table.Open(); });
        EXPECT_NE(message.find("Contas.DAT"), std::string::npos) << c.what << ": " << message;
        EXPECT_FALSE(table.Active());
        // Disconnecting before inspecting the folder makes the checks below reflect what stays
        // once the connection is gone.
        database.Disconnect();
        EXPECT_TRUE(orvel::testing::ReadTextFile(folder / "Contas.DAT") == before) << c.what;
        std::vector<std::string> names;
        // Collects bare file names and sorts them, so the comparison is exact and does not depend
        // on directory order. Any extra entry left by the failed open would break it.
        for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Contas.DAT", "Outro.txt"})) << c.what;
    }
}

TEST(TableFiles, ExclusiveOpeningHoldsInsideAndBetweenProcesses) {
    EngineFixture fx({{16, "1", "ATIVO", 1}});
    // This handle holds the table exclusively until it is reset below. Meanwhile, a second shared
    // open in this same process must fail with the in-use message.
    auto exclusive = fx.OpenAccounts("por Classificação", true);
    // Inside this program.
    EXPECT_NE(ErrorOf([&] { fx.OpenAccounts(); }).find("\"Contas.DAT\" está em uso"), std::string::npos);
    // From another program.
    auto openInChild = [&](bool exclusiveChild) {
        // The forked child builds its own Database and DataSet on the same folder. This checks the
        // lock across a process boundary, not only inside this program's own objects.
        pid_t pid = fork();
        if (pid == 0) {
            Database database("LXC");
            database.SetFolder(fx.folder.str());
            DataSet table;
            table.SetDatabase(&database);
            table.SetTableName("Contas");
            table.SetExclusive(exclusiveChild);
            std::string message = ErrorOf([&] { table.Open(); });
            // The exit code carries the outcome: 3 for the in-use message, 0 for a successful
            // open, 4 for any other error. _exit skips destructors and test teardown in the child,
            // so the parent's fixture and folder are not cleaned up twice.
            _exit(message.find("\"Contas.DAT\" está em uso") != std::string::npos ? 3 : (message.empty() ? 0 : 4));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WEXITSTATUS(status);
    };
    EXPECT_EQ(openInChild(false), 3);
    // Releasing the exclusive handle is what lets the shared opens below succeed.
    exclusive.reset();
    auto shared = fx.OpenAccounts();
    EXPECT_EQ(openInChild(false), 0);  // two programs may share it
    // While this process holds a shared open, a child asking for exclusive access is refused with
    // the same in-use message.
    EXPECT_EQ(openInChild(true), 3);
}

TEST(TableFiles, RestructureAddsColumnsWithDefaultsAndSetsVersions) {
    EngineFixture fx({{16, "1", "ATIVO", 1}});
    DataSet table;
    table.SetDatabase(&fx.database);
    table.SetTableName("Contas");
    // Format and user version are read from the closed dataset, straight from the file. The
    // fixture's file carries format 2.0 and user version 4.2.
    EXPECT_EQ(table.FormatVersion(), "2.0");
    TableVersion version = table.UserVersion();
    EXPECT_EQ(version.major, 4);
    EXPECT_EQ(version.minor, 2);

    TableSchema schema = table.ReadDefinitions();
    // The new Smallint column carries a description and the default text "0". The existing row
    // must receive that default, and the description must survive the rewrite.
    schema.fields.push_back({"Tipo", FieldType::Smallint, 0, false, "Tipo da Conta: 1=ANS;2=UnBR", "0"});
    std::vector<int> progress;
    table.OnProgress = [&](int p) { progress.push_back(p); };
    // Passing {4, 3} raises only the minor user version, which UserVersion reports afterwards. The
    // progress callback must end at 100.
    table.RestructureTable(schema, {4, 3});
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(table.UserVersion().minor, 3);
    TableSchema after = table.ReadDefinitions();
    ASSERT_EQ(after.fields.back().name, "Tipo");
    EXPECT_EQ(after.fields.back().description, "Tipo da Conta: 1=ANS;2=UnBR");
    table.Open();
    EXPECT_EQ(table.FieldByName("Tipo")->AsInteger(), 0);  // existing rows take the default
    EXPECT_EQ(table.FieldByName("Nome")->AsString(), "ATIVO");
}

TEST(TableFiles, FirstFormatFilesAreUpgraded) {
    TempFolder folder;
    const std::string path = folder.str() + "Contas.DAT";
    // The value order is Codigo, Classificacao, Nome, Nivel, Funcao, Status, as the checks below
    // confirm. The first row has Funcao "Função" and a null Status. The second row has a null
    // Nivel and Status 1.
    WriteFirstFormatTableFile(path, orvel::testing::AccountsSchema(), {3, 0},
                              {{Value{int64_t{16}}, Value{std::string("1")}, Value{std::string("ATIVO")}, Value{int64_t{1}},
                                Value{std::string("Função")}, Value{}},
                               {Value{int64_t{24}}, Value{std::string("12")}, Value{std::string("Circulante")}, Value{},
                                Value{}, Value{int64_t{1}}}});
    Database database("LXC");
    database.SetFolder(folder.str());
    DataSet table;
    table.SetDatabase(&database);
    table.SetTableName("Contas");
    EXPECT_EQ(table.FormatVersion(), "1.0");
    // A first-format file is refused with a message containing "formato antigo" until it is
    // upgraded.
    EXPECT_NE(ErrorOf([&] { table.Open(); }).find("formato antigo"), std::string::npos);
    std::vector<std::string> log;
    table.OnLog = [&](const std::string& line) { log.push_back(line); };
    // The upgrade rewrites the file to format 2.0 but keeps the user version's major number of 3.
    // It reports through OnLog and ends with "Conversão concluída".
    table.UpgradeTable();
    EXPECT_EQ(table.FormatVersion(), "2.0");
    EXPECT_EQ(table.UserVersion().major, 3);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Conversão concluída");
    table.SetIndexName("por Classificação");
    table.Open();
    // In classification order the row with "1" comes before the row with "12", so after First the
    // second row is the Circulante one with its null Nivel.
    EXPECT_EQ(EngineFixture::Column(table, "Nome"), (std::vector<std::string>{"ATIVO", "Circulante"}));
    table.First();
    EXPECT_EQ(table.FieldByName("Codigo")->AsInteger(), 16);
    EXPECT_EQ(table.FieldByName("Funcao")->AsString(), "Função");
    table.Next();
    EXPECT_TRUE(table.FieldByName("Nivel")->IsNull());
    EXPECT_EQ(table.FieldByName("Status")->AsInteger(), 1);
}

TEST(TableFiles, CopyMakesAnIndependentTable) {
    EngineFixture fx({{16, "1", "ATIVO", 1}});
    TempFolder other;
    DataSet table;
    table.SetDatabase(&fx.database);
    table.SetTableName("Contas");
    // The copy goes to another folder under a new name. It is opened below through a separate
    // Database, so it is read without the source connection.
    table.CopyTable(other.str(), "Copia");
    Database database("Outra");
    database.SetFolder(other.str());
    DataSet copy;
    copy.SetDatabase(&database);
    copy.SetTableName("Copia");
    copy.Open();
    EXPECT_EQ(copy.FieldByName("Nome")->AsString(), "ATIVO");
}

TEST(TableFiles, AnUpgradedTableNeverMeetsTheLogOfTheFileItReplaces) {
    TempFolder folder;
    const std::string path = folder.str() + "Contas.DAT";
    WriteFirstFormatTableFile(path, orvel::testing::AccountsSchema(), {3, 0},
                              {{Value{int64_t{16}}, Value{std::string("1")}, Value{std::string("ATIVO")}, Value{int64_t{1}},
                                Value{}, Value{}}});
    // The old file's own write-ahead log, as a program killed after writing
    // to it leaves one: it belongs to the old file alone.
    std::string log;
    {
        Connection writer(path, SQLITE_OPEN_READWRITE, "x");
        // In WAL mode with automatic checkpoints off, the 50 header writes stay in the -wal file
        // instead of being folded back into the database.
        writer.Exec("PRAGMA journal_mode=WAL");
        writer.Exec("PRAGMA wal_autocheckpoint=0");
        for (int i = 0; i < 50; ++i)
            writer.Exec("INSERT OR REPLACE INTO header (name, value) VALUES ('nota', '" + std::to_string(i) + "')");
        // The log is read while the connection is still open. When SQLite closes the last
        // connection it normally checkpoints and deletes the -wal file, which is why the copy is
        // restored just below.
        log = orvel::testing::ReadTextFile(path + "-wal");
    }
    ASSERT_FALSE(log.empty());
    orvel::testing::WriteTextFile(path + "-wal", log);

    Database database("LXC");
    database.SetFolder(folder.str());
    DataSet table;
    table.SetDatabase(&database);
    table.SetTableName("Contas");
    // The upgrade puts a new file in place of the old one, while the restored -wal beside it
    // belongs to the old file. The integrity check and the readable row show those frames were not
    // applied to the new file.
    table.UpgradeTable();
    EXPECT_EQ(IntegrityCheck(path), "ok");
    table.Open();
    EXPECT_EQ(table.FieldByName("Nome")->AsString(), "ATIVO");
}

TEST(TableFiles, TablesUseTheRollbackJournalAndKeepNothingBesideThemBetweenTransactions) {
    struct Type {
        long magic;
        bool network;
    } types[] = {{0x6969, true},      {0xFF534D42, true}, {0xFE534D42, true}, {0x517B, true}, {0x65735546, true},
                 {0xEF53, false},     {0x01021994, false}, {0x9123683E, false}, {0x58465342, false}};
    // The magic values are file-system type numbers: the first five must be classed as network
    // file systems, the last four as local ones.
    for (const Type& t : types) EXPECT_EQ(IsNetworkFileSystemType(t.magic), t.network) << std::hex << t.magic;

    // The journal a table file's header says it uses: 1 rollback, 2 write-ahead log.
    const auto journalOf = [](const fs::path& file) {
        const std::string header = orvel::testing::ReadTextFile(file).substr(0, 20);
        // Offset 18 of a SQLite file header is the file-format write version, read here as the
        // journal mode the file records.
        return static_cast<int>(header[18]);
    };
    const auto entries = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EngineFixture fx({{16, "1", "ATIVO", 1}});
    const fs::path file = fx.folder / "Contas.DAT";
    EXPECT_EQ(journalOf(file), 1);
    // A file an older version kept in the write-ahead log turns to the
    // rollback journal at its first opening.
    {
        Connection older(file.string(), SQLITE_OPEN_READWRITE, "x");
        // Switching a plain connection to WAL rewrites the header to 2, and the change persists
        // after closing. This stands in for a file kept in WAL by an older version.
        older.Exec("PRAGMA journal_mode=WAL");
    }
    EXPECT_EQ(journalOf(file), 2);
    for (bool network : {false, true}) {
        // The probe forces the folder to be treated as local on the first pass and as network on
        // the second, with no real network mount.
        SetNetworkFileSystemProbe([network](const std::string&) { return network; });
        auto table = fx.OpenAccounts();
        fx.database.StartTransaction();
        table->Append();
        // Distinct keys on each pass (24/"2", then 32/"3") let both posts succeed. With the
        // fixture's row, that makes the three records counted at the end.
        table->FieldByName("Codigo")->SetAsInteger(network ? 32 : 24);
        table->FieldByName("Classificacao")->SetAsString(network ? "3" : "2");
        table->Post();
        fx.database.Commit();
        // Checked after the first commit of each pass: the opening switched the header back to the
        // rollback journal.
        EXPECT_EQ(journalOf(file), 1);
        // The transaction file is left only on a network file system, where
        // an open file cannot be removed.
        std::vector<std::string> expected = {"Contas.DAT"};
        // Inserted at the front because the listing is sorted and, as the test expects, the
        // transaction file's name sorts before Contas.DAT.
        if (network) expected.insert(expected.begin(), kTransactionFileName);
        EXPECT_EQ(entries(fx.folder.path()), expected) << network;
        // The cursor is released before Disconnect, so each pass starts from a closed database and
        // the next OpenAccounts reopens the file.
        table.reset();
        fx.database.Disconnect();
    }
    // An empty function replaces the forced probe before the final checks.
    SetNetworkFileSystemProbe({});
    EXPECT_EQ(IntegrityCheck(file.string()), "ok");
    EXPECT_EQ(fx.OpenAccounts()->RecordCount(), 3);
}

TEST(TableFiles, SuperJournalsNoTableNeedsAreRemovedWhenTheFolderIsOpened) {
    EngineFixture fx({{16, "1", "ATIVO", 1}});
    fx.database.Disconnect();
    // Names follow SQLite's super-journal pattern: the base name, "-mj", then a suffix. The
    // content written below is a list of journal paths, each ended by a NUL byte.
    const std::string superJournal = std::string(kTransactionFileName) + "-mj";
    // Left by a process killed after writing the super-journal but before
    // naming it in the journals: the journals it names are gone.
    orvel::testing::WriteTextFile(fx.folder / (superJournal + "01234567"),
                                  fx.folder.str() + "Contas.DAT-journal" + std::string(1, '\0') + fx.folder.str() +
                                      "Outra.DAT-journal" + std::string(1, '\0'));
    // Empty and new: a commit may be filling it right now.
    orvel::testing::WriteTextFile(fx.folder / (superJournal + "89ABCDEF"), "");
    // Opening the table also cleans the folder. The first super-journal names only journals that
    // do not exist, so it is removed. The empty one might still be filling during a live commit,
    // so it is kept.
    EXPECT_EQ(fx.OpenAccounts()->RecordCount(), 1);
    EXPECT_FALSE(fs::exists(fx.folder / (superJournal + "01234567")));
    EXPECT_TRUE(fs::exists(fx.folder / (superJournal + "89ABCDEF")));
}

TEST(TableFiles, KilledWhilePostingLeavesASoundTableWithEveryPostedRecord) {
    EngineFixture fx;
    // The child writes each record number to the pipe only after Post returns. The parent
    // therefore knows the last record whose Post completed before the kill.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        try {
        auto table = fx.OpenAccounts();
        // The loop runs until the process is killed. Each record carries a 300-character Funcao.
        for (int i = 1;; ++i) {
            table->Append();
            table->FieldByName("Codigo")->SetAsInteger(i);
            table->FieldByName("Classificacao")->SetAsString(std::to_string(100000 + i));
            table->FieldByName("Nome")->SetAsString("Conta " + std::to_string(i));
            table->FieldByName("Funcao")->SetAsString(std::string(300, 'f'));
            table->Post();
            if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
        } catch (...) {
        }
        // Reached only if an exception ends the loop. _exit keeps the child from running the
        // fixture's teardown on the shared folder.
        _exit(1);
    }
    // The parent must close its own write end. Otherwise the draining read below would never see
    // end-of-file once the child is dead.
    close(pipeFds[1]);
    int posted = 0, value = 0;
    while (posted < 150 && read(pipeFds[0], &value, sizeof value) == sizeof value) posted = value;
    kill(pid, SIGKILL);
    while (read(pipeFds[0], &value, sizeof value) == sizeof value) posted = value;
    close(pipeFds[0]);
    waitpid(pid, nullptr, 0);

    EXPECT_EQ(IntegrityCheck(fx.folder.str() + "Contas.DAT"), "ok");
    auto table = fx.OpenAccounts();
    // At least every reported record must be present. At most one more is allowed: a record whose
    // Post completed but whose number was not yet written when the kill landed.
    EXPECT_GE(table->RecordCount(), posted);
    EXPECT_LE(table->RecordCount(), posted + 1);
}
