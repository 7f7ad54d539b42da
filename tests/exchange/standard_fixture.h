#pragma once
// What the tests of the comparison with a standard chart share: standard
// accounts written like the chart fixture's, and differences as short lines.
#include <string>
#include <vector>

#include "accounts/classification.h"
#include "chart/chart_fixture.h"
#include "exchange/chart_comparison.h"

namespace orvel::testing {

// A standard account, its classification in masked form; the level is that
// of the classification unless given.
inline exchange::ComparedAccount Standard(const std::string& masked, const std::string& nome, char analitica = 'N',
                                          const std::string& natureza = "D", int tipo = 1, int nivel = 0) {
    exchange::ComparedAccount account;
    account.classificacao = Plain(masked);
    account.nome = nome;
    account.analitica = analitica == 'S';
    account.natureza = natureza;
    account.nivel = nivel ? nivel : static_cast<int>(std::count(masked.begin(), masked.end(), '.')) + 1;
    account.tipo = tipo;
    return account;
}

// "kind classification[ field current>standard][ | note]".
inline std::string Line(const exchange::Difference& d, const std::string& editMask) {
    std::string line = exchange::KindKey(d.kind) + " " + FormatClassification(editMask, d.classificacao);
    if (!d.field.empty()) line += " " + d.field + " " + d.current + ">" + d.standard;
    if (!d.note.empty()) line += " | " + d.note;
    return line;
}

inline std::vector<std::string> Lines(const std::vector<exchange::Difference>& differences, const std::string& editMask) {
    std::vector<std::string> lines;
    for (const auto& d : differences) lines.push_back(Line(d, editMask));
    return lines;
}

// The open chart of the fixture compared with standard accounts.
inline std::vector<exchange::Difference> CompareWith(ChartFixture& fx, std::vector<exchange::ComparedAccount> standard) {
    exchange::ChartAccountReader chart(fx.store.conMaster);
    exchange::ListedAccountReader listed(std::move(standard));
    return exchange::CompareCharts(chart, listed, fx.store.tblPlanoClassificacao->EditMask());
}

}  // namespace orvel::testing
