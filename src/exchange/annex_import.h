#pragma once
// "Importar comentários": the texts of the regulator's annex stored in the
// ANS comments (Funcao, Funcionamento, Observacao) of the accounts it names.
#include <string>
#include <vector>

#include "exchange/annex_reader.h"
#include "exchange/import_support.h"
#include "store/company_store.h"

namespace orvel::exchange {

// Reads the annex (AnnexReader) and stores each entry in the accounts whose
// stored classification equals one of its codes exactly, editing and posting
// each through the chart cursor so that the chart's rules run: an account
// without a function text receives the entry's three texts (each line ended
// by CR LF); one that has a function text already is marked ">" and loses the
// other two; one marked ">" is left alone. Codes that name no account are
// skipped. Every account is reached whatever the chart's order and filters,
// which are given back with the current account at the end. An empty file
// changes nothing and says nothing; otherwise ends with "Concluído!". An
// error while storing an entry stops the import with an ImportLineError
// naming the entry's first line; entries stored before it stay.
ImportCounts ImportAnnex(store::CompanyStore& store, const std::vector<std::string>& lines, ImportProgress& progress);
// The same for a file (Windows-1252, or UTF-8).
ImportCounts ImportAnnexFile(store::CompanyStore& store, const std::string& path, ImportProgress& progress);

}  // namespace orvel::exchange
