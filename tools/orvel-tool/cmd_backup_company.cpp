/*
 * Registers the "backup-company" command, which backs up one company folder below a base folder.
 * RunBackup checks that the company's folder exists and fills a BackupRequest with the archive
 * path, the include and exclude patterns and the volume size. It hands the request, with a
 * configured TBackupFile, to BackupCompany and prints the path it returns. A failure is raised
 * with its message's line ends made the system's, followed by the last message the archive
 * reported.
 */
#include <climits>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "backup/company_backup.h"
#include "cmd_backup_common.h"
#include "cmd_company_common.h"

namespace {

using namespace orvel;
using namespace orvel::tool;
namespace fs = std::filesystem;

// Follows the same rule as the backup command's size: the whole text must be a number from 0 to
// INT32_MAX. The default "0" is accepted.
std::int32_t VolumeSizeOf(const std::string& text) {
    std::size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
    }
    if (used != text.size() || value < 0 || value > INT32_MAX)
        throw tool::UsageError{"--volume-size takes a number of bytes below 2 GiB"};
    return static_cast<std::int32_t>(value);
}

int RunBackup(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, {"--volume-size"});
    if (parsed.operands.size() < 2 || parsed.operands.size() > 3)
        throw tool::UsageError{"backup-company takes a base folder, a company code and an optional archive"};
    const std::string base = BaseFolderOf(parsed.operands[0]);
    const std::string& code = parsed.operands[1];
    // Called only for its check; the folder it returns is not used here.
    ExistingCompanyFolder(base, code);

    backup::BackupRequest request;
    // Without a third operand, the archive is named from the base, the code and the current time.
    request.archivePath =
        parsed.operands.size() == 3 ? parsed.operands[2] : backup::DefaultArchiveName(base, code, std::time(nullptr));
    request.relativeTo = fs::current_path().string();
    request.include = backup::IncludePattern(base, code);
    request.exclude = backup::ExcludePattern(base, code);
    request.volumeSize = VolumeSizeOf(parsed.Value("--volume-size", "0"));

    TBackupFile archive;
    archive.SetCompressionThreads(0);  // the archive is the same whatever the number
    std::string error;
    archive.OnError = [&](TBackupFile&, int, const std::string& text) { error = text; };
    // No one to change disks: each further volume is written beside the first.
    archive.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool& continueWork) { continueWork = true; };
    try {
        std::cout << *backup::BackupCompany(archive, request) << "\n";
    } catch (const std::exception& failure) {
        throw Error(Lines(failure.what()) + (error.empty() ? "" : "\n" + error));
    }
    return 0;
}

const tool::Registration backupCommand{
    {"backup-company", "backup-company [--volume-size BYTES] BASE_FOLDER CODE [ARCHIVE]",
     "Backs up a company as the program's \"Gerar Back-up\" does: every file directly in BASE_FOLDER/Dados/CODE but "
     "*.??k, into ARCHIVE with its extension made .bck (by default BASE_FOLDER/Backup/CODE/BackupOrvel<date and "
     "time>.bck), in volumes ARCHIVE.002, .003, ... of at most BYTES when --volume-size is given. A company another "
     "copy of Orvel holds is refused. Prints the archive's path.",
     RunBackup}};

}  // namespace
