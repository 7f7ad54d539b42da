// A process killed in the middle of a group move or of a cascading deletion
// leaves the whole group as it was, in a table that passes its integrity
// check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "chart_fixture.h"
#include "common/integrity_check.h"
#include "store/company_settings.h"
#include "store/schemas.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

constexpr int kGroup = 3000;

// A group 1.2 with kGroup analytic accounts under 1.2.1, and a neighbour.
std::vector<Account> GroupChart() {
    std::vector<Account> chart = {
        {16, "1", "ATIVO"},
        {24, "1.2", "Grupo"},
        {32, "1.2.1", "Subgrupo"},
        {49, "1.3", "Vizinho"},
    };
    for (int i = 1; i <= kGroup; ++i)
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
// parent each row it changes through the second cursor and stops for good a
// third of the way through, to be killed there. Returns how many rows the
// child reported.
int KillHalfWay(const std::string& folder, const Operation& operation) {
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
                while (rows == kGroup / 3) pause();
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
    int steps = 0, value = 0;
    while (steps < kGroup / 3 && read(fds[0], &value, sizeof value) == sizeof value) steps = value;
    kill(pid, SIGKILL);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return steps;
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
    const int steps = KillHalfWay(folder.str(), [](store::CompanyStore& store) {
        store.tblPlano.FindKey({store::Value{std::string("12")}});
        store.tblPlano.Delete();
    });
    EXPECT_EQ(steps, kGroup / 3);
    ExpectGroupAsBefore(folder.str(), before);
}
