/*
 * Writes a company folder from a list of accounts in masked form and opens it in a store with the
 * chart rules attached. It also offers helpers that select, read, list and type accounts by masked
 * classification. The constructor writes the folder before pointing the store at it, and it hooks
 * the chart's AfterScroll so that each row change refreshes edit protection and repositions the
 * annotation.
 */
#include "chart_fixture.h"

#include <gtest/gtest.h>

#include "company_builder.h"
#include "store/company_settings.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "store/upgrade.h"

namespace orvel::testing {

using namespace store;

// Drops every dot and keeps every other character, so "1.2.1" becomes "121".
std::string Plain(const std::string& masked) {
    std::string digits;
    for (char c : masked)
        if (c != '.') digits += c;
    return digits;
}

void WriteCompanyFolder(const std::string& folder, const std::vector<Account>& accounts) {
    std::vector<demo::ChartAccount> chart;
    TLXAccountStructure structure(kDefaultEmptyMask);
    for (const Account& a : accounts) {
        // The mask turns the digits into levels: "1.2.1" gives level 3, and an analytic account
        // there gets Sintetica "12", its value up to level 2, while a synthetic account gets its
        // own value.
        structure.SetValue(Plain(a.classificacao));
        const int level = structure.LevelCount();
        const bool analytic = a.analitica == 'S';
        chart.push_back({.codigo = a.codigo,
                         .classificacao = structure.Value(),
                         .nome = a.nome,
                         .analitica = analytic,
                         .natureza = a.natureza,
                         .sintetica = analytic ? structure.ValueUpToLevel(level - 1) : structure.Value(),
                         .nivel = level,
                         .tipo = a.tipo,
                         .status = a.status,
                         .memos = a.memos});
    }
    demo::WriteChartTable(folder, chart);
    // The annotations table with its placeholder is created through a separate connection, which
    // is closed before the store opens the folder.
    Database database("Writer");
    database.SetFolder(folder);
    EnsureAnnotationsTable(database);
    database.Disconnect();
    WriteDefaultMasks(CompanySettingsFile(folder));
}

ChartFixture::ChartFixture(const std::vector<Account>& accounts) {
    WriteCompanyFolder(folder.str(), accounts);
    store.SetClassificationMask(kDefaultEmptyMask);
    store.SetPreviousClassificationMask(kDefaultEmptyMask);
    store.tblPlano.AfterScroll = [this](DataSet&) {
        rules.RefreshEditProtection();
        rules.PositionAnnotation();
    };
    store.SetCompanyFolder(folder.str());
    ui.log.clear();  // creating the annotations table shows its progress
}

void ChartFixture::Select(const std::string& masked) {
    ASSERT_TRUE(store.tblPlano.FindKey({Value{Plain(masked)}})) << masked;
}

// The check runs on the clone rather than on the main chart.
bool ChartFixture::Exists(const std::string& masked) { return store.tblPlanoClone.KeyExists({Value{Plain(masked)}}); }

std::string ChartFixture::Current() {
    return store.tblPlanoClassificacao->DisplayText() + "|" + store.tblPlanoNome->AsString() + "|" +
           (store.tblPlanoAnalitica->AsBoolean() ? "S" : "N") + "|" + store.tblPlanoNatureza->AsString() + "|" +
           store.tblPlanoSintetica->AsString() + "|" + store.tblPlanoNivel->AsString() + "|" +
           store.tblPlanoStatus->AsString();
}

std::vector<std::string> ChartFixture::Rows() {
    std::vector<std::string> rows;
    DataSet& plano = store.tblPlano;
    // Walking the main chart leaves its cursor past the last record, so tests select an account
    // again before reading the current one.
    for (plano.First(); !plano.Eof(); plano.Next()) rows.push_back(Current());
    return rows;
}

int64_t ChartFixture::CodigoOf(const std::string& masked) {
    DataSet& clone = store.tblPlanoClone;
    // The clone is set to classification order before FindKey; a missing account gives -1.
    clone.SetIndexName(kIndexClassificacao);
    if (!clone.FindKey({Value{Plain(masked)}})) return -1;
    return store.tblPlanoCloneCodigo->AsInteger();
}

// SetPlainValue takes digits only, so the dots are stripped first.
void ChartFixture::Type(const std::string& masked) { store.tblPlanoClassificacao->SetPlainValue(Plain(masked)); }

void ChartFixture::ReopenWithoutAnnotations() {
    // Closing with an empty folder and opening again makes the hidden-annotations setting take
    // effect.
    store.SetCompanyFolder("");
    store.SetAnnotationsShown(false);
    store.SetCompanyFolder(folder.str());
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        // Only std::exception messages are returned, and any other exception propagates; an empty
        // string means nothing was thrown.
        return e.what();
    }
    return "";
}

}  // namespace orvel::testing
