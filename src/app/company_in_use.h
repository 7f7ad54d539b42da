#pragma once
#include <exception>
#include <string>

#include "util/errors.h"

namespace orvel::store {
class DataSet;
}

namespace orvel::app {

// The company chosen is held by another copy of the program (or by another
// program): its message names the company, says so and gives the store's
// message on a second line. The company open before, if any, is still open.
class CompanyInUseError : public Error {
public:
    CompanyInUseError(std::string code, const std::string& message) : Error(message), code_(std::move(code)) {}
    const std::string& Code() const { return code_; }

private:
    std::string code_;
};

// Whether an error is the store's refusal of a table someone else holds.
bool IsTableInUse(const std::exception& error);

// The error for a company in use, named by its code and, when it is the
// company list's current record (the one chosen, or the only one), its
// trade name.
CompanyInUseError CompanyInUse(store::DataSet& companies, const std::string& code, const std::exception& cause);

}  // namespace orvel::app
