#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// What the archive needs of the operating system, in the Linux form chosen in
// backup_file.h: packed dates, the archive attribute, names and paths.
namespace orvel::backup {

// MS-DOS packed date-time (date in the high 16 bits) of a time in local time.
std::int32_t PackedDateOf(std::time_t time);
// The time a packed value stands for, or nothing when its fields are invalid.
std::optional<std::time_t> TimeOfPackedDate(std::int32_t packed);
// Packed values compare as unsigned: the sign bit is the year 2044 onwards.
inline bool PackedDateEarlier(std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
}
// The packed modification date of a file, or nothing when it does not exist.
std::optional<std::int32_t> FilePackedDate(const std::string& path);
// Sets an open file's modification (and access) time; invalid values are left alone.
void SetFilePackedDate(int fd, std::int32_t packed);

// The archive attribute: set when the file changed since a backup cleared it.
bool ArchiveAttributeSet(const std::string& path);
// Clears it for the state (modification time and size) the file had when it was read.
void ClearArchiveAttribute(const std::string& path, const struct stat& stateWhenStored);

// Lower case as stored in archives (the program's case folding).
std::string LowerName(const std::string& name);
// A stored name or title as UTF-8: bytes that are not valid UTF-8 are read as Windows-1252.
std::string NameToUtf8(const std::string& stored);

// The part after the last separator ('/' or '\').
std::string FinalNamePart(const std::string& name);
// The name less its root (a drive letter, leading separators), its parts
// joined with '/'; nothing when a part is "." or ".." or there is no final name.
std::optional<std::string> RelativeNameBelowRoot(const std::string& name);

// A new empty file in the temporary folder whose name starts with the prefix.
// Returns its path, or nothing when it can't be created.
std::optional<std::string> CreateTemporaryFile(const std::string& prefix);

}  // namespace orvel::backup
