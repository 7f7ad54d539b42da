/*
 * Turns a company definition into a company folder for the demo tools. Semicolon-separated account
 * lists and detail files are read into ListedAccount and AccountDetail values; BuildChart sorts
 * the accounts by classification, adds every missing parent, assigns codes, levels, natures and
 * analytic flags, then applies each detail. CreateCompany writes the chart through
 * WriteChartTable, an Auxiliar table when needed, the company identity and the masks, and removes
 * the folder if any of those steps throws.
 */
#include "company_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "accounts/account_structure.h"
#include "store/company_settings.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/inifile.h"
#include "util/text.h"

namespace orvel::demo {

using namespace store;

namespace {

// The nine memo columns a detail may set; ApplyDetail stores their text as given, with no check.
const char* const kMemoColumns[] = {"Funcao",  "Funcionamento",  "Observacao",  "Funcao2", "Funcionamento2",
                                    "Observacao2", "Funcao3", "Funcionamento3", "Observacao3"};

bool IsMemoColumn(const std::string& column) {
    return std::find(std::begin(kMemoColumns), std::end(kMemoColumns), column) != std::end(kMemoColumns);
}

// The lines of a text file, without their line ends; the text as UTF-8.
std::vector<std::string> ReadLines(const std::string& path) {
    // Opened in binary so the bytes reach the UTF-8 check unaltered.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // Text that is not valid UTF-8 is taken as Windows-1252 and converted, so a source file in
    // either encoding reads the same.
    if (!IsValidUtf8(text)) text = Win1252ToUtf8(text);
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // getline splits on the line feed only; the carriage return left by CRLF files is dropped
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits on ';' into at most maxFields fields, the last keeping any further semicolons:
// 111;Nome;a;b with maxFields 3 gives 111, Nome and a;b. A line with no ';' gives one field.
std::vector<std::string> SplitFields(const std::string& line, size_t maxFields = std::string::npos) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() + 1 < maxFields) {
        size_t end = line.find(';', start);
        if (end == std::string::npos) break;
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// A column the header lacks (-1) or the row does not reach reads as empty; the value is trimmed
// and loses one trailing '*', so 1.1* gives 1.1.
std::string SourceValue(const std::vector<std::string>& fields, int column) {
    if (column < 0 || static_cast<size_t>(column) >= fields.size()) return "";
    std::string value(Trim(fields[static_cast<size_t>(column)]));
    if (!value.empty() && value.back() == '*') value.pop_back();
    return value;
}

// Line numbers are 1-based: callers pass the vector index plus one.
Error SourceError(const std::string& path, size_t line, const std::string& text) {
    return Error(path + ":" + std::to_string(line) + ": " + text);
}

// Passing -1 as the default makes a default result fail the same range check as a negative number.
int IntegerDetail(const AccountDetail& detail, int maximum) {
    const int value = StrToIntDef(detail.value, -1);
    if (value < 0 || value > maximum) {
        throw Error(detail.column + " of " + detail.classification + " must be 0 to " + std::to_string(maximum));
    }
    return value;
}

// Plain digits that the default mask keeps as they are.
bool IsClassification(const std::string& digits) {
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    TLXAccountStructure structure(kDefaultEmptyMask);
    structure.SetValue(digits);
    return structure.Value() == digits;
}

Error NotAClassification(const std::string& text) {
    return Error("'" + text + "' is not a classification of the mask " + kDefaultEmptyMask);
}

// Checks the value by column before storing it: Tipo 0 to 5, Status 0 or 1, ClassAnterior a
// classification, Nome non-empty, Natureza D or C, Analitica S or N; any column outside these and
// the memo list throws. Details run after the analytic flags are inferred, so an Analitica detail
// has the last word.
void ApplyDetail(ChartAccount& account, const AccountDetail& detail) {
    if (detail.column == "Tipo") {
        account.tipo = IntegerDetail(detail, 5);
    } else if (detail.column == "Status") {
        account.status = IntegerDetail(detail, 1);
    } else if (detail.column == "ClassAnterior") {
        if (!IsClassification(detail.value)) throw NotAClassification(detail.value);
        account.classAnterior = detail.value;
    } else if (detail.column == "Anotacao") {
        account.anotacao = detail.value;
    } else if (detail.column == "Nome") {
        if (detail.value.empty()) throw Error("Nome of " + detail.classification + " is empty");
        account.nome = detail.value;
    } else if (detail.column == "Natureza") {
        if (detail.value != "D" && detail.value != "C")
            throw Error("Natureza of " + detail.classification + " must be D or C");
        account.natureza = detail.value;
    } else if (detail.column == "Analitica") {
        if (detail.value != "S" && detail.value != "N")
            throw Error("Analitica of " + detail.classification + " must be S or N");
        account.analitica = detail.value == "S";
    } else if (IsMemoColumn(detail.column)) {
        account.memos[detail.column] = detail.value;
    } else {
        throw Error("unknown column '" + detail.column + "' for " + detail.classification);
    }
}

// Empty text is stored as a null Value rather than an empty string.
Value TextValue(const std::string& text) { return text.empty() ? Value{} : Value{text}; }

// Builds one row in schema order; a column the schema lacks is skipped, so older chart versions
// drop the fields they do not have. Nivel 0 is written as null.
std::vector<Value> ChartRow(const TableSchema& schema, const ChartAccount& account) {
    std::vector<Value> row(schema.fields.size());
    auto set = [&](const std::string& column, Value value) {
        const int index = schema.FieldIndex(column);
        if (index >= 0) row[static_cast<size_t>(index)] = std::move(value);
    };
    set("Codigo", int64_t{account.codigo});
    set("Classificacao", account.classificacao);
    set("Nome", account.nome);
    set("Analitica", account.analitica);
    set("Natureza", account.natureza);
    set("Sintetica", TextValue(account.sintetica));
    set("Nivel", account.nivel > 0 ? Value{int64_t{account.nivel}} : Value{});
    for (const auto& [column, text] : account.memos) set(column, TextValue(text));
    set("Tipo", int64_t{account.tipo});
    set("ClassAnterior", TextValue(account.classAnterior));
    set("Status", int64_t{account.status});
    return row;
}

// Writes a table in the current format through the engine, in one
// transaction, or in the first format.
void WriteTable(const std::string& folder, const std::string& name, const TableSchema& schema, TableVersion version,
                const std::vector<std::vector<Value>>& rows, bool firstFormat) {
    const std::string path = ResolveTablePath(folder, name);
    // The first format is written straight to the file, without the engine.
    if (firstFormat) {
        WriteFirstFormatTableFile(path, schema, version, rows);
        return;
    }
    // Otherwise an empty table file is created, then filled through a DataSet opened exclusively,
    // all rows appended in one transaction committed before closing.
    CreateTableFile(path, schema, version, kLanguagePortugueseBrazil);
    Database database("Demo");
    database.SetFolder(folder);
    DataSet table;
    table.SetDatabase(&database);
    table.SetTableName(name);
    table.SetExclusive(true);
    table.Open();
    database.StartTransaction();
    for (const auto& row : rows) table.AppendRecord(row);
    database.Commit();
    table.Close();
    database.Disconnect();
}

}  // namespace

void WriteChartTable(const std::string& folder, const std::vector<ChartAccount>& accounts, TableVersion version,
                     bool firstFormat) {
    const TableSchema schema = PlanoContasSchema(version);
    std::vector<std::vector<Value>> rows;
    rows.reserve(accounts.size());
    // Rows keep the order in which the accounts are given.
    for (const ChartAccount& account : accounts) rows.push_back(ChartRow(schema, account));
    WriteTable(folder, "PlanoContas", schema, version, rows, firstFormat);
}

TableVersion ParseChartVersion(const std::string& text) {
    // The text must be major.minor exactly as one of the five known chart versions prints, e.g.
    // 4.2; anything else throws.
    for (TableVersion version : {kChartVersion30, kChartVersion31, kChartVersion40, kChartVersion41, kChartVersion42}) {
        if (text == std::to_string(version.major) + "." + std::to_string(version.minor)) return version;
    }
    throw Error("unknown chart version '" + text + "' (3.0, 3.1, 4.0, 4.1 or 4.2)");
}

std::vector<ListedAccount> ReadAccountList(const std::string& path) {
    const std::vector<std::string> lines = ReadLines(path);
    if (lines.empty()) throw SourceError(path, 1, "no header line");
    const std::vector<std::string> header = SplitFields(lines[0]);
    auto column = [&](const std::string& name) {
        for (size_t i = 0; i < header.size(); ++i) {
            // Header names are trimmed and compared through SameText; the first match wins.
            if (SameText(std::string(Trim(header[i])), name)) return static_cast<int>(i);
        }
        return -1;
    };
    const int code = column("code"), name = column("name");
    const int kind = column("synthetic_or_analytic"), nature = column("nature");
    // code and name are required; synthetic_or_analytic and nature may be absent and then read as
    // empty.
    if (code < 0 || name < 0) throw SourceError(path, 1, "the header needs the columns code and name");

    std::vector<ListedAccount> accounts;
    for (size_t i = 1; i < lines.size(); ++i) {
        // Blank lines are skipped but still counted, so error line numbers match the file.
        if (Trim(lines[i]).empty()) continue;
        const std::vector<std::string> fields = SplitFields(lines[i]);
        ListedAccount account;
        account.classification = SourceValue(fields, code);
        account.name = SourceValue(fields, name);
        if (account.classification.empty() || account.name.empty()) throw SourceError(path, i + 1, "code and name are required");
        const std::string kindText = SourceValue(fields, kind);
        // Only A or S set the analytic flag; any other text leaves it unset for BuildChart to
        // infer.
        if (SameText(kindText, "A")) account.analytic = true;
        if (SameText(kindText, "S")) account.analytic = false;
        const std::string natureText = SourceValue(fields, nature);
        // A nature other than D or C leaves the field as ListedAccount starts it.
        if (SameText(natureText, "D")) account.nature = "D";
        if (SameText(natureText, "C")) account.nature = "C";
        accounts.push_back(std::move(account));
    }
    return accounts;
}

std::vector<AccountDetail> ReadAccountDetails(const std::string& path) {
    const std::vector<std::string> lines = ReadLines(path);
    std::vector<AccountDetail> details;
    // The first line is skipped as a header without being checked.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (Trim(lines[i]).empty()) continue;
        // At most three fields, so a value may itself contain ';'.
        const std::vector<std::string> fields = SplitFields(lines[i], 3);
        if (fields.size() < 3) throw SourceError(path, i + 1, "expected code;column;value");
        AccountDetail detail{std::string(Trim(fields[0])), std::string(Trim(fields[1])), ""};
        // The two characters backslash and n in a value become a CR LF line end; ++p then skips
        // the n.
        for (size_t p = 0; p < fields[2].size(); ++p) {
            if (fields[2].compare(p, 2, "\\n") == 0) {
                detail.value += "\r\n";
                ++p;
            } else {
                detail.value += fields[2][p];
            }
        }
        details.push_back(std::move(detail));
    }
    return details;
}

std::vector<ChartAccount> BuildChart(const CompanyDefinition& definition) {
    TLXAccountStructure structure(kDefaultEmptyMask);
    // The map keeps accounts sorted by classification text, which puts each parent before its
    // descendants, since a prefix sorts first.
    std::map<std::string, ChartAccount> chart;  // by classification: the chart's order
    for (const ListedAccount& listed : definition.accounts) {
        if (!IsClassification(listed.classification)) throw NotAClassification(listed.classification);
        ChartAccount account;
        account.classificacao = listed.classification;
        account.nome = listed.name;
        account.analitica = listed.analytic.value_or(false);
        account.natureza = listed.nature;
        // A classification listed twice throws rather than overwriting the first.
        if (!chart.emplace(listed.classification, std::move(account)).second) {
            throw Error("classification " + listed.classification + " is listed twice");
        }
    }
    // Explicit analytic flags, for the accounts whose list leaves it open.
    std::set<std::string> flagged;
    // Only accounts whose list gave A or S keep that flag; the rest are decided after the parents
    // are added.
    for (const ListedAccount& listed : definition.accounts) {
        if (listed.analytic) flagged.insert(listed.classification);
    }

    // Missing parents, each level down to the listed account.
    std::vector<std::string> listedClassifications;
    // The keys are copied because the loop below inserts parents into chart while walking them.
    for (const auto& [classification, account] : chart) listedClassifications.push_back(classification);
    for (const std::string& classification : listedClassifications) {
        structure.SetValue(classification);
        // Each level above the account's own yields an ancestor through ValueUpToLevel; ancestors
        // not yet in the chart are added as unlisted placeholders with empty name and nature.
        for (int level = 1; level < structure.LevelCount(); ++level) {
            const std::string parent = structure.ValueUpToLevel(level);
            if (chart.count(parent)) continue;
            ChartAccount added;
            added.classificacao = parent;
            added.listed = false;
            chart.emplace(parent, std::move(added));
        }
    }

    std::vector<ChartAccount> accounts;
    accounts.reserve(chart.size());
    std::map<std::string, size_t> indexOf;
    // In classification order every parent is placed before its children, so indexOf.at finds it
    // already there; codes run 1, 2, 3 in that order.
    for (auto& [classification, account] : chart) {
        structure.SetValue(classification);
        account.codigo = static_cast<int>(accounts.size()) + 1;
        account.nivel = structure.LevelCount();
        account.sintetica = account.nivel > 1 ? structure.ValueUpToLevel(account.nivel - 1) : "";
        account.tipo = definition.tipo;
        const ChartAccount* parent = account.sintetica.empty() ? nullptr : &accounts[indexOf.at(account.sintetica)];
        // An account with no nature takes its parent's; a first-level one takes C for classes 2
        // and 3 and D otherwise.
        if (account.natureza.empty()) {
            const char group = classification[0];
            account.natureza = parent ? parent->natureza : (group == '2' || group == '3' ? "C" : "D");
        }
        // Unlisted parents are named after the account of their first digit plus - Grupo and the
        // masked classification; an unlisted first-level one is named Classe and its digit.
        if (!account.listed) {
            const std::string className = classification.size() > 1 ? accounts[indexOf.at(classification.substr(0, 1))].nome
                                                                     : "Classe " + classification;
            account.nome = className + " - Grupo " + structure.MaskedValue();
        }
        indexOf[classification] = accounts.size();
        accounts.push_back(std::move(account));
    }
    // An account whose list gives no flag is analytic when nothing hangs under it.
    for (size_t i = 0; i < accounts.size(); ++i) {
        ChartAccount& account = accounts[i];
        if (!account.listed || flagged.count(account.classificacao)) continue;
        // In sorted order an account's children follow it directly, so it is analytic exactly when
        // the next account is not its child; the last account is analytic.
        account.analitica = i + 1 == accounts.size() || accounts[i + 1].sintetica != account.classificacao;
    }

    // Each classification and column pair may appear once; details may also target added parents,
    // since indexOf holds them.
    std::set<std::pair<std::string, std::string>> seen;
    for (const AccountDetail& detail : definition.details) {
        auto found = indexOf.find(detail.classification);
        if (found == indexOf.end()) throw Error("no account " + detail.classification + " for its " + detail.column);
        if (!seen.emplace(detail.classification, detail.column).second) {
            throw Error(detail.column + " of " + detail.classification + " is given twice");
        }
        ApplyDetail(accounts[found->second], detail);
    }
    return accounts;
}

void CreateCompanyFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    // An existing file, or a folder with anything in it, is refused; an empty folder is reused.
    if (fs::exists(folder) && !(fs::is_directory(folder) && fs::is_empty(folder))) {
        throw Error("The folder " + folder + " already exists and is not empty");
    }
    fs::create_directories(folder);
}

void WriteCompanyIdentity(const std::string& folder, const CompanyDefinition& definition) {
    IniFile settings(CompanySettingsFile(folder));
    const std::pair<const char*, const std::string*> keys[] = {
        {"Razao", &definition.razao},
        {"Fantasia", &definition.fantasia},
        {"Email", &definition.email},
        {"Descricao", &definition.descricao},
        {"CNPJ", &definition.cnpj},
    };
    // Only non-empty identity fields are written, under the Empresa section of the company's
    // settings file.
    for (const auto& [key, value] : keys) {
        if (!value->empty()) settings.WriteString("Empresa", key, *value);
    }
}

CreatedCompany CreateCompany(const std::string& folder, const CompanyDefinition& definition) {
    const std::vector<ChartAccount> accounts = BuildChart(definition);
    // The annotation rows always begin with a row for code 0 with a null text; more rows come only
    // from accounts with an annotation.
    std::vector<std::vector<Value>> annotationRows{{int64_t{0}, Value{}}};
    CreatedCompany created;
    for (const ChartAccount& account : accounts) {
        if (!account.anotacao.empty()) annotationRows.push_back({int64_t{account.codigo}, account.anotacao});
        if (!account.listed) ++created.addedParents;
    }
    created.accounts = static_cast<int>(accounts.size());

    // The folder is made before the try, so a refused non-empty folder is never removed by the
    // cleanup below.
    CreateCompanyFolder(folder);
    // Half a company is worse than none: a failure takes the folder away.
    try {
        WriteChartTable(folder, accounts, definition.version, definition.firstFormat);
        // The current program makes the annotations table on opening a company,
        // so a chart at the current version comes with one.
        if (annotationRows.size() > 1 || definition.version == kChartVersion42) {
            WriteTable(folder, "Auxiliar", AuxiliarSchema(), kAuxiliarVersion, annotationRows, definition.firstFormat);
        }
        WriteCompanyIdentity(folder, definition);
        // A chart from 4.0 on has been through the step that installs the masks.
        if (definition.version.major >= 4) {
            WriteDefaultMasks(CompanySettingsFile(folder));
        }
    } catch (...) {
        // Errors from the removal itself are ignored, and the original exception is rethrown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        throw;
    }
    // addedParents counts the unlisted parents BuildChart created.
    return created;
}

}  // namespace orvel::demo
