#pragma once
#include <string>

namespace orvel::store {

inline constexpr const char* kOrvelIni = "Orvel.ini";
inline constexpr const char* kCompanySettingsFileName = "Configuracoes.ini";
// The mask every company gets from the data upgrade.
inline constexpr const char* kDefaultEmptyMask = "0.0.0.0.0.9.00.0.0.0.00.0000";

// The folder of the program's executable, with a trailing '/'.
std::string ProgramFolder();
// Where Orvel.ini lives on this machine.
std::string OrvelIniFile();
// [Iniciar] DiretorioBase of Orvel.ini, default the program folder; always
// with a trailing '/'.
std::string ReadBaseFolder();
// base + "Dados/".
std::string DataFolder(const std::string& baseFolder);
// base + "Dados/" + code (no trailing '/').
std::string CompanyFolder(const std::string& baseFolder, const std::string& code);
// The settings file of a company folder.
std::string CompanySettingsFile(const std::string& companyFolder);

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
