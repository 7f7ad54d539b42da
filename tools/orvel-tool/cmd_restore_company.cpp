/*
 * Registers restore-company, which restores a backup archive into the folder of one company under
 * a base folder and prints each file restored. RunRestore checks that the archive is a regular
 * file and wires OnError and OnNeedDisk on a TBackupFile the same way restore does. It then calls
 * backup::RestoreCompany with the company folder built from the base and the code. Any exception
 * from the restore is rethrown as one Error whose message adds the last error text and any missing
 * volume.
 */
#include <filesystem>
#include <iostream>

#include "backup/company_backup.h"
#include "cmd_backup_common.h"
#include "cmd_company_common.h"

namespace {

using namespace orvel;
using namespace orvel::tool;
namespace fs = std::filesystem;

int RunRestore(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, {});
    if (parsed.operands.size() != 3)
        throw tool::UsageError{"restore-company takes a base folder, a company code and an archive"};
    // BaseFolderOf turns the first operand into the base folder, and store::CompanyFolder later
    // joins it with the code.
    const std::string base = BaseFolderOf(parsed.operands[0]);
    const std::string& code = parsed.operands[1];
    const std::string& archivePath = parsed.operands[2];
    // A missing archive, or a path naming a folder, stops the command here, before any callback is
    // set or restore begins.
    if (!fs::is_regular_file(archivePath)) throw Error(Format("O arquivo \"%s\" não existe.", archivePath));

    TBackupFile archive;
    std::string error;
    archive.OnError = [&](TBackupFile&, int, const std::string& text) { error = text; };
    // No one to change disks: the volumes are expected beside the first.
    std::string missingVolume;
    archive.OnNeedDisk = [&](TBackupFile&, std::uint16_t disk, bool& continueWork) {
        const std::string volume = TBackupFile::VolumePath(archivePath, disk);
        continueWork = fs::exists(volume);
        if (!continueWork) missingVolume = volume;
    };
    try {
        // RestoreCompany returns the names of the restored files, and they are printed only after
        // it has returned.
        for (const std::string& file : backup::RestoreCompany(archive, archivePath, store::CompanyFolder(base, code)))
            std::cout << file << "\n";
    } catch (const std::exception& failure) {
        // The exception text goes through Lines before the callback details are appended, each on
        // a new line.
        std::string message = Lines(failure.what());
        if (!error.empty()) message += "\n" + error;
        if (!missingVolume.empty()) message += "\n" + missingVolume + ": volume não encontrado";
        throw Error(message);
    }
    return 0;
}

const tool::Registration restoreCommand{
    {"restore-company", "restore-company BASE_FOLDER CODE ARCHIVE",
     "Restores a company as the program's \"Restaurar Back-up\" does: the archive (and its volumes beside it) into "
     "BASE_FOLDER/Dados/CODE, replacing the files of the same names and keeping the others, all at once when the "
     "whole archive has been read; a company another copy of Orvel holds is refused. Prints the files restored; on "
     "failure the company is left as it was.",
     RunRestore}};

}  // namespace
