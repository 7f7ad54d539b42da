#pragma once
// The killed-process harness of the procedures that change many accounts in
// one transaction: the work runs in a child process on a company opened as
// the program opens it, reporting every account it posts, and is killed.
#include <chrono>
#include <functional>
#include <string>

#include "chart/chart_rules.h"
#include "store/company_store.h"

namespace orvel::testing {

using ChildWork = std::function<void(store::CompanyStore&, chart::ChartRules&)>;

// Opens the company folder in a child process and runs the work there. With
// stopAt > 0 the child stops for good after that many posts and is killed
// there; with 0 it runs on and is killed `delay` after its `posts`-th post,
// wherever it is by then (committing, closing or done). Answers whether the
// child finished the work before the kill.
bool RunAndKillAfterPosts(const std::string& companyFolder, const ChildWork& work, int posts, int stopAt,
                          std::chrono::microseconds delay);

}  // namespace orvel::testing
