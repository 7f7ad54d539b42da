#include "backup/company_restore.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "backup/backup_platform.h"
#include "store/company_settings.h"
#include "store/file_lock.h"
#include "store/file_system.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace orvel::backup {

namespace {

bool IsTableName(const std::string& name) {
    return name.size() > 4 && SameText(std::string_view(name).substr(name.size() - 4), ".dat");
}

// The table a companion file ("x.dat-wal") belongs to, or empty.
std::string CompanionTable(const std::string& name) {
    for (const char* suffix : store::kTableCompanionSuffixes) {
        const std::string_view s(suffix);
        if (name.size() > s.size() && SameText(std::string_view(name).substr(name.size() - s.size()), s)) {
            std::string table = name.substr(0, name.size() - s.size());
            if (IsTableName(table)) return table;
        }
    }
    return {};
}

// Where a file of this name goes in the company folder: over the file it
// replaces, spelt as it is, or under its usual spelling.
fs::path TargetFor(const fs::path& companyFolder, const std::string& name) {
    const fs::path usual = companyFolder / store::UsualCompanyFileName(name);
    std::error_code ec;
    if (fs::exists(usual, ec)) return usual;
    const std::string found = FindFileCaseInsensitive(companyFolder.string(), name);
    return found.empty() ? usual : fs::path(found);
}

std::vector<std::string> RegularFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    return names;
}

// Other files of the folder whose names differ from the target's only in
// case: the same file for the program, left over from a restore that kept
// the archive's lower case.
void RemoveOtherSpellings(const fs::path& target) {
    const std::string name = target.filename().string();
    for (const std::string& other : RegularFilesIn(target.parent_path())) {
        if (other == name || !SameText(other, name)) continue;
        const fs::path path = target.parent_path() / other;
        if (IsTableName(other)) store::RemoveTableCompanions(path.string());
        std::error_code ec;
        fs::remove(path, ec);
    }
}

void MoveInto(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec)
        throw Error(Format("Não foi possível substituir o arquivo \"%s\": %s", target.filename().string(), ec.message()));
}

void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A folder beside the company folder, on its file system, removed with its
// contents at the end.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& companyFolder) {
        std::error_code ec;
        fs::create_directories(companyFolder.parent_path(), ec);
        std::string pattern =
            (companyFolder.parent_path() / ("." + companyFolder.filename().string() + ".restauracao-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw Error(Format("Não foi possível criar a pasta temporária da restauração em \"%s\".",
                               companyFolder.parent_path().string()));
        path_ = pattern;
    }
    ~StagingFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The archive's restore settings for the staged extraction, given back
// afterwards.
class StagedSettings {
public:
    StagedSettings(TBackupFile& archive, const fs::path& companyFolder)
        : archive_(archive),
          mode_(archive.RestoreMode()),
          fullPath_(archive.RestoreFullPath()),
          onRestoreFile_(archive.OnRestoreFile) {
        archive.SetRestoreMode(TBackupFile::rmAll);
        archive.SetRestoreFullPath(false);
        archive.OnRestoreFile = [this, companyFolder](TBackupFile& sender, const std::string& stagedPath,
                                                      std::int32_t date, bool& doRestore) {
            const std::string target = TargetFor(companyFolder, fs::path(stagedPath).filename().string()).string();
            doRestore = TBackupFile::RestoreModeTakes(mode_, FilePackedDate(target), date);
            if (onRestoreFile_) onRestoreFile_(sender, target, date, doRestore);
        };
    }
    ~StagedSettings() {
        archive_.SetRestoreMode(mode_);
        archive_.SetRestoreFullPath(fullPath_);
        archive_.OnRestoreFile = onRestoreFile_;
    }
    StagedSettings(const StagedSettings&) = delete;
    StagedSettings& operator=(const StagedSettings&) = delete;

private:
    TBackupFile& archive_;
    TBackupFile::TRestoreMode mode_;
    bool fullPath_;
    TBackupFile::TRestoreFileEvent onRestoreFile_;
};

}  // namespace

void InstallCompanyFiles(const std::string& stagingFolder, const std::string& companyFolder) {
    const fs::path staging(stagingFolder);
    const fs::path company = fs::path(companyFolder).lexically_normal();
    std::error_code ec;
    fs::create_directories(company, ec);
    if (!fs::is_directory(company, ec))
        throw Error(Format("Não foi possível criar a pasta \"%s\".", company.string()));

    // Every table of the company, and every table coming in, is held until
    // all are in place: no program opens a table half-way through.
    std::vector<std::shared_ptr<store::FileLock>> locks;
    for (const std::string& name : RegularFilesIn(company))
        if (IsTableName(name)) locks.push_back(store::FileLock::Acquire((company / name).string(), store::OpenMode::Exclusive, name));
    const std::vector<std::string> staged = RegularFilesIn(staging);
    for (const std::string& name : staged)
        if (IsTableName(name)) locks.push_back(store::FileLock::Acquire((staging / name).string(), store::OpenMode::Exclusive, name));

    for (const std::string& name : staged) {
        if (!CompanionTable(name).empty()) continue;  // placed with its table, or left out
        // A super-journal names journals that are never restored.
        if (store::IsTransactionFileName(name)) continue;
        const fs::path target = TargetFor(company, name);
        RemoveOtherSpellings(target);
        if (!IsTableName(name)) {
            MoveInto(staging / name, target);
            continue;
        }
        store::RemoveTableCompanions(target.string());
        MoveInto(staging / name, target);
        // The log written with this very file holds its last changes.
        const fs::path log = staging / (name + "-wal");
        if (fs::is_regular_file(log, ec)) MoveInto(log, target.string() + "-wal");
    }
    SyncFolder(company);
}

bool RestoreCompanyArchive(TBackupFile& archive, const std::string& archivePath, const std::string& companyFolder) {
    std::error_code ec;
    if (!fs::exists(archivePath, ec)) return false;
    fs::path company = fs::absolute(companyFolder, ec).lexically_normal();
    if (!company.has_filename()) company = company.parent_path();
    StagingFolder staging(company);
    bool restored;
    {
        StagedSettings settings(archive, company);
        restored = archive.ExtractArchive(archivePath, staging.path().string());
    }
    if (restored) InstallCompanyFiles(staging.path().string(), company.string());
    return restored;
}

}  // namespace orvel::backup
