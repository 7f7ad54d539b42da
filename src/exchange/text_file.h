#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace orvel::exchange {

// Creates the folder part of a file path with every missing parent folder.
// A path without a folder part (an empty one, a bare name) raises "Unable to
// create directory"; a folder that cannot be made is left for the creation
// of the file to report.
void ForceFileFolder(const std::string& path);

// A text file as the other programs of the chart's users read them:
// Windows-1252 bytes, no byte-order mark, lines ended by CR LF. Lines are
// given in UTF-8; a character Windows-1252 lacks is written as '?' and
// counted.
class AnsiTextFile {
public:
    // Creates the file, or empties an existing one.
    explicit AnsiTextFile(std::string path);
    // Writes what is pending and closes the file quietly when Close was not
    // reached (an error or a stop): what was written stays.
    ~AnsiTextFile();
    AnsiTextFile(const AnsiTextFile&) = delete;
    AnsiTextFile& operator=(const AnsiTextFile&) = delete;

    // The text followed by CR LF.
    void WriteLine(std::string_view text);
    // Writes what is pending and closes the file; raises when the file
    // could not be written in full.
    void Close();

    const std::string& path() const { return path_; }
    // Characters written as '?' so far.
    size_t ReplacedCharacters() const { return replaced_; }

private:
    void Flush();
    void WriteBytes(std::string_view bytes);
    [[noreturn]] void ThrowWriteError(int error) const;

    std::string path_;
    int fd_ = -1;
    std::string pending_;  // UTF-8, whole lines
    std::string encoded_;
    size_t replaced_ = 0;
};

// Puts a complete file written beside `target` in its place: its bytes made
// durable first, then renamed over the target, so that the target is always
// either the old file or the whole new one.
void ReplaceFile(const std::string& written, const std::string& target);

// The Portuguese reason for a system error number ("disco cheio").
std::string FileErrorReason(int error);

}  // namespace orvel::exchange
