/*
 * Recognises the store's table-in-use error and builds the error that names the company in use.
 */
#include "app/company_in_use.h"

#include "store/dataset.h"
#include "store/file_lock.h"
#include "util/format.h"

namespace orvel::app {

// The check is on the dynamic type, so it also matches any error type derived from
// TableInUseError.
bool IsTableInUse(const std::exception& error) { return dynamic_cast<const store::TableInUseError*>(&error) != nullptr; }

CompanyInUseError CompanyInUse(store::DataSet& companies, const std::string& code, const std::exception& cause) {
    std::string name = code;
    // The trade name is added only when the list stands on that company; otherwise the message
    // names the code alone.
    if (companies.Active() && !companies.IsEmpty() && companies.FieldByName("Codigo")->AsString() == code)
        name += " - " + companies.FieldByName("Fantasia")->AsString();
    return CompanyInUseError(code, Format("A empresa \"%s\" está aberta em outra cópia do Orvel (ou em outro programa) "
                                          "e não pode ser aberta agora.\r\n%s",
                                          name, cause.what()));
}

}  // namespace orvel::app
