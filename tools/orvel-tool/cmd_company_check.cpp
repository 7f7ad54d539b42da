#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "command.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/table_file.h"
#include "store/sqlite.h"
#include "store/upgrade.h"
#include "util/errors.h"

namespace {

using namespace orvel;
namespace fs = std::filesystem;

// A copy of the company in a temporary folder, removed at the end: opening a
// company upgrades its tables, and a check must leave the company as it was.
class TemporaryCopy {
public:
    explicit TemporaryCopy(const fs::path& folder) {
        std::string pattern = (fs::temp_directory_path() / "orvel-check-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw Error("Cannot create a temporary folder");
        root_ = pattern;
        copy_ = root_ / folder.filename();
        fs::copy(folder, copy_, fs::copy_options::recursive);
    }
    ~TemporaryCopy() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    std::string folder() const { return copy_.string(); }

private:
    fs::path root_;
    fs::path copy_;
};

std::string VersionText(store::TableVersion version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor);
}

// The chart as it was before the program opened it: its user version, and
// whether it was written in the engine's first file format.
struct ChartState {
    store::TableVersion version;
    bool firstFormat = false;
};

// Reads the chart of the copy, bringing its files to the current format as
// the program's opening does first.
ChartState ChartBeforeOpening(const std::string& folder) {
    store::Database database("Check");
    database.SetFolder(folder);
    store::DataSet chart;
    chart.SetDatabase(&database);
    chart.SetTableName("PlanoContas");
    ChartState state;
    state.firstFormat = chart.FormatVersion().starts_with("1.");
    store::UpgradeTableFiles(folder);
    state.version = chart.UserVersion();
    return state;
}

// SQLite's own verdict on a table file: "ok" or the first problem it names.
std::string IntegrityOf(const std::string& path) {
    store::Connection connection(path, SQLITE_OPEN_READONLY, fs::path(path).filename().string());
    store::Statement check = connection.Prepare("PRAGMA integrity_check(1)");
    return check.Step() ? check.ColumnText(0) : std::string("no answer");
}

// One line per table of the opened copy: records, user version, file format
// and integrity.
bool ReportTables(const std::string& folder) {
    bool sound = true;
    store::Database database("Check");
    database.SetFolder(folder);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && extension == ".DAT") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        store::DataSet table;
        table.SetDatabase(&database);
        table.SetTableName(file.stem().string());
        table.SetReadOnly(true);
        std::cout << "table " << file.filename().string() << ": ";
        try {
            const std::string integrity = IntegrityOf(file.string());
            table.Open();
            std::cout << table.RecordCount() << " records, version " << VersionText(table.UserVersion())
                      << ", format " << table.FormatVersion() << ", integrity " << integrity << "\n";
            sound = sound && integrity == "ok";
        } catch (const std::exception& e) {
            std::cout << e.what() << "\n";
            sound = false;
        }
    }
    return sound;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) throw tool::UsageError{"check takes one company folder"};
    fs::path folder = fs::absolute(args[0]).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    if (!fs::is_directory(folder)) throw Error("No company folder " + args[0]);
    if (!store::TableFileExists(folder.string(), "PlanoContas")) {
        throw Error("No chart table PlanoContas.DAT in " + folder.string());
    }

    TemporaryCopy copy(folder);
    const ChartState before = ChartBeforeOpening(copy.folder());
    store::CompanyStore store;
    store.SetCompanyFolder(copy.folder());
    const store::CompanySettings settings = store::ReadCompanySettings(copy.folder(), folder.filename().string());
    if (!settings.emptyMask.empty()) store.SetClassificationMask(settings.emptyMask);
    if (!settings.emptyMaskAnterior.empty()) store.SetPreviousClassificationMask(settings.emptyMaskAnterior);

    // Every field of every account, as the grid and the record pages read them.
    int accounts = 0;
    for (store.tblPlano.First(); !store.tblPlano.Eof(); store.tblPlano.Next()) {
        for (const store::Field* field : store.tblPlano.Fields()) field->DisplayText();
        ++accounts;
    }
    const store::TableVersion after = store.tblPlano.UserVersion();
    store.SetCompanyFolder("");

    std::cout << "accounts: " << accounts << "\n"
              << "version: " << VersionText(after) << "\n";
    if (!(before.version == after) || before.firstFormat) {
        std::cout << "upgraded from: " << VersionText(before.version) << (before.firstFormat ? " (first file format)" : "")
                  << "\n";
    }
    const bool sound = ReportTables(copy.folder());
    if (!sound) {
        std::cout << "damaged\n";
        return 1;
    }
    std::cout << "ok\n";
    return 0;
}

const tool::Registration reg{
    {"check", "check FOLDER",
     "Opens a company as the program does (upgrading a copy of it, never the company itself), reads every account "
     "and prints the account count and the chart version, then every table's records, versions and integrity.",
     Run}};

}  // namespace
