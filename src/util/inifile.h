#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// A settings (ini) file with the Windows profile semantics the program's
// settings files were written for:
// - section and key names compare ignoring case, accented Latin letters
//   included ("JanelaSéculo" = "JANELASÉCULO");
// - a missing file, section or key reads as the default; the first section
//   and the first key of a name win when a file repeats them;
// - values are trimmed, and a value enclosed in matching quotes reads without
//   them; values that would not survive that (surrounding blanks or quotes)
//   are written quoted, so what is written reads back unchanged;
// - every write goes to the file at once, changing only its own line:
//   comments (";"), blank lines, other keys and their order stay as they were;
// - the file is read as UTF-8 (a byte-order mark is kept), or as
//   Windows-1252 when it is not valid UTF-8; it is always written as UTF-8,
//   keeping the file's line ending (CR LF or LF);
// - a write replaces the file atomically (a new file renamed over the old), so
//   a crash leaves either the old or the new file, never half a file; a write
//   to a missing file creates it together with its missing folders.
// Line breaks inside a written name or value are written as spaces: a value can
// never add lines to the file.
// Each call sees the file as it is on disk: a change made by another object
// or program is read again before the next read or write.
class IniFile {
public:
    // A bare file name (no folder) means the per-machine settings folder, as
    // the profile functions of the original platform resolved it: see
    // SettingsFilePath.
    explicit IniFile(const std::string& fileName);

    // The path the object reads and writes.
    const std::string& FileName() const { return fileName_; }

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // A value that is not an integer (StrToInt) reads as the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // An integer; any value but 0 is true. Not an integer: the default.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Raise orvel::Error "Unable to write to <file>" when the file cannot be
    // written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // The key names of a section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // The section names, in file order.
    std::vector<std::string> ReadSections() const;
    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);
    // Removes the key from the section that reads see.
    void DeleteKey(std::string_view section, std::string_view key);

private:
    struct Stamp {
        bool exists = false;
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Range {  // lines of a section after its header: [begin, end)
        size_t header, begin, end;
    };

    Stamp CurrentStamp() const;
    void Refresh() const;
    void Load() const;
    void Save();
    bool FindSection(std::string_view section, Range& range) const;
    bool FindKey(const Range& range, std::string_view key, size_t& line, std::string* value) const;

    std::string fileName_;
    mutable std::vector<std::string> lines_;
    mutable Stamp stamp_;
    mutable bool loaded_ = false;
    mutable bool byteOrderMark_ = false;
    mutable bool crlf_ = false;
};

// Where a settings file named fileName lives. A name with a folder is used as
// it is. A bare name stands for the per-machine settings folder:
// $XDG_CONFIG_HOME/Orvel (default ~/.config/Orvel); the program settings file
// "Orvel.ini" is the file named by the environment variable ORVEL_INI when
// that is set.
std::string SettingsFilePath(const std::string& fileName);

// The program's settings calls: they work on the given open file, or, when it
// is null, open the named file for the one call.
std::string ReadIniString(IniFile* openFile, const std::string& fileName, std::string_view section,
                          std::string_view defaultValue, std::string_view key);
void WriteIniString(IniFile* openFile, const std::string& fileName, std::string_view section, std::string_view value,
                    std::string_view key);
int ReadIniInteger(IniFile* openFile, const std::string& fileName, std::string_view section, int defaultValue,
                   std::string_view key);
void WriteIniInteger(IniFile* openFile, const std::string& fileName, std::string_view section, int value,
                     std::string_view key);
bool ReadIniBool(IniFile* openFile, const std::string& fileName, std::string_view section, bool defaultValue,
                 std::string_view key);
void WriteIniBool(IniFile* openFile, const std::string& fileName, std::string_view section, bool value,
                  std::string_view key);

}  // namespace orvel
