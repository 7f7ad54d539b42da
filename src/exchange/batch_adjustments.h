#pragma once
#include <string>
#include <string_view>

#include "chart/chart_rules.h"
#include "store/company_store.h"

namespace orvel::exchange {

// Batch corrections of the open chart's content. Each walks tblPlano as the
// grid shows it (order and filters), changes accounts through edit and post
// (or delete) so that the chart's rules run for each, and goes back to the
// account the grid was on, also after an error (changes already posted
// stay). Each answers how many accounts it changed or deleted.

// What the two commands kept for older versions say; they change nothing.
inline constexpr const char* kCriarContasNivel11Message = "Função desabilitada nessa versão do sistema.";
inline constexpr const char* kAjustarNivel13Message = "Opção não disponível!";

// The progress texts of the walking commands.
inline constexpr const char* kAnalyticsProgressText = "Ajustando analíticas...";
inline constexpr const char* kContinuaProgressText = "Ajustando \"continua na folha seguinte\"...";
inline constexpr const char* kExteriorProgressText = "Ajustando \"exterior\"...";
inline constexpr const char* kLevel7ProgressText = "Ajustando Outros do grupo 4...";

// The page-continuation remarks of texts copied from printed pages, removed
// in this order, letter case ignored.
inline constexpr const char* kPageBreakRemarks[] = {
    "(CONTINUA NA FOLHA SEGUINTE...)",
    "CONTINUA NA FOLHA SEGUINTE...",
    "(CONTINUA NA FOLHA SEGUINTE)",
    "CONTINUA NA FOLHA SEGUINTE",
};

// Every occurrence of `sub` in `text`, letter case ignored, left out.
std::string RemoveTextIgnoringCase(std::string_view text, std::string_view sub, bool everyOccurrence = true);

// The remarks removed from a text, the spaces around them kept.
std::string RemovePageBreakRemarks(std::string_view text);

// A comment text cleaned of the marks of the printed pages: every en dash
// (the Windows-1252 character 150) becomes "-", and every remark goes with
// the line break that follows it (CR LF, or LF as the comment editors write
// one).
std::string CleanHyphensAndRemarks(std::string_view text);

// "Ajustar hífen / \"CONTINUA...\"" on a memo field of the current record:
// the record is put in edit when it is not being edited or inserted, the
// field's text cleaned, and the record posted when this put it in edit.
void AdjustHyphens(store::Field& memo);

// "Ajustar Sintéticas...": each shown account's Sintetica set to the synthetic
// account found for it (FindSyntheticParent) when it differs. Reads the
// accounts in place with the grid's controls on (the grid does not follow
// the look-ups), then writes the changes with them off; shows no progress.
int AdjustSynthetics(store::CompanyStore& store);

// "Ajustar Analíticas...": an account of Nivel 9 or more followed in the
// shown order by an account of the same or a lower Nivel becomes analytic;
// the last shown account is left as it is, and no account becomes synthetic.
int AdjustAnalytics(store::CompanyStore& store);

// "Ajustar \"Continua na Folha Seguinte\"...": the remarks removed from the
// Funcionamento of each shown account that holds one (no line break removed).
int AdjustContinua(store::CompanyStore& store);

// "Excluir contas \"Exterior\"...": the shown accounts about operations
// abroad deleted in the rules' batch mode (no questions; a synthetic account
// takes its sub-accounts). Answers the accounts deleted, sub-accounts
// included.
int DeleteExterior(store::CompanyStore& store, chart::ChartRules& rules);

// "Ajustar nível 7...": in the rules' batch mode, each shown account of group
// 4 whose level 7 is 9 and level 9 is 3 or 4 gets level 9 lowered by 2 (its
// sub-accounts move along) and loses the first " do Intercâmbio" of its
// name. The group is walked in classification order whatever order the grid
// shows (then given back), from its first shown account on, whether or not
// account 4 itself is there.
int AdjustLevel7(store::CompanyStore& store, chart::ChartRules& rules);

}  // namespace orvel::exchange
