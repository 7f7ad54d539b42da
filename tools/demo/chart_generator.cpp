/*
 * Generates a synthetic chart of accounts into a company folder from a seeded std::mt19937. It
 * first grows a tree of classifications level by level, splitting the requested count over twelve
 * levels by kShare and carrying any shortfall to the next level. Each node then becomes a
 * ChartAccount with random names, nature, type, status and memos, written through WriteChartTable,
 * after which a Database on the folder gets the annotations table and the settings file gets the
 * default masks.
 */
#include "chart_generator.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <vector>

#include "company_builder.h"
#include "store/company_settings.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "store/upgrade.h"
#include "util/text.h"

namespace orvel::demo {

using namespace store;

namespace {

// Widths of the levels of the default mask, and how the accounts of a large
// chart spread over them (parts per thousand).
constexpr std::array<int, 12> kWidths = {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 4};
// The shares add up to exactly 1000, so flooring each level's part is the only loss and level
// twelve takes it back.
constexpr std::array<int, 12> kShare = {1, 2, 6, 20, 45, 70, 110, 140, 160, 170, 150, 126};

const char* const kWords[] = {
    "Caixa", "Bancos", "Aplicações", "Contraprestações", "Eventos", "Indenizáveis", "Provisões", "Créditos",
    "Operações", "Planos", "Assistência", "Saúde", "Odontológica", "Coletivos", "Individuais", "Empresariais",
    "Reembolsos", "Glosas", "Impostos", "Contribuições", "Depósitos", "Judiciais", "Fiscais", "Seguros",
    "Corresponsabilidade", "Assumida", "Cedida", "Pré-estabelecido", "Pós-estabelecido", "Ajustes", "Receitas",
    "Despesas", "Administrativas", "Comercialização", "Investimentos", "Imobilizado", "Intangível", "Patrimônio",
    "Reservas", "Lucros", "Prejuízos", "Débitos", "Diversos", "Outros", "Juros", "Encargos", "Tributos",
};

// Left-pads the number with zeros to the level's width, e.g. Piece(7, 2) gives 07; a number
// already wider comes back unpadded.
std::string Piece(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<size_t>(width) - std::min<size_t>(text.size(), static_cast<size_t>(width)), '0') + text;
}

// children counts the children made so far and also numbers the next one, so child numbers start
// at 1.
struct Node {
    std::string classification;
    int level;
    int children = 0;
};

}  // namespace

GeneratedChart GenerateChart(const std::string& folder, int accounts, uint32_t seed) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    std::mt19937 random(seed);

    // Targets per level, at least one account per level.
    std::array<int, 12> target{};
    int total = 0;
    for (size_t l = 0; l < target.size(); ++l) {
        // The 64-bit product keeps large counts from overflowing; for 500 accounts level 1 gets
        // max(1, 0) = 1 and level 5 gets 500 * 45 / 1000 = 22.
        target[l] = std::max(1, static_cast<int>(static_cast<int64_t>(accounts) * kShare[l] / 1000));
        total += target[l];
    }
    // Level twelve takes the rounding remainder; for 10 accounts every level floors to 1, the
    // total is 12, and 1 + (10 - 12) = -1 is raised back to 1.
    target[11] += accounts - total;
    if (target[11] < 1) target[11] = 1;

    // Level by level, each new account under a random account of the level
    // above. What a level cannot hold (six classes at the first level, nine
    // accounts under a parent at a one-digit level) goes to the next one, so
    // the chart has exactly the accounts asked for.
    std::vector<Node> nodes;
    const int classes[] = {1, 2, 3, 4, 6, 7};
    // At most six first-level classes and never more than the accounts asked for; the rest of the
    // first level's target is carried on.
    const int firstLevel = std::min({target[0], static_cast<int>(std::size(classes)), accounts});
    for (int i = 0; i < firstLevel; ++i) nodes.push_back({std::to_string(classes[i]), 1});
    int carried = target[0] - firstLevel;
    size_t levelStart = 0;
    for (int level = 2; level <= 12 && static_cast<int>(nodes.size()) < accounts; ++level) {
        size_t levelEnd = nodes.size();
        const int width = kWidths[static_cast<size_t>(level) - 1];
        // Children are numbered from 1, so a one-digit level holds 9 per parent, two digits 99,
        // four digits 9999.
        const int maxChildren = width == 1 ? 9 : (width == 2 ? 99 : 9999);
        std::uniform_int_distribution<size_t> pick(levelStart, levelEnd - 1);
        // The last level takes everything still missing; other levels take their target plus what
        // was carried, capped at what is left.
        const int wanted = level == 12 ? accounts - static_cast<int>(nodes.size())
                                       : std::min(target[static_cast<size_t>(level) - 1] + carried,
                                                  accounts - static_cast<int>(nodes.size()));
        int made = 0;
        // Parents come only from the previous level; draws that hit a full parent are retried up
        // to twenty times the wanted count, and any shortfall passes down through carried.
        for (int tries = 0; made < wanted && tries < wanted * 20; ++tries) {
            Node& parent = nodes[pick(random)];
            if (parent.children >= maxChildren) continue;
            ++parent.children;
            nodes.push_back({parent.classification + Piece(parent.children, width), level});
            ++made;
        }
        carried = wanted - made;
        levelStart = levelEnd;
    }

    // The chart table, through the chart writer of the demo companies.
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    std::vector<ChartAccount> chart;
    chart.reserve(nodes.size());
    int stem = 0;
    for (const auto& node : nodes) {
        ChartAccount& account = chart.emplace_back();
        ++stem;
        // Each code is ten times a running stem plus the check digit of stem + 1.
        account.codigo = stem * 10 + Mod10CheckDigit(std::to_string(stem + 1));
        account.classificacao = node.classification;
        std::string name = std::string(kWords[word(random)]) + " " + kWords[word(random)];
        if (node.level > 6) name += " " + std::to_string(node.children + node.level);
        account.nome = node.level <= 2 ? std::string(kWords[word(random)]) : name;
        // Only childless accounts at level 8 or deeper are analytic.
        account.analitica = node.children == 0 && node.level >= 8;
        const char first = node.classification[0];
        account.natureza = first == '2' || first == '3' ? "C" : "D";
        size_t parentDigits = 0;
        // parentDigits sums the widths of the levels above, e.g. six ones and a two, 8 digits, at
        // level 8.
        for (int l = 0; l < node.level - 1; ++l) parentDigits += static_cast<size_t>(kWidths[static_cast<size_t>(l)]);
        // Analytic accounts store their parent's classification prefix in Sintetica; all others
        // store their own.
        account.sintetica = account.analitica ? node.classification.substr(0, parentDigits) : node.classification;
        account.nivel = node.level;
        int kind = percent(random);
        // Up to level 8: type 1 for 80 draws in 100, 2 for 8, 3 for 6, 0 for 6; deeper: 0 for 85,
        // 4 for 7, 5 for 8.
        account.tipo = node.level <= 8 ? (kind < 80 ? 1 : kind < 88 ? 2 : kind < 94 ? 3 : 0)
                                       : (kind < 85 ? 0 : kind < 92 ? 4 : 5);
        // Status 1 goes to about one account in a hundred; a Funcao memo below to about one in
        // five, the other memos rarer still.
        account.status = percent(random) < 1 ? 1 : 0;
        if (percent(random) < 20) {
            account.memos["Funcao"] =
                "Registra " + name + " conforme as normas da agência reguladora, pelo valor original da operação, "
                "com os ajustes de competência e as baixas por liquidação ou cancelamento.";
        }
        if (percent(random) < 6) account.memos["Observacao"] = "Ver a nota explicativa de " + name + ".";
        if (percent(random) < 5) account.memos["Funcao2"] = "Comentário sobre " + name + ".";
        if (percent(random) < 3) account.memos["Funcao3"] = "Comentário Vurarezev: " + name + ".";
    }
    std::error_code ec;
    // Any earlier chart table is removed first; the error code absorbs the case where none exists.
    fs::remove(ResolveTablePath(folder, "PlanoContas"), ec);
    WriteChartTable(folder, chart);
    Database database("Gerador");
    database.SetFolder(folder);
    EnsureAnnotationsTable(database);
    database.Disconnect();

    WriteDefaultMasks(CompanySettingsFile(folder));
    // maxLevel is always reported as 12, whatever depth was reached.
    return GeneratedChart{static_cast<int>(nodes.size()), 12};
}

}  // namespace orvel::demo
