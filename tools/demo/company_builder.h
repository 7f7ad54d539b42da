#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/schema.h"
#include "store/schemas.h"

namespace orvel::demo {

// One account of a source list (a semicolon-separated text file with a
// header line naming its columns: "code" and "name" are required,
// "synthetic_or_analytic" (S/A) and "nature" (D/C) are read when present, a
// trailing "*" on a value is ignored, any other column is ignored).
struct ListedAccount {
    std::string classification;  // plain digits under the default mask
    std::string name;
    std::optional<bool> analytic;  // none: analytic when nothing hangs under it
    std::string nature;            // "D", "C", or empty: the parent's nature
};

// A value one account gets beyond the list: "Tipo", "Status",
// "ClassAnterior", one of the nine comment memos ("Funcao" ... "Observacao3"),
// "Anotacao", the personal annotation (kept in the annotations table, not in
// the chart), or a value of the list replaced: "Nome", "Natureza" (D or C),
// "Analitica" (S or N). Columns the chart's version lacks are left out.
struct AccountDetail {
    std::string classification;
    std::string column;
    std::string value;
};

struct CompanyDefinition {
    std::vector<ListedAccount> accounts;
    std::vector<AccountDetail> details;
    int tipo = 0;  // Tipo of every account whose details give none
    // Creates the folder of a new company; raises when it exists and is not
// empty, so a company is never overwritten.
void CreateCompanyFolder(const std::string& folder);

// The [Empresa] keys of Configuracoes.ini; an empty one is not written
    // (the program then shows the company code).
    std::string razao;
    std::string fantasia;
    std::string email;
    std::string descricao;
    std::string cnpj;  // digits; the reports print it under the company's name
    // The chart's user version; below 4.0 the table lacks the later columns
    // and the settings file gets no masks (the program's upgrade writes them).
    store::TableVersion version = store::kChartVersion42;
    // Write the tables in the engine's first file format, so the program
    // upgrades the files on the first opening.
    bool firstFormat = false;
};

// One account of the chart a definition makes.
// Every member has a default, so a fixture names only what it needs.
struct ChartAccount {
    int codigo = 0;
    std::string classificacao{};
    std::string nome{};
    bool analitica = false;
    std::string natureza{};
    std::string sintetica{};  // the parent's classification; empty at level 1
    int nivel = 0;
    int tipo = 0;
    int status = 0;
    std::string classAnterior{};
    std::map<std::string, std::string> memos{};  // column -> text
    std::string anotacao{};
    bool listed = true;  // false: a missing parent added to the chart
};

// The listed accounts plus one synthetic account for every missing parent
// (named after its class, e.g. "PASSIVO - Grupo 2.1.3"), in classification
// order with Codigo 1..N, levels and parents under the default mask.
// Raises for a classification that is not plain digits of the mask, a
// repeated classification, or a detail naming an unknown account or column
// or a value out of range.
std::vector<ChartAccount> BuildChart(const CompanyDefinition& definition);

// Writes the chart table PlanoContas into a company folder with these
// accounts as they stand (codes, levels and parents are not worked out), at
// a user version (the columns that version lacks are left out), in one
// transaction or in the engine's first file format. Empty texts and a level
// of 0 are written as null. The demo companies and the test fixtures write
// their charts through it.
void WriteChartTable(const std::string& folder, const std::vector<ChartAccount>& accounts,
                     store::TableVersion version = store::kChartVersion42, bool firstFormat = false);

struct CreatedCompany {
    int accounts = 0;
    int addedParents = 0;
};

// Writes a new company folder: Configuracoes.ini, PlanoContas.DAT and, when
// some account has an annotation or the chart is at the current version,
// Auxiliar.DAT. Refuses a folder that exists and is not empty, so a company
// is never overwritten.
CreatedCompany CreateCompany(const std::string& folder, const CompanyDefinition& definition);

// Creates the folder of a new company; raises when it exists and is not
// empty, so a company is never overwritten.
void CreateCompanyFolder(const std::string& folder);

// The [Empresa] keys of a definition that are not empty, into the company
// folder's settings file.
void WriteCompanyIdentity(const std::string& folder, const CompanyDefinition& definition);

// Readers of the two source files (UTF-8, or Windows-1252 when not valid
// UTF-8). The details file has the header "code;column;value"; the value is
// the rest of the line, "\n" in it stands for a line break (CR LF).
std::vector<ListedAccount> ReadAccountList(const std::string& path);
std::vector<AccountDetail> ReadAccountDetails(const std::string& path);

// "3.0" -> {3, 0}; raises for anything but the chart's known versions.
store::TableVersion ParseChartVersion(const std::string& text);

}  // namespace orvel::demo
