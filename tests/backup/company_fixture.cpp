/*
 * Builds and inspects company folders for the backup tests through the store: a chart of numbered
 * accounts, the annotations table and a settings file. It reads the account names back and writes
 * archives of a folder. It also fakes the log or journal a killed writer leaves, and forks a child
 * that holds the chart open until killed.
 */
#include "company_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "backup/backup_file.h"
#include "common/temp_folder.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "store/sqlite.h"
#include "store/table_file.h"
#include "store/upgrade.h"

namespace fs = std::filesystem;

namespace orvel::testing {

// Each account carries 300 bytes in Funcao, so a few rows already span several pages of the table.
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

void WithChart(const fs::path& folder, const std::function<void(store::DataSet&)>& body) {
    store::Database database("Teste");
    database.SetFolder(folder.string());
    store::DataSet chart;
    chart.SetDatabase(&database);
    chart.SetTableName(store::kChartTableName);
    chart.Open();
    body(chart);
}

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

std::vector<std::string> EntriesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path Backup(const fs::path& folder, const fs::path& archive) {
    TBackupFile backup;
    // A failed archive fails the calling test, but the path is still returned so the test can go
    // on.
    EXPECT_TRUE(backup.WriteArchive({(folder / "*.*").string()}, archive.string()));
    return archive;
}

void LeaveKilledWriterTraces(const fs::path& folder, int first, int last, const std::string& companion) {
    const fs::path table = folder / "PlanoContas.DAT";
    store::Connection writer(table.string(), SQLITE_OPEN_READWRITE, "x");
    if (companion == "-wal") {
        // Turning off automatic checkpoints keeps the inserted rows in the write-ahead log instead
        // of the table file.
        writer.Exec("PRAGMA journal_mode=WAL");
        writer.Exec("PRAGMA wal_autocheckpoint=0");
    } else {
        // A two-page cache with an open transaction forces changed pages into the file before
        // commit. The hot journal then holds the old pages, and the file holds new ones.
        writer.Exec("PRAGMA journal_mode=DELETE");
        writer.Exec("PRAGMA cache_size=2");
        writer.Exec("BEGIN");
    }
    // The file is saved before the inserts because closing the connection checkpoints the log or
    // rolls back the transaction. Rewriting the file and the saved trace afterwards leaves the
    // state of a writer that died mid-way.
    const std::string before = ReadTextFile(table);
    for (int i = first; i <= last; ++i)
        writer.Exec("INSERT INTO records (Codigo, Classificacao, Nome, Funcao) VALUES (" + std::to_string(i) + ", '" +
                    std::to_string(11000 + i) + "', 'Conta " + std::to_string(i) + "', '" + std::string(300, 'x') + "')");
    const std::string trace = ReadTextFile(table.string() + companion);
    // Requires more than 4096 bytes of trace, so it carries page content.
    ASSERT_GT(trace.size(), 4096u);
    writer.Close();
    WriteTextFile(table, before);
    WriteTextFile(table.string() + companion, trace);
}

ChartHolder::ChartHolder(const fs::path& folder, int first, int before) {
    int fds[2];
    // If pipe fails, pid_ stays 0 and ready_ stays false, so Kill does nothing.
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        try {
            WithChart(folder, [&](store::DataSet& chart) {
                AppendAccounts(chart, first, first + before - 1);
                char ready = 1;
                // _exit keeps the child from running the parent's exit handlers and test teardown.
                if (write(fds[1], &ready, 1) != 1) _exit(2);
                for (;;) pause();
            });
        } catch (...) {
        }
        _exit(1);
    }
    // The parent closes its write end so that, if the child dies before writing, read returns 0
    // and ready_ ends false.
    close(fds[1]);
    char ready = 0;
    ready_ = read(fds[0], &ready, 1) == 1;
    close(fds[0]);
}

void ChartHolder::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaping the child makes sure its open chart is released before the test continues. Zeroing
    // pid_ makes later calls, including the destructor's, do nothing.
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

}  // namespace orvel::testing
