// Restoring a company's files into its folder: a table held by another
// process is never replaced, a replaced table never meets the journal or
// write-ahead log of the file it replaces (a process killed while writing
// leaves one), the files get the names the program looks for, and nothing is
// replaced until the whole archive has been read.
#include "backup/company_restore.h"

#include <gtest/gtest.h>
#include "backup_test_support.h"
#include "common/integrity_check.h"
#include "company_fixture.h"
#include "common/temp_folder.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/file_lock.h"
#include "store/file_system.h"
#include "store/schemas.h"
#include "store/upgrade.h"

using namespace orvel;
using namespace orvel::testing;
namespace fs = std::filesystem;

TEST(CompanyRestore, WhatAProcessKilledWhileWritingLeftIsNeverPlayedOntoTheRestoredTable) {
    // Each companion gets its own root, so the -wal and -journal runs start from fresh companies.
    for (const std::string companion : {"-wal", "-journal"}) {
        SCOPED_TRACE(companion);
        TempFolder root;
        const fs::path company = root / "Dados" / "ANS";
        WriteCompany(company, 200);
        const fs::path archive = Backup(company, root / "ans.bck");
        // The table moves on, then a process is killed while writing: what it
        // leaves holds pages of the newer file.
        WithChart(company, [](store::DataSet& chart) { AppendAccounts(chart, 201, 400); });
        LeaveKilledWriterTraces(company, 401, 700, companion);

        TBackupFile backup;
        ASSERT_TRUE(backup::RestoreCompanyArchive(backup, archive.string(), company.string()));
        // The trace must be gone, or opening the restored 200-account table would replay pages of
        // the newer file onto it.
        EXPECT_FALSE(fs::exists(company / ("PlanoContas.DAT" + companion)));
        EXPECT_EQ(IntegrityCheck(company / "PlanoContas.DAT"), "ok");
        EXPECT_EQ(Names(company), NamesUpTo(200));
    }
}

TEST(CompanyRestore, ATableHeldByAnotherProcessIsRefusedAndRestoredOnceThatProcessIsKilled) {
    TempFolder root;
    const fs::path company = root / "Dados" / "ANS";
    WriteCompany(company, 100);
    const fs::path archive = Backup(company, root / "ans.bck");
    // The holder posts accounts 101 to 150 and keeps the chart open.
    ChartHolder holder(company, 101, 50);
    ASSERT_TRUE(holder.ready());

    TBackupFile backup;
    std::string refusal;
    try {
        backup::RestoreCompanyArchive(backup, archive.string(), company.string());
    } catch (const store::TableInUseError& error) {
        refusal = error.what();
    }
    EXPECT_EQ(refusal,
              "O arquivo \"PlanoContas.DAT\" está em uso por outro programa ou janela e não pode ser aberto agora.");
    // The refused restore leaves only the three company files under Dados, with no staging folder.
    EXPECT_EQ(FilesBelow(root / "Dados"),
              (std::vector<std::string>{"ANS/Auxiliar.DAT", "ANS/Configuracoes.ini", "ANS/PlanoContas.DAT"}));

    holder.Kill();
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, archive.string(), company.string()));
    EXPECT_EQ(IntegrityCheck(company / "PlanoContas.DAT"), "ok");
    // Once the holder is killed, the restore replaces the chart, so the holder's rows 101 to 150
    // are gone.
    EXPECT_EQ(Names(company), NamesUpTo(100));
    EXPECT_EQ(FilesBelow(root / "Dados"),
              (std::vector<std::string>{"ANS/Auxiliar.DAT", "ANS/Configuracoes.ini", "ANS/PlanoContas.DAT"}));
}

TEST(CompanyRestore, FilesTakeTheSpellingTheyHaveOrTheirUsualOne) {
    TempFolder root;
    const fs::path source = root / "origem";
    WriteCompany(source, 3);
    // The archive also carries -shm, -journal and transaction-file traces. None of them show up in
    // any case below.
    WriteTextFile(source / "Leia-me.TXT", "nota");
    WriteTextFile(source / "PlanoContas.DAT-shm", "índice");
    WriteTextFile(source / "PlanoContas.DAT-journal", "diário");
    WriteTextFile(source / (std::string(store::kTransactionFileName) + "-mj0A1B2C3D"), "super");
    const fs::path archive = Backup(source, root / "a.bck");

    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> before;  // files already in the folder
        std::vector<std::string> after;
    };
    // In a new folder, tables and settings keep their usual spelling and other files come back
    // lowered. A name already present in any case keeps that spelling. Of two spellings of one
    // name only the usual one stays, and a stale log beside a table is removed.
    const Case cases[] = {
        {"a new folder", {}, {"Auxiliar.DAT", "Configuracoes.ini", "PlanoContas.DAT", "leia-me.txt"}},
        {"names already there, in any case",
         {{"CONFIGURACOES.INI", "x"}, {"leia-me.TXT", "x"}, {"Outro.txt", "fica"}},
         {"Auxiliar.DAT", "CONFIGURACOES.INI", "Outro.txt", "PlanoContas.DAT", "leia-me.TXT"}},
        {"two spellings of one name, and a stale log",
         {{"configuracoes.ini", "x"}, {"Configuracoes.ini", "x"}, {"Auxiliar.DAT-wal", "velho"}},
         {"Auxiliar.DAT", "Configuracoes.ini", "PlanoContas.DAT", "leia-me.txt"}},
        {"a table spelt otherwise, with its log",
         {{"auxiliar.dat", "x"}, {"auxiliar.dat-wal", "velho"}},
         {"Configuracoes.ini", "PlanoContas.DAT", "auxiliar.dat", "leia-me.txt"}},
    };
    for (const Case& c : cases) {
        TempFolder target;
        const fs::path company = target / "EMP";
        fs::create_directories(company);
        for (const auto& [name, content] : c.before) WriteTextFile(company / name, content);
        TBackupFile backup;
        ASSERT_TRUE(backup::RestoreCompanyArchive(backup, archive.string(), company.string())) << c.what;
        EXPECT_EQ(FilesBelow(company), c.after) << c.what;
        // Settings must still be found under whatever spelling the settings file ended up with.
        EXPECT_EQ(store::ReadCompanySettings(company.string(), "EMP").razao, "Empresa de Teste") << c.what;
        EXPECT_EQ(EntriesIn(target.path()), std::vector<std::string>{"EMP"}) << c.what << ": the staging folder is gone";
    }
}

TEST(CompanyRestore, AWriteAheadLogComesBackWithItsOwnTableOnly) {
    TempFolder root;
    const fs::path source = root / "origem";
    WriteCompany(source, 10);
    // A backup of a company left by an older version killed while writing:
    // its log is part of it.
    LeaveKilledWriterTraces(source, 11, 30, "-wal");
    const fs::path archive = Backup(source, root / "a.bck");
    const fs::path company = root / "EMP";
    TBackupFile backup;
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, archive.string(), company.string()));
    EXPECT_TRUE(fs::exists(company / "PlanoContas.DAT-wal"));
    // The log comes back with the table it belongs to. No -shm is expected beside it.
    EXPECT_FALSE(fs::exists(company / "PlanoContas.DAT-shm"));
    EXPECT_EQ(Names(company), NamesUpTo(30));

    // Without its table the log would be replayed onto another file.
    const fs::path only = root / "so-log";
    fs::create_directories(only);
    fs::copy_file(source / "PlanoContas.DAT-wal", only / "PlanoContas.DAT-wal");
    const fs::path logArchive = Backup(only, root / "log.bck");
    // Only the log is in this archive, so it is not installed over the existing table. That table
    // keeps its 30 accounts intact.
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, logArchive.string(), company.string()));
    EXPECT_EQ(IntegrityCheck(company / "PlanoContas.DAT"), "ok");
    EXPECT_EQ(Names(company), NamesUpTo(30));
}

TEST(CompanyRestore, ModesAreDecidedAgainstTheCompanyFolderAndADamagedArchiveChangesNothing) {
    TempFolder root;
    const fs::path source = root / "origem";
    WriteCompany(source, 5);
    const fs::path archive = Backup(source, root / "a.bck");
    const fs::path company = root / "EMP";
    fs::create_directories(company);
    WriteTextFile(company / "configuracoes.ini", "[Empresa]\r\nRazao=Minha\r\n");

    TBackupFile backup;
    // In no-overwrite mode the existing lower-case settings file keeps its own content.
    backup.SetRestoreMode(TBackupFile::rmNoOverwrite);
    std::vector<std::string> asked;
    backup.OnRestoreFile = [&](TBackupFile&, const std::string& path, std::int32_t, bool&) { asked.push_back(path); };
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, archive.string(), company.string()));
    EXPECT_EQ(FilesBelow(company), (std::vector<std::string>{"Auxiliar.DAT", "PlanoContas.DAT", "configuracoes.ini"}));
    EXPECT_EQ(ReadTextFile(company / "configuracoes.ini"), "[Empresa]\r\nRazao=Minha\r\n");
    // OnRestoreFile is called once per member with the target path in the folder's existing
    // spelling.
    EXPECT_EQ(asked, (std::vector<std::string>{(company / "Auxiliar.DAT").string(), (company / "configuracoes.ini").string(),
                                               (company / "PlanoContas.DAT").string()}));
    // The restore leaves the chosen mode in place.
    EXPECT_EQ(backup.RestoreMode(), TBackupFile::rmNoOverwrite);

    // Cut before its last member: the members read before are not installed.
    const fs::path cut = root / "cortado.bck";
    fs::copy_file(archive, cut);
    fs::resize_file(cut, fs::file_size(archive) - 100);
    // Removing Auxiliar.DAT shows that a member read before the cut is not installed, because
    // nothing is replaced until the whole archive has been read.
    fs::remove(company / "Auxiliar.DAT");
    backup.SetRestoreMode(TBackupFile::rmAll);
    EXPECT_THROW(backup::RestoreCompanyArchive(backup, cut.string(), company.string()), Error);
    EXPECT_EQ(FilesBelow(company), (std::vector<std::string>{"PlanoContas.DAT", "configuracoes.ini"}));
    // No staging folder is left beside the company after the failure.
    EXPECT_EQ(EntriesIn(root.path()), (std::vector<std::string>{"EMP", "a.bck", "cortado.bck", "origem"}));
}

TEST(CompanyRestore, ACompanyRestoredIntoANewFolderOpensWithItsSettingsAndBacksUpTheSameFiles) {
    TempFolder root;
    // A chart of user version 3.1, whose first opening writes the masks into
    // the settings file.
    const fs::path old = root / "Dados" / "ANTIGA";
    fs::create_directories(old);
    // A chart of version 3.1 is written directly, so the restore has to carry the old format
    // through unchanged.
    store::CreateTableFile((old / "PlanoContas.DAT").string(), store::PlanoContasSchema(store::kChartVersion31),
                           store::kChartVersion31, store::kLanguagePortugueseBrazil);
    WithChart(old, [](store::DataSet& chart) { AppendAccounts(chart, 1, 5); });
    {
        store::Database database("Teste");
        database.SetFolder(old.string());
        store::EnsureAnnotationsTable(database);
    }
    WriteTextFile(old / "Configuracoes.ini", "[Empresa]\r\nRazao=Empresa Antiga Ltda\r\nFantasia=Antiga\r\n");
    const fs::path first = Backup(old, root / "primeira.bck");

    const fs::path company = root / "Dados" / "NOVA";
    TBackupFile backup;
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, first.string(), company.string()));
    {
        store::CompanyStore store;
        store.SetCompanyFolder(company.string());
        // Opening the company through the store reads the restored settings and, for this old
        // chart, writes the masks.
        store.FillCompanyList(store::DataFolder(root.str()), {"NOVA"});
        EXPECT_EQ(store.tblEmpresa.FieldByName("Razao")->AsString(), "Empresa Antiga Ltda");
        EXPECT_EQ(store.tblEmpresa.FieldByName("Fantasia")->AsString(), "Antiga");
    }
    EXPECT_EQ(store::ReadCompanySettings(company.string(), "NOVA").emptyMask, store::kDefaultEmptyMask);
    // That first opening adds no files to the company folder.
    EXPECT_EQ(FilesBelow(company), (std::vector<std::string>{"Auxiliar.DAT", "Configuracoes.ini", "PlanoContas.DAT"}));

    // Backed up again, the company gives the same files back.
    const fs::path second = Backup(company, root / "segunda.bck");
    const fs::path fromFirst = root / "de-primeira", fromSecond = root / "de-segunda";
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, first.string(), fromFirst.string()));
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, second.string(), fromSecond.string()));
    // A company restored into a new folder and backed up again yields the same file list as the
    // original archive.
    EXPECT_EQ(FilesBelow(fromSecond), FilesBelow(fromFirst));
    EXPECT_EQ(Names(fromSecond), NamesUpTo(5));
    EXPECT_EQ(store::ReadCompanySettings(fromSecond.string(), "X").razao, "Empresa Antiga Ltda");
}
