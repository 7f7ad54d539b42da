#pragma once
#include <string>

namespace orvel::store {

inline constexpr const char* kOrvelIni = "Orvel.ini";
inline constexpr const char* kCompanySettingsFileName = "Configuracoes.ini";
// The mask every company gets from the data upgrade.
inline constexpr const char* kDefaultEmptyMask = "0.0.0.0.0.9.00.0.0.0.00.0000";

// Where things go. These functions are the only ones that build the
// program's folders; every folder answered ends with '/'.

// The folder of the program's executable.
std::string ProgramFolder();
// Whether the program runs installed: its shipped data in share/orvel beside
// the bin/ folder of the executable. Run from the build folder it is not.
bool ProgramIsInstalled();
// The folder of the data shipped with the program (Relatorios/, Modelo/, the
// demo companies' Dados/, the help file): share/orvel/ of an installed
// program, else the program folder.
std::string ProgramDataFolder();
// The per-user data folder $XDG_DATA_HOME/Orvel/ (default
// ~/.local/share/Orvel/); not created here.
std::string UserDataFolder();
// The folder for what the program writes beside itself (the companion
// exports, the default base folder): the program folder when the program
// runs from a folder it may write to (the build folder), else the per-user
// data folder, created when missing. An installed program never writes into
// its own folders, even when it could (as root).
std::string WritableProgramFolder();
// The demo companies shipped with the program: ProgramDataFolder() + "Dados/".
std::string DemoCompaniesFolder();

// The rules behind ProgramDataFolder and WritableProgramFolder for a program
// whose executable is in programFolder, open to tests.
std::string ProgramDataFolderOf(const std::string& programFolder);
std::string WritableProgramFolderOf(const std::string& programFolder, bool programFolderWritable);

// Where Orvel.ini lives on this machine.
std::string OrvelIniFile();
// [Iniciar] DiretorioBase of Orvel.ini, default WritableProgramFolder().
std::string ReadBaseFolder();
// base + "Dados/".
std::string DataFolder(const std::string& baseFolder);
// base + "Dados/" + code (no trailing '/').
std::string CompanyFolder(const std::string& baseFolder, const std::string& code);
// The settings file of a company folder: the file of that name found
// ignoring case, so it is read and written under the spelling it has; the
// usual spelling when there is none yet.
std::string CompanySettingsFile(const std::string& companyFolder);
// How a company folder's own files are spelt (PlanoContas.DAT, Auxiliar.DAT,
// Configuracoes.ini, and the tables' companion files), for a name given in
// any case (a restore brings them in lower case); any other name as given.
std::string UsualCompanyFileName(const std::string& name);

// A company's settings file as the program reads it (a missing file reads
// as all defaults).
struct CompanySettings {
    std::string razao;
    std::string fantasia;
    std::string email;
    std::string descricao;
    bool preencherSinteticasInexistentes = false;
    std::string emptyMask;
    std::string emptyMaskAnterior;
};
CompanySettings ReadCompanySettings(const std::string& companyFolder, const std::string& code);
// Writes the default mask as both of a company's masks.
void WriteDefaultMasks(const std::string& companySettingsFile);

}  // namespace orvel::store
