// Fuzzes the archive reader: any input must end in a result or one of the
// reader's errors, without a crash, a sanitizer report, a file written
// outside the destination folder or a temporary file left behind.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "backup/backup_file.h"
#include "util/errors.h"

namespace fs = std::filesystem;

namespace {

// Inputs may hold a second volume after this separator.
constexpr std::string_view kVolumeSeparator = "\xFF\xFEVOL";

const fs::path& Root() {
    static const fs::path root = [] {
        std::string pattern = (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
                              "/orvel-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) abort();
        return fs::path(pattern);
    }();
    return root;
}

void Save(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool IsRestoreTemporary(std::string_view name) {
    constexpr std::string_view prefix = ".orvel-restore-";
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
    return name.substr(prefix.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

void CheckNothingEscaped(const fs::path& work, std::string_view input) {
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        const fs::path& path = entry.path();
        std::string name = path.filename().string();
        // The reader's temporary files are ".orvel-restore-" and digits; a
        // member may carry such a name itself, and then it is in the input.
        if (IsRestoreTemporary(name) && entry.is_regular_file() && input.find(name) == std::string_view::npos) {
            fprintf(stderr, "temporary file left: %s\n", path.c_str());
            abort();
        }
        std::string text = path.string();
        bool inDestination = text.starts_with((work / "destino").string());
        bool archive = path.parent_path() == work && (name == "a.bck" || name == "a.002");
        if (!inDestination && !archive && path != work) {
            fprintf(stderr, "written outside the destination: %s\n", path.c_str());
            abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const fs::path work = Root() / "w";
    fs::remove_all(work);
    fs::create_directories(work / "destino" / "sub");

    std::uint8_t options = data[0];
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut = input.find(kVolumeSeparator);
    Save(work / "a.bck", input.substr(0, cut));
    if (cut != std::string_view::npos) Save(work / "a.002", input.substr(cut + kVolumeSeparator.size()));
    // An existing file, so that the modes that look at dates have something to compare.
    Save(work / "destino" / "x.dat", "x");

    orvel::TBackupFile backup;
    backup.SetRestoreFullPath(options & 1);
    backup.SetRestoreMode(static_cast<orvel::TBackupFile::TRestoreMode>((options >> 1) % 5));
    backup.OnError = [](orvel::TBackupFile&, int, const std::string&) {};
    const std::string archive = (work / "a.bck").string();
    backup.OnNeedDisk = [&](orvel::TBackupFile&, std::uint16_t disk, bool& continueWork) {
        continueWork = fs::exists(orvel::TBackupFile::VolumePath(archive, disk));
    };
    try {
        backup.ExtractArchive(archive, (work / "destino").string());
    } catch (const orvel::Error& e) {
        std::string_view text = e.what();
        if (text != orvel::TBackupFile::kReadArchiveMessage && text != orvel::TBackupFile::kInvalidFileTypeMessage) {
            fprintf(stderr, "unexpected error: %s\n", e.what());
            abort();
        }
    }
    CheckNothingEscaped(work, input);
    return 0;
}
