#pragma once
#include <string>
#include <vector>

#include "store/company_settings.h"

namespace orvel::store {

// The demo companies shipped with the program (folders of demoFolder, sorted).
std::vector<std::string> ShippedDemoCompanies(const std::string& demoFolder = DemoCompaniesFolder());

// Copies the demo companies with these codes into baseFolder's Dados/, each
// made beside and then put in place, so that a failure leaves no half
// company. A company already there is left as it is. Returns the codes
// copied; raises an error naming the folder when a copy fails.
std::vector<std::string> CopyDemoCompanies(const std::string& baseFolder, const std::vector<std::string>& codes,
                                           const std::string& demoFolder = DemoCompaniesFolder());

// An installed program's first start: when the base folder is the per-user
// data folder and holds no company yet, asks whether to create the shipped
// demo companies there and copies them on a yes. Answers whether companies
// were created. Elsewhere (a base folder set in Orvel.ini, the build folder)
// nothing is asked.
bool OfferDemoCompanies(const std::string& baseFolder, const std::string& demoFolder = DemoCompaniesFolder());

}  // namespace orvel::store
