#pragma once
// "Importar...": accounts appended to the open chart from a comma-separated
// text file, one account per line.
#include <string>
#include <vector>

#include "exchange/import_support.h"
#include "store/company_store.h"

namespace orvel::exchange {

// Appends an account for each line whose item 10 is empty, through the chart
// cursor, so that the chart's rules (connected by the caller) run for every
// record as if it were typed: items 1 name, 2 analytic marker ("A" for
// analytic), 3 classification (its digits), 4 nature and 7 level are set in
// that order, one post per account. A line that fails (fewer than 11 items, a
// level that is not a whole number, a record the rules refuse) ends the
// import with an ImportLineError naming it; its record is cancelled and the
// accounts posted before it stay. Ends with "Importação concluída!".
ImportCounts ImportAccounts(store::CompanyStore& store, const std::vector<std::string>& lines,
                            ImportProgress& progress);
// The same for a file (Windows-1252, or UTF-8).
ImportCounts ImportAccountsFile(store::CompanyStore& store, const std::string& path, ImportProgress& progress);

}  // namespace orvel::exchange
