#include "chart_generator.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <vector>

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
constexpr std::array<int, 12> kShare = {1, 2, 6, 20, 45, 70, 110, 140, 160, 170, 150, 126};

const char* const kWords[] = {
    "Caixa", "Bancos", "Aplicações", "Contraprestações", "Eventos", "Indenizáveis", "Provisões", "Créditos",
    "Operações", "Planos", "Assistência", "Saúde", "Odontológica", "Coletivos", "Individuais", "Empresariais",
    "Reembolsos", "Glosas", "Impostos", "Contribuições", "Depósitos", "Judiciais", "Fiscais", "Seguros",
    "Corresponsabilidade", "Assumida", "Cedida", "Pré-estabelecido", "Pós-estabelecido", "Ajustes", "Receitas",
    "Despesas", "Administrativas", "Comercialização", "Investimentos", "Imobilizado", "Intangível", "Patrimônio",
    "Reservas", "Lucros", "Prejuízos", "Débitos", "Diversos", "Outros", "Juros", "Encargos", "Tributos",
};

std::string Piece(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(static_cast<size_t>(width) - std::min<size_t>(text.size(), static_cast<size_t>(width)), '0') + text;
}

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
        target[l] = std::max(1, static_cast<int>(static_cast<int64_t>(accounts) * kShare[l] / 1000));
        total += target[l];
    }
    target[11] += accounts - total;
    if (target[11] < 1) target[11] = 1;

    // Level by level, each new account under a random account of the level above.
    std::vector<Node> nodes;
    const int classes[] = {1, 2, 3, 4, 6, 7};
    for (int i = 0; i < std::min(target[0], 6); ++i) nodes.push_back({std::to_string(classes[i]), 1});
    size_t levelStart = 0;
    for (int level = 2; level <= 12 && static_cast<int>(nodes.size()) < accounts; ++level) {
        size_t levelEnd = nodes.size();
        const int width = kWidths[static_cast<size_t>(level) - 1];
        const int maxChildren = width == 1 ? 9 : (width == 2 ? 99 : 9999);
        std::uniform_int_distribution<size_t> pick(levelStart, levelEnd - 1);
        int wanted = std::min(target[static_cast<size_t>(level) - 1], accounts - static_cast<int>(nodes.size()));
        for (int made = 0, tries = 0; made < wanted && tries < wanted * 20; ++tries) {
            Node& parent = nodes[pick(random)];
            if (parent.children >= maxChildren) continue;
            ++parent.children;
            nodes.push_back({parent.classification + Piece(parent.children, width), level});
            ++made;
        }
        levelStart = levelEnd;
    }

    // The chart table, written through the engine in one transaction.
    const std::string path = ResolveTablePath(folder, "PlanoContas");
    std::error_code ec;
    fs::remove(path, ec);
    CreateTableFile(path, PlanoContasSchema(), kChartVersion42, kLanguagePortugueseBrazil);
    Database database("Gerador");
    database.SetFolder(folder);
    {
        DataSet table;
        table.SetDatabase(&database);
        table.SetTableName("PlanoContas");
        table.SetExclusive(true);
        table.Open();
        database.StartTransaction();
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
        Field* codigo = table.FieldByName("Codigo");
        Field* classificacao = table.FieldByName("Classificacao");
        Field* nome = table.FieldByName("Nome");
        Field* analitica = table.FieldByName("Analitica");
        Field* natureza = table.FieldByName("Natureza");
        Field* sintetica = table.FieldByName("Sintetica");
        Field* nivel = table.FieldByName("Nivel");
        Field* tipo = table.FieldByName("Tipo");
        Field* status = table.FieldByName("Status");
        int stem = 0;
        for (const auto& node : nodes) {
            table.Append();
            ++stem;
            codigo->SetAsInteger(stem * 10 + Mod10CheckDigit(std::to_string(stem + 1)));
            classificacao->SetAsString(node.classification);
            std::string name = std::string(kWords[word(random)]) + " " + kWords[word(random)];
            if (node.level > 6) name += " " + std::to_string(node.children + node.level);
            nome->SetAsString(node.level <= 2 ? std::string(kWords[word(random)]) : name);
            const bool isAnalytic = node.children == 0 && node.level >= 8;
            analitica->SetAsBoolean(isAnalytic);
            const char first = node.classification[0];
            natureza->SetAsString(first == '2' || first == '3' ? "C" : "D");
            size_t parentDigits = 0;
            for (int l = 0; l < node.level - 1; ++l) parentDigits += static_cast<size_t>(kWidths[static_cast<size_t>(l)]);
            sintetica->SetAsString(isAnalytic ? node.classification.substr(0, parentDigits) : node.classification);
            nivel->SetAsInteger(node.level);
            int kind = percent(random);
            tipo->SetAsInteger(node.level <= 8 ? (kind < 80 ? 1 : kind < 88 ? 2 : kind < 94 ? 3 : 0)
                                               : (kind < 85 ? 0 : kind < 92 ? 4 : 5));
            status->SetAsInteger(percent(random) < 1 ? 1 : 0);
            if (percent(random) < 20) {
                table.FieldByName("Funcao")->SetAsString(
                    "Registra " + name + " conforme as normas da agência reguladora, pelo valor original da operação, "
                    "com os ajustes de competência e as baixas por liquidação ou cancelamento.");
            }
            if (percent(random) < 6) table.FieldByName("Observacao")->SetAsString("Ver a nota explicativa de " + name + ".");
            if (percent(random) < 5) table.FieldByName("Funcao2")->SetAsString("Comentário sobre " + name + ".");
            if (percent(random) < 3) table.FieldByName("Funcao3")->SetAsString("Comentário Vurarezev: " + name + ".");
            table.Post();
        }
        database.Commit();
    }
    EnsureAnnotationsTable(database);
    database.Disconnect();

    WriteDefaultMasks(CompanySettingsFile(folder));
    return GeneratedChart{static_cast<int>(nodes.size()), 12};
}

}  // namespace orvel::demo
