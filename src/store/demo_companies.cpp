/*
 * Finds the demo companies shipped in a folder, copies them into a base folder's data folder, and
 * offers that copy when the program first starts with no companies. OfferDemoCompanies goes ahead
 * only when the base folder is the per-user data folder and its data folder has no subfolders. It
 * takes the sorted codes from ShippedDemoCompanies, asks the user, and then hands them to
 * CopyDemoCompanies. Each company is copied into a partial folder beside the target and then
 * renamed into place.
 */
#include "store/demo_companies.h"

#include <algorithm>
#include <filesystem>

#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace orvel::store {

namespace fs = std::filesystem;

// Sorted so the codes come back in a fixed order, whatever order the folder listing gives.
std::vector<std::string> ShippedDemoCompanies(const std::string& demoFolder) {
    std::vector<std::string> codes;
    ListSubfolders(demoFolder, codes);
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<std::string> CopyDemoCompanies(const std::string& baseFolder, const std::vector<std::string>& codes,
                                           const std::string& demoFolder) {
    const fs::path dataFolder = DataFolder(baseFolder);
    std::vector<std::string> copied;
    for (const std::string& code : codes) {
        const fs::path target = dataFolder / code;
        // Longer than a company code, so never listed as a company.
        const fs::path partial = dataFolder / (".copia-" + code + ".parcial");
        std::error_code ec;
        // A company that already exists is skipped and left out of the returned codes. An error
        // while checking counts as absent.
        if (fs::exists(target, ec)) continue;
        try {
            fs::create_directories(dataFolder);
            // Clears any partial folder left by an earlier interrupted copy, so its stale files
            // are not merged into this one.
            fs::remove_all(partial);
            fs::copy(fs::path(WithTrailingDelimiter(demoFolder)) / code, partial, fs::copy_options::recursive);
            // The rename puts the complete copy in place in one step, so the target never shows a
            // half-copied company.
            fs::rename(partial, target);
        } catch (const fs::filesystem_error& error) {
            // Uses the non-throwing overload so that a failed cleanup cannot replace the copy
            // error. Companies copied before this one stay in place.
            fs::remove_all(partial, ec);
            throw Error(Format("Não foi possível criar a empresa de demonstração \"%s\" em \"%s\": %s", code,
                               dataFolder.string(), error.code().message()));
        }
        copied.push_back(code);
    }
    return copied;
}

bool OfferDemoCompanies(const std::string& baseFolder, const std::string& demoFolder) {
    const std::string base = WithTrailingDelimiter(baseFolder);
    if (base != UserDataFolder()) return false;
    std::vector<std::string> companies;
    if (ListSubfolders(DataFolder(base), companies) > 0) return false;
    const std::vector<std::string> demos = ShippedDemoCompanies(demoFolder);
    if (demos.empty()) return false;
    if (!AskConfirmationFmt("Nenhuma empresa foi encontrada em \"%s\".\r\n\r\nDeseja criar as empresas de "
                            "demonstração para conhecer o programa?",
                            true, DataFolder(base))) {
        return false;
    }
    // True only when at least one company was copied; an Error from the copy propagates to the
    // caller.
    return !CopyDemoCompanies(base, demos, demoFolder).empty();
}

}  // namespace orvel::store
