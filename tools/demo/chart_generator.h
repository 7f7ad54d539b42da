#pragma once
#include <cstdint>
#include <string>

namespace orvel::demo {

struct GeneratedChart {
    int accounts = 0;
    int maxLevel = 0;
};

// Writes a company folder with a realistic synthetic chart of exactly
// `accounts` accounts spread over all twelve levels of the default mask (each
// level's accounts hang under the level above), with names, natures, types,
// some hidden accounts and comments on some, plus the annotations table and a
// Configuracoes.ini with the default masks. Deterministic for a seed.
GeneratedChart GenerateChart(const std::string& folder, int accounts, uint32_t seed = 1);

}  // namespace orvel::demo
