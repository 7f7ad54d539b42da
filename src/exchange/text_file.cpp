/*
 * Writes text files as Windows-1252 bytes with CR LF line ends, and puts finished files in place
 * by rename. AnsiTextFile gathers whole UTF-8 lines in pending_ until they reach a block. It then
 * converts the block in one call, counting characters that became '?', and writes the bytes,
 * retrying interrupted writes. Close flushes and raises on failure; the destructor flushes and
 * closes without raising. Errors from both paths name their cause through FileErrorReason.
 */
#include "exchange/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "util/errors.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel::exchange {

namespace {
// Lines are gathered and converted in blocks of about this size.
constexpr size_t kBlockSize = 256 * 1024;
}  // namespace

void ForceFileFolder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "plano.txt" has an empty parent path and raises here.
    if (folder.empty()) throw Error("Unable to create directory");
    std::error_code ignored;
    // Failures are ignored on purpose: opening the file afterwards reports the real cause.
    std::filesystem::create_directories(folder, ignored);
}

std::string FileErrorReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "disco cheio";
    case EACCES:
    case EPERM: return "acesso negado";
    case EROFS: return "disco somente para leitura";
    case ENOENT:
    case ENOTDIR: return "pasta inexistente";
    case EISDIR: return "o nome indicado é uma pasta";
    case ENAMETOOLONG: return "nome longo demais";
    case EIO: return "erro de leitura ou gravação no disco";
    default: return std::strerror(error);
    }
}

void ReplaceFile(const std::string& written, const std::string& target) {
    const int fd = ::open(written.c_str(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // The bytes are synced before the rename, and any failure to open, sync or rename leaves
        // the target as it was.
        if (::fsync(fd) != 0) error = errno;
        ::close(fd);
    }
    if (error == 0 && ::rename(written.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0)
        throw Error(Format("Não foi possível gravar o arquivo \"%s\": %s. O arquivo anterior foi mantido.", target,
                           FileErrorReason(error)));
}

AnsiTextFile::AnsiTextFile(std::string path) : path_(std::move(path)) {
    // O_TRUNC empties an existing file; the 0666 mode is narrowed by the process umask.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const int error = errno;
        throw Error(Format("Não foi possível criar o arquivo \"%s\": %s.", path_, FileErrorReason(error)));
    }
    // The margin above the block size lets the line that crosses the threshold usually fit without
    // a reallocation.
    pending_.reserve(kBlockSize + 4096);
}

AnsiTextFile::~AnsiTextFile() {
    if (fd_ < 0) return;
    try {
        // A destructor must not throw, so a failed flush is swallowed; the bytes already written
        // stay in the file.
        Flush();
    } catch (...) {
    }
    ::close(fd_);
}

void AnsiTextFile::WriteLine(std::string_view text) {
    pending_.append(text);
    pending_.append("\r\n");
    // Flushing only after whole lines means a block never ends inside a multi-byte UTF-8 sequence
    // handed to the converter.
    if (pending_.size() >= kBlockSize) Flush();
}

void AnsiTextFile::Close() {
    if (fd_ < 0) return;
    Flush();
    const int fd = fd_;
    // fd_ is cleared before closing, so the destructor neither flushes nor closes again, even when
    // close fails and raises.
    fd_ = -1;
    if (::close(fd) != 0) ThrowWriteError(errno);
}

void AnsiTextFile::Flush() {
    if (pending_.empty()) return;
    // The converter receives replaced_, the count that ReplacedCharacters reports.
    encoded_ = Utf8ToWin1252(pending_, &replaced_);
    pending_.clear();
    WriteBytes(encoded_);
}

void AnsiTextFile::WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            // An interrupted call writes again; a partial write drops only the bytes written and
            // loops for the rest.
            if (errno == EINTR) continue;
            ThrowWriteError(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void AnsiTextFile::ThrowWriteError(int error) const {
    throw Error(Format("Não foi possível gravar o arquivo \"%s\": %s. O que já havia sido gravado foi mantido no arquivo.",
                       path_, FileErrorReason(error)));
}

}  // namespace orvel::exchange
