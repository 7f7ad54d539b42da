/*
 * Registers the "backup" command, which writes a list of files into a backup archive. Run reads
 * its options by hand in argument order, setting each on the TBackupFile as it appears. The first
 * operand is the archive and the rest are the files. The title defaults to the archive's file
 * name, and the message reported through OnError is raised when WriteArchive fails.
 */
#include <climits>
#include <filesystem>
#include <optional>

#include "backup/backup_file.h"
#include "command.h"
#include "util/errors.h"

namespace {

using orvel::TBackupFile;

// Maps a --level word to the archive's compression level; any other word is a usage error.
TBackupFile::TCompressionLevel LevelNamed(const std::string& name) {
    if (name == "fastest") return TBackupFile::clFastest;
    if (name == "none") return TBackupFile::clNone;
    if (name == "default") return TBackupFile::clDefault;
    if (name == "max") return TBackupFile::clMax;
    throw orvel::tool::UsageError{"unknown level '" + name + "'"};
}

// The whole text must be a number from 0 to INT32_MAX. A text stoll cannot read leaves used at 0,
// and a trailing character leaves it short, so both "abc" and "12k" are refused. "-5" parses but
// fails the range check.
std::int32_t SizeNamed(const std::string& text) {
    std::size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
    }
    if (used != text.size() || value < 0 || value > INT32_MAX) {
        throw orvel::tool::UsageError{"--max-size takes a number of bytes below 2 GiB"};
    }
    return static_cast<std::int32_t>(value);
}

int Run(const std::vector<std::string>& args) {
    TBackupFile backup;
    backup.SetCompressionThreads(0);  // the archive is the same whatever the number
    std::optional<std::string> title;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after an option and moves i past it, so the loop does not read it
        // again as an operand. An option at the end of the line is a usage error.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw orvel::tool::UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "--level") {
            backup.SetCompressionLevel(LevelNamed(value()));
        } else if (arg == "--max-size") {
            backup.SetMaxSize(SizeNamed(value()));
        } else if (arg == "--no-file-list") {
            backup.SetSaveFileID(false);
        } else if (arg == "--title") {
            title = value();
        } else if (arg.starts_with("--")) {
            throw orvel::tool::UsageError{"unknown option " + arg};
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() < 2) throw orvel::tool::UsageError{"backup needs an archive and at least one file"};
    const std::string archive = operands.front();
    // Example: for "out/day.bck" the title is "day.bck".
    backup.SetBackupTitle(title.value_or(std::filesystem::path(archive).filename().string()));

    std::string error;
    // Only the last message reported is kept. With none, the generic message below is raised.
    backup.OnError = [&](TBackupFile&, int, const std::string& text) { error = text; };
    // No one to change disks: each further volume is written beside the first.
    backup.OnNeedDisk = [](TBackupFile&, std::uint16_t, bool& continueWork) { continueWork = true; };
    if (!backup.WriteArchive({operands.begin() + 1, operands.end()}, archive)) {
        throw orvel::Error(error.empty() ? "Erro ao gerar o back-up. Operação abortada!" : error);
    }
    return 0;
}

const orvel::tool::Registration reg{
    {"backup", "backup [--level fastest|none|default|max] [--max-size BYTES] [--no-file-list] [--title TEXT] ARCHIVE FILE...",
     "Writes the files (wildcards allowed; \"PATTERN /s\" takes subfolders too) into a backup archive, in volumes "
     "ARCHIVE.002, .003, ... when --max-size is given.",
     Run}};

}  // namespace
