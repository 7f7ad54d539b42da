// A process killed in the middle of a group move or of a cascading deletion
// leaves the whole group as it was, in a table that passes its integrity
// check; killed around the commit of a cascading deletion, it leaves the group
// and its annotations (another table file) both there or both gone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "chart_fixture.h"
#include "common/integrity_check.h"
#include "store/company_settings.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

constexpr int kGroup = 3000;

// A group 1.2 with `accounts` analytic accounts under 1.2.1 (codes from 101
// on), and a neighbour.
std::vector<Account> GroupChart(int accounts = kGroup) {
    std::vector<Account> chart = {
        {16, "1", "ATIVO"},
        {24, "1.2", "Grupo"},
        {32, "1.2.1", "Subgrupo"},
        {49, "1.3", "Vizinho"},
    };
    for (int i = 1; i <= accounts; ++i)
        chart.push_back({100 + i, "1.2.1.1.1.1.01.1.1.1.01." + std::to_string(1000 + i), "Conta " + std::to_string(i), 'S'});
    // The levels between 1.2.1 and the accounts.
    std::string masked = "1.2.1";
    int code = 10000;
    for (const char* piece : {"1", "1", "1", "01", "1", "1", "1", "01"}) {
        masked += std::string(".") + piece;
        chart.push_back({code++, masked, "Nível intermediário"});
    }
    return chart;
}

// Every classification of the chart in order, read with SQLite alone.
std::vector<std::string> Classifications(const std::string& folder) {
    std::vector<std::string> all;
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder + "PlanoContas.DAT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT Classificacao FROM records ORDER BY Classificacao", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) all.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return all;
}

using Operation = std::function<void(store::CompanyStore&)>;

// Runs the operation on the company in a child process that tells the
// parent each row it changes through the second cursor and stops for good
// after `stopAt` rows (with 0, runs on). The parent kills it `delay` after
// the child reported `steps` rows (or ended). Returns how many rows the child
// reported.
int RunAndKill(const std::string& folder, const Operation& operation, int steps, int stopAt,
               std::chrono::microseconds delay = {}) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        try {
            store::CompanyStore store;
            chart::HeadlessChartHost host;
            chart::ChartRules rules(store, host);
            int rows = 0;
            auto report = [&](store::DataSet&) {
                ++rows;
                if (write(fds[1], &rows, sizeof rows) != sizeof rows) _exit(2);
                while (rows == stopAt) pause();
            };
            store.tblPlanoClone.AfterPost = report;
            store.tblPlanoClone.AfterDelete = report;
            store.SetClassificationMask(store::kDefaultEmptyMask);
            store.SetCompanyFolder(folder);
            operation(store);
        } catch (...) {
        }
        _exit(1);
    }
    close(fds[1]);
    int reported = 0, value = 0;
    while (reported < steps && read(fds[0], &value, sizeof value) == sizeof value) reported = value;
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return reported;
}

int KillHalfWay(const std::string& folder, const Operation& operation) {
    return RunAndKill(folder, operation, kGroup / 3, kGroup / 3);
}

void DeleteGroup(store::CompanyStore& store) {
    store.tblPlano.FindKey({store::Value{std::string("12")}});
    store.tblPlano.Delete();
}

int CountIn(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return count;
}

void ExpectGroupAsBefore(const std::string& folder, const std::vector<std::string>& before) {
    EXPECT_EQ(IntegrityCheck(folder + "PlanoContas.DAT"), "ok");
    EXPECT_EQ(Classifications(folder), before);
    store::CompanyStore store;
    store.SetCompanyFolder(folder);
    EXPECT_EQ(store.tblPlano.RecordCount(), static_cast<int>(before.size()));
}

}  // namespace

TEST(KilledProcess, InTheMiddleOfAGroupMoveLeavesTheGroupAsItWas) {
    TempFolder folder;
    WriteCompanyFolder(folder.str(), GroupChart());
    const auto before = Classifications(folder.str());
    const int steps = KillHalfWay(folder.str(), [](store::CompanyStore& store) {
        store.tblPlano.FindKey({store::Value{std::string("12")}});
        store.tblPlano.Edit();
        store.tblPlanoClassificacao->SetPlainValue("15");
        store.tblPlano.Post();
    });
    EXPECT_EQ(steps, kGroup / 3);
    ExpectGroupAsBefore(folder.str(), before);
}

TEST(KilledProcess, InTheMiddleOfACascadingDeletionLeavesTheGroupAsItWas) {
    TempFolder folder;
    WriteCompanyFolder(folder.str(), GroupChart());
    const auto before = Classifications(folder.str());
    const int steps = KillHalfWay(folder.str(), DeleteGroup);
    EXPECT_EQ(steps, kGroup / 3);
    ExpectGroupAsBefore(folder.str(), before);
}

TEST(KilledProcess, AroundTheCommitOfACascadingDeletionKeepsTheGroupWithItsAnnotationsOrNeither) {
    constexpr int kAccounts = 300, kAnnotated = kAccounts / 10;
    constexpr int kRows = kAccounts + 9;  // with 1.2.1 and the levels between
    TempFolder templateFolder;
    WriteCompanyFolder(templateFolder.str(), GroupChart(kAccounts));
    {
        store::Database database("Notas");
        database.SetFolder(templateFolder.str());
        store::DataSet notes;
        notes.SetDatabase(&database);
        notes.SetTableName(store::kAnnotationsTableName);
        notes.Open();
        for (int i = 1; i <= kAccounts; i += 10) {
            notes.Append();
            notes.FieldByName("Codigo")->SetAsInteger(100 + i);
            notes.FieldByName("Anotacao")->SetAsString("Nota " + std::to_string(i));
            notes.Post();
        }
    }
    std::mt19937 random(20241212);
    bool sawGone = false, sawKept = false;
    for (int run = 0; run < 40; ++run) {
        // Most runs are killed a random moment after the last sub-account
        // went, around the commit; every fourth half-way through.
        const bool aroundCommit = run % 4 != 3;
        const int stopAt = aroundCommit ? 0 : std::uniform_int_distribution<int>(1, kRows)(random);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 100000)(random));
        SCOPED_TRACE("run " + std::to_string(run) + ": " +
                     (aroundCommit ? "killed " + std::to_string(delay.count()) + " us after the last row"
                                   : "killed after row " + std::to_string(stopAt)));
        TempFolder folder;
        std::filesystem::copy(templateFolder.path(), folder.path(), std::filesystem::copy_options::recursive);
        RunAndKill(folder.str(), DeleteGroup, aroundCommit ? kRows : stopAt, stopAt, delay);

        const std::string chart = folder.str() + "PlanoContas.DAT", annotations = folder.str() + "Auxiliar.DAT";
        EXPECT_EQ(IntegrityCheck(chart), "ok");
        EXPECT_EQ(IntegrityCheck(annotations), "ok");
        const int group = CountIn(chart, "SELECT count(*) FROM records WHERE Classificacao>='121' AND Classificacao<'122'");
        const int notes = CountIn(annotations, "SELECT count(*) FROM records WHERE Codigo<>0");
        if (group == 0) {
            sawGone = true;
            EXPECT_EQ(notes, 0);
        } else {
            sawKept = true;
            EXPECT_EQ(group, kRows);
            EXPECT_EQ(notes, kAnnotated);
        }
    }
    EXPECT_TRUE(sawGone);
    EXPECT_TRUE(sawKept);
}
