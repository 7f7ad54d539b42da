/*
 * Registers restore, which extracts a backup archive and its volumes into a folder. Run reads the
 * arguments by hand and applies --full-path and --mode to the TBackupFile as it meets them. It
 * then connects OnError, which keeps the last error text, and OnNeedDisk, which looks for each
 * further volume beside the archive. With --full-path the archive is extracted directly into the
 * folder, which is created first; otherwise RestoreCompanyArchive restores it as a company's
 * files. A failure becomes one Error that gathers the error text, any missing volume and a missing
 * archive.
 */
#include <filesystem>

#include "backup/backup_file.h"
#include "backup/company_restore.h"
#include "command.h"
#include "util/errors.h"

namespace {

using orvel::TBackupFile;

// Maps a --mode value to TRestoreMode. The names must match exactly and are case-sensitive;
// anything else is a usage error that quotes the name.
TBackupFile::TRestoreMode ModeNamed(const std::string& name) {
    if (name == "all") return TBackupFile::rmAll;
    if (name == "no-overwrite") return TBackupFile::rmNoOverwrite;
    if (name == "newer") return TBackupFile::rmNewer;
    if (name == "existing") return TBackupFile::rmExisting;
    if (name == "existing-newer") return TBackupFile::rmExistingNewer;
    throw orvel::tool::UsageError{"unknown mode '" + name + "'"};
}

int Run(const std::vector<std::string>& args) {
    TBackupFile backup;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options and operands may come in any order. A repeated --mode keeps its last value.
        if (arg == "--full-path") {
            backup.SetRestoreFullPath(true);
        } else if (arg == "--mode") {
            // --mode as the last argument has no value and is a usage error. Otherwise the next
            // argument is taken as the value even if it starts with --, so --mode --full-path
            // fails as an unknown mode.
            if (i + 1 >= args.size()) throw orvel::tool::UsageError{"--mode needs a value"};
            backup.SetRestoreMode(ModeNamed(args[++i]));
        } else if (arg.starts_with("--")) {
            throw orvel::tool::UsageError{"unknown option " + arg};
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() != 2) throw orvel::tool::UsageError{"restore needs an archive and a folder"};
    const std::string& archive = operands[0];
    const std::string& folder = operands[1];

    std::string error;
    // Each call overwrites error, so only the last error text is kept.
    backup.OnError = [&](TBackupFile&, int, const std::string& text) { error = text; };
    // No one to change disks: the volumes are expected beside the first.
    std::string missingVolume;
    // The path of each further volume comes from TBackupFile::VolumePath for the archive and disk
    // number. continueWork is true only when that file exists; otherwise the path is kept for the
    // failure message.
    backup.OnNeedDisk = [&](TBackupFile&, std::uint16_t disk, bool& continueWork) {
        std::string volume = TBackupFile::VolumePath(archive, disk);
        continueWork = std::filesystem::exists(volume);
        if (!continueWork) missingVolume = volume;
    };
    // Into a folder of its own, the archive's files are company files: the
    // folder's tables are locked and replaced with their companion files
    // removed, and the whole archive is read before anything is replaced.
    bool restored;
    if (backup.RestoreFullPath()) {
        std::error_code ec;
        // The error_code overload is used, so failing to create the folder throws nothing at this
        // point.
        std::filesystem::create_directories(folder, ec);
        restored = backup.ExtractArchive(archive, folder);
    } else {
        restored = orvel::backup::RestoreCompanyArchive(backup, archive, folder);
    }
    if (!restored) {
        std::string message = "Falhou ao restaurar o arquivo ou o usuário cancelou a operação!";
        if (!error.empty()) message += "\n" + error;
        if (!missingVolume.empty()) message += "\n" + missingVolume + ": volume não encontrado";
        // The archive's existence is checked only after a failure, to add a line to the message.
        if (!std::filesystem::exists(archive)) message += "\n" + archive + ": arquivo não encontrado";
        throw orvel::Error(message);
    }
    return 0;
}

const orvel::tool::Registration reg{
    {"restore", "restore [--full-path] [--mode all|no-overwrite|newer|existing|existing-newer] ARCHIVE FOLDER",
     "Restores a backup archive (and its volumes beside it) into the folder, as a company's files: nothing is "
     "replaced until the whole archive has been read, a table in use stops the restore, and the company's files "
     "get their usual names. With --full-path the stored paths are kept below the folder and files are written "
     "as they are read.",
     Run}};

}  // namespace
