#pragma once
#include <string>

#include "backup/backup_file.h"

// Restoring a company's files into its folder. The archive component knows
// nothing of tables; these functions add what a company folder needs:
// no table is replaced under a program that holds it, no replaced table meets
// the write-ahead log of the file it replaces, and the files get the names
// the program looks for.
namespace orvel::backup {

// Moves the files restored into stagingFolder (directly in it) into
// companyFolder, created when missing:
// - Before anything moves, every table of the company folder (*.DAT) is
//   locked exclusively; one that another program or window holds stops the
//   whole installation with the store's "em uso" error, nothing moved.
// - Each file takes the spelling its file already has in the company folder
//   (found ignoring case), or its usual spelling (store::UsualCompanyFileName);
//   other spellings of the same name in the folder are removed.
// - A table replaced loses its companion files (-wal, -shm, -journal), which
//   belong to the old file. A write-ahead log restored together with its
//   table is placed beside it under the table's name; one restored without
//   its table, every restored -shm and -journal, and the files a transaction
//   over several tables leaves in the folder (store::IsTransactionFileName),
//   are left out.
// The files are renamed into place, so the staging folder must be on the
// company folder's file system (a sibling folder is).
void InstallCompanyFiles(const std::string& stagingFolder, const std::string& companyFolder);

// Restores an archive into a company folder: the members are extracted into
// a staging folder beside the company folder, and installed by
// InstallCompanyFiles only once the whole archive has been read, so a damaged,
// failed or stopped restore leaves the company folder as it was. The
// archive's RestoreMode is decided against the files of the company folder;
// RestoreFullPath is not used (a company folder holds its files directly).
// OnRestoreFile receives the company folder's path of each member,
// OnFileRestored and OnProgress the staging folder's. Answers what
// ExtractArchive answers; its errors, and those of the installation, pass on.
// The staging folder is removed in every case.
bool RestoreCompanyArchive(TBackupFile& archive, const std::string& archivePath, const std::string& companyFolder);

}  // namespace orvel::backup
