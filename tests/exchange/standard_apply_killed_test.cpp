// A process killed anywhere while it applies a standard chart leaves the chart
// with every chosen change or none of them, in a table that passes its
// integrity check.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "exchange/standard_apply.h"
#include "killed_child.h"
#include "standard_fixture.h"
#include "store/company_settings.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// The chart: 1, 1.1, nine groups 1.1.a with nine accounts 1.1.a.b each, all
// the regulator's.
std::vector<Account> Chart() {
    std::vector<Account> chart = {{10, "1", "ATIVO", 'N', "D", 1}, {20, "1.1", "Circulante", 'N', "D", 1}};
    int codigo = 20;
    for (int a = 1; a <= 9; ++a) {
        const std::string group = "1.1." + std::to_string(a);
        chart.push_back({codigo += 10, group, "Grupo " + group, 'N', "D", 1});
        for (int b = 1; b <= 9; ++b) chart.push_back({codigo += 10, group + "." + std::to_string(b), "Conta", 'N', "D", 1});
    }
    return chart;
}

// The revision: the accounts of groups 1 to 8 renamed, group 9 withdrawn, a
// new group 1.2 with five groups of five accounts.
constexpr int kRenamed = 72, kWithdrawn = 10, kAdded = 31;
constexpr int kPosts = kRenamed + kWithdrawn + kAdded;

std::vector<exchange::ComparedAccount> Revision() {
    std::vector<exchange::ComparedAccount> standard = {Standard("1", "ATIVO"), Standard("1.1", "Circulante"),
                                                       Standard("1.2", "Realizável")};
    for (int a = 1; a <= 8; ++a) {
        const std::string group = "1.1." + std::to_string(a);
        standard.push_back(Standard(group, "Grupo " + group));
        for (int b = 1; b <= 9; ++b) standard.push_back(Standard(group + "." + std::to_string(b), "Revista " + group));
    }
    for (int a = 1; a <= 5; ++a) {
        const std::string group = "1.2." + std::to_string(a);
        standard.push_back(Standard(group, "Novo grupo"));
        for (int b = 1; b <= 5; ++b) standard.push_back(Standard(group + "." + std::to_string(b), "Nova"));
    }
    return standard;
}

int CountOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return count;
}

struct Outcome {
    std::string integrity;
    int renamed = -1, hidden = -1, added = -1;
};

// What the chart holds, read with SQLite alone (which recovers what a killed
// process left in the write-ahead log).
Outcome Read(const std::string& folder) {
    Outcome outcome;
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder + "PlanoContas.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) outcome.integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    outcome.renamed = CountOf(db, "SELECT count(*) FROM records WHERE Nome LIKE 'Revista%'");
    outcome.hidden = CountOf(db, "SELECT count(*) FROM records WHERE Status=1");
    outcome.added = CountOf(db, "SELECT count(*) FROM records WHERE Classificacao>='12' AND Classificacao<'12A'");
    sqlite3_close(db);
    return outcome;
}

// Applies the whole revision in a child process and kills it (see
// RunAndKillAfterPosts).
bool ApplyAndKill(const std::string& folder, int stopAt, std::chrono::microseconds delay) {
    return RunAndKillAfterPosts(
        folder,
        [](store::CompanyStore& store, chart::ChartRules& rules) {
            exchange::ChartAccountReader chart(store.conMaster);
            exchange::ListedAccountReader standard(Revision());
            const auto differences = exchange::CompareCharts(chart, standard, store.tblPlanoClassificacao->EditMask());
            exchange::ApplyStandard(store, rules,
                                    exchange::ChosenDifferences(differences, std::vector<bool>(differences.size(), true)));
        },
        kPosts, stopAt, delay);
}

}  // namespace

TEST(StandardApplyKilled, AtRandomPointsLeavesEveryChangeOrNone) {
    TempFolder model;
    WriteCompanyFolder(model.str(), Chart());
    std::mt19937 random(20240701);
    bool sawNone = false, sawAll = false;
    for (int run = 0; run < 60; ++run) {
        // Most runs stop after a random post; every fourth runs on and is
        // killed a random moment after its last post, around the commit.
        const bool aroundCommit = run % 4 == 3;
        const int stopAt = aroundCommit ? 0 : std::uniform_int_distribution<int>(1, kPosts)(random);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 100000)(random));
        SCOPED_TRACE("run " + std::to_string(run) + ": " +
                     (aroundCommit ? "killed " + std::to_string(delay.count()) + " us after the last post"
                                   : "killed after post " + std::to_string(stopAt)));
        TempFolder folder;
        std::filesystem::copy(model.path(), folder.path(), std::filesystem::copy_options::recursive);
        const bool finished = ApplyAndKill(folder.str(), stopAt, delay);

        const Outcome outcome = Read(folder.str());
        EXPECT_EQ(outcome.integrity, "ok");
        if (outcome.added == 0) {
            sawNone = true;
            EXPECT_FALSE(finished);
            EXPECT_EQ(outcome.renamed, 0);
            EXPECT_EQ(outcome.hidden, 0);
        } else {
            sawAll = true;
            EXPECT_EQ(outcome.added, kAdded);
            EXPECT_EQ(outcome.renamed, kRenamed);
            EXPECT_EQ(outcome.hidden, kWithdrawn);
        }
        // The program opens what is left and sees the same.
        store::CompanyStore store;
        store.SetCompanyFolder(folder.str());
        EXPECT_EQ(store.tblPlano.RecordCount(), 92 + outcome.added);
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawAll);
}
