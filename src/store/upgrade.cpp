#include "store/upgrade.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "accounts/classification.h"
#include "accounts/account_structure.h"
#include "store/company_settings.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace orvel::store {

namespace {

// Hides the progress window when a routine ends, also after an error.
struct ProgressGuard {
    ~ProgressGuard() { HideProgress(); }
};

std::string LogFileName(const std::string& folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string name = Format("u%.2d%.2d%.2d.log", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string found = FindFileCaseInsensitive(folder, name);
    return found.empty() ? WithTrailingDelimiter(folder) + name : found;
}

void AppendColumn(TableSchema& schema, const FieldDef& column) {
    if (schema.FieldIndex(column.name) < 0) schema.fields.push_back(column);
}

}  // namespace

void UpgradeTableFiles(const std::string& folder) {
    std::vector<std::string> names;
    ListFiles(WithTrailingDelimiter(folder) + "*.DAT", names, false, false, false);
    Database files("Upgrade");
    files.SetFolder(folder);
    std::ofstream log;
    ProgressGuard hide;
    for (const auto& name : names) {
        DataSet table;
        table.SetDatabase(&files);
        table.SetTableName(name);
        const std::string version = table.FormatVersion();
        if (version.substr(0, version.find('.')) != "1") continue;
        if (!log.is_open()) log.open(LogFileName(folder), std::ios::out | std::ios::trunc);
        log << Format("Inciando upgrade do arquivo \"%s%s\" (%s)", WithTrailingDelimiter(folder), name, version) << "\n";
        ShowProgress(Format("Atualizando a estrutura básica do arquivo \"%s\"", name), 100);
        table.OnProgress = [](int percent) { SetProgressPosition(percent); };
        table.OnLog = [&log](const std::string& line) { log << line << "\n"; };
        try {
            table.UpgradeTable();
        } catch (...) {
            HideProgress();
            throw;
        }
        HideProgress();
        log.flush();
    }
}

void EnsureAnnotationsTable(Database& database) {
    DataSet table;
    table.SetDatabase(&database);
    table.SetTableName("Auxiliar");
    if (table.Exists()) return;
    ProgressGuard hide;
    ShowProgress(Format("Criando o arquivo \"%s\"", "Auxiliar.DAT"), 100);
    table.Definitions() = AuxiliarSchema();
    table.CreateTable(kAuxiliarVersion, kLanguagePortugueseBrazil);
    table.SetExclusive(true);
    table.Open();
    table.AppendRecord({Value{int64_t{0}}, Value{}});
    table.Close();
}

void UpgradeChartTable(Database& database, const std::string& companySettingsFile) {
    static const std::string kName = "PlanoContas";
    const std::string contentText = Format("Atualizando o conteúdo do arquivo \"%s\"", kName);
    const std::string structureText = Format("Atualizando a estrutura do arquivo \"%s\"", kName);

    DataSet table;
    table.SetDatabase(&database);
    table.SetTableName(kName);
    table.SetExclusive(true);
    table.OnProgress = [](int percent) { SetProgressPosition(percent); };
    ProgressGuard hide;
    TableVersion version = table.UserVersion();

    auto restructure = [&](const FieldDef* column, TableVersion next) {
        ShowProgress(structureText, 100);
        TableSchema schema = table.ReadDefinitions();
        if (column) AppendColumn(schema, *column);
        table.RestructureTable(schema, next, kLanguagePortugueseBrazil);
        version = next;
    };

    if (version == kChartVersion30) {
        // The company's own mask is loaded only after the upgrade; the levels
        // and parents are computed under the mask the next step installs.
        TLXAccountStructure mask(kDefaultEmptyMask);
        const std::string editMask = mask.Structure().EditMaskText();
        const int maxLevel = mask.Structure().Count();
        table.Open();
        ShowProgress(contentText, table.RecordCount());
        Field* classificacao = table.FieldByName("Classificacao");
        Field* sintetica = table.FieldByName("Sintetica");
        Field* nivel = table.FieldByName("Nivel");
        Field* analitica = table.FieldByName("Analitica");
        for (table.First(); !table.Eof(); table.Next()) {
            const std::string digits = classificacao->AsString();
            bool fillSynthetic = sintetica->IsNull();
            bool fillLevel = nivel->IsNull();
            if (fillSynthetic || fillLevel) {
                table.Edit();
                if (fillSynthetic)
                    sintetica->SetAsString(analitica->AsBoolean() ? ParentClassification(editMask, maxLevel, digits) : digits);
                if (fillLevel) nivel->SetAsInteger(ClassificationLevel(editMask, maxLevel, digits));
                table.Post();
            }
            StepProgress(1);
        }
        table.Close();
        FieldDef tipo = TipoColumn();
        restructure(&tipo, kChartVersion31);
    }
    if (version == kChartVersion31) {
        FieldDef classAnterior = ClassAnteriorColumn();
        restructure(&classAnterior, kChartVersion40);
        WriteDefaultMasks(companySettingsFile);
    }
    if (version == kChartVersion40) {
        table.Open();
        ShowProgress(contentText, 1);
        if (table.FindKey({Value{int64_t{721603}}}) && table.FieldByName("Classificacao")->AsString() == "71191900031") {
            table.Edit();
            table.FieldByName("Classificacao")->SetAsString("71191900032");
            table.Post();
            StepProgress(1);
        }
        table.Close();
        FieldDef status = StatusColumn();
        restructure(&status, kChartVersion41);
    }
    if (version == kChartVersion41) {
        restructure(nullptr, kChartVersion42);
        table.Open();
        ShowProgress(contentText, table.RecordCount());
        Field* tipo = table.FieldByName("Tipo");
        Field* classificacao = table.FieldByName("Classificacao");
        Field* nivel = table.FieldByName("Nivel");
        for (table.First(); !table.Eof(); table.Next()) {
            if (tipo->AsInteger() != 0) {
                const std::string prefix = classificacao->AsString().substr(0, 4);
                const int64_t level = nivel->AsInteger();
                bool suggested = (ContainsText("3331|4421", prefix) && level > 9) ||
                                 (ContainsText("7111|7119", prefix) && level > 6);
                if (suggested) {
                    table.Edit();
                    tipo->SetAsInteger(5);
                    table.Post();
                }
            }
            StepProgress(1);
        }
        table.Close();
    }
}

}  // namespace orvel::store
