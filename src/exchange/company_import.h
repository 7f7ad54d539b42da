#pragma once
#include <string>
#include <vector>

#include "store/company_store.h"
#include "store/database.h"
#include "store/dataset.h"
#include "util/errors.h"

namespace orvel::exchange {

// A stored classification as the person reads it under a chart's edit mask
// (the levels filled, separated by dots); digits the mask cannot hold are
// shown as they are.
std::string ClassificationText(const std::string& editMask, const std::string& digits);

// The companies a branch can be imported from: the subfolders of the data
// folder, sorted ignoring case. The open company is among them.
std::vector<std::string> ListSourceCompanies(const std::string& dataFolder);

// A source chart older than the current version: the person has to open that
// company once, which brings its tables up to date.
class OutdatedSourceError : public Error {
public:
    using Error::Error;
};

// The chart of another company, read to import a branch of it (the source
// table "Origem"): the company's PlanoContas in the index "por
// Classificação", opened shared in a database of its own that never writes.
// The source company's files stay as they are: nothing is upgraded, written
// or converted.
class CompanySource {
public:
    CompanySource();
    ~CompanySource();
    CompanySource(const CompanySource&) = delete;
    CompanySource& operator=(const CompanySource&) = delete;

    // Closes the source, then opens the chart of the company folder whose
    // code is given. A chart older than the current version (or written in
    // the engine's first format) is refused with a message naming the source
    // and the destination company (destinationCode), an OutdatedSourceError;
    // the source then stays closed.
    void Open(const std::string& companyFolder, const std::string& code, const std::string& destinationCode);
    void Close();
    bool Active() const { return Origem.Active(); }
    // The code of the company open as the source; empty when closed.
    const std::string& Code() const { return code_; }

    store::DataSet Origem;

private:
    store::Database database_{"Origem"};
    std::string code_;
};

// What an import did to the chart.
struct CompanyImportResult {
    // Accounts new in the chart: the branch's, and the missing synthetic
    // accounts the entry rules created for them.
    int added = 0;
    // Accounts of the branch the chart had, rewritten with the source's values.
    int updated = 0;
    // Accounts of the branch the chart had, left as they were.
    int kept = 0;
};

// An import stopped by an error: nothing of it remains in the chart. The
// message names the account being copied and the cause, and says that nothing
// was imported.
class CompanyImportError : public Error {
public:
    CompanyImportError(const std::string& classification, const std::string& cause);
    const std::string& Classification() const { return classification_; }
    const std::string& Cause() const { return cause_; }

private:
    std::string classification_;
    std::string cause_;
};

// Copies the branch of the source headed by the account whose stored
// classification is `head` (that account and every account whose
// classification begins with it) into the open chart store.tblPlano, in
// classification order, in one transaction of the company database: all of
// it lands or none of it. Every account passes through the chart's entry
// rules, which the caller has connected to the store (ChartRules).
//
// Accounts the chart lacks are appended (a new code, Tipo 0); accounts it has
// are rewritten only with `update`, otherwise left alone. The copy assigns,
// in this order, Classificacao, Nome, Analitica, Natureza, Sintetica, Nivel and
// the nine comment memos, each only when the source's value is not empty; the
// source's annotation (Anotacao) goes to the account's personal annotation in
// the table Auxiliar. Codigo, Tipo, Status and ClassAnterior are never copied.
//
// Afterwards the chart is in classification order, with its filter as before,
// on the account that was current (or the nearest one); its bound controls
// hear of the change once. A head the source does not have is refused before
// anything starts; a failure of the copy raises CompanyImportError.
CompanyImportResult ImportBranch(store::CompanyStore& store, CompanySource& source, const std::string& head,
                                 bool update);

}  // namespace orvel::exchange
