#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "store/company_store.h"

namespace orvel::exchange {

class WalkProgress;

// The chart handed to the maker's two companion products: the bookkeeping
// product Brisum gets its chart table Plano filled; the DIOPS product Kelvra
// gets a source unit that fills its own table. Both take the chart as the
// grid shows it (order and filters), from the first shown account to the
// last, and leave the grid on the account it was on.

inline constexpr const char* kBrisumFolderName = "Brisum";
inline constexpr const char* kKelvraFolderName = "Kelvra";
inline constexpr const char* kModelFolderName = "Modelo";
// The bookkeeping product's chart table, in Modelo/ (empty) and in Brisum/.
inline constexpr const char* kBookkeepingTableName = "Plano";
inline constexpr const char* kKelvraFileName = "Plano.txt";

// The progress windows of the two exports.
inline constexpr const char* kCompanionProgressCaption = "Exportar";
inline constexpr const char* kBrisumProgressText = "Exportando para o Brisum";
inline constexpr const char* kKelvraProgressText = "Exportando para o Kelvra";

// The companion folder `folder`, made (with its parents) when missing. A
// folder that cannot be made, or one the program may not write into, raises
// a message naming it and the reason.
void ForceCompanionFolder(const std::string& folder);

// Makes the empty bookkeeping table Plano in `folder` (the model shipped in
// Modelo/), replacing one that is there.
void CreateBookkeepingModel(const std::string& folder);

// The bookkeeping export: copies the model table Plano of `modelFolder` over
// the table Plano of `destinationFolder` (made when missing), then appends
// one record per shown account, each destination field taking the chart
// field of its name when that is not empty, DtInclusao and DtAlteracao the
// present date and time, Excluido false. Records posted before an error
// stay. Answers the records written. progress may be null.
int ExportToBrisum(store::CompanyStore& store, const std::string& modelFolder, const std::string& destinationFolder,
                   WalkProgress* progress);

// The source unit of the DIOPS product, built account by account: one
// procedure per run of accounts of one first level, of at most
// kKelvraProcedureRecords records each, declared in the interface part and
// called in order from the main procedure, which shows the product's
// progress.
inline constexpr int kKelvraProcedureRecords = 1800;

class KelvraUnit {
public:
    // The next shown account: the digits of its first level, its
    // classification as stored, its name, and whether it may open a
    // procedure (an account of Tipo 4 never does, except the very first: the
    // records must stand inside a procedure).
    void Add(std::string_view firstLevel, std::string_view classification, std::string_view name, bool mayOpen);
    // Hands the unit's lines in order (UTF-8, without line ends) to `line`.
    void Write(const std::function<void(std::string_view line)>& line) const;
    std::vector<std::string> Lines() const;
    int Procedures() const { return static_cast<int>(procedures_.size()); }

private:
    void OpenProcedure(std::string_view firstLevel, bool groupChanged);

    std::vector<std::string> procedures_;  // their names
    std::string body_;                     // the procedures' lines, each ended by '\n'
    std::string previousFirstLevel_;
    int group_ = 0;
    int recordsInProcedure_ = 0;
};

// Replaces `file` with the unit of the shown accounts, written through a
// temporary file beside it that is renamed over it once complete, so that a
// failure leaves the previous file whole; its folder is made when missing.
// Windows-1252, CR LF. Answers the records written; replaced counts the
// characters Windows-1252 lacks, written as '?'. progress may be null.
int ExportToKelvra(store::CompanyStore& store, const std::string& file, WalkProgress* progress,
                   size_t* replaced = nullptr);

}  // namespace orvel::exchange
