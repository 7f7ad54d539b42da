#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/backup_file.h"

// The backup and restore of a company as the program's two commands make
// them, without the window: the archive's default name and place, the files
// taken, the ".bck" extension, diskette volumes, the tables held against
// other programs, and the messages of a failure. The backup dialog and
// orvel-tool backup-company / restore-company run this.
namespace orvel::backup {

// Volumes of a diskette, and of the "1,4 MB" split offered to everyone.
inline constexpr std::int32_t kDisketteVolumeSize = 1400000;

inline constexpr const char* kBackupFailedMessage = "Erro ao gerar o back-up. Operação abortada!";
inline constexpr const char* kRestoreFailedMessage = "Falhou ao restaurar o arquivo ou o usuário cancelou a operação!";
// Added to a failed restore's message: the company folder was left as it was.
inline constexpr const char* kCompanyUnchangedMessage = "Nenhum arquivo da empresa foi alterado.";

// base + "Backup/": where archives go by default (one subfolder per company).
std::string BackupFolder(const std::string& baseFolder);
// base + "Backup/<code>/BackupOrvel<yyyymmddhhnnss>", the time in local time;
// the extension comes when the backup is made.
std::string DefaultArchiveName(const std::string& baseFolder, const std::string& code, std::time_t now);
// The files of a company's backup: every file directly in its folder
// (base + "Dados/<code>/*.*") except those matching base + "Dados/<code>/*.??k".
std::string IncludePattern(const std::string& baseFolder, const std::string& code);
std::string ExcludePattern(const std::string& baseFolder, const std::string& code);

// "A:" or "B:" when the path begins with a diskette drive (in any case),
// else empty.
std::string DisketteDrive(const std::string& path);
// The archive a path typed names: trimmed, a relative path taken below the
// folder given. A diskette path's backslashes separate folders (there is no
// drive A: here: "A:\copia" is the file copia in a folder "A:"). Raises
// "Informe o nome do arquivo de back-up." for a path without a file name.
std::string TypedArchivePath(const std::string& path, const std::string& relativeTo);
// The archive a backup writes for the path typed: TypedArchivePath with its
// extension replaced by ".bck" (added when there is none).
std::string BackupArchivePath(const std::string& path, const std::string& relativeTo);

// The full paths matching the include patterns less those matching the
// exclude patterns (";" between patterns), no folders, in listing order.
std::vector<std::string> FilesToBackUp(const std::string& include, const std::string& exclude);

// Writes the archive of the files the patterns give, creating its folder.
// The tables among the files are held exclusively while they are read, and
// first settled (their logs written into them), so that the archive never
// takes a table another program is writing: one that another program holds
// raises an error saying so, before anything is written. When the archive
// component answers no (it has then reported its own error, if any), the
// archive and volumes written are removed, so that nothing half-written is
// taken for a backup, and kBackupFailedMessage is raised.
void BackupCompanyFiles(TBackupFile& archive, const std::string& include, const std::string& exclude,
                        const std::string& archivePath);

struct BackupRequest {
    std::string archivePath;  // as typed or proposed
    std::string relativeTo;   // the folder of a relative archive path
    std::string include;
    std::string exclude;
    std::int32_t volumeSize = 0;  // the split chosen; 0 writes one volume
};

// The backup command: the archive's path (BackupArchivePath); when it exists,
// the question "O arquivo \"%s\" já existe! Sobrescrever?", whose "Não"
// answers nothing at once; onArchiveChosen with the path (the caller
// remembers its folder); the title (the file name); on a diskette path the
// warning to insert a disk and volumes of kDisketteVolumeSize, each further
// one after the disk prompt, otherwise volumes of the size chosen, written
// one after the other without a question; BackupCompanyFiles; and the
// information "O back-up foi gerado com sucesso!". Answers the archive's path.
// A disk handler the caller assigned to the archive is left to decide.
std::optional<std::string> BackupCompany(TBackupFile& archive, const BackupRequest& request,
                                         const std::function<void(const std::string&)>& onArchiveChosen = {});

// The restore command: restores the archive into the company folder
// (RestoreCompanyArchive: staged, all or nothing, the tables held), a
// further volume taken from beside the first without a question and asked
// for with the disk prompt when it is not there (or the archive is on a
// diskette); a disk handler the caller assigned is left to decide. A company
// another program holds raises an error saying so. A restore that fails or
// is stopped raises kRestoreFailedMessage, followed by the error the reader
// raised, if any, and kCompanyUnchangedMessage, one per line ("\r\n").
// Answers the files restored (the company folder's files, sorted).
std::vector<std::string> RestoreCompany(TBackupFile& archive, const std::string& archivePath,
                                        const std::string& companyFolder);

}  // namespace orvel::backup
