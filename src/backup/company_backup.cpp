/*
 * Names backup archives and their folders, chooses the files of a company to archive, writes the
 * archive, and restores one while collecting the paths it restored. BackupCompany settles the
 * archive path, size and disk handler before BackupCompanyFiles holds the tables, settles them and
 * writes the files, removing every volume on failure. RestoreCompany wraps the archive's restore
 * handler to record each accepted path and puts the caller's handler back on exit. DiskPolicy
 * installs a disk handler only for the length of one operation, and only when the caller set none.
 */
#include "backup/company_backup.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "backup/company_restore.h"
#include "backup/company_tables.h"
#include "store/company_settings.h"
#include "store/file_lock.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace fs = std::filesystem;

namespace orvel::backup {

namespace {

std::string CompanyPatternFolder(const std::string& baseFolder, const std::string& code) {
    // The trailing slash lets the masks below be appended directly.
    return store::CompanyFolder(baseFolder, code) + "/";
}

// The archive's disk handler for one operation, when the caller assigned none.
class DiskPolicy {
public:
    DiskPolicy(TBackupFile& archive, TBackupFile::TNeedDiskEvent handler) : archive_(archive) {
        // A handler the caller already set is kept, and an empty one installs nothing, so the
        // destructor clears only what this object installed.
        if (archive_.OnNeedDisk || !handler) return;
        archive_.OnNeedDisk = std::move(handler);
        installed_ = true;
    }
    ~DiskPolicy() {
        if (installed_) archive_.OnNeedDisk = nullptr;
    }
    DiskPolicy(const DiskPolicy&) = delete;
    DiskPolicy& operator=(const DiskPolicy&) = delete;

private:
    TBackupFile& archive_;
    bool installed_ = false;
};

// The restore's further volumes: taken from beside the first when they are
// there, asked for otherwise (and always on a diskette).
TBackupFile::TNeedDiskEvent VolumesBeside(const std::string& archivePath) {
    const bool diskette = !DisketteDrive(archivePath).empty();
    return [archivePath, diskette](TBackupFile&, std::uint16_t disk, bool& continueWork) {
        std::error_code ec;
        // On a diskette the existence test is skipped and the user is always asked; elsewhere the
        // prompt appears only when the volume is not beside the first.
        continueWork = (!diskette && fs::exists(TBackupFile::VolumePath(archivePath, disk), ec)) ||
                       AskOkCancel(TBackupFile::DiskPromptText(disk));
    };
}

// The error of a company another program holds, with the store's message.
Error CompanyInUse(const char* what, const std::exception& cause) {
    return Error(Format("A empresa está aberta em outra cópia do Orvel (ou em outro programa) e %s agora.\r\n%s", what,
                        cause.what()));
}

}  // namespace

// baseFolder is appended to directly, so it must already end with a separator.
std::string BackupFolder(const std::string& baseFolder) { return baseFolder + "Backup/"; }

std::string DefaultArchiveName(const std::string& baseFolder, const std::string& code, std::time_t now) {
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    // A local time of 2024-03-15 10:30:45 gives a name ending in "BackupOrvel20240315103045".
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return BackupFolder(baseFolder) + code + "/BackupOrvel" + stamp;
}

std::string IncludePattern(const std::string& baseFolder, const std::string& code) {
    return CompanyPatternFolder(baseFolder, code) + "*.*";
}

std::string ExcludePattern(const std::string& baseFolder, const std::string& code) {
    return CompanyPatternFolder(baseFolder, code) + "*.??k";
}

std::string DisketteDrive(const std::string& path) {
    const std::string_view trimmed = Trim(path);
    // Only a path starting with a letter and a colon can name a diskette drive.
    if (trimmed.size() < 2 || trimmed[1] != ':') return {};
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(trimmed[0])));
    return drive == 'A' || drive == 'B' ? std::string(1, drive) + ":" : std::string();
}

std::string TypedArchivePath(const std::string& path, const std::string& relativeTo) {
    std::string trimmed(Trim(path));
    // Backslashes become '/' so that a diskette path such as "A:\\dados" splits into parts on this
    // system.
    if (!DisketteDrive(trimmed).empty()) std::replace(trimmed.begin(), trimmed.end(), '\\', '/');
    fs::path archive(trimmed);
    if (!archive.has_filename() || archive.filename() == "." || archive.filename() == "..")
        throw Error("Informe o nome do arquivo de back-up.");
    // A relative name is taken below relativeTo before normalising.
    if (archive.is_relative()) archive = fs::path(relativeTo) / archive;
    return archive.lexically_normal().string();
}

std::string BackupArchivePath(const std::string& path, const std::string& relativeTo) {
    // The extension is forced, so "dados.zip" and "dados" both become "dados.bck".
    return fs::path(TypedArchivePath(path, relativeTo)).replace_extension(".bck").string();
}

std::vector<std::string> FilesToBackUp(const std::string& include, const std::string& exclude) {
    std::vector<std::string> files, excluded;
    ListFilesByMasks(include, files, true);
    ListFilesByMasks(exclude, excluded, true);
    const std::set<std::string> left(excluded.begin(), excluded.end());
    // Exclusion matches whole path strings as the mask listing returns them.
    std::erase_if(files, [&](const std::string& file) { return left.count(file) != 0; });
    return files;
}

void BackupCompanyFiles(TBackupFile& archive, const std::string& include, const std::string& exclude,
                        const std::string& archivePath) {
    // held lives until the function returns, so the tables stay held while the archive is written.
    HeldTables held;
    try {
        held = HoldTables(FilesToBackUp(include, exclude));
    } catch (const store::TableInUseError& error) {
        throw CompanyInUse("o back-up não pode ser gerado", error);
    }
    for (const std::string& path : FilesToBackUp(include, exclude))
        if (IsTableFileName(fs::path(path).filename().string())) SettleTable(path);
    // Listed again: settling removes the companions.
    const std::vector<std::string> files = FilesToBackUp(include, exclude);
    std::error_code ec;
    // Errors creating the folder are ignored here; WriteArchive then fails on its own if the
    // folder is missing.
    const fs::path folder = fs::absolute(archivePath, ec).parent_path();
    fs::create_directories(folder, ec);
    if (!archive.WriteArchive(files, archivePath)) {
        // Nothing half-written is left to be taken for a backup.
        fs::remove(archivePath, ec);
        // Volumes are removed from 2 upward until one is not found, up to 999.
        for (int volume = 2; volume <= 999 && fs::remove(TBackupFile::VolumePath(archivePath, volume), ec); ++volume) {
        }
        throw Error(kBackupFailedMessage);
    }
}

std::optional<std::string> BackupCompany(TBackupFile& archive, const BackupRequest& request,
                                         const std::function<void(const std::string&)>& onArchiveChosen) {
    const std::string archivePath = BackupArchivePath(request.archivePath, request.relativeTo);
    std::error_code ec;
    // Declining to overwrite returns nothing and leaves the existing archive as it is.
    if (fs::exists(archivePath, ec) && !AskConfirmationFmt("O arquivo \"%s\" já existe! Sobrescrever?", true, archivePath))
        return std::nullopt;
    // The callback learns the final path before anything is written.
    if (onArchiveChosen) onArchiveChosen(archivePath);
    archive.SetBackupTitle(fs::path(archivePath).filename().string());
    const std::string drive = DisketteDrive(request.archivePath);
    if (!drive.empty()) {
        ShowWarningFmt("O Back-up será feito na unidade %s, insira um disco vazio e clique em OK!", drive);
        // On a diskette the fixed volume size overrides the one requested.
        archive.SetMaxSize(kDisketteVolumeSize);
    } else {
        archive.SetMaxSize(request.volumeSize);
    }
    // Volumes of the size chosen go one after the other; a diskette's are asked for.
    DiskPolicy disks(archive, drive.empty() ? TBackupFile::TNeedDiskEvent(
                                                  [](TBackupFile&, std::uint16_t, bool& continueWork) { continueWork = true; })
                                            : nullptr);
    // Failures propagate as exceptions, so the success message is shown only after a complete
    // archive.
    BackupCompanyFiles(archive, request.include, request.exclude, archivePath);
    ShowInformation("O back-up foi gerado com sucesso!");
    return archivePath;
}

std::vector<std::string> RestoreCompany(TBackupFile& archive, const std::string& archivePath,
                                        const std::string& companyFolder) {
    std::vector<std::string> restored;
    const TBackupFile::TRestoreFileEvent callerDecides = archive.OnRestoreFile;
    // A path is recorded only when doRestore is still true after the caller's handler had its say.
    archive.OnRestoreFile = [&](TBackupFile& sender, const std::string& path, std::int32_t date, bool& doRestore) {
        if (callerDecides) callerDecides(sender, path, date, doRestore);
        if (doRestore) restored.push_back(path);
    };
    struct GiveBack {
        TBackupFile& archive;
        TBackupFile::TRestoreFileEvent handler;
        // The caller's handler is restored on every exit, exceptions included, after DiskPolicy's
        // destructor has run.
        ~GiveBack() { archive.OnRestoreFile = handler; }
    } giveBack{archive, callerDecides};
    DiskPolicy disks(archive, VolumesBeside(archivePath));

    const std::string failed = std::string(kRestoreFailedMessage) + "\r\n";
    bool done;
    try {
        done = RestoreCompanyArchive(archive, archivePath, companyFolder);
    } catch (const store::TableInUseError& error) {
        throw CompanyInUse("não pode ser restaurada", error);
    } catch (const std::exception& error) {
        throw Error(failed + error.what() + "\r\n" + kCompanyUnchangedMessage);
    }
    if (!done) throw Error(failed + kCompanyUnchangedMessage);
    std::sort(restored.begin(), restored.end());
    // The list comes back sorted, with each path once even if it was reported more than once.
    restored.erase(std::unique(restored.begin(), restored.end()), restored.end());
    return restored;
}

}  // namespace orvel::backup
