/*
 * Writes and reads the program's backup archives. WriteArchive lists the files matching the
 * patterns and can prepend a temporary identification list. It writes a header (title, total
 * bytes, file count), then each member as a name, a packed date and segments of compressed or
 * stored blocks. It splits across numbered volumes when MaxSize is reached and ends with a zero.
 * ExtractArchive walks the members, follows volume records to the next disk, and restores each
 * chosen member through a temporary file renamed into place. Both share running_, errorCode_ and
 * the progress counters.
 */
#include "backup/backup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <map>
#include <random>

#include "backup/backup_platform.h"
#include "backup/block_pipeline.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace fs = std::filesystem;

namespace orvel {

namespace {

// Four bytes that open every segment; ReadSegment rejects a segment without them as a file of the
// wrong type.
constexpr unsigned char kSegmentMarker[4] = {'E', 'C', '2', 0};
constexpr const char* kVolumeRecordPrefix = "NEXT:DISK";
// The prefix plus three digits, as StoreMembers writes it and RestoreMembers checks it.
constexpr int kVolumeRecordLength = 12;
constexpr int kMaxVolume = 999;
// A block is started only below MaxSize less this, so that it, the segment's
// terminator and a volume change record still fit.
constexpr std::int64_t kVolumeReserve = backup::kBlockSize + 100;
// Longest name or title the reader accepts (the longest Windows path).
constexpr std::int32_t kMaxNameLength = 32767;
// Buffer of the archive's stream: a few blocks per system call.
constexpr size_t kStreamBuffer = 1 << 16;

[[noreturn]] void ThrowDamaged() { throw Error(TBackupFile::kReadArchiveMessage); }

// The relative path ('/' between parts) below the folder, each part that
// exists spelt as on disk whatever its case: a restored planocontas.dat
// replaces PlanoContas.DAT instead of landing beside it.
std::string PathBelow(const std::string& folder, const std::string& relative) {
    // Each part is looked up case-insensitively in the path built so far. A part with no match is
    // appended as given, so missing folders and files keep the archive's spelling.
    std::string path = folder;
    size_t start = 0;
    for (;;) {
        size_t slash = relative.find('/', start);
        std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        std::string found = FindFileCaseInsensitive(path, part);
        path = found.empty() ? path + part : found;
        if (slash == std::string::npos) return path;
        path += '/';
        start = slash + 1;
    }
}

// The entries of a folder; an unreadable folder has none.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    // An error stops the listing silently, keeping the entries read so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    // Name order ignoring case, as the Windows file systems list folders.
    auto key = [](const fs::directory_entry& entry) {
        std::string name = entry.path().filename().string();
        // Names equal apart from case are ordered by their exact spelling, so the order is fully
        // determined.
        return std::make_pair(backup::LowerName(name), name);
    };
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return entries;
}

void PutInt32(std::string& out, std::int32_t value) {
    // Little-endian, matching ArchiveReader::ReadInt32; negative values keep their
    // two's-complement bytes.
    std::uint32_t v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// One member to store; the identification list has isFileList set and is left out of the member
// count and the archive-attribute clearing.
struct TBackupFile::SourceFile {
    std::string path;  // as the file system names it
    std::string name;  // as stored: lower-case absolute path, or FILE:LIST
    std::int32_t date = 0;
    struct stat state {};
    bool isFileList = false;
};

// One volume of an archive being written; any failure is remembered.
class TBackupFile::ArchiveWriter {
public:
    // Closing on destruction means an archive abandoned by an exception still has its stream
    // flushed and released.
    ~ArchiveWriter() { Close(); }
    bool Create(const std::string& path) {
        file_ = std::fopen(path.c_str(), "wb");
        if (file_) std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
        position_ = 0;
        // A failed create marks the writer failed, so later writes are dropped and Close reports
        // the failure.
        failed_ = file_ == nullptr;
        return file_ != nullptr;
    }
    bool Close() {
        if (file_ && std::fclose(file_) != 0) failed_ = true;
        file_ = nullptr;
        return !failed_;
    }
    void Write(const void* data, size_t size) {
        if (failed_ || !file_) return;
        if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
        position_ += static_cast<std::int64_t>(size);
    }
    void WriteInt32(std::int32_t value) {
        std::string bytes;
        PutInt32(bytes, value);
        Write(bytes.data(), bytes.size());
    }
    void WriteText(const std::string& text) {
        WriteInt32(static_cast<std::int32_t>(text.size()));
        Write(text.data(), text.size());
    }
    std::int64_t Position() const { return position_; }
    bool Failed() const { return failed_; }

private:
    std::FILE* file_ = nullptr;
    std::int64_t position_ = 0;
    bool failed_ = false;
};

// One volume of an archive being read. A read past the end of the volume
// means a damaged archive.
class TBackupFile::ArchiveReader {
public:
    ~ArchiveReader() { Close(); }
    bool Open(const std::string& path) {
        Close();
        file_ = std::fopen(path.c_str(), "rb");
        if (!file_) return false;
        std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
        struct stat st {};
        if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) {
            Close();
            return false;
        }
        path_ = path;
        size_ = st.st_size;
        position_ = 0;
        return true;
    }
    void Close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    void Read(void* data, size_t size) {
        // The remaining size is checked before reading, so a length field pointing past the volume
        // end is caught as damage rather than read short.
        if (Remaining() < static_cast<std::int64_t>(size) || std::fread(data, 1, size, file_) != size) ThrowDamaged();
        position_ += static_cast<std::int64_t>(size);
    }
    std::int32_t ReadInt32() {
        unsigned char bytes[4];
        Read(bytes, 4);
        return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    std::string ReadText() {
        std::int32_t length = ReadInt32();
        // The length is checked before the buffer is allocated, so a damaged field can't ask for
        // an enormous string.
        if (length < 0 || length > kMaxNameLength) ThrowDamaged();
        return ReadBytes(length);
    }
    std::string ReadBytes(std::int32_t length) {
        std::string text(static_cast<size_t>(length), '\0');
        Read(text.data(), text.size());
        return text;
    }
    void Skip(std::int32_t size) {
        // Moves past a block without reading it; used for members that are not restored.
        if (Remaining() < size || fseeko(file_, size, SEEK_CUR) != 0) ThrowDamaged();
        position_ += size;
    }
    bool AtEnd() const { return Remaining() == 0; }
    const std::string& Path() const { return path_; }

private:
    // A closed reader has nothing remaining, so any read on it counts as damage.
    std::int64_t Remaining() const { return file_ ? size_ - position_ : 0; }
    std::FILE* file_ = nullptr;
    std::string path_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

// A member being restored: written to a temporary file beside its
// destination and put in its place only once its data is complete, so that a
// damaged or stopped restore never leaves a half-written file over a good one.
class TBackupFile::PendingOutput {
public:
    // Tries up to 100 random names beside the destination, retrying only on EEXIST. Any other
    // failure stops the attempts and leaves the object closed, which the caller checks with
    // IsOpen.
    PendingOutput(std::string finalPath, std::int32_t date) : finalPath_(std::move(finalPath)), date_(date) {
        std::string folder = fs::path(finalPath_).parent_path().string();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            tempPath_ = folder + "/.orvel-restore-" + std::to_string(random());
            // O_EXCL makes creation fail on an existing name instead of reusing another file.
            int fd = open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                file_ = fdopen(fd, "wb");
                if (!file_) close(fd);
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    ~PendingOutput() {
        // Still open only when Finish was never reached; the partial file is removed and the
        // destination stays untouched.
        if (file_) {
            std::fclose(file_);
            unlink(tempPath_.c_str());
        }
    }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    const std::string& FinalPath() const { return finalPath_; }
    // For each 4 MiB (kWriteBehind) written, the stream is flushed and writeback of the new range
    // started. A failed flush leaves that range for a later write.
    bool Write(const unsigned char* data, size_t size) {
        if (std::fwrite(data, 1, size, file_) != size) return false;
        written_ += static_cast<off_t>(size);
        // The disk starts on what is written while the rest is read, so that
        // a caller that makes the files durable afterwards waits for little.
        if (written_ - flushed_ >= kWriteBehind && std::fflush(file_) == 0) {
            ::sync_file_range(fileno(file_), flushed_, written_ - flushed_, SYNC_FILE_RANGE_WRITE);
            flushed_ = written_;
        }
        return true;
    }
    // Sets the stored date and puts the file in its place.
    bool Finish(TBackupFile& owner) {
        // Each step's failure is collected in ok, so the temporary file is still closed and, on
        // failure, removed.
        bool ok = std::fflush(file_) == 0;
        // The hook sees the complete file before it is dated and renamed, and may still write to
        // it; the file is flushed again afterwards.
        if (owner.OnFileRestored) {
            owner.OnFileRestored(owner, finalPath_, file_);
            ok = std::fflush(file_) == 0 && ok;
        }
        // Dated only after the hook's writes are flushed, so no later write moves the date.
        backup::SetFilePackedDate(fileno(file_), date_);
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        // The rename is attempted only when every earlier step succeeded; it replaces any existing
        // destination.
        ok = ok && std::rename(tempPath_.c_str(), finalPath_.c_str()) == 0;
        if (!ok) unlink(tempPath_.c_str());
        return ok;
    }

private:
    static constexpr off_t kWriteBehind = 1 << 22;
    std::string finalPath_;
    std::string tempPath_;
    std::int32_t date_;
    std::FILE* file_ = nullptr;
    off_t written_ = 0;
    off_t flushed_ = 0;
};

std::string TBackupFile::VolumePath(const std::string& archivePath, int volume) {
    // Example: "copia.bak" volume 2 becomes "copia.002"; a name without an extension gains one.
    return fs::path(archivePath).replace_extension(Format(".%03d", volume)).string();
}

std::string TBackupFile::DiskPromptText(int disk) {
    return Format("Por favor, insira o disquete %s e clique OK para continuar.", disk);
}

std::string TBackupFile::ErrorMessage(int code) {
    switch (code) {
        case kErrorReadFile: return "Erro ao ler um arquivo";
        case kErrorWriteArchive: return "Erro ao gravar no pacote";
        case kErrorCompression: return "Erro de compressão";
        case kErrorFileList: return "Erro ao criar arquivo temporário para salvar a identificação dos arquvios";
    }
    // Unknown codes, including 0, give an empty message.
    return "";
}

void TBackupFile::SetBackupMode(TBackupMode mode) {
    backupMode_ = mode;
    // Incremental mode turns on clearing of the archive attribute; switching to another mode later
    // does not turn it off.
    if (mode == bmIncremental) setArchiveFlag_ = true;
}

void TBackupFile::SetError(int code) {
    // Only the first error code is kept, and any error also stops the run.
    if (errorCode_ == 0) errorCode_ = code;
    running_ = false;
}

void TBackupFile::ReportProgressPercent(const std::string& fileName, int percent) {
    if (!OnProgress) return;
    bool continueWork = true;
    OnProgress(*this, fileName, percent, continueWork);
    // A progress handler that clears the flag stops the work after the current step.
    if (!continueWork) running_ = false;
}

void TBackupFile::ReportProgress(const std::string& fileName) {
    // A total of 0 or below comes only from a damaged header; files that grew
    // since they were measured could take the figure past 100.
    int percent = totalBytes_ > 0
                      ? static_cast<int>(std::lround(static_cast<double>(processedBytes_) * 100.0 / totalBytes_))
                      : 0;
    // Example: 300 of 1200 bytes reports 25.
    ReportProgressPercent(fileName, std::clamp(percent, 0, 100));
}

void TBackupFile::ReportError() {
    if (errorCode_ == 0) return;
    if (OnError) {
        OnError(*this, errorCode_, ErrorMessage(errorCode_));
    } else {
        ShowError(ErrorMessage(errorCode_));
    }
}

// Without an OnNeedDisk handler the user is asked directly; either way, a refusal stops the run.
bool TBackupFile::AskForDisk(int volume) {
    bool continueWork = true;
    if (OnNeedDisk) {
        OnNeedDisk(*this, static_cast<std::uint16_t>(volume), continueWork);
    } else {
        continueWork = AskOkCancel(DiskPromptText(volume));
    }
    if (!continueWork) running_ = false;
    return continueWork;
}

// ---------------------------------------------------------------- backup

namespace {

struct ListedFile {
    std::string path;
    std::string name;
};

class FileLister {
public:
    FileLister(std::string archiveName, bool onlyArchiveAttribute)
        : archiveName_(std::move(archiveName)), onlyArchiveAttribute_(onlyArchiveAttribute) {}

    void AddPattern(const std::string& pattern) {
        std::string lowered = backup::LowerName(pattern);
        size_t recursiveAt = lowered.find(" /s");
        bool recursive = recursiveAt != std::string::npos;
        std::string path(Trim(recursive ? std::string_view(pattern).substr(0, recursiveAt) : std::string_view(pattern)));
        if (path.empty()) return;
        std::error_code ec;
        fs::path absolute = fs::absolute(path, ec).lexically_normal();
        if (ec) return;
        // The last path part is the wildcard mask, and the part before it is the folder to scan.
        AddFolder(absolute.parent_path(), absolute.filename().string(), recursive);
    }
    std::vector<ListedFile> files;

private:
    // Subfolders first, each at any depth, then the folder's own files.
    void AddFolder(const fs::path& folder, const std::string& mask, bool recursive) {
        auto entries = SortedEntries(folder);
        std::error_code ec;
        if (recursive) {
            for (const auto& entry : entries) {
                // Symbolic links to folders are not followed, so a link loop can't recurse
                // forever.
                if (entry.is_directory(ec) && !entry.is_symlink(ec)) AddFolder(entry.path(), mask, true);
            }
        }
        for (const auto& entry : entries) {
            if (!entry.is_regular_file(ec)) continue;
            if (!MatchesWildcard(entry.path().filename().string(), mask)) continue;
            std::string path = entry.path().string();
            std::string name = backup::LowerName(path);
            // The archive being written is never listed as one of its own members.
            if (name == archiveName_) continue;
            auto [taken, added] = seen_.emplace(name, path);
            if (!added) {
                // Stored in lower case, the two would be one member: one of
                // them would be lost without a word.
                if (taken->second != path)
                    throw Error(Format("Os arquivos \"%s\" e \"%s\" têm nomes que só diferem em maiúsculas e "
                                       "minúsculas, e o back-up não pode guardar os dois. Renomeie ou remova um deles.",
                                       taken->second, path));
                continue;  // the same file, taken by an earlier pattern
            }
            // The duplicate check runs before the attribute filter, so a name clash is reported
            // even for a file that incremental mode would skip.
            if (onlyArchiveAttribute_ && !backup::ArchiveAttributeSet(path)) continue;
            files.push_back({path, name});
        }
    }

    std::string archiveName_;
    bool onlyArchiveAttribute_;
    std::map<std::string, std::string> seen_;  // lower-case name -> path
};

}  // namespace

bool TBackupFile::ExpandAndList(const std::vector<std::string>& patterns, const std::string& archivePath,
                                std::vector<SourceFile>& files) {
    std::error_code ec;
    // Normalised and lowered the same way as the listed names, so the comparison in AddFolder can
    // match.
    std::string archiveName = backup::LowerName(fs::absolute(archivePath, ec).lexically_normal().string());
    FileLister lister(archiveName, backupMode_ == bmIncremental);
    for (const auto& pattern : patterns) lister.AddPattern(pattern);

    ReportProgressPercent("", 0);
    for (auto& listed : lister.files) {
        int fd = open(listed.path.c_str(), O_RDONLY | O_CLOEXEC);
        // A file that vanished between listing and opening is skipped; any other open or stat
        // failure aborts the whole backup.
        if (fd < 0 && errno == ENOENT) continue;  // gone since it was listed
        SourceFile file;
        if (fd < 0 || fstat(fd, &file.state) != 0) {
            if (fd >= 0) close(fd);
            SetError(kErrorReadFile);
            return false;
        }
        close(fd);
        file.path = listed.path;
        file.name = listed.name;
        file.date = backup::PackedDateOf(file.state.st_mtim.tv_sec);
        totalBytes_ += file.state.st_size;
        files.push_back(std::move(file));
    }
    return true;
}

bool TBackupFile::WriteFileList(std::vector<SourceFile>& files, std::string& tempPath) {
    std::string text;
    for (const auto& file : files) {
        // One line per member: the lower-case name, a tab, the packed date, "=", the size, then
        // CRLF.
        text += file.name + "\t" + std::to_string(file.date) + "=" + std::to_string(file.state.st_size) + "\r\n";
    }
    auto created = backup::CreateTemporaryFile("FID");
    if (!created) {
        SetError(kErrorFileList);
        return false;
    }
    tempPath = *created;
    SourceFile list;
    list.path = tempPath;
    list.name = kFileListName;
    list.isFileList = true;
    std::FILE* out = std::fopen(tempPath.c_str(), "wb");
    bool ok = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out) ok = std::fclose(out) == 0 && ok;
    if (!ok || stat(tempPath.c_str(), &list.state) != 0) {
        SetError(kErrorFileList);
        return false;
    }
    list.date = backup::PackedDateOf(list.state.st_mtim.tv_sec);
    totalBytes_ += static_cast<std::int64_t>(text.size());
    // The list is put first, so it becomes the archive's first member.
    files.insert(files.begin(), std::move(list));
    return true;
}

bool TBackupFile::WriteArchive(const std::vector<std::string>& patterns, const std::string& archivePath) {
    errorCode_ = 0;
    running_ = true;
    totalBytes_ = 0;
    processedBytes_ = 0;
    fileCount_ = 0;

    std::vector<SourceFile> files;
    std::string tempPath;
    bool completed = false;
    std::vector<const SourceFile*> stored;
    // With saveFileId_ set, a failed identification list stops the backup before any archive is
    // created.
    if (ExpandAndList(patterns, archivePath, files) && (!saveFileId_ || WriteFileList(files, tempPath))) {
        ArchiveWriter archive;
        // A failed create marks the writer failed; the header writes are then dropped, and the
        // Failed check below records the error.
        archive.Create(archivePath);
        archive.WriteText(backupTitle_);
        // The total is only for progress; past 2 GiB it is written as the most the field holds.
        archive.WriteInt32(static_cast<std::int32_t>(std::min<std::int64_t>(totalBytes_, INT32_MAX)));
        // The header count leaves out the identification list, which RestoreMembers does not count
        // either.
        archive.WriteInt32(static_cast<std::int32_t>(files.size() - (saveFileId_ ? 1 : 0)));
        if (archive.Failed()) SetError(kErrorWriteArchive);
        StoreMembers(archive, archivePath, files, stored);
        if (running_) {
            // The zero name length after the last member is written only when nothing stopped the
            // run; without it the reader runs past the end and treats the archive as damaged.
            archive.WriteInt32(0);
            completed = true;
        }
        if (!archive.Close()) {
            SetError(kErrorWriteArchive);
            completed = false;
        }
    }
    // Only a completed archive holds the files, so only then are they marked as saved.
    if (completed && setArchiveFlag_) {
        for (const auto* file : stored) backup::ClearArchiveAttribute(file->path, file->state);
    }
    // The identification file is removed whether or not the archive was completed.
    if (!tempPath.empty()) unlink(tempPath.c_str());
    ReportProgressPercent("", 100);
    ReportError();
    return completed;
}

void TBackupFile::StoreMembers(ArchiveWriter& archive, const std::string& archivePath,
                               const std::vector<SourceFile>& files, std::vector<const SourceFile*>& stored) {
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(file.path);
    backup::BlockPipeline blocks(std::move(paths), backup::CompressorLevel(compressionLevel_), compressionThreads_);
    int volume = 1;
    for (const auto& file : files) {
        if (!running_) break;
        archive.WriteText(file.name);
        archive.WriteInt32(file.date);
        // The name and date are already written at this point, so an unopenable file leaves the
        // archive without its terminating zero.
        if (blocks.Peek().kind == backup::Block::kOpenFailed) {
            SetError(kErrorReadFile);
            break;
        }
        bool complete = false;
        bool continuesVolume = false;
        for (;;) {
            archive.Write(kSegmentMarker, sizeof kSegmentMarker);
            int blocksInSegment = 0;
            while (running_) {
                const backup::Block& block = blocks.Peek();
                if (block.kind == backup::Block::kEndOfFile) {
                    complete = true;
                    break;
                }
                if (block.kind != backup::Block::kData) {
                    SetError(kErrorReadFile);
                    break;
                }
                // A continuation volume takes at least one block, so that a
                // MaxSize too small for any block can't ask for disks forever.
                bool volumeFull = maxSize_ != 0 && archive.Position() >= std::int64_t{maxSize_} - kVolumeReserve;
                if (volumeFull && !(continuesVolume && blocksInSegment == 0)) break;
                if (block.compressionFailed) {
                    SetError(kErrorCompression);
                    break;
                }
                // A positive length field marks a compressed block and a negative one a stored
                // block, as ReadSegment decodes them.
                archive.WriteInt32(block.lengthField);
                archive.Write(block.Payload(), static_cast<size_t>(block.PayloadLength()));
                processedBytes_ += block.inputLength;
                ++blocksInSegment;
                blocks.Pop();
                // Lets the event loop run between blocks, so progress shows and a cancel can
                // arrive.
                ProcessMessages();
                ReportProgress(file.path);
            }
            // Each segment ends with a zero length, whether the file finished or the volume
            // filled.
            archive.WriteInt32(0);
            if (archive.Failed()) SetError(kErrorWriteArchive);
            if (complete || !running_) break;
            // The record has room for three digits only, and an archive named
            // like a volume (copia.002) would be overwritten by its next one.
            if (volume == kMaxVolume || VolumePath(archivePath, volume + 1) == archivePath) {
                SetError(kErrorWriteArchive);
                break;
            }
            ++volume;
            // The volume record sits where the next member's name would be; RestoreMembers
            // recognises it by its prefix.
            archive.WriteText(Format("%s%03d", kVolumeRecordPrefix, volume));
            if (!archive.Close()) {
                SetError(kErrorWriteArchive);
                break;
            }
            // A cancelled prompt stops here, after the previous volume was closed with its record.
            if (!AskForDisk(volume)) break;
            if (!archive.Create(VolumePath(archivePath, volume))) {
                SetError(kErrorWriteArchive);
                break;
            }
            // In the new volume the same member continues with a fresh segment, which must take at
            // least one block.
            continuesVolume = true;
        }
        if (!complete) break;
        // The end-of-file marker is popped only after the member is fully written, so the next
        // Peek sees the next file.
        blocks.Pop();  // the end of the file
        if (!file.isFileList) {
            ++fileCount_;
            stored.push_back(&file);
        }
    }
}

// ---------------------------------------------------------------- restore

std::string TBackupFile::OutputPathFor(const std::string& name, const std::string& destination) const {
    std::string systemName = backup::NameToUtf8(name);
    std::optional<std::string> relative;
    // Without a destination only absolute names are restored. Any other name gives an empty path,
    // which RestoreMembers treats as an error.
    if (destination.empty()) {
        // Back where it came from, when that is an absolute path of this system.
        if (systemName.front() == '/') relative = backup::RelativeNameBelowRoot(systemName);
    } else if (restoreFullPath_) {
        relative = backup::RelativeNameBelowRoot(systemName);
    } else {
        // Without restoreFullPath_ only the final part of the name is kept, so every member lands
        // directly in the destination.
        relative = backup::RelativeNameBelowRoot(backup::FinalNamePart(systemName));
    }
    if (!relative) return "";
    return PathBelow(destination.empty() ? "/" : destination, *relative);
}

bool TBackupFile::RestoreModeTakes(TRestoreMode mode, std::optional<std::int32_t> existing, std::int32_t date) {
    // A missing file counts as not older, so rmNewer takes the member and rmExistingNewer doesn't.
    // An existing file with the same date is not older either, so of the modes only rmAll and
    // rmExisting take that member.
    bool older = existing && backup::PackedDateEarlier(*existing, date);
    switch (mode) {
        case rmAll: break;
        case rmNoOverwrite: return !existing;
        case rmNewer: return !existing || older;
        case rmExisting: return existing.has_value();
        case rmExistingNewer: return older;
    }
    // A mode value outside the enumerators restores, as rmAll does.
    return true;
}

bool TBackupFile::ShouldRestore(const std::string& outputPath, std::int32_t date) {
    bool restore = RestoreModeTakes(restoreMode_, backup::FilePackedDate(outputPath), date);
    // The handler receives the mode's decision and may overturn it.
    if (OnRestoreFile) OnRestoreFile(*this, outputPath, date, restore);
    return restore;
}

bool TBackupFile::ExtractArchive(const std::string& archivePath, const std::string& destinationFolder) {
    std::string destination = destinationFolder;
    if (!destination.empty() && destination.back() != '/') destination += '/';
    errorCode_ = 0;
    running_ = true;
    totalBytes_ = 0;
    processedBytes_ = 0;
    fileCount_ = 0;
    std::error_code ec;
    // A missing archive returns false without an error report; one that exists but can't be opened
    // is treated as damaged.
    if (!fs::exists(archivePath, ec)) return false;

    ArchiveReader archive;
    if (!archive.Open(archivePath)) ThrowDamaged();
    archive.ReadText();  // the title
    // Progress is measured against the header's total, which WriteArchive caps at INT32_MAX.
    totalBytes_ = archive.ReadInt32();
    const std::int32_t fileCount = archive.ReadInt32();
    RestoreMembers(archive, destination, fileCount);
    archive.Close();
    ReportProgressPercent("", 100);
    ReportError();
    // A run stopped by the user returns false even when no error was recorded.
    return errorCode_ == 0 && running_;
}

void TBackupFile::RestoreMembers(ArchiveReader& archive, const std::string& destination, std::int32_t fileCount) {
    std::unique_ptr<PendingOutput> pending;
    bool inMember = false;
    std::int32_t membersRead = 0;  // the identification list not counted
    int volume = 1;
    // Finishes the member being written and counts it on success; a failed finish records a read
    // error.
    auto finishPending = [&] {
        if (!pending) return;
        if (pending->Finish(*this)) {
            ++fileCount_;
        } else {
            SetError(kErrorReadFile);
        }
        pending.reset();
    };
    while (running_) {
        std::int32_t nameLength = archive.ReadInt32();
        if (nameLength == 0) {
            // The last member was read whole: it is kept whatever follows.
            finishPending();
            // Data after the terminator counts as damage only when the member count also disagrees
            // with the header.
            if (!archive.AtEnd() && membersRead != fileCount) ThrowDamaged();
            break;
        }
        if (nameLength < 0 || nameLength > kMaxNameLength) ThrowDamaged();
        std::string name = archive.ReadBytes(nameLength);

        // A name with this prefix is a volume record. It is accepted only inside a member, only at
        // exactly 12 characters, and only with three digits naming the next volume.
        if (name.compare(0, 9, kVolumeRecordPrefix) == 0) {
            // The interrupted member goes on in the next volume; any other
            // number (this volume again, an earlier one) could loop forever.
            if (!inMember || name.size() != kVolumeRecordLength ||
                !std::all_of(name.begin() + 9, name.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                std::stoi(name.substr(9)) != volume + 1) {
                ThrowDamaged();
            }
            ++volume;
            std::string nextPath = VolumePath(archive.Path(), volume);
            archive.Close();
            std::error_code ec;
            if (!AskForDisk(volume)) break;
            // Keeps asking until the next volume's file exists; a cancel stops the run, which is
            // checked just below.
            while (!fs::exists(nextPath, ec)) {
                if (!AskForDisk(volume)) break;
            }
            if (!running_) break;
            if (!archive.Open(nextPath)) ThrowDamaged();
            // The record stands in for the rest of the member, so the new volume starts directly
            // with its next segment, written into the same pending file.
            ReadSegment(archive, pending.get());
            continue;
        }

        // A new name means the previous member's segments have all been read, so that member can
        // be put in place now.
        finishPending();
        if (!running_) break;
        std::int32_t date = archive.ReadInt32();
        inMember = true;
        // The identification list is skipped, never restored, and does not count toward
        // membersRead.
        if (name == kFileListName) {
            ReadSegment(archive, nullptr);
            continue;
        }
        ++membersRead;
        std::string outputPath = OutputPathFor(name, destination);
        if (outputPath.empty()) {
            SetError(kErrorReadFile);  // a name that would leave the destination folder
            break;
        }
        if (!ShouldRestore(outputPath, date)) {
            ReadSegment(archive, nullptr);
            continue;
        }
        std::error_code ec;
        fs::path folder = fs::path(outputPath).parent_path();
        fs::create_directories(folder, ec);
        // A folder that can't be made skips the member silently instead of failing the restore.
        if (!fs::is_directory(folder, ec)) {
            ReadSegment(archive, nullptr);
            continue;
        }
        pending = std::make_unique<PendingOutput>(outputPath, date);
        if (!pending->IsOpen()) {
            pending.reset();
            SetError(kErrorReadFile);
            break;
        }
        ReadSegment(archive, pending.get());
    }
}

void TBackupFile::ReadSegment(ArchiveReader& archive, PendingOutput* output) {
    unsigned char marker[4];
    archive.Read(marker, 4);
    // A wrong marker reports an invalid file type rather than damage.
    if (std::memcmp(marker, kSegmentMarker, 4) != 0) throw Error(kInvalidFileTypeMessage);

    std::vector<unsigned char> input(kBlockSize);
    std::vector<unsigned char> inflated(kBlockSize);
    backup::BlockDecompressor decompressor;

    for (;;) {
        std::int32_t length = archive.ReadInt32();
        if (length == 0) return;
        // A length beyond kBlockSize in either sign is damage, since no block holds more than one
        // block size.
        if (length > kBlockSize || length < -kBlockSize) ThrowDamaged();
        std::int32_t size = length > 0 ? length : -length;
        if (!output) {
            archive.Skip(size);
            ProcessMessages();
            continue;
        }
        archive.Read(input.data(), static_cast<size_t>(size));
        const unsigned char* bytes = input.data();
        size_t produced = static_cast<size_t>(size);
        // Positive lengths are compressed blocks; negative ones were stored as they are and are
        // written straight from the input buffer.
        if (length > 0) {
            switch (decompressor.Decompress(input.data(), static_cast<size_t>(size), inflated.data(), produced)) {
                case backup::BlockDecompressor::kInflated: break;
                // ThrowDamaged never returns, so there is no fall-through into kFailed.
                case backup::BlockDecompressor::kTooLarge: ThrowDamaged();  // more than a block's worth of data
                // A decompression failure stops the run with an error instead of throwing. The
                // unfinished member's temporary file is then removed with its PendingOutput.
                case backup::BlockDecompressor::kFailed: SetError(kErrorCompression); return;
            }
            bytes = inflated.data();
        }
        if (!output->Write(bytes, produced)) {
            SetError(kErrorReadFile);
            return;
        }
        processedBytes_ += static_cast<std::int64_t>(produced);
        ProcessMessages();
        ReportProgress(output->FinalPath());
        // Stopping mid-member returns here; the loop in RestoreMembers then ends and the pending
        // file is discarded.
        if (!running_) return;
    }
}

}  // namespace orvel
