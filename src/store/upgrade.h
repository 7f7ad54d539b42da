#pragma once
#include <string>

namespace orvel::store {

class Database;

// Brings every table file of a company folder written in the engine's first
// format to the current one, writing the upgrade log "u<hhnnss>.log" in the
// folder when it meets one. Run just before the company's database connects.
void UpgradeTableFiles(const std::string& folder);

// Creates the personal annotations table "Auxiliar" (with its placeholder
// record, Codigo 0) when the company has none.
void EnsureAnnotationsTable(Database& database);

// Brings the chart table "PlanoContas" step by step from user version 3.0 to
// 4.2; writes the default masks to the company's settings file in the 3.1
// step. A chart at 4.2, or at a version it does not know, is left alone.
void UpgradeChartTable(Database& database, const std::string& companySettingsFile);

}  // namespace orvel::store
