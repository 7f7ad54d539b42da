/*
 * Reads and writes INI-style settings files held in memory as their list of lines, so comments,
 * blank lines and key order survive a rewrite. Every public read or write first calls Refresh,
 * which reloads the lines when the file's device, inode, size or modification time differ from the
 * stamp last taken. Writes edit the lines and then Save replaces the whole file through a
 * temporary file, fsync and rename. Sections and keys are matched ignoring case and surrounding
 * blanks, and reads take the first match. The free Read/WriteIni functions use the caller's open
 * IniFile when one is given, else a temporary one for that call.
 */
#include "util/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/errors.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel {

namespace {

// The UTF-8 byte order mark; Load notes whether it was present so that Save writes it back.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Any trimmed line starting with '[' is a header. Its name is the trimmed text up to the first
// ']', or the whole rest when there is none: "[ Empresa " gives "Empresa".
bool IsSectionHeader(std::string_view line, std::string_view* name) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return false;
    if (name) {
        size_t close = t.find(']', 1);
        *name = Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    return true;
}

bool IsKeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(line);
    // Comments starting with ';', headers, lines without '=' and lines with an empty key are not
    // key lines.
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    size_t equals = t.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view k = Trim(t.substr(0, equals));
    if (k.empty()) return false;
    if (key) *key = k;
    if (value) {
        std::string_view v = Trim(t.substr(equals + 1));
        // One pair of matching quotes is removed and the blanks inside it kept: Nome = "  A "
        // reads as "  A ".
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// Line breaks would split the line and add lines of their own.
std::string SingleLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

// Quotes the value when it starts or ends with a blank or control byte, or is already wrapped in
// matching quotes, so that IsKeyLine reads back exactly what was written. The value "x" with its
// quotes is written as ""x"" and read back as "x".
std::string KeyLineText(std::string_view key, std::string_view value) {
    std::string v = SingleLine(value);
    bool quote = !v.empty() && (static_cast<unsigned char>(v.front()) <= ' ' ||
                                static_cast<unsigned char>(v.back()) <= ' ' ||
                                (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()));
    std::string line(key);
    line += '=';
    if (quote) {
        line += '"';
        line += v;
        line += '"';
    } else {
        line += v;
    }
    return line;
}

Error WriteError(const std::string& fileName) { return Error(Format("Unable to write to %s", fileName)); }

}  // namespace

// A name containing '/' is used as it is. "Orvel.ini" can be redirected by a non-empty ORVEL_INI.
// Other names go under XDG_CONFIG_HOME, or else $HOME/.config, in an Orvel folder: HOME=/home/u
// gives /home/u/.config/Orvel/Foo.ini.
std::string SettingsFilePath(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) return fileName;
    if (SameText(fileName, "Orvel.ini")) {
        const char* explicitFile = std::getenv("ORVEL_INI");
        if (explicitFile && *explicitFile) return explicitFile;
    }
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && *home ? home : ".") + "/.config";
    }
    return folder + "/Orvel/" + fileName;
}

IniFile::IniFile(const std::string& fileName) : fileName_(SettingsFilePath(fileName)) {}

// A file that cannot be stat'ed gets a stamp with exists false and every other field at its
// default.
IniFile::Stamp IniFile::CurrentStamp() const {
    Stamp now;
    struct stat info;
    if (::stat(fileName_.c_str(), &info) == 0) {
        now.exists = true;
        now.device = info.st_dev;
        now.inode = info.st_ino;
        now.size = static_cast<uint64_t>(info.st_size);
        now.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return now;
}

void IniFile::Refresh() const {
    Stamp now = CurrentStamp();
    // Changes made by another process are picked up on the next call, provided they alter one of
    // the stamp's fields.
    if (loaded_ && now == stamp_) return;
    stamp_ = now;
    Load();
}

// A missing file loads as no lines, with no byte order mark and LF line ends, which is also what a
// first Save then writes.
void IniFile::Load() const {
    loaded_ = true;
    lines_.clear();
    byteOrderMark_ = false;
    crlf_ = false;
    if (!stamp_.exists) return;
    std::ifstream in(fileName_, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string content = buffer.str();
    if (content.starts_with(kByteOrderMark)) {
        byteOrderMark_ = true;
        content.erase(0, kByteOrderMark.size());
    }
    // Text that is not valid UTF-8 is taken as Windows-1252 and converted, so the next Save writes
    // the file back as UTF-8.
    if (!IsValidUtf8(content)) content = Win1252ToUtf8(content);
    size_t firstBreak = content.find('\n');
    // The line-end style is taken from the first line only; each line loses a trailing CR either
    // way.
    crlf_ = firstBreak != std::string::npos && firstBreak > 0 && content[firstBreak - 1] == '\r';
    size_t start = 0;
    // A final line break adds no empty last line, because the loop stops at the end of the
    // content.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        start = end + 1;
    }
}

void IniFile::Save() {
    const char* eol = crlf_ ? "\r\n" : "\n";
    std::string content = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    for (const auto& line : lines_) {
        content += line;
        content += eol;
    }

    // Replace the file a symbolic link points at, not the link.
    std::string target = fileName_;
    // realpath fails for a file that does not exist yet, and the name is then used as given.
    if (char resolved[PATH_MAX]; ::realpath(fileName_.c_str(), resolved)) target = resolved;
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);

    mode_t mode = 0666;  // narrowed by the umask for a new file
    struct stat info;
    bool existing = ::stat(target.c_str(), &info) == 0;
    if (existing) mode = info.st_mode & 07777;

    static std::atomic<unsigned> counter{0};
    // The temporary file sits beside the target. The process id and a process-wide counter keep
    // concurrent saves apart, and O_EXCL refuses a name that already exists.
    std::string temporary = Format("%s.%d-%u.tmp", target, static_cast<int>(::getpid()), counter++);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        loaded_ = false;  // forget the change: the file is what counts
        throw WriteError(fileName_);
    }
    // fchmod restores the existing file's full mode, since the mode given to open was narrowed by
    // the umask.
    bool ok = !existing || ::fchmod(fd, mode) == 0;
    for (size_t written = 0; ok && written < content.size();) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        // A write interrupted by a signal is retried. A zero-length write counts as a failure, so
        // the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) written += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is always released.
    ok = (::close(fd) == 0) && ok;
    // rename swaps the file in one step: a reader sees either the old content or the new.
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        // Clearing loaded_ makes the next call reread the file and drop the edit that was not
        // saved.
        loaded_ = false;
        throw WriteError(fileName_);
    }
    // Make the rename itself durable.
    int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    // Taking the stamp of the file just written keeps the next Refresh from reloading it.
    stamp_ = CurrentStamp();  // the lines in memory are the new file
}

// The range runs from the line after the first matching header up to the next header or the end of
// the file.
bool IniFile::FindSection(std::string_view section, Range& range) const {
    section = Trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (!IsSectionHeader(lines_[i], &name) || !SameText(name, section)) continue;
        range.header = i;
        range.begin = i + 1;
        range.end = range.begin;
        while (range.end < lines_.size() && !IsSectionHeader(lines_[range.end], nullptr)) ++range.end;
        return true;
    }
    return false;
}

bool IniFile::FindKey(const Range& range, std::string_view key, size_t& line, std::string* value) const {
    key = Trim(key);
    for (size_t i = range.begin; i < range.end; ++i) {
        std::string_view k, v;
        if (IsKeyLine(lines_[i], &k, &v) && SameText(k, key)) {
            line = i;
            if (value) *value = v;
            return true;
        }
    }
    return false;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    Refresh();
    Range range;
    size_t line;
    std::string value;
    // A missing section or key gives defaultValue; a found value comes back trimmed and unquoted.
    if (FindSection(section, range) && FindKey(range, key, line, &value)) return value;
    return std::string(defaultValue);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    return StrToIntDef(ReadString(section, key, ""), defaultValue);
}

// Any non-zero integer reads true. A key that is present but empty reads as text, so it gets no
// default here.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Refresh();
    std::string keyName = SingleLine(Trim(key));
    Range range;
    size_t line;
    if (!FindSection(section, range)) {
        // A new section goes at the end after a blank line, unless the file is empty or already
        // ends in a blank line.
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        std::string header = "[";
        header += SingleLine(Trim(section));
        header += ']';
        lines_.push_back(std::move(header));
        lines_.push_back(KeyLineText(keyName, value));
    } else if (FindKey(range, keyName, line, nullptr)) {
        std::string_view spelling;
        // The existing key's spelling is kept and only its value is replaced.
        IsKeyLine(lines_[line], &spelling, nullptr);
        lines_[line] = KeyLineText(spelling, value);
    } else {
        // After the section's last key, so that blank lines and comments
        // that lead into the next section stay in front of it.
        size_t insertAt = range.begin;
        // With no key lines in the section, the new key goes right after the header.
        for (size_t i = range.begin; i < range.end; ++i)
            if (IsKeyLine(lines_[i], nullptr, nullptr)) insertAt = i + 1;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), KeyLineText(keyName, value));
    }
    // Every write rewrites the whole file.
    Save();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(std::string_view section) const {
    Refresh();
    Range range;
    return FindSection(section, range);
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    Refresh();
    Range range;
    size_t line;
    return FindSection(section, range) && FindKey(range, key, line, nullptr);
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    Refresh();
    std::vector<std::string> keys;
    Range range;
    if (!FindSection(section, range)) return keys;
    for (size_t i = range.begin; i < range.end; ++i) {
        std::string_view key;
        if (IsKeyLine(lines_[i], &key, nullptr)) keys.emplace_back(key);
    }
    return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
    Refresh();
    std::vector<std::string> sections;
    for (const auto& line : lines_) {
        std::string_view name;
        if (IsSectionHeader(line, &name)) sections.emplace_back(name);
    }
    return sections;
}

void IniFile::EraseSection(std::string_view section) {
    Refresh();
    Range range;
    bool changed = false;
    // Removes every section of that name, not just the first, and saves only when something was
    // erased.
    while (FindSection(section, range)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range.header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range.end));
        changed = true;
    }
    if (changed) Save();
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    Refresh();
    Range range;
    if (!FindSection(section, range)) return;
    size_t line;
    bool changed = false;
    while (FindKey(range, key, line, nullptr)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
        // Shrinking end keeps the range ending at the next header after each erased line.
        --range.end;
        changed = true;
    }
    if (changed) Save();
}

// --- The program's settings calls ------------------------------------------

namespace {

// With an open file its cached lines are used; otherwise an IniFile lives only for this one
// operation and reloads the file.
template <class Operation>
auto OnFile(IniFile* openFile, const std::string& fileName, Operation operation) {
    if (openFile) return operation(*openFile);
    IniFile file(fileName);
    return operation(file);
}

}  // namespace

std::string ReadIniString(IniFile* openFile, const std::string& fileName, std::string_view section,
                          std::string_view defaultValue, std::string_view key) {
    return OnFile(openFile, fileName, [&](IniFile& f) { return f.ReadString(section, key, defaultValue); });
}

void WriteIniString(IniFile* openFile, const std::string& fileName, std::string_view section, std::string_view value,
                    std::string_view key) {
    OnFile(openFile, fileName, [&](IniFile& f) { f.WriteString(section, key, value); });
}

int ReadIniInteger(IniFile* openFile, const std::string& fileName, std::string_view section, int defaultValue,
                   std::string_view key) {
    return OnFile(openFile, fileName, [&](IniFile& f) { return f.ReadInteger(section, key, defaultValue); });
}

void WriteIniInteger(IniFile* openFile, const std::string& fileName, std::string_view section, int value,
                     std::string_view key) {
    OnFile(openFile, fileName, [&](IniFile& f) { f.WriteInteger(section, key, value); });
}

bool ReadIniBool(IniFile* openFile, const std::string& fileName, std::string_view section, bool defaultValue,
                 std::string_view key) {
    return OnFile(openFile, fileName, [&](IniFile& f) { return f.ReadBool(section, key, defaultValue); });
}

void WriteIniBool(IniFile* openFile, const std::string& fileName, std::string_view section, bool value,
                  std::string_view key) {
    OnFile(openFile, fileName, [&](IniFile& f) { f.WriteBool(section, key, value); });
}

}  // namespace orvel
