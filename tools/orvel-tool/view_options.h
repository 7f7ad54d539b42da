#pragma once
// The grid's order and filters on the command line, for every command that
// works on the chart as the main window shows it.
#include <set>
#include <string>

#include "cmd_company_common.h"
#include "store/company_store.h"

namespace orvel::tool {

// --order classification|name|last-level (default classification), --level N
// (the accounts down to level N), --branch CLASSIFICATION (the account and
// its sub-accounts), --show-hidden (hidden accounts are left out unless it is
// given).
inline constexpr const char* kViewOptionsUsage =
    "[--order classification|name|last-level] [--level N] [--branch CLASSIFICATION] [--show-hidden]";

// A command's own value options and switches with those of the view added.
std::set<std::string> WithViewValueOptions(std::set<std::string> options);
std::set<std::string> WithViewSwitches(std::set<std::string> switches);

// Gives the company's chart cursor the index and filter the main window
// gives it for these choices, and stands on its first shown account. Raises
// UsageError for a choice it cannot take.
void ApplyViewOptions(store::CompanyStore& store, const ParsedArguments& parsed);

}  // namespace orvel::tool
