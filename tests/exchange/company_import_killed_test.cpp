// A process killed anywhere in an import from another company leaves the
// destination with the whole branch and its annotations (which live in
// another table file) or none of them, in tables that pass their integrity
// check.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <random>

#include "chart/chart_rules.h"
#include "common/temp_folder.h"
#include "exchange/company_import.h"
#include "exchange/company_import_fixture.h"
#include "killed_child.h"

using namespace orvel;
using namespace orvel::testing;
using namespace orvel::testing::company_import;

namespace {

constexpr int kBranch = 200;
constexpr int kAnnotationEvery = 40;

// ORIGEM: 1.2 with kBranch - 1 accounts below it (1.2.a, 1.2.a.b and
// 1.2.a.b.c), some with an annotation; DESTINO: the accounts 1 and 1.5.
void WriteCompanies(const std::filesystem::path& base) {
    std::vector<Account> source = {{"1", "ATIVO"}, {"1.2", "Grupo"}};
    auto add = [&](const std::string& classificacao, bool analitica) {
        if (static_cast<int>(source.size()) > kBranch) return false;
        Account account{classificacao, "Conta " + classificacao, analitica};
        if (source.size() % kAnnotationEvery == 0) account.memos["Anotacao"] = "Nota " + classificacao;
        source.push_back(account);
        return true;
    };
    for (int a = 1; a <= 9; ++a) {
        const std::string group = "1.2." + std::to_string(a);
        if (!add(group, false)) break;
        for (int b = 1; b <= 9; ++b) {
            const std::string subgroup = group + "." + std::to_string(b);
            add(subgroup, false);
            for (int c = 1; c <= 9; ++c) add(subgroup + "." + std::to_string(c), true);
        }
    }
    WriteCompany(base, "ORIGEM", source);
    WriteCompany(base, "DESTINO", {{"1", "ATIVO"}, {"1.5", "Outra"}});
}

struct Counts {
    int branch = -1;       // accounts of 1.2 in the chart
    int annotations = -1;  // annotations besides the placeholder
    std::string integrity;
};

int CountOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const int count = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return count;
}

std::string Integrity(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    std::string result = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
    sqlite3_finalize(s);
    return result;
}

// What the destination holds, read with SQLite alone (which rolls back what a
// killed process left half-committed, in every file of its transaction).
Counts Read(const std::string& folder) {
    Counts counts;
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder + "PlanoContas.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    counts.integrity = Integrity(db);
    counts.branch = CountOf(db, "SELECT count(*) FROM records WHERE Classificacao>='12' AND Classificacao<'12A'");
    sqlite3_close(db);
    sqlite3_open_v2((folder + "Auxiliar.DAT").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    counts.integrity += "/" + Integrity(db);
    counts.annotations = CountOf(db, "SELECT count(*) FROM records WHERE Codigo<>0");
    sqlite3_close(db);
    return counts;
}

// Runs the import in a child process and kills it (see RunAndKillAfterPosts).
bool ImportAndKill(const std::filesystem::path& base, int stopAt, std::chrono::microseconds delay) {
    return RunAndKillAfterPosts(
        store::CompanyFolder(base.string(), "DESTINO") + "/",
        [&](store::CompanyStore& store, chart::ChartRules&) {
            exchange::CompanySource source;
            source.Open(store::CompanyFolder(base.string(), "ORIGEM"), "ORIGEM", "DESTINO");
            exchange::ImportBranch(store, source, "12", false);
        },
        kBranch, stopAt, delay);
}

}  // namespace

TEST(CompanyImportKilled, AtRandomPointsLeavesAllOfTheBranchOrNoneOfIt) {
    TempFolder templateBase;
    WriteCompanies(templateBase.path());
    const int annotations = (kBranch + 1) / kAnnotationEvery;
    std::mt19937 random(20240615);
    bool sawNone = false, sawAll = false;
    for (int run = 0; run < 60; ++run) {
        // Most runs run on and are killed a random moment after the last
        // post, around the commit; every fourth stops after a random post.
        const bool aroundCommit = run % 4 != 3;
        const int stopAt = aroundCommit ? 0 : std::uniform_int_distribution<int>(1, kBranch)(random);
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 80000)(random));
        SCOPED_TRACE("run " + std::to_string(run) + ": " +
                     (aroundCommit ? "killed " + std::to_string(delay.count()) + " us after the last post"
                                   : "killed after post " + std::to_string(stopAt)));
        TempFolder base;
        std::filesystem::copy(templateBase.path(), base.path(), std::filesystem::copy_options::recursive);
        const bool finished = ImportAndKill(base.path(), stopAt, delay);

        const std::string destination = store::CompanyFolder(base.str(), "DESTINO") + "/";
        const Counts counts = Read(destination);
        EXPECT_EQ(counts.integrity, "ok/ok");
        if (counts.branch == 0) {
            sawNone = true;
            EXPECT_FALSE(finished);
            EXPECT_EQ(counts.annotations, 0);
        } else {
            sawAll = true;
            EXPECT_EQ(counts.branch, kBranch);
            EXPECT_EQ(counts.annotations, annotations);
        }
        // The program opens what is left and sees the same.
        store::CompanyStore store;
        store.SetCompanyFolder(destination);
        EXPECT_EQ(store.tblPlano.RecordCount(), 2 + counts.branch);
    }
    EXPECT_TRUE(sawNone);
    EXPECT_TRUE(sawAll);
}
