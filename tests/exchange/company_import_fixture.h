#pragma once
// Company folders for the import from another company: charts written in a
// readable table of accounts, under the default mask. Header-only, so that
// the core tests and the dialog's tests share it.
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "accounts/account_structure.h"
#include "store/company_settings.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "store/upgrade.h"

namespace orvel::testing::company_import {

// One account, its classification in masked form.
struct Account {
    std::string classificacao;
    std::string nome;
    bool analitica = false;
    std::string natureza = "D";
    int tipo = 0;
    int status = 0;
    std::string classAnterior = {};
    // Memo fields filled (Anotacao, the chart's own annotation column, too).
    std::map<std::string, std::string> memos = {};
    int codigo = 0;  // 0: the next of 10, 20, 30... in the list's order
};

inline std::string Plain(const std::string& masked) {
    std::string digits;
    for (char c : masked)
        if (c != '.') digits += c;
    return digits;
}

// The chart table of a company folder at a user version, with the accounts;
// Sintetica the account itself for a synthetic account, its parent for an
// analytic one; Nivel from the classification.
inline void WriteChart(const std::string& folder, const std::vector<Account>& accounts,
                       store::TableVersion version = store::kChartVersion42) {
    using namespace store;
    std::filesystem::create_directories(folder);
    CreateTableFile(folder + "/PlanoContas.DAT", PlanoContasSchema(version), version, kLanguagePortugueseBrazil);
    Database database("Writer");
    database.SetFolder(folder);
    DataSet chart;
    chart.SetDatabase(&database);
    chart.SetTableName("PlanoContas");
    chart.Open();
    database.StartTransaction();
    TLXAccountStructure structure(kDefaultEmptyMask);
    int codigo = 0;
    for (const Account& a : accounts) {
        codigo = a.codigo ? a.codigo : codigo + 10;
        const std::string plain = Plain(a.classificacao);
        // Classifications the mask cannot hold are written as they are.
        int level = 0;
        std::string parent;
        try {
            structure.SetValue(plain);
            level = structure.LevelCount();
            parent = level > 1 ? structure.ValueUpToLevel(level - 1) : "";
        } catch (const std::exception&) {
        }
        chart.Append();
        chart.FieldByName("Codigo")->SetAsInteger(codigo);
        chart.FieldByName("Classificacao")->SetAsString(plain);
        chart.FieldByName("Nome")->SetAsString(a.nome);
        chart.FieldByName("Analitica")->SetAsBoolean(a.analitica);
        chart.FieldByName("Natureza")->SetAsString(a.natureza);
        chart.FieldByName("Sintetica")->SetAsString(a.analitica ? parent : plain);
        if (level) chart.FieldByName("Nivel")->SetAsInteger(level);
        if (Field* tipo = chart.FindField("Tipo")) tipo->SetAsInteger(a.tipo);
        if (Field* status = chart.FindField("Status")) status->SetAsInteger(a.status);
        if (Field* anterior = chart.FindField("ClassAnterior")) anterior->SetAsString(Plain(a.classAnterior));
        for (const auto& [field, text] : a.memos) chart.FieldByName(field)->SetAsString(text);
        chart.Post();
    }
    database.Commit();
    chart.Close();
    database.Disconnect();
}

// A company folder base/Dados/code with the chart at version 4.2, the
// annotations table and the default masks; returns the folder with a
// trailing '/'.
inline std::string WriteCompany(const std::filesystem::path& base, const std::string& code,
                                const std::vector<Account>& accounts) {
    const std::string folder = store::CompanyFolder(base.string(), code) + "/";
    WriteChart(folder, accounts);
    store::Database database("Writer");
    database.SetFolder(folder);
    store::EnsureAnnotationsTable(database);
    database.Disconnect();
    store::WriteDefaultMasks(store::CompanySettingsFile(folder));
    return folder;
}

// Every file of a folder with its size and a digest of its content, to show
// that nothing changed.
inline std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        contents[entry.path().filename().string()] =
            std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return contents;
}

}  // namespace orvel::testing::company_import
