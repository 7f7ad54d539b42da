#pragma once
// Comparing a company's chart with a revised standard chart (another company's
// chart, or an account file): the accounts the standard added, changed and
// withdrew, as a list of typed differences in classification order.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "store/company_store.h"
#include "store/dataset.h"

namespace orvel::exchange {

// The ANS comments compared, in the chart's column order.
inline constexpr std::array<const char*, 3> kAnsComments = {"Funcao", "Funcionamento", "Observacao"};

// One account as the comparison reads it. Values a standard does not give are
// left empty (Natureza, the comments) or 0 (Nivel) and are not compared.
struct ComparedAccount {
    std::string classificacao;  // stored digits
    std::string nome;
    bool analitica = false;
    std::string natureza;
    int nivel = 0;
    int tipo = 0;
    int status = 0;
    std::array<std::string, 3> comments;  // Funcao, Funcionamento, Observacao
};

// The regulator's accounts (Tipo 1 ANS and 2 extended ANS): the only ones a
// standard brings, and the only ones of the chart it changes.
inline bool IsRegulatorAccount(int tipo) { return tipo == 1 || tipo == 2; }

// Accounts in classification order (stored digits, by character code).
class AccountReader {
public:
    virtual ~AccountReader() = default;
    // The next account; false after the last.
    virtual bool Next(ComparedAccount& account) = 0;
};

// The accounts of a chart table read through a cursor of its own in the
// index "por Classificação", unfiltered; the comment memos are read in one
// pass beforehand.
class ChartAccountReader : public AccountReader {
public:
    // A cursor of its own on the chart table of the database; the store's
    // cursors do not move.
    explicit ChartAccountReader(store::Database& database);
    // An open cursor on a chart table (a standard company's); its order and
    // position are changed, its filter is switched off.
    explicit ChartAccountReader(store::DataSet& chart);
    ~ChartAccountReader() override;
    bool Next(ComparedAccount& account) override;

private:
    void Start();

    std::unique_ptr<store::DataSet> own_;
    store::DataSet& chart_;
    std::unique_ptr<store::DataSet::MemoPreload> memos_;
    std::array<store::Field*, 3> comments_{};
    store::Field* classificacao_ = nullptr;
    store::Field* nome_ = nullptr;
    store::Field* analitica_ = nullptr;
    store::Field* natureza_ = nullptr;
    store::Field* nivel_ = nullptr;
    store::Field* tipo_ = nullptr;
    store::Field* status_ = nullptr;
};

// Only the standard's own accounts out of a reader: regulator accounts that
// are not hidden (a standard company keeps a withdrawn account hidden).
class StandardAccountFilter : public AccountReader {
public:
    explicit StandardAccountFilter(AccountReader& all) : all_(all) {}
    bool Next(ComparedAccount& account) override;
    // How many accounts it has given so far.
    int Count() const { return count_; }

private:
    AccountReader& all_;
    int count_ = 0;
};

// Accounts already in memory, sorted by classification.
class ListedAccountReader : public AccountReader {
public:
    explicit ListedAccountReader(std::vector<ComparedAccount> accounts);
    bool Next(ComparedAccount& account) override;

private:
    std::vector<ComparedAccount> accounts_;
    size_t next_ = 0;
};

enum class DifferenceKind {
    Added,      // an account of the standard the chart lacks: to add
    Name,       // a regulator account whose name the standard changed
    Nature,     // ... its nature ("D"/"C")
    Analytic,   // ... its analytic flag ("S"/"N")
    Level,      // ... its level
    Comment,    // ... one of its ANS comments
    Withdrawn,  // a regulator account the standard no longer has: to hide
    Attention,  // an account of another type the standard touches: never changed, listed for the person
};
inline constexpr int kDifferenceKindCount = 8;

struct Difference {
    DifferenceKind kind = DifferenceKind::Added;
    std::string classificacao;  // stored digits
    std::string nome;           // the chart's account name (the standard's for Added)
    int tipo = 0;               // the chart's account type (the standard's for Added)
    // The column the change is about (Nome, Natureza, Analitica, Nivel,
    // Funcao, Funcionamento, Observacao); empty for the other kinds.
    std::string field;
    // The values as text, the chart's and the standard's (Analitica "S"/"N").
    std::string current;
    std::string standard;
    // Attention: why the account needs it.
    std::string note;
    // Added: the standard's account as it will be entered.
    std::shared_ptr<const ComparedAccount> account;

    // Whether applying it changes the chart (all but Attention).
    bool Applicable() const { return kind != DifferenceKind::Attention; }
};

// Reads both charts once, side by side in classification order, and lists
// their differences in that order (an account's own changes in column order):
// - a standard account the chart lacks: Added;
// - an account in both: when it is a regulator account of the chart, one
//   difference per column whose values differ (Nome; Natureza and Nivel when
//   the standard gives them; Analitica; each ANS comment the standard gives,
//   blanks at the end of a text aside); otherwise Attention, since the
//   company's own accounts are never changed;
// - a regulator account of the chart, not hidden, that the standard lacks:
//   Withdrawn;
// - an account of another type whose synthetic parent (the nearest account
//   above it in the chart) is listed Withdrawn: Attention.
// The notes show classifications under the chart's edit mask.
std::vector<Difference> CompareCharts(AccountReader& chart, AccountReader& standard, const std::string& editMask);

// The open company's chart compared with the chart of the company in
// `folder` (its code `code`), read as the import from another company reads
// a source: read-only, and refused when older than the current version
// (`companyCode` names the open company in that message). Only its regulator
// accounts that are not hidden count; a company without any is refused, since
// every regulator account of the chart would look withdrawn.
std::vector<Difference> CompareWithStandardCompany(store::CompanyStore& store, const std::string& folder,
                                                   const std::string& code, const std::string& companyCode);
// The open company's chart compared with an account file in the import
// format (see ReadStandardFile); a file without accounts is refused.
std::vector<Difference> CompareWithStandardFile(store::CompanyStore& store, const std::string& path);

// The account file of a standard chart, in the format of the account import:
// items 1 name, 2 analytic marker ("A"), 3 classification (its digits), 4
// nature and 7 level; a line whose item 10 is filled is left out. Every
// account is a regulator account (Tipo 1); it is analytic when marked "A" or
// at the mask's deepest level, as the import makes it; an empty nature or
// level is not compared. Sorted by classification. A line with fewer than 11
// items, without a name, with a classification the mask cannot hold, a level
// that is not a whole number or a classification met before raises an
// ImportLineError naming it.
std::vector<ComparedAccount> ReadStandardLines(const std::vector<std::string>& lines, const std::string& emptyMask);
std::vector<ComparedAccount> ReadStandardFile(const std::string& path, const std::string& emptyMask);

// The differences of the ticked lines (`ticked` has one entry per
// difference), and with every account to add its synthetic parents the
// standard adds too, ticked or not; Attention lines are never chosen.
std::vector<Difference> ChosenDifferences(const std::vector<Difference>& differences, const std::vector<bool>& ticked);

// The Portuguese name of a kind, as the window's filters show it, and the
// English key of the command line.
std::string KindCaption(DifferenceKind kind);
std::string KindKey(DifferenceKind kind);
// The caption of a column compared ("Nome", "Natureza", "Analítica", "Nível",
// "Função", "Funcionamento", "Observação").
std::string FieldCaption(const std::string& field);

}  // namespace orvel::exchange
