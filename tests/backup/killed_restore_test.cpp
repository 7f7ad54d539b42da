// A restore killed at any moment leaves the company wholly as it was or
// wholly restored, never a mixture, and the company opens and passes its
// integrity checks; the next restore clears what the killed one left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "backup/company_backup.h"
#include "backup_test_support.h"
#include "common/integrity_check.h"
#include "common/temp_folder.h"
#include "company_fixture.h"
#include "store/company_store.h"
#include "store/dataset.h"

using namespace orvel;
using namespace orvel::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kKills = 60;
// Files only the old company has: the more there are, the longer the new
// folder takes to prepare, and the more kills fall into it.
constexpr int kOtherFiles = 150;

using Snapshot = std::map<std::string, std::string>;

// Every file below the folder with its bytes.
Snapshot Take(const fs::path& folder) {
    Snapshot snapshot;
    for (const std::string& file : FilesBelow(folder)) snapshot[file] = ReadTextFile(folder / file);
    return snapshot;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// Restores in a child process, killed after `delay` (never, when negative).
// Returns how long the child ran.
std::chrono::microseconds RestoreInChild(const fs::path& archive, const fs::path& company,
                                         std::chrono::microseconds delay) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            TBackupFile reader;
            backup::RestoreCompany(reader, archive.string(), company.string());
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    if (delay.count() >= 0) {
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

// The company opens as the program opens it, and every table is sound.
void ExpectOpensCleanly(const fs::path& company, const std::string& when) {
    for (const char* table : {"PlanoContas.DAT", "Auxiliar.DAT"})
        EXPECT_EQ(IntegrityCheck((company / table).string()), "ok") << when << " " << table;
    store::CompanyStore store;
    EXPECT_NO_THROW(store.SetCompanyFolder(company.string())) << when;
    EXPECT_TRUE(store.tblPlano.Active()) << when;
}

}  // namespace

TEST(KilledRestore, LeavesTheCompanyWhollyOldOrWhollyRestored) {
    TempFolder root;
    const fs::path source = root / "origem";
    WriteCompany(source, 1500);
    WriteTextFile(source / "comum.txt", "do back-up");
    const fs::path archive = Backup(source, root / "copia.bck");

    const fs::path old = root / "velha";
    WriteCompany(old, 300);
    WriteTextFile(old / "comum.txt", "da empresa");
    for (int i = 0; i < kOtherFiles; ++i) WriteTextFile(old / ("outro-" + std::to_string(i) + ".txt"), std::to_string(i));
    WriteTextFile(old / "Anexos" / "contrato.pdf", "pdf");
    const Snapshot wholeOld = Take(old);

    const fs::path data = root / "Dados";
    const fs::path company = data / "EMP";
    fs::create_directories(data);
    CopyFolder(old, company);
    const auto duration = RestoreInChild(archive, company, std::chrono::microseconds(-1));
    const Snapshot wholeNew = Take(company);
    ASSERT_NE(wholeNew, wholeOld);
    ASSERT_EQ(wholeNew.at("comum.txt"), "do back-up");
    ASSERT_EQ(wholeNew.at("outro-7.txt"), "7");

    std::mt19937 random(20240131);
    std::uniform_int_distribution<long> moment(0, duration.count() * 6 / 5);
    int keptOld = 0, restored = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        CopyFolder(old, company);
        const long delay = moment(random);
        RestoreInChild(archive, company, std::chrono::microseconds(delay));
        const std::string when = "killed after " + std::to_string(delay) + " µs";
        const Snapshot after = Take(company);
        if (after == wholeOld) {
            ++keptOld;
        } else if (after == wholeNew) {
            ++restored;
        } else {
            ADD_FAILURE() << when << ": the company is neither the old one nor the restored one";
        }
        ExpectOpensCleanly(company, when);

        // The next restore clears what the killed one left.
        CopyFolder(old, company);
        RestoreInChild(archive, company, std::chrono::microseconds(-1));
        EXPECT_EQ(Take(company), wholeNew) << when;
        EXPECT_EQ(EntriesIn(data), std::vector<std::string>{"EMP"}) << when;
    }
    std::cout << "restore of " << duration.count() << " µs killed " << kKills << " times: " << keptOld
              << " left the old company, " << restored << " the restored one\n";
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(restored, 0);
}
