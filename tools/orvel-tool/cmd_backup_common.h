#pragma once
#include <filesystem>
#include <string>

#include "store/company_settings.h"
#include "util/errors.h"
#include "util/format.h"
#include "util/text.h"

// What backup-company and restore-company share.
namespace orvel::tool {

// The messages of the procedure, with the line ends of this system.
inline std::string Lines(const std::string& text) {
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

// The base folder given, absolute, with its trailing "/".
inline std::string BaseFolderOf(const std::string& operand) {
    return WithTrailingDelimiter(std::filesystem::absolute(operand).lexically_normal().string());
}

// The company's folder below the base folder; raises when there is none.
inline std::string ExistingCompanyFolder(const std::string& base, const std::string& code) {
    const std::string folder = store::CompanyFolder(base, code);
    if (!std::filesystem::is_directory(folder)) throw Error(Format("A pasta da empresa \"%s\" não existe: %s", code, folder));
    return folder;
}

}  // namespace orvel::tool
