// Restoring a company's files into its folder: a table held by another
// process is never replaced, a replaced table never meets the journal or
// write-ahead log of the file it replaces (a process killed while writing
// leaves one), the files get the names the program looks for, and nothing is
// replaced until the whole archive has been read.
#include "backup/company_restore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backup_test_support.h"
#include "common/integrity_check.h"
#include "common/temp_folder.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/file_lock.h"
#include "store/file_system.h"
#include "store/sqlite.h"
#include "store/schemas.h"
#include "store/upgrade.h"

using namespace orvel;
using namespace orvel::testing;
namespace fs = std::filesystem;

namespace {

// Appends accounts "Conta <first>" .. "Conta <last>" to the company's chart.
void AppendAccounts(store::DataSet& chart, int first, int last) {
    for (int i = first; i <= last; ++i) {
        chart.Append();
        chart.FieldByName("Codigo")->SetAsInteger(i);
        chart.FieldByName("Classificacao")->SetAsString("1" + std::to_string(1000 + i));
        chart.FieldByName("Nome")->SetAsString("Conta " + std::to_string(i));
        chart.FieldByName("Funcao")->SetAsString(std::string(300, 'x'));
        chart.Post();
    }
}

// Opens the company's chart in a database of its own and runs body on it.
void WithChart(const fs::path& folder, const std::function<void(store::DataSet&)>& body) {
    store::Database database("Teste");
    database.SetFolder(folder.string());
    store::DataSet chart;
    chart.SetDatabase(&database);
    chart.SetTableName(store::kChartTableName);
    chart.Open();
    body(chart);
}

// A company folder: a chart of `accounts` accounts, the annotations table
// and the settings file.
void WriteCompany(const fs::path& folder, int accounts) {
    fs::create_directories(folder);
    store::CreateTableFile((folder / "PlanoContas.DAT").string(), store::PlanoContasSchema(), store::kChartVersion42,
                           store::kLanguagePortugueseBrazil);
    WithChart(folder, [&](store::DataSet& chart) { AppendAccounts(chart, 1, accounts); });
    store::Database database("Teste");
    database.SetFolder(folder.string());
    store::EnsureAnnotationsTable(database);
    WriteTextFile(folder / "Configuracoes.ini", "[Empresa]\r\nRazao=Empresa de Teste\r\n");
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    WithChart(folder, [&](store::DataSet& chart) {
        chart.SetIndexName("");
        for (chart.First(); !chart.Eof(); chart.Next()) names.push_back(chart.FieldByName("Nome")->AsString());
    });
    return names;
}

std::vector<std::string> NamesUpTo(int last) {
    std::vector<std::string> names;
    for (int i = 1; i <= last; ++i) names.push_back("Conta " + std::to_string(i));
    return names;
}

// The names directly in a folder, sorted.
std::vector<std::string> EntriesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path Backup(const fs::path& folder, const fs::path& archive) {
    TBackupFile backup;
    EXPECT_TRUE(backup.WriteArchive({(folder / "*.*").string()}, archive.string()));
    return archive;
}

// Leaves beside the company's chart what a program killed while writing the
// accounts first..last leaves: with "-wal", the write-ahead log of an older
// version that kept its tables in it (the rows committed to the log only);
// with "-journal", the hot journal of a transaction whose pages were already
// written to the file.
void LeaveKilledWriterTraces(const fs::path& folder, int first, int last, const std::string& companion) {
    const fs::path table = folder / "PlanoContas.DAT";
    store::Connection writer(table.string(), SQLITE_OPEN_READWRITE, "x");
    if (companion == "-wal") {
        writer.Exec("PRAGMA journal_mode=WAL");
        writer.Exec("PRAGMA wal_autocheckpoint=0");
    } else {
        writer.Exec("PRAGMA cache_size=2");
        writer.Exec("BEGIN");
    }
    const std::string before = ReadTextFile(table);
    for (int i = first; i <= last; ++i)
        writer.Exec("INSERT INTO records (Codigo, Classificacao, Nome, Funcao) VALUES (" + std::to_string(i) + ", '" +
                    std::to_string(11000 + i) + "', 'Conta " + std::to_string(i) + "', '" + std::string(300, 'x') + "')");
    const std::string trace = ReadTextFile(table.string() + companion);
    ASSERT_GT(trace.size(), 4096u);
    writer.Close();
    WriteTextFile(table, before);
    WriteTextFile(table.string() + companion, trace);
}

// A child process that opens the company's chart, posts accounts from
// `first` on and, once `before` of them are posted, tells the parent and
// waits to be killed.
class ChartHolder {
public:
    ChartHolder(const fs::path& folder, int first, int before) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            try {
                WithChart(folder, [&](store::DataSet& chart) {
                    AppendAccounts(chart, first, first + before - 1);
                    char ready = 1;
                    if (write(fds[1], &ready, 1) != 1) _exit(2);
                    for (;;) pause();
                });
            } catch (...) {
            }
            _exit(1);
        }
        close(fds[1]);
        char ready = 0;
        ready_ = read(fds[0], &ready, 1) == 1;
        close(fds[0]);
    }
    ~ChartHolder() { Kill(); }
    bool ready() const { return ready_; }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    bool ready_ = false;
};

}  // namespace

TEST(CompanyRestore, WhatAProcessKilledWhileWritingLeftIsNeverPlayedOntoTheRestoredTable) {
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
    EXPECT_EQ(FilesBelow(root / "Dados"),
              (std::vector<std::string>{"ANS/Auxiliar.DAT", "ANS/Configuracoes.ini", "ANS/PlanoContas.DAT"}));

    holder.Kill();
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, archive.string(), company.string()));
    EXPECT_EQ(IntegrityCheck(company / "PlanoContas.DAT"), "ok");
    EXPECT_EQ(Names(company), NamesUpTo(100));
    EXPECT_EQ(FilesBelow(root / "Dados"),
              (std::vector<std::string>{"ANS/Auxiliar.DAT", "ANS/Configuracoes.ini", "ANS/PlanoContas.DAT"}));
}

TEST(CompanyRestore, FilesTakeTheSpellingTheyHaveOrTheirUsualOne) {
    TempFolder root;
    const fs::path source = root / "origem";
    WriteCompany(source, 3);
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
    EXPECT_FALSE(fs::exists(company / "PlanoContas.DAT-shm"));
    EXPECT_EQ(Names(company), NamesUpTo(30));

    // Without its table the log would be replayed onto another file.
    const fs::path only = root / "so-log";
    fs::create_directories(only);
    fs::copy_file(source / "PlanoContas.DAT-wal", only / "PlanoContas.DAT-wal");
    const fs::path logArchive = Backup(only, root / "log.bck");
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
    backup.SetRestoreMode(TBackupFile::rmNoOverwrite);
    std::vector<std::string> asked;
    backup.OnRestoreFile = [&](TBackupFile&, const std::string& path, std::int32_t, bool&) { asked.push_back(path); };
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, archive.string(), company.string()));
    EXPECT_EQ(FilesBelow(company), (std::vector<std::string>{"Auxiliar.DAT", "PlanoContas.DAT", "configuracoes.ini"}));
    EXPECT_EQ(ReadTextFile(company / "configuracoes.ini"), "[Empresa]\r\nRazao=Minha\r\n");
    EXPECT_EQ(asked, (std::vector<std::string>{(company / "Auxiliar.DAT").string(), (company / "configuracoes.ini").string(),
                                               (company / "PlanoContas.DAT").string()}));
    EXPECT_EQ(backup.RestoreMode(), TBackupFile::rmNoOverwrite);

    // Cut before its last member: the members read before are not installed.
    const fs::path cut = root / "cortado.bck";
    fs::copy_file(archive, cut);
    fs::resize_file(cut, fs::file_size(archive) - 100);
    fs::remove(company / "Auxiliar.DAT");
    backup.SetRestoreMode(TBackupFile::rmAll);
    EXPECT_THROW(backup::RestoreCompanyArchive(backup, cut.string(), company.string()), Error);
    EXPECT_EQ(FilesBelow(company), (std::vector<std::string>{"PlanoContas.DAT", "configuracoes.ini"}));
    EXPECT_EQ(EntriesIn(root.path()), (std::vector<std::string>{"EMP", "a.bck", "cortado.bck", "origem"}));
}

TEST(CompanyRestore, ACompanyRestoredIntoANewFolderOpensWithItsSettingsAndBacksUpTheSameFiles) {
    TempFolder root;
    // A chart of user version 3.1, whose first opening writes the masks into
    // the settings file.
    const fs::path old = root / "Dados" / "ANTIGA";
    fs::create_directories(old);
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
        store.FillCompanyList(store::DataFolder(root.str()), {"NOVA"});
        EXPECT_EQ(store.tblEmpresa.FieldByName("Razao")->AsString(), "Empresa Antiga Ltda");
        EXPECT_EQ(store.tblEmpresa.FieldByName("Fantasia")->AsString(), "Antiga");
    }
    EXPECT_EQ(store::ReadCompanySettings(company.string(), "NOVA").emptyMask, store::kDefaultEmptyMask);
    EXPECT_EQ(FilesBelow(company), (std::vector<std::string>{"Auxiliar.DAT", "Configuracoes.ini", "PlanoContas.DAT"}));

    // Backed up again, the company gives the same files back.
    const fs::path second = Backup(company, root / "segunda.bck");
    const fs::path fromFirst = root / "de-primeira", fromSecond = root / "de-segunda";
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, first.string(), fromFirst.string()));
    ASSERT_TRUE(backup::RestoreCompanyArchive(backup, second.string(), fromSecond.string()));
    EXPECT_EQ(FilesBelow(fromSecond), FilesBelow(fromFirst));
    EXPECT_EQ(Names(fromSecond), NamesUpTo(5));
    EXPECT_EQ(store::ReadCompanySettings(fromSecond.string(), "X").razao, "Empresa Antiga Ltda");
}
