/*
 * Converts between time_t and MS-DOS packed date-times, reads and sets file modification times in
 * that form, and keeps the backup's archive state as an extended attribute holding the
 * modification time and size that a backup saw. It also lower-cases names, turns stored names into
 * UTF-8, splits and roots paths, and makes temporary files. ArchiveAttributeSet and
 * ClearArchiveAttribute share one text form built by StateText, so a file counts as changed as
 * soon as its nanosecond modification time or its size differs from what was stored.
 */
#include "backup/backup_platform.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <vector>

#include "util/text.h"

namespace orvel::backup {

namespace {

constexpr const char* kArchivedAttribute = "user.orvel.archived";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The modification time and size a backup saw, as kept in the attribute.
std::string StateText(const struct stat& st) {
    // Seconds and nanoseconds are both kept, so a rewrite within the same second still changes the
    // text and sets the attribute again.
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_size);
}

}  // namespace

std::int32_t PackedDateOf(std::time_t time) {
    struct tm local {};
    localtime_r(&time, &local);
    int year = local.tm_year + 1900;
    // Packed years run from 1980 in 7 bits, so earlier and later times are clamped to the two ends
    // of the range.
    if (year < 1980) return (1 << 5 | 1) << 16;  // 01/01/1980 00:00:00
    if (year > 2107) return static_cast<std::int32_t>(0xFF9FBF7DU);  // 31/12/2107 23:59:58
    // Seconds are halved to fit 5 bits; for 2024-03-15 10:30:45 the date is 44<<9 | 3<<5 | 15 =
    // 22639, the clock is 10<<11 | 30<<5 | 22 = 21462, and the time reads back as 10:30:44.
    std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    std::uint32_t clock = static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return static_cast<std::int32_t>(date << 16 | clock);
}

std::optional<std::time_t> TimeOfPackedDate(std::int32_t packed) {
    std::uint32_t value = static_cast<std::uint32_t>(packed);
    std::uint32_t date = value >> 16, clock = value & 0xFFFF;
    struct tm local {};
    local.tm_year = static_cast<int>(date >> 9) + 80;
    local.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
    local.tm_mday = static_cast<int>(date & 31);
    local.tm_hour = static_cast<int>(clock >> 11);
    local.tm_min = static_cast<int>((clock >> 5) & 63);
    local.tm_sec = static_cast<int>(clock & 31) * 2;
    // -1 lets mktime choose whether daylight saving applies to that local time.
    local.tm_isdst = -1;
    // The year needs no check, since any 7-bit value is a valid year; a day past the month's end,
    // such as 31 in February, is not rejected and is normalised by mktime.
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday < 1 || local.tm_hour > 23 || local.tm_min > 59 ||
        local.tm_sec > 59) {
        return std::nullopt;
    }
    std::time_t time = mktime(&local);
    if (time == static_cast<std::time_t>(-1)) return std::nullopt;
    return time;
}

std::optional<std::int32_t> FilePackedDate(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return PackedDateOf(st.st_mtim.tv_sec);
}

void SetFilePackedDate(int fd, std::int32_t packed) {
    auto time = TimeOfPackedDate(packed);
    if (!time) return;
    // Access and modification times are both set to the packed time with zero nanoseconds.
    struct timespec times[2] = {{*time, 0}, {*time, 0}};
    futimens(fd, times);  // a file system that refuses keeps the time of writing
}

bool ArchiveAttributeSet(const std::string& path) {
    struct stat st {};
    // A file that can't be stat'ed is treated as changed.
    if (stat(path.c_str(), &st) != 0) return true;
    char value[128];
    ssize_t length = getxattr(path.c_str(), kArchivedAttribute, value, sizeof value);
    // A missing attribute, one that can't be read, or any mismatch with the current state means
    // the file changed.
    return length < 0 || std::string(value, static_cast<size_t>(length)) != StateText(st);
}

void ClearArchiveAttribute(const std::string& path, const struct stat& stateWhenStored) {
    // The state taken when the file was read is stored rather than the current one, so a change
    // made while the backup was reading leaves the file marked as changed.
    std::string text = StateText(stateWhenStored);
    setxattr(path.c_str(), kArchivedAttribute, text.data(), text.size(), 0);  // unsupported: stays set
}

std::string LowerName(const std::string& name) {
    if (IsValidUtf8(name)) return FoldedText(name);
    std::string out = name;  // a file name of this system that is not UTF-8: ASCII only
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

std::string NameToUtf8(const std::string& stored) {
    return IsValidUtf8(stored) ? stored : Win1252ToUtf8(stored);
}

std::string FinalNamePart(const std::string& name) {
    size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::optional<std::string> RelativeNameBelowRoot(const std::string& name) {
    if (name.find('\0') != std::string::npos) return std::nullopt;
    size_t start = 0;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) start = 2;
    std::string relative;
    std::string part;
    // The loop runs one past the end so that the last part is handled like one ended by a
    // separator; empty parts from repeated separators are dropped, so "C:\\a\\\\b" gives "a/b".
    for (size_t i = start; i <= name.size(); ++i) {
        if (i < name.size() && !IsSeparator(name[i])) {
            part += name[i];
            continue;
        }
        if (part == "." || part == "..") return std::nullopt;
        if (!part.empty()) relative += (relative.empty() ? "" : "/") + part;
        part.clear();
    }
    // A name ending in a separator has no final name and is rejected even when earlier parts were
    // kept.
    if (relative.empty() || IsSeparator(name.back())) return std::nullopt;
    return relative;
}

std::optional<std::string> CreateTemporaryFile(const std::string& prefix) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return std::nullopt;
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    // mkstemp replaces the X's in place, so it needs a writable copy ending in a nul.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) return std::nullopt;
    // Only the path is returned; the empty file stays on disk for the caller to open again.
    close(fd);
    return std::string(buffer.data());
}

}  // namespace orvel::backup
