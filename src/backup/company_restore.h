#pragma once
#include <string>

#include "backup/backup_file.h"

// Restoring a company's files into its folder. The archive component knows
// nothing of tables; this adds what a company folder needs: no table is
// replaced under a program that holds it, the company is never left half old
// and half restored (not even by a process killed half-way), no replaced
// table meets the write-ahead log of the file it replaces, and the files get
// the names the program looks for.
namespace orvel::backup {

// Restores an archive into a company folder (created when missing):
// - Every table of the company folder (*.DAT) is locked exclusively from the
//   start; one that another program or window holds stops the restore with
//   the store's "em uso" error (TableInUseError) before anything is read.
// - The members are extracted into a staging folder beside the company folder
//   (".<name>.restauracao-XXXXXX"). Only once the whole archive has been
//   read does the staging folder become the complete new company folder: the
//   restored files, and every other file and subfolder of the company folder
//   (hard links, so nothing is copied), less those the restored files replace.
//   The two folders are then exchanged in one step (renameat2 with
//   RENAME_EXCHANGE), and the old one removed. A damaged, failed or stopped
//   restore, or a process killed at any point, leaves the company folder
//   wholly as it was or wholly restored. Where the file system can't exchange
//   folders (some network file systems), the company folder is renamed aside
//   and the new one renamed into its place: a kill between the two leaves the
//   old folder as ".<name>.restauracao-XXXXXX.anterior", put back by the
//   next restore of the company.
// - Staging folders left by a killed restore of the same company are removed
//   first (a restore at work holds its own, so it is never taken for one).
// - Each file takes the spelling its file already has in the company folder
//   (found ignoring case), or its usual spelling (store::UsualCompanyFileName);
//   other spellings of the same name in the folder are dropped.
// - A table replaced loses its companion files (-wal, -shm, -journal), which
//   belong to the old file. A write-ahead log restored together with its
//   table is placed beside it under the table's name; one restored without
//   its table, every restored -shm and -journal, and the files a transaction
//   over several tables leaves in the folder (store::IsTransactionFileName),
//   are left out.
// The archive's RestoreMode is decided against the files of the company
// folder; RestoreFullPath is not used (a company folder holds its files
// directly). OnRestoreFile receives the company folder's path of each member,
// OnFileRestored and OnProgress the staging folder's. Answers what
// ExtractArchive answers; its errors, and those of the installation, pass on.
bool RestoreCompanyArchive(TBackupFile& archive, const std::string& archivePath, const std::string& companyFolder);

}  // namespace orvel::backup
