/*
 * Upgrades a company's stored tables in place. UpgradeTableFiles converts table files still in the
 * engine's format 1. EnsureAnnotationsTable creates the Auxiliar table with one placeholder
 * record. UpgradeChartTable walks the chart table one step at a time through user versions 3.0,
 * 3.1, 4.0 and 4.1 to 4.2. Each step restructures the table to the next version and updates the
 * local version, so the following if-blocks run in order and one call can run every step; at 4.2
 * it marks Classificacao and Nome required and rewrites classifications stored short of the mask's
 * widths directly through SQLite. Progress windows are shown along the way and hidden by a
 * ProgressGuard when a routine ends, and upgrade logs go to a time-named file in the table folder.
 */
#include "store/upgrade.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "accounts/classification.h"
#include "accounts/account_structure.h"
#include "store/company_settings.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/file_system.h"
#include "store/schemas.h"
#include "store/sqlite.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace orvel::store {

namespace {

// Hides the progress window when a routine ends, also after an error.
struct ProgressGuard {
    // Runs during stack unwinding as well, so a step that throws leaves no progress window open;
    // it may hide a window the routine already hid.
    ~ProgressGuard() { HideProgress(); }
};

// The name comes from the local time to the second, so 14:05:09 gives "u140509.log". When the
// folder already holds that name in another case, the existing spelling is returned, so every call
// within the same second points at the same file.
std::string LogFileName(const std::string& folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant POSIX form fills local rather than a shared static buffer.
    localtime_r(&now, &local);
    const std::string name = Format("u%.2d%.2d%.2d.log", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string found = FindFileCaseInsensitive(folder, name);
    // An empty result means no entry matched ignoring case, so the new name is joined to the
    // folder.
    return found.empty() ? WithTrailingDelimiter(folder) + name : found;
}

// Adds the column only when no field of that name exists, so a step re-run on a table that already
// has the column does not duplicate it.
void AppendColumn(TableSchema& schema, const FieldDef& column) {
    if (schema.FieldIndex(column.name) < 0) schema.fields.push_back(column);
}

}  // namespace

// Lists the *.DAT names of the folder and opens each one through a throwaway Database named
// "Upgrade". It upgrades only the files whose format version has the major part "1". The log is
// opened on the first such file and truncated, so a folder with nothing to upgrade gets no log.
void UpgradeTableFiles(const std::string& folder) {
    std::vector<std::string> names;
    ListFiles(WithTrailingDelimiter(folder) + "*.DAT", names, false, false, false);
    Database files("Upgrade");
    files.SetFolder(folder);
    std::ofstream log;
    ProgressGuard hide;
    for (const auto& name : names) {
        DataSet table;
        table.SetDatabase(&files);
        table.SetTableName(name);
        const std::string version = table.FormatVersion();
        // The major part is the text before the first dot: "1.5" gives "1". A version without a
        // dot is compared whole, because find returns npos and substr then keeps everything.
        if (version.substr(0, version.find('.')) != "1") continue;
        if (!log.is_open()) log.open(LogFileName(folder), std::ios::out | std::ios::trunc);
        log << Format("Inciando upgrade do arquivo \"%s%s\" (%s)", WithTrailingDelimiter(folder), name, version) << "\n";
        ShowProgress(Format("Atualizando a estrutura básica do arquivo \"%s\"", name), 100);
        table.OnProgress = [](int percent) { SetProgressPosition(percent); };
        // The lambda holds log by reference; it is only called inside UpgradeTable, while log is
        // alive.
        table.OnLog = [&log](const std::string& line) { log << line << "\n"; };
        try {
            table.UpgradeTable();
        } catch (...) {
            HideProgress();
            throw;
        }
        HideProgress();
        // Flushing after each file keeps the finished files' lines in the log even when a later
        // file's upgrade throws.
        log.flush();
    }
}

// Returns before showing any progress when Auxiliar already exists. Otherwise it creates the table
// from AuxiliarSchema at kAuxiliarVersion, opens it exclusively and appends the placeholder.
void EnsureAnnotationsTable(Database& database) {
    DataSet table;
    table.SetDatabase(&database);
    table.SetTableName("Auxiliar");
    if (table.Exists()) return;
    ProgressGuard hide;
    ShowProgress(Format("Criando o arquivo \"%s\"", "Auxiliar.DAT"), 100);
    table.Definitions() = AuxiliarSchema();
    table.CreateTable(kAuxiliarVersion, kLanguagePortugueseBrazil);
    table.SetExclusive(true);
    table.Open();
    // Two values in schema order: the integer 0 and a null.
    table.AppendRecord({Value{int64_t{0}}, Value{}});
    table.Close();
}

namespace {

// The versions UpgradeChartTable has a step from; 4.2 is the target and is not among them.
bool IsStepVersion(TableVersion version) {
    return version == kChartVersion30 || version == kChartVersion31 || version == kChartVersion40 ||
           version == kChartVersion41;
}

// True when every one of Classificacao and Nome that the schema has is required. An absent column
// counts as marked, so a schema with neither gives true.
bool RequiredColumnsMarked(const TableSchema& schema) {
    for (const char* name : {"Classificacao", "Nome"}) {
        const int f = schema.FieldIndex(name);
        if (f >= 0 && !schema.fields[static_cast<size_t>(f)].required) return false;
    }
    return true;
}

// A classification stored short of its last level's width, and the form the
// mask shows it in.
struct ShortClassification {
    // SQLite rowid, the key the UPDATE uses to address the row.
    int64_t rowid;
    // The account's Codigo, used only in the log lines.
    int64_t codigo;
    // Which of Classificacao, Sintetica or ClassAnterior the text came from; it is spliced into
    // the UPDATE as a quoted identifier.
    std::string column;
    // The text as read from the table.
    std::string stored;
    // The text as the column's mask normalises it; an entry exists only when this differs from
    // stored.
    std::string normalised;
};

// The classifications of the chart stored short of a level's width: those of
// Classificacao and Sintetica under the company's mask, of ClassAnterior under
// its previous mask. Read with SQLite directly, in one pass that looks only at
// texts whose length no full classification has.
std::vector<ShortClassification> ShortClassifications(const std::string& path, const std::string& companySettingsFile) {
    // The settings are read from the folder that holds the settings file, and only the two empty
    // masks are used.
    const CompanySettings settings =
        ReadCompanySettings(std::filesystem::path(companySettingsFile).parent_path().string(), "");
    struct Column {
        const char* name;
        TLXAccountStructure mask;
    };
    // Classificacao and Sintetica are checked under the current mask, ClassAnterior under the
    // previous one.
    Column columns[] = {{"Classificacao", TLXAccountStructure(settings.emptyMask)},
                        {"Sintetica", TLXAccountStructure(settings.emptyMask)},
                        {"ClassAnterior", TLXAccountStructure(settings.emptyMaskAnterior)}};
    Connection connection(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, FileNameOf(path));
    const TableSchema schema = ReadTableInfo(connection, "main", FileNameOf(path)).schema;
    std::string selected, conditions;
    std::vector<Column*> present;
    for (Column& column : columns) {
        // Skips a column whose mask has no levels or which the table lacks, since neither gives a
        // length list to test against.
        if (column.mask.Structure().Count() == 0 || schema.FieldIndex(column.name) < 0) continue;
        // The lengths a full classification can have: 0 for empty, then the running total of level
        // widths. Level widths 1, 1 and 2 give "0,1,2,4", and any text of another length is
        // selected. This is only a pre-filter; the comparison with the normalised form below
        // decides.
        std::string lengths = "0";
        for (int n = 1, digits = 0; n <= column.mask.Structure().Count(); ++n)
            lengths += "," + std::to_string(digits += column.mask.Structure().Levels(n).Size());
        const std::string quoted = QuoteIdentifier(column.name);
        selected += ", " + quoted;
        // Conditions are joined with OR, so a row is read when any checked column has an odd
        // length.
        conditions += std::string(conditions.empty() ? "" : " OR ") + "length(" + quoted + ") NOT IN (" + lengths + ")";
        present.push_back(&column);
    }
    std::vector<ShortClassification> found;
    // With no column to check no query runs; the WHERE clause would otherwise be empty and the SQL
    // invalid.
    if (present.empty()) return found;
    // Result columns 0 and 1 are rowid and Codigo; the checked columns follow from index 2 in the
    // order of present.
    Statement select = connection.Prepare("SELECT rowid, Codigo" + selected + " FROM records WHERE " + conditions);
    while (select.Step()) {
        for (size_t i = 0; i < present.size(); ++i) {
            // Every checked column of a selected row is examined, not only the one whose length
            // matched. A column that normalisation leaves unchanged adds nothing.
            const std::string stored = select.ColumnText(static_cast<int>(i) + 2);
            const std::string normalised = present[i]->mask.Structure().NormalisedValue(stored);
            if (normalised != stored)
                found.push_back({select.ColumnInt(0), select.ColumnInt(1), present[i]->name, stored, normalised});
        }
    }
    return found;
}

// Writes the short classifications in their normalised form, in one
// transaction, and logs each one (and an account whose classification is now
// also another's) in the upgrade log.
void CompleteShortClassifications(const std::string& path, const std::vector<ShortClassification>& changes) {
    const std::string displayName = FileNameOf(path);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // Appends to the log named for the current second. That is the upgrade log only when both fall
    // in the same second; otherwise it is a new file.
    std::ofstream log(LogFileName(folder), std::ios::out | std::ios::app);
    log << Format("Completando as classificações do arquivo \"%s\" com os zeros à esquerda do último nível", displayName)
        << "\n";
    // The progress maximum is the number of changes, with one step per UPDATE.
    ShowProgress(Format("Atualizando o conteúdo do arquivo \"%s\"", kChartTableName), static_cast<int>(changes.size()));
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, displayName);
    UseTableJournal(connection, "main", path);
    // IMMEDIATE takes the write lock at once, so a competing writer makes this statement fail
    // before any row changes.
    connection.Exec("BEGIN IMMEDIATE");
    try {
        for (const ShortClassification& change : changes) {
            // The column name cannot be a bound parameter, so it is spliced in quoted; the value
            // and the rowid are bound.
            Statement update = connection.Prepare("UPDATE records SET " + QuoteIdentifier(change.column) + "=? WHERE rowid=?");
            update.BindText(1, change.normalised).BindInt(2, change.rowid);
            update.Run();
            log << Format("Conta %d: %s %s passa a %s", change.codigo, change.column, change.stored, change.normalised) << "\n";
            StepProgress(1);
        }
        connection.Exec("COMMIT");
    } catch (...) {
        // The rollback's own result is ignored, so the exception rethrown is the original failure.
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Runs after the commit and changes nothing. For each new Classificacao, every other account
    // already holding it gets a warning line, so a pair both rewritten is reported once from each
    // side.
    for (const ShortClassification& change : changes) {
        if (change.column != "Classificacao") continue;
        Statement same = connection.Prepare("SELECT Codigo FROM records WHERE Classificacao=? AND rowid<>?");
        same.BindText(1, change.normalised).BindInt(2, change.rowid);
        while (same.Step())
            log << Format("Atenção: a classificação %s da conta %d é também a da conta %d", change.normalised, change.codigo,
                          same.ColumnInt(0))
                << "\n";
    }
}

}  // namespace

void UpgradeChartTable(Database& database, const std::string& companySettingsFile) {
    static const std::string kName = kChartTableName;
    const std::string contentText = Format("Atualizando o conteúdo do arquivo \"%s\"", kName);
    const std::string structureText = Format("Atualizando a estrutura do arquivo \"%s\"", kName);

    DataSet table;
    table.SetDatabase(&database);
    table.SetTableName(kName);
    table.SetExclusive(true);
    table.OnProgress = [](int percent) { SetProgressPosition(percent); };
    ProgressGuard hide;
    const std::string path = database.TablePath(kName);
    TableVersion version = table.UserVersion();
    if (!(version == kChartVersion42) && !IsStepVersion(version)) return;  // a version this program does not know
    // Leaves before taking the exclusive hold when the chart is at 4.2 with required columns
    // marked and no short classification. These checks read the table without the hold.
    if (version == kChartVersion42 && RequiredColumnsMarked(table.ReadDefinitions()) &&
        ShortClassifications(path, companySettingsFile).empty())
        return;
    // The steps start from the version read while the table is held: another
    // copy of the program may have done them meanwhile, and none can start
    // them between two of ours.
    auto hold = database.HoldExclusive(kName);
    version = table.UserVersion();

    // Re-reads the current definitions and appends the column when one is given and absent. It
    // then restructures to next and sets version, which selects the next if-block. Starting at
    // 3.0, one call runs 3.0→3.1, 3.1→4.0, 4.0→4.1, 4.1→4.2 and then the 4.2 checks.
    auto restructure = [&](const FieldDef* column, TableVersion next) {
        ShowProgress(structureText, 100);
        TableSchema schema = table.ReadDefinitions();
        if (column) AppendColumn(schema, *column);
        table.RestructureTable(schema, next, kLanguagePortugueseBrazil);
        version = next;
    };

    if (version == kChartVersion30) {
        // The company's own mask is loaded only after the upgrade; the levels
        // and parents are computed under the mask the next step installs.
        TLXAccountStructure mask(kDefaultEmptyMask);
        // The edit mask text and level count that ParentClassification and ClassificationLevel
        // compute with.
        const std::string editMask = mask.Structure().EditMaskText();
        const int maxLevel = mask.Structure().Count();
        table.Open();
        ShowProgress(contentText, table.RecordCount());
        Field* classificacao = table.FieldByName("Classificacao");
        Field* sintetica = table.FieldByName("Sintetica");
        Field* nivel = table.FieldByName("Nivel");
        Field* analitica = table.FieldByName("Analitica");
        for (table.First(); !table.Eof(); table.Next()) {
            const std::string digits = classificacao->AsString();
            bool fillSynthetic = sintetica->IsNull();
            bool fillLevel = nivel->IsNull();
            // Only null Sintetica or Nivel values are filled; a row with both set is not edited.
            // Sintetica gets the parent classification when Analitica is true, and the
            // classification itself otherwise.
            if (fillSynthetic || fillLevel) {
                table.Edit();
                if (fillSynthetic)
                    sintetica->SetAsString(analitica->AsBoolean() ? ParentClassification(editMask, maxLevel, digits) : digits);
                if (fillLevel) nivel->SetAsInteger(ClassificationLevel(editMask, maxLevel, digits));
                table.Post();
            }
            StepProgress(1);
        }
        table.Close();
        FieldDef tipo = TipoColumn();
        restructure(&tipo, kChartVersion31);
    }
    if (version == kChartVersion31) {
        FieldDef classAnterior = ClassAnteriorColumn();
        restructure(&classAnterior, kChartVersion40);
        // The default masks are written only on this step, so a chart first met at 4.0 or later
        // leaves the settings file as it is.
        WriteDefaultMasks(companySettingsFile);
    }
    if (version == kChartVersion40) {
        table.Open();
        ShowProgress(contentText, 1);
        // Only the record found by this key with exactly this classification is changed. Otherwise
        // the step goes straight on to adding Status.
        if (table.FindKey({Value{int64_t{721603}}}) && table.FieldByName("Classificacao")->AsString() == "71191900031") {
            table.Edit();
            table.FieldByName("Classificacao")->SetAsString("71191900032");
            table.Post();
            StepProgress(1);
        }
        table.Close();
        FieldDef status = StatusColumn();
        restructure(&status, kChartVersion41);
    }
    if (version == kChartVersion41) {
        // This step restructures first, since it adds no column, and then edits the 4.2 table.
        // Version is already 4.2, so the 4.2 block runs after it.
        restructure(nullptr, kChartVersion42);
        table.Open();
        ShowProgress(contentText, table.RecordCount());
        Field* tipo = table.FieldByName("Tipo");
        Field* classificacao = table.FieldByName("Classificacao");
        Field* nivel = table.FieldByName("Nivel");
        for (table.First(); !table.Eof(); table.Next()) {
            // Rows with Tipo 0 are left alone. Other rows get Tipo 5 when their first four
            // characters are one of the listed prefixes and the level is deep enough: prefix 4421
            // at level 10 becomes 5, at level 9 it keeps its Tipo.
            if (tipo->AsInteger() != 0) {
                const std::string prefix = classificacao->AsString().substr(0, 4);
                const int64_t level = nivel->AsInteger();
                bool suggested = (ContainsText("3331|4421", prefix) && level > 9) ||
                                 (ContainsText("7111|7119", prefix) && level > 6);
                if (suggested) {
                    table.Edit();
                    tipo->SetAsInteger(5);
                    table.Post();
                }
            }
            StepProgress(1);
        }
        table.Close();
    }
    if (version == kChartVersion42) {
        // The restructure keeps the same version and only sets the required flags.
        if (!RequiredColumnsMarked(table.ReadDefinitions())) {
            ShowProgress(structureText, 100);
            TableSchema schema = table.ReadDefinitions();
            for (const char* name : {"Classificacao", "Nome"})
                if (const int f = schema.FieldIndex(name); f >= 0) schema.fields[static_cast<size_t>(f)].required = true;
            table.RestructureTable(schema, version, kLanguagePortugueseBrazil);
        }
        // Re-read after any restructure and under the hold, so the rows rewritten are the ones
        // present now.
        const auto changes = ShortClassifications(path, companySettingsFile);
        if (!changes.empty()) CompleteShortClassifications(path, changes);
    }
}

}  // namespace orvel::store
