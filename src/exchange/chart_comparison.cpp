/*
 * Compares the open company's chart with a standard chart and lists each difference. The standard
 * is either another company's chart, narrowed to its visible regulator accounts, or a
 * comma-separated account file. Both sides are read as AccountReader streams in ascending
 * classification order and merged in CompareCharts. While merging, CompareCharts keeps the chart's
 * ancestors of the current account on a stack, to warn about own accounts under a withdrawn
 * synthetic. ChosenDifferences then narrows the list to the person's ticks, and the caption
 * functions name kinds and fields for display.
 */
#include "exchange/chart_comparison.h"

#include <algorithm>
#include <map>

#include "accounts/account_structure.h"
#include "accounts/classification.h"
#include "exchange/company_import.h"
#include "exchange/import_support.h"
#include "exchange/import_text.h"
#include "store/schemas.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel::exchange {

namespace {

constexpr const char* kChartTable = "PlanoContas";

// A cursor of its own, read-only, so the unfiltering and reindexing in ChartAccountReader::Start
// act on it and not on the cursor the window shows.
std::unique_ptr<store::DataSet> ChartCursor(store::Database& database) {
    auto cursor = std::make_unique<store::DataSet>();
    cursor->Name = "Comparacao";
    cursor->SetDatabase(&database);
    cursor->SetTableName(kChartTable);
    cursor->SetReadOnly(true);
    cursor->Open();
    return cursor;
}

std::string AnalyticText(bool analitica) { return analitica ? "S" : "N"; }

// How the person knows an account type that is not the regulator's.
std::string OwnTypeText(int tipo) {
    // Only reached for accounts that are not regulator accounts; any type other than 3, 4 or 5
    // reads as the company's own.
    switch (tipo) {
        case 3: return "da Dodoza Brasil";
        case 4: return "da Vurarezev";
        case 5: return "sugerida";
        default: return "própria";
    }
}

// Name, classification and type always come from the chart side; kinds with no column (Withdrawn,
// Attention) leave field, current and standard empty.
void Add(std::vector<Difference>& out, DifferenceKind kind, const ComparedAccount& chart, std::string field = {},
         std::string current = {}, std::string standard = {}) {
    Difference d;
    d.kind = kind;
    d.classificacao = chart.classificacao;
    d.nome = chart.nome;
    d.tipo = chart.tipo;
    d.field = std::move(field);
    d.current = std::move(current);
    d.standard = std::move(standard);
    out.push_back(std::move(d));
}

// The column differences of a regulator account the standard has too.
void CompareValues(const ComparedAccount& chart, const ComparedAccount& standard, std::vector<Difference>& out) {
    // An empty name or natureza, or a Nivel of 0, in the standard means the value was not given,
    // so no difference is raised; Analitica is always compared. A file line with an empty Nivel
    // item reads as 0.
    if (!standard.nome.empty() && chart.nome != standard.nome)
        Add(out, DifferenceKind::Name, chart, "Nome", chart.nome, standard.nome);
    if (!standard.natureza.empty() && chart.natureza != standard.natureza)
        Add(out, DifferenceKind::Nature, chart, "Natureza", chart.natureza, standard.natureza);
    if (chart.analitica != standard.analitica)
        Add(out, DifferenceKind::Analytic, chart, "Analitica", AnalyticText(chart.analitica),
            AnalyticText(standard.analitica));
    if (standard.nivel > 0 && chart.nivel != standard.nivel)
        Add(out, DifferenceKind::Level, chart, "Nivel", std::to_string(chart.nivel), std::to_string(standard.nivel));
    for (size_t i = 0; i < kAnsComments.size(); ++i) {
        // A text that only lost or gained blanks at its end is the same text.
        const std::string_view given = TrimRight(standard.comments[i]);
        // An empty standard comment is taken as not given, so it never asks for the chart's text
        // to be cleared.
        if (!given.empty() && TrimRight(chart.comments[i]) != given)
            Add(out, DifferenceKind::Comment, chart, kAnsComments[i], chart.comments[i], standard.comments[i]);
    }
}

}  // namespace

// ------------------------------------------------------------------ readers

ChartAccountReader::ChartAccountReader(store::Database& database) : own_(ChartCursor(database)), chart_(*own_) {
    // This reader owns the cursor it walks for as long as it lives.
    Start();
}

// Works on the given cursor in place: Start leaves it unfiltered, in classification order, and
// reading moves it to its end.
ChartAccountReader::ChartAccountReader(store::DataSet& chart) : chart_(chart) { Start(); }

ChartAccountReader::~ChartAccountReader() = default;

void ChartAccountReader::Start() {
    chart_.SetFiltered(false);
    chart_.SetIndexName(store::kIndexClassificacao);
    classificacao_ = chart_.FieldByName("Classificacao");
    nome_ = chart_.FieldByName("Nome");
    analitica_ = chart_.FieldByName("Analitica");
    natureza_ = chart_.FieldByName("Natureza");
    nivel_ = chart_.FieldByName("Nivel");
    // Tipo and Status may be absent from the table; Next then reads them as 0.
    tipo_ = chart_.FindField("Tipo");
    status_ = chart_.FindField("Status");
    for (size_t i = 0; i < kAnsComments.size(); ++i) comments_[i] = chart_.FieldByName(kAnsComments[i]);
    memos_ = std::make_unique<store::DataSet::MemoPreload>(
        chart_, std::vector<const store::Field*>(comments_.begin(), comments_.end()));
    chart_.First();
}

bool ChartAccountReader::Next(ComparedAccount& account) {
    // At the end the account is left untouched; otherwise the current record is copied and the
    // cursor advanced.
    if (chart_.Eof()) return false;
    account.classificacao = classificacao_->AsString();
    account.nome = nome_->AsString();
    account.analitica = analitica_->AsBoolean();
    account.natureza = natureza_->AsString();
    account.nivel = static_cast<int>(nivel_->AsInteger());
    account.tipo = tipo_ ? static_cast<int>(tipo_->AsInteger()) : 0;
    account.status = status_ ? static_cast<int>(status_->AsInteger()) : 0;
    for (size_t i = 0; i < kAnsComments.size(); ++i) account.comments[i] = comments_[i]->AsString();
    chart_.Next();
    return true;
}

bool StandardAccountFilter::Next(ComparedAccount& account) {
    // Only regulator accounts with Status 0 pass; the count is final only once the stream has been
    // read to its end.
    while (all_.Next(account))
        if (IsRegulatorAccount(account.tipo) && account.status == 0) {
            ++count_;
            return true;
        }
    return false;
}

ListedAccountReader::ListedAccountReader(std::vector<ComparedAccount> accounts) : accounts_(std::move(accounts)) {
    // The merge needs ascending classifications; a stable sort keeps duplicates in list order.
    std::stable_sort(accounts_.begin(), accounts_.end(),
                     [](const ComparedAccount& a, const ComparedAccount& b) { return a.classificacao < b.classificacao; });
}

bool ListedAccountReader::Next(ComparedAccount& account) {
    if (next_ >= accounts_.size()) return false;
    // Each account is moved out, so the list can be read through only once.
    account = std::move(accounts_[next_++]);
    return true;
}

// --------------------------------------------------------------- comparison

std::vector<Difference> CompareCharts(AccountReader& chartReader, AccountReader& standardReader,
                                      const std::string& editMask) {
    std::vector<Difference> out;
    ComparedAccount chart, standard;
    bool haveChart = chartReader.Next(chart);
    bool haveStandard = standardReader.Next(standard);
    // The chart's accounts above the one being read, nearest last.
    struct Above {
        std::string classificacao;
        std::string nome;
        bool withdrawn;
    };
    std::vector<Above> above;
    // A merge of two ascending streams, where an exhausted side counts as greater. For example,
    // chart 1, 11, 12 against standard 1, 12, 13 compares 1 and 12, treats 11 as chart-only and
    // reports 13 as Added.
    while (haveChart || haveStandard) {
        const int order = !haveChart ? 1 : !haveStandard ? -1 : chart.classificacao.compare(standard.classificacao);
        if (order > 0) {
            Difference d;
            d.kind = DifferenceKind::Added;
            d.classificacao = standard.classificacao;
            d.nome = standard.nome;
            d.tipo = standard.tipo;
            d.standard = standard.nome;
            // The Added difference carries the whole standard account, so applying it has every
            // value; the moved-from account is reset before the next read.
            d.account = std::make_shared<const ComparedAccount>(std::move(standard));
            out.push_back(std::move(d));
            standard = {};
            haveStandard = standardReader.Next(standard);
            continue;
        }
        while (!above.empty() && !chart.classificacao.starts_with(above.back().classificacao)) above.pop_back();
        const bool regulator = IsRegulatorAccount(chart.tipo);
        bool withdrawn = false;
        if (order == 0) {
            if (regulator) {
                CompareValues(chart, standard, out);
            } else {
                // An own account holding a classification that the standard uses is reported but
                // not compared, so it is not changed.
                Add(out, DifferenceKind::Attention, chart);
                out.back().note = Format("Conta %s com a classificação da conta \"%s\" do plano padrão: não é alterada.",
                                         OwnTypeText(chart.tipo), standard.nome);
            }
            haveStandard = standardReader.Next(standard);
        } else if (regulator && chart.status == 0) {
            withdrawn = true;
            Add(out, DifferenceKind::Withdrawn, chart);
        }
        // Only the nearest chart ancestor is checked: an own account 1211 under own 121 under
        // withdrawn 12 gets no note, because 121 was not withdrawn.
        if (!regulator && !above.empty() && above.back().withdrawn) {
            Add(out, DifferenceKind::Attention, chart);
            out.back().note = Format("A sintética %s - %s foi retirada do plano padrão: esta conta %s não é alterada.",
                                     FormatClassification(editMask, above.back().classificacao), above.back().nome,
                                     OwnTypeText(chart.tipo));
        }
        // Pushed after the checks, so it serves as the ancestor of the accounts that follow.
        above.push_back({std::move(chart.classificacao), std::move(chart.nome), withdrawn});
        chart = {};
        haveChart = chartReader.Next(chart);
    }
    return out;
}

std::vector<Difference> CompareWithStandardCompany(store::CompanyStore& store, const std::string& folder,
                                                   const std::string& code, const std::string& companyCode) {
    CompanySource source;
    try {
        source.Open(folder, code, companyCode);
    } catch (const OutdatedSourceError&) {
        throw Error(Format("O arquivo de Plano de Contas da Empresa \"%s\" não está atualizado!\r\nAbra essa empresa "
                           "para que este arquivo seja atualizado. Depois volte para a empresa \"%s\" para compará-la "
                           "com o plano padrão.",
                           code, companyCode));
    }
    // The open company's chart is read through its own cursor, while the source company's cursor
    // is walked in place.
    ChartAccountReader chart(store.conMaster);
    ChartAccountReader all(source.Origem);
    StandardAccountFilter standard(all);
    std::vector<Difference> differences = CompareCharts(chart, standard, store.tblPlanoClassificacao->EditMask());
    // Checked after the merge, because the count is complete only once the standard is drained.
    // With no standard accounts, every regulator account would have been listed as withdrawn.
    if (standard.Count() == 0)
        throw Error(Format("A empresa \"%s\" não tem contas da ANS visíveis: ela não serve de plano padrão.", code));
    return differences;
}

std::vector<Difference> CompareWithStandardFile(store::CompanyStore& store, const std::string& path) {
    std::vector<ComparedAccount> accounts = ReadStandardFile(path, store.tblPlanoClassificacao->EmptyMask());
    if (accounts.empty()) throw Error(Format("O arquivo \"%s\" não tem contas para comparar.", path));
    ListedAccountReader standard(std::move(accounts));
    ChartAccountReader chart(store.conMaster);
    return CompareCharts(chart, standard, store.tblPlanoClassificacao->EditMask());
}

// ------------------------------------------------------------ account file

std::vector<ComparedAccount> ReadStandardLines(const std::vector<std::string>& lines, const std::string& emptyMask) {
    // Item positions of a line, as the account import reads them.
    constexpr size_t kNome = 1, kAnalitica = 2, kClassificacao = 3, kNatureza = 4, kNivel = 7, kExclusao = 10;
    TLXAccountStructure structure(emptyMask);
    const int maxLevel = structure.Structure().Count();
    std::vector<ComparedAccount> accounts;
    std::map<std::string, int> lineOf;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const std::vector<std::string> items = SplitCommaText(lines[i]);
        // The exclusion item is the eleventh, so shorter lines cannot be read.
        if (items.size() <= kExclusao) throw ImportLineError(line, "a linha tem menos de 11 itens.");
        // A line with any exclusion mark is skipped, but it still counts for the line numbers in
        // the messages.
        if (!items[kExclusao].empty()) continue;
        ComparedAccount account;
        account.classificacao = DigitsOnly(items[kClassificacao]);
        if (account.classificacao.empty()) throw ImportLineError(line, "a linha não tem classificação.");
        account.nome = items[kNome];
        if (account.nome.empty()) throw ImportLineError(line, "a conta não tem nome.");
        try {
            structure.SetValue(account.classificacao);
            account.nivel = items[kNivel].empty() ? 0 : StrToInt(items[kNivel]);
        } catch (const std::exception& e) {
            throw ImportLineError(line, e.what());
        }
        // The mask's levels would drop the digits beyond them.
        if (structure.Value() != account.classificacao)
            throw ImportLineError(line, Format("a classificação %s não cabe na máscara do plano.", items[kClassificacao]));
        // An account is analytic when it is marked "A" or when its classification fills every
        // level of the mask.
        account.analitica = items[kAnalitica] == "A" || structure.LevelCount() == maxLevel;
        account.natureza = items[kNatureza];
        account.tipo = 1;
        // A repeated classification is rejected, naming the line that first had it.
        const auto [found, inserted] = lineOf.emplace(account.classificacao, line);
        if (!inserted)
            throw ImportLineError(line, Format("a classificação %s já está na linha %d.", structure.MaskedValue(),
                                               found->second));
        accounts.push_back(std::move(account));
    }
    std::sort(accounts.begin(), accounts.end(),
              [](const ComparedAccount& a, const ComparedAccount& b) { return a.classificacao < b.classificacao; });
    return accounts;
}

std::vector<ComparedAccount> ReadStandardFile(const std::string& path, const std::string& emptyMask) {
    return ReadStandardLines(ReadImportLines(path), emptyMask);
}

// ------------------------------------------------------------------ choices

std::vector<Difference> ChosenDifferences(const std::vector<Difference>& differences, const std::vector<bool>& ticked) {
    // Entries beyond the end of ticked count as not ticked.
    auto isTicked = [&](size_t i) { return i < ticked.size() && ticked[i]; };
    std::vector<std::string> addedTicked;  // in classification order, as the differences are
    for (size_t i = 0; i < differences.size(); ++i)
        if (isTicked(i) && differences[i].kind == DifferenceKind::Added) addedTicked.push_back(differences[i].classificacao);
    std::vector<Difference> chosen;
    for (size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        // Differences that are not Applicable are left out even when ticked.
        if (!d.Applicable()) continue;
        bool take = isTicked(i);
        if (!take && d.kind == DifferenceKind::Added) {
            // The accounts below one form a run right after it in this order.
            auto below = std::upper_bound(addedTicked.begin(), addedTicked.end(), d.classificacao);
            // Accounts that start with a given classification sort right after it, so the first
            // ticked one above is enough. With 1211 ticked, an unticked added 121 finds 1211 and
            // is taken along as its parent.
            take = below != addedTicked.end() && below->starts_with(d.classificacao);
        }
        if (take) chosen.push_back(d);
    }
    return chosen;
}

std::string KindCaption(DifferenceKind kind) {
    switch (kind) {
        case DifferenceKind::Added: return "Novas";
        case DifferenceKind::Name: return "Nome";
        case DifferenceKind::Nature: return "Natureza";
        case DifferenceKind::Analytic: return "Analítica";
        case DifferenceKind::Level: return "Nível";
        case DifferenceKind::Comment: return "Comentários";
        case DifferenceKind::Withdrawn: return "Retiradas";
        case DifferenceKind::Attention: return "Atenção";
    }
    // Reached only for a value outside the enumerators; it gives an empty caption.
    return {};
}

// Fixed keys that stay the same whatever the captions read.
std::string KindKey(DifferenceKind kind) {
    switch (kind) {
        case DifferenceKind::Added: return "added";
        case DifferenceKind::Name: return "name";
        case DifferenceKind::Nature: return "nature";
        case DifferenceKind::Analytic: return "analytic";
        case DifferenceKind::Level: return "level";
        case DifferenceKind::Comment: return "comment";
        case DifferenceKind::Withdrawn: return "withdrawn";
        case DifferenceKind::Attention: return "attention";
    }
    return {};
}

std::string FieldCaption(const std::string& field) {
    static const std::map<std::string, std::string> captions = {
        {"Nome", "Nome"},        {"Natureza", "Natureza"},           {"Analitica", "Analítica"},
        {"Nivel", "Nível"},      {"Funcao", "Função"},               {"Funcionamento", "Funcionamento"},
        {"Observacao", "Observação"},
    };
    auto found = captions.find(field);
    // A field without a caption is shown under its own name.
    return found == captions.end() ? field : found->second;
}

}  // namespace orvel::exchange
