/*
 * Works out where the program reads its shipped data and where it writes, finds a company's folder
 * and files, and reads and writes a company's settings file. Every folder answer starts from the
 * executable's own path. ProgramFolder feeds the installed-or-not test, and that test picks both
 * the data folder and the writable folder. The base folder read from Orvel.ini leads to Dados/ and
 * then to each company folder. Inside a company folder the settings file is looked up ignoring
 * case before IniFile reads or writes it.
 */
#include "store/company_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "store/schemas.h"
#include "store/table_file.h"
#include "util/buildinfo.h"
#include "util/files.h"
#include "util/inifile.h"
#include "util/text.h"

namespace orvel::store {

std::string ProgramFolder() {
    std::error_code ec;
    // On Linux /proc/self/exe links to the running executable; when the link cannot be read, the
    // current working folder is answered instead.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return WithTrailingDelimiter(std::filesystem::current_path().string());
    return WithTrailingDelimiter(self.parent_path().string());
}

namespace {

// Where an installed program keeps its shipped data, from the folder of its
// executable (bin/ -> share/orvel/); set by the build from the install folders.
std::string InstalledDataFolderOf(const std::string& programFolder) {
    // lexically_normal folds away the relative steps without touching the disk, so the answer is a
    // plain path even when the folder does not exist.
    return WithTrailingDelimiter(
        (std::filesystem::path(programFolder) / buildinfo::kDataFolderFromProgramFolder).lexically_normal().string());
}

// Any filesystem error, such as a missing path or a denied permission, lands in ec and reads as
// "not a folder", so nothing here throws.
bool IsFolder(const std::string& folder) {
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace

bool ProgramIsInstalled() { return IsFolder(InstalledDataFolderOf(ProgramFolder())); }

std::string ProgramDataFolderOf(const std::string& programFolder) {
    const std::string installed = InstalledDataFolderOf(programFolder);
    // A build-folder run has no installed data folder, so its data is read beside the executable.
    return IsFolder(installed) ? installed : WithTrailingDelimiter(programFolder);
}

std::string ProgramDataFolder() { return ProgramDataFolderOf(ProgramFolder()); }

std::string UserDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // An empty variable counts as unset: XDG_DATA_HOME=/data gives /data/Orvel/; unset with
    // HOME=/home/u gives /home/u/.local/share/Orvel/; neither gives /tmp/.local/share/Orvel/.
    std::filesystem::path folder = dataHome && *dataHome ? std::filesystem::path(dataHome)
                                   : std::filesystem::path(home && *home ? home : "/tmp") / ".local/share";
    return WithTrailingDelimiter((folder / "Orvel").string());
}

std::string WritableProgramFolderOf(const std::string& programFolder, bool programFolderWritable) {
    // Both conditions are needed: an installed program goes to the user folder even when its own
    // folder is writable.
    if (programFolderWritable && !IsFolder(InstalledDataFolderOf(programFolder))) {
        return WithTrailingDelimiter(programFolder);
    }
    const std::string folder = UserDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows when something is written there
    return folder;
}

std::string WritableProgramFolder() {
    const std::string program = ProgramFolder();
    // access checks write permission for the real user id, not the effective one.
    return WritableProgramFolderOf(program, ::access(program.c_str(), W_OK) == 0);
}

std::string DemoCompaniesFolder() { return DataFolder(ProgramDataFolder()); }

std::string OrvelIniFile() { return SettingsFilePath(kOrvelIni); }

std::string ReadBaseFolder() {
    const std::string fallback = WritableProgramFolder();
    std::string base = ReadIniString(nullptr, OrvelIniFile(), "Iniciar", fallback, "DiretorioBase");
    // A DiretorioBase present but empty falls back too, so the base folder is never empty.
    return WithTrailingDelimiter(base.empty() ? fallback : base);
}

std::string DataFolder(const std::string& baseFolder) { return WithTrailingDelimiter(baseFolder) + "Dados/"; }

std::string CompanyFolder(const std::string& baseFolder, const std::string& code) { return DataFolder(baseFolder) + code; }

std::string CompanySettingsFile(const std::string& companyFolder) {
    // An empty answer means no file of that name exists in any case, so the usual spelling is
    // built for creating it.
    std::string found = FindFileCaseInsensitive(companyFolder, kCompanySettingsFileName);
    return found.empty() ? WithTrailingDelimiter(companyFolder) + kCompanySettingsFileName : found;
}

std::string UsualCompanyFileName(const std::string& name) {
    if (SameText(name, kCompanySettingsFileName)) return kCompanySettingsFileName;
    // Each table's .DAT name and each companion name are compared ignoring case; the first match
    // is answered in its usual spelling.
    for (const char* table : {kChartTableName, kAnnotationsTableName}) {
        const std::string file = std::string(table) + ".DAT";
        if (SameText(name, file)) return file;
        for (const char* suffix : kTableCompanionSuffixes)
            if (SameText(name, file + suffix)) return file + suffix;
    }
    return name;
}

CompanySettings ReadCompanySettings(const std::string& companyFolder, const std::string& code) {
    IniFile ini(CompanySettingsFile(companyFolder));
    CompanySettings settings;
    // Razao and Fantasia default to the folder code, so a company with no settings file still
    // shows a name in the list.
    settings.razao = ini.ReadString("Empresa", "Razao", code);
    settings.fantasia = ini.ReadString("Empresa", "Fantasia", code);
    settings.email = ini.ReadString("Empresa", "Email", "");
    settings.descricao = ini.ReadString("Empresa", "Descricao", "");
    settings.preencherSinteticasInexistentes = ini.ReadBool("Inclusao", "PreencherSinteticasInexistentes", false);
    settings.emptyMask = ini.ReadString("Plano", "EmptyMask", "");
    settings.emptyMaskAnterior = ini.ReadString("Plano", "EmptyMaskAnterior", "");
    return settings;
}

void WriteDefaultMasks(const std::string& companySettingsFile) {
    IniFile settings(companySettingsFile);
    settings.WriteString("Plano", "EmptyMask", kDefaultEmptyMask);
    settings.WriteString("Plano", "EmptyMaskAnterior", kDefaultEmptyMask);
}

}  // namespace orvel::store
