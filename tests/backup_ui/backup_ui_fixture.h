#pragma once
// What the backup dialog's tests share: the main window's machine (base
// folder, Orvel.ini, scripted dialogs) with the backup settings in a folder
// of its own, another copy of the program holding a company, and the files
// an archive holds.
#include <QProcess>
#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "backup/backup_file.h"
#include "common/shell_fixture.h"
#include "common/temp_folder.h"

namespace orvel::testing {

struct BackupMachine : ShellFixture {
    BackupMachine() {
        // The user's own settings are never touched.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((folder / "config").string()));
    }
    std::filesystem::path Company(const std::string& code) const { return folder / "Dados" / code; }
    std::filesystem::path BackupFolder() const { return folder / "Backup"; }
};

// Another copy of the program with the company open.
class OtherCopy {
public:
    explicit OtherCopy(const std::filesystem::path& companyFolder) {
        process_.start(ORVEL_HOLD_COMPANY, {QString::fromStdString(companyFolder.string())});
        ready_ = process_.waitForReadyRead(10000) && process_.readAllStandardOutput().startsWith("pronto");
    }
    ~OtherCopy() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

// The names of the files an archive holds, sorted, as a restore into an
// empty folder writes them.
inline std::vector<std::string> FilesIn(const std::filesystem::path& archive) {
    TempFolder out;
    TBackupFile reader;
    reader.ExtractArchive(archive.string(), out.path().string());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names of the files directly in a folder, sorted.
inline std::vector<std::string> FilesBelowFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file of bytes no compressor can shrink.
inline void WriteRandomFile(const std::filesystem::path& file, size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace orvel::testing
