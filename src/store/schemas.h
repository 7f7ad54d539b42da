#pragma once
#include <string>

#include "store/schema.h"

namespace orvel::store {

// The password registered at start-up so that protected company tables open
// without a prompt.
inline constexpr const char* kTablePassword = "tReVoZ&PiNuLoS!";

// The company's tables (data files "PlanoContas.DAT" and "Auxiliar.DAT").
inline constexpr const char* kChartTableName = "PlanoContas";
inline constexpr const char* kAnnotationsTableName = "Auxiliar";

// User versions of the chart table; 4.2 is the current one.
inline constexpr TableVersion kChartVersion30{3, 0};
inline constexpr TableVersion kChartVersion31{3, 1};
inline constexpr TableVersion kChartVersion40{4, 0};
inline constexpr TableVersion kChartVersion41{4, 1};
inline constexpr TableVersion kChartVersion42{4, 2};

// The chart table "PlanoContas" as it stood at a user version: 3.0 has the
// first 17 columns; 3.1 adds Tipo, 4.0 ClassAnterior, 4.1 Status.
// Classificacao and Nome are required.
TableSchema PlanoContasSchema(TableVersion version = kChartVersion42);
// The columns the upgrade appends, with the descriptions and defaults stored
// with them.
FieldDef TipoColumn();
FieldDef ClassAnteriorColumn();
FieldDef StatusColumn();

// The personal annotations table "Auxiliar" (user version 1.0).
TableSchema AuxiliarSchema();
inline constexpr TableVersion kAuxiliarVersion{1, 0};

// The in-memory company list "Empresa".
TableSchema EmpresaSchema();

// The bookkeeping product's chart table "Plano".
TableSchema PlanoSchema();

// Index names of the chart.
inline constexpr const char* kIndexClassificacao = "por Classificação";
inline constexpr const char* kIndexNome = "por Nome";
inline constexpr const char* kIndexUltimoNivel = "por Último Nível";
// The index of an order of the chart (1 classification, 2 name, 3 last
// level); nullptr for any other number.
const char* ChartOrderIndex(int order);

// The filter expression of the chart: up to three clauses joined with " and
// ": the level filter when below the deepest level, the branch (every
// account whose classification begins with its digits) when not empty, and
// the hidden accounts unless they are shown. Empty: no filter.
std::string ChartFilterExpression(int levelFilter, int maxLevel, const std::string& branch, bool showHidden);

}  // namespace orvel::store
