#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvel {

// The backup archive component: packs a list of files into one archive (that
// may span several volume files) and unpacks an archive into a folder.
//
// Archive layout (integers are 32-bit little-endian two's complement; texts
// are preceded by their length and have no terminator):
//   header   title length, title, total bytes, file count (first volume only)
//   member   name length (> 0), name, MS-DOS packed date, data segments
//   segment  the marker "EC2\0", blocks, a 0 length
//   block    L > 0: one complete zlib stream of L bytes inflating to at most
//            16384 bytes; L < 0: -L bytes of the file as they are
//   volume   the name "NEXT:DISK002" (12 bytes) in place of a member when a
//            volume is full; the next volume (archive.002, .003, ...) begins
//            with a segment that continues the interrupted member
//   end      a name length of 0
// The first member may be the identification list "FILE:LIST": one line per
// stored file, "<name>\t<packed date>=<size>\r\n".
//
// How this Linux build stands in for the Windows platform the format was
// made on:
// - Names are the lower-case absolute paths of this system, as UTF-8 bytes
//   ("/srv/orvel/dados/001/planocontas.dat"). Only ASCII and the accented
//   Latin letters are lowered; the files themselves are opened by their real
//   names. On restore both separators count ('/' and '\'), a drive letter
//   ("c:") or a leading separator is the name's root, and a name that is not
//   valid UTF-8 (one written by the Windows program) is read as Windows-1252.
// - Restoring into a folder never writes outside it: without RestoreFullPath
//   only the final name is used; with it, the name less its root is placed
//   below the folder. A name with a "." or ".." part, or without a final
//   name, is refused (error 1). With an empty destination the stored name
//   itself is used only when it is a clean absolute path of this system.
// - Packed dates are the file's modification time in local time (TZ), with
//   two-second resolution; times before 1980 or after 2107 are clamped.
// - The archive attribute is the extended attribute "user.orvel.archived"
//   holding the modification time and size the file had when a backup that
//   stored it completed. The attribute counts as set (the file needs a
//   backup) when that record is missing or no longer matches, so any change
//   of the file sets it again, as on Windows. Where the file system has no
//   user extended attributes every file counts as changed and clearing does
//   nothing, so an incremental backup takes everything rather than too little.
// - The identification list is written to a temporary file made with
//   mkstemp in the temporary folder (TMPDIR, else /tmp), named "FID" plus six
//   random characters, and removed at the end.
//
// Safety of the reader (archives are untrusted input): block lengths beyond
// 16384 either way, blocks that inflate to more than 16384 bytes, names that
// are empty, negative or longer than 32767 bytes, and an archive that ends
// early are all "Erro ao ler o pacote". Bytes after the end marker are let
// pass when the archive held as many files as its header announced (a copy
// padded by the medium it went through); otherwise a zero where a member was
// due cut the archive short and they are "Erro ao ler o pacote" too, reported
// after the last member is kept. A member is written to a temporary file
// beside its destination and renamed over it only once its data is complete,
// so a damaged or stopped restore keeps the members finished before and
// leaves every other file as it was.
class TBackupFile {
public:
    enum TBackupMode { bmAll = 0, bmIncremental = 1 };
    enum TCompressionLevel { clFastest = 0, clNone = 1, clDefault = 2, clMax = 3 };
    enum TRestoreMode { rmAll = 0, rmNoOverwrite = 1, rmNewer = 2, rmExisting = 3, rmExistingNewer = 4 };

    // Error codes; ErrorMessage gives their texts.
    static constexpr int kErrorReadFile = 1;
    static constexpr int kErrorWriteArchive = 4;
    static constexpr int kErrorCompression = 6;
    static constexpr int kErrorFileList = 7;
    static std::string ErrorMessage(int code);

    // The texts of the two exceptions (orvel::Error) the reader raises.
    static constexpr const char* kReadArchiveMessage = "Erro ao ler o pacote";
    static constexpr const char* kInvalidFileTypeMessage = "Tipo de arquivo inválido";

    // The built-in disk prompt's text (an information box with OK and Cancel).
    static std::string DiskPromptText(int disk);

    static constexpr int kBlockSize = 16384;
    // The file of a volume: archive.bck, archive.002, archive.003, ...
    static std::string VolumePath(const std::string& archivePath, int volume);
    static constexpr const char* kFileListName = "FILE:LIST";

    using TProgressEvent =
        std::function<void(TBackupFile& sender, const std::string& fileName, int percent, bool& continueWork)>;
    using TNeedDiskEvent = std::function<void(TBackupFile& sender, std::uint16_t diskId, bool& continueWork)>;
    // fa: the member's packed date-time.
    using TRestoreFileEvent =
        std::function<void(TBackupFile& sender, const std::string& fileName, std::int32_t fa, bool& doRestore)>;
    // stream: the open output file, positioned at its end.
    using TFileRestoredEvent = std::function<void(TBackupFile& sender, const std::string& fileName, std::FILE* stream)>;
    using TBackupErrorEvent = std::function<void(TBackupFile& sender, int error, const std::string& errString)>;

    TBackupFile() = default;
    TBackupFile(const TBackupFile&) = delete;
    TBackupFile& operator=(const TBackupFile&) = delete;

    static std::string Version() { return "5.10"; }

    // Whether a restore in this mode writes a member stored with `date` over
    // a file whose packed date is `existing` (none: no such file).
    static bool RestoreModeTakes(TRestoreMode mode, std::optional<std::int32_t> existing, std::int32_t date);

    const std::string& BackupTitle() const { return backupTitle_; }
    void SetBackupTitle(const std::string& title) { backupTitle_ = title; }
    TBackupMode BackupMode() const { return backupMode_; }
    // Choosing bmIncremental also turns SetArchiveFlag on.
    void SetBackupMode(TBackupMode mode);
    TCompressionLevel CompressionLevel() const { return compressionLevel_; }
    void SetCompressionLevel(TCompressionLevel level) { compressionLevel_ = level; }
    TRestoreMode RestoreMode() const { return restoreMode_; }
    void SetRestoreMode(TRestoreMode mode) { restoreMode_ = mode; }
    // Volume size limit in bytes; 0 writes one volume of any size.
    std::int32_t MaxSize() const { return maxSize_; }
    void SetMaxSize(std::int32_t bytes) { maxSize_ = bytes; }
    bool SetArchiveFlag() const { return setArchiveFlag_; }
    void SetSetArchiveFlag(bool on) { setArchiveFlag_ = on; }
    bool RestoreFullPath() const { return restoreFullPath_; }
    void SetRestoreFullPath(bool on) { restoreFullPath_ = on; }
    bool SaveFileID() const { return saveFileId_; }
    void SetSaveFileID(bool on) { saveFileId_ = on; }
    // Threads that compress blocks while the calling thread reads and writes:
    // 1 compresses on the calling thread, 0 takes one per processor. The
    // archive is the same byte for byte whatever the number.
    int CompressionThreads() const { return compressionThreads_; }
    void SetCompressionThreads(int threads) { compressionThreads_ = threads; }

    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TFileRestoredEvent OnFileRestored;
    TBackupErrorEvent OnError;

    // Patterns are paths with the wildcards * and ?; " /s" after a pattern
    // also takes the matching files of every subfolder. Returns whether the
    // archive was completed (end marker written). Raises orvel::Error, before
    // anything is written, when two files taken have names that differ only
    // in case (the archive keeps names in lower case).
    bool WriteArchive(const std::vector<std::string>& patterns, const std::string& archivePath);
    // Returns whether no error occurred and the work was not stopped; no at
    // once when the archive does not exist. Raises orvel::Error with
    // kReadArchiveMessage or kInvalidFileTypeMessage for a damaged archive.
    bool ExtractArchive(const std::string& archivePath, const std::string& destinationFolder);

    // Asks the running operation to stop at its next step (as a "no" through
    // OnProgress's continueWork does).
    void Stop() { running_ = false; }

    int ErrorCode() const { return errorCode_; }
    // Files stored by the last backup (not the identification list) or
    // restored by the last restore.
    int FileCount() const { return fileCount_; }

private:
    struct SourceFile;
    class ArchiveWriter;
    class ArchiveReader;
    class PendingOutput;

    bool ExpandAndList(const std::vector<std::string>& patterns, const std::string& archivePath,
                       std::vector<SourceFile>& files);
    bool WriteFileList(std::vector<SourceFile>& files, std::string& tempPath);
    void StoreMembers(ArchiveWriter& archive, const std::string& archivePath, const std::vector<SourceFile>& files,
                      std::vector<const SourceFile*>& stored);
    // fileCount: the header's count of files, the identification list not counted.
    void RestoreMembers(ArchiveReader& archive, const std::string& destination, std::int32_t fileCount);
    void ReadSegment(ArchiveReader& archive, PendingOutput* output);
    std::string OutputPathFor(const std::string& name, const std::string& destination) const;
    bool ShouldRestore(const std::string& outputPath, std::int32_t date);

    bool AskForDisk(int volume);
    void SetError(int code);
    void ReportProgress(const std::string& fileName);
    void ReportProgressPercent(const std::string& fileName, int percent);
    void ReportError();

    std::string backupTitle_;
    TBackupMode backupMode_ = bmAll;
    TCompressionLevel compressionLevel_ = clMax;
    TRestoreMode restoreMode_ = rmAll;
    std::int32_t maxSize_ = 0;
    bool setArchiveFlag_ = false;
    bool restoreFullPath_ = false;
    bool saveFileId_ = true;
    int compressionThreads_ = 1;

    bool running_ = false;
    int errorCode_ = 0;
    std::int64_t totalBytes_ = 0;
    std::int64_t processedBytes_ = 0;
    int fileCount_ = 0;
};

}  // namespace orvel
