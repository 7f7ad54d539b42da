/*
 * Creates, reads, restructures, upgrades and copies the SQLite files that hold one table each. A
 * new file gets its application id, the three metadata tables and a "records" table built from the
 * schema through WriteTableDefinition; WriteMetadata then fills the metadata and creates one
 * SQLite index per table index. ReadTableInfo checks the application id before it reads the
 * metadata back, and RestructureTable merges a schema into what ReadTableInfo returns. For the
 * older layout, ReadFirstFormatHeader parses the "header" table, and UpgradeTableFile copies the
 * rows into a temporary file in the current layout, which then replaces the original.
 */
#include "store/table_file.h"

#include <strings.h>

#include <filesystem>
#include <sstream>

#include "store/file_system.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"

namespace fs = std::filesystem;

namespace orvel::store {

namespace {

constexpr char kUnitSeparator = '\x1F';
constexpr char kNullMark = '\x1E';

// Compares case-insensitively, so "clientes.dat" counts and gets no second extension.
bool EndsWithDat(const std::string& name) {
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".dat") == 0;
}

// An empty default gives no DEFAULT clause. Numeric, boolean and date types put the default text
// into the SQL as it stands, and every other type quotes it as a literal.
std::string SqlDefault(const FieldDef& field) {
    if (field.defaultValue.empty()) return {};
    switch (field.type) {
        case FieldType::Integer:
        case FieldType::Smallint:
        case FieldType::Boolean:
        case FieldType::Float:
        case FieldType::DateTime:
            return " DEFAULT " + field.defaultValue;
        default:
            return " DEFAULT " + QuoteLiteral(field.defaultValue);
    }
}

std::string ColumnDefinition(const FieldDef& field) {
    return QuoteIdentifier(field.name) + " " + SqlTypeOf(field.type) + SqlDefault(field);
}

// Index names come from the 1-based position, so the second index is lx_index_2, and IF NOT EXISTS
// leaves an index already at that position in place. NOCASE is added only to String fields; a name
// that matches no field gets no collation. For example, fields {Codigo, Nome} with a
// case-insensitive index and Nome a String give: "Codigo", "Nome" COLLATE NOCASE.
std::string IndexSql(const std::string& alias, int position, const IndexDef& index, const TableSchema& schema) {
    std::string columns;
    for (const auto& name : index.fields) {
        if (!columns.empty()) columns += ", ";
        columns += QuoteIdentifier(name);
        int f = schema.FieldIndex(name);
        if (index.caseInsensitive && f >= 0 && schema.fields[static_cast<size_t>(f)].type == FieldType::String)
            columns += " COLLATE NOCASE";
    }
    // An index for which IsPrimary holds is made UNIQUE even when its unique flag is off.
    bool unique = index.unique || index.IsPrimary();
    return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + QuoteIdentifier(alias) + "." +
           QuoteIdentifier("lx_index_" + std::to_string(position)) + " ON records (" + columns + ")";
}

// Index field lists are stored as one ';'-joined text, which Split(…, ';') turns back into a list
// when it is read.
std::string JoinFields(const std::vector<std::string>& fields) {
    std::string out;
    for (const auto& f : fields) {
        if (!out.empty()) out += ";";
        out += f;
    }
    return out;
}

// getline yields no piece after a trailing separator, so one empty piece is added to keep the
// count. "a;b;" gives "a", "b", "" and "a;;b" gives "a", "", "b", while an empty text gives no
// pieces at all.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) out.push_back(piece);
    if (!text.empty() && text.back() == separator) out.emplace_back();
    return out;
}

// Replaces all field and index metadata of the attached file with the given schema and stores the
// settings. It runs inside the caller's transaction, and CREATE INDEX is issued for every index,
// so indexes already present are kept.
void WriteMetadata(Connection& connection, const std::string& alias, const TableSchema& schema, TableVersion version,
                   int language) {
    const std::string a = QuoteIdentifier(alias) + ".";
    connection.Exec("DELETE FROM " + a + "lx_fields");
    Statement field = connection.Prepare("INSERT INTO " + a +
                                         "lx_fields (position, name, type, size, required, description, default_value) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        const FieldDef& f = schema.fields[i];
        // Positions are 1-based and follow schema order; ReadTableInfo orders by this column to
        // rebuild the field list.
        field.BindInt(1, static_cast<int64_t>(i + 1))
            .BindText(2, f.name)
            .BindText(3, FieldTypeName(f.type))
            .BindInt(4, f.size)
            .BindInt(5, f.required ? 1 : 0)
            .Bind(6, f.description.empty() ? Value{} : Value{f.description})
            .Bind(7, f.defaultValue.empty() ? Value{} : Value{f.defaultValue});
        field.Run();
        field.Reset();
    }
    connection.Exec("DELETE FROM " + a + "lx_indexes");
    Statement index = connection.Prepare("INSERT INTO " + a +
                                         "lx_indexes (position, name, fields, is_unique, case_insensitive) "
                                         "VALUES (?, ?, ?, ?, ?)");
    for (size_t i = 0; i < schema.indexes.size(); ++i) {
        const IndexDef& x = schema.indexes[i];
        index.BindInt(1, static_cast<int64_t>(i + 1))
            .BindText(2, x.name)
            .BindText(3, JoinFields(x.fields))
            .BindInt(4, x.unique ? 1 : 0)
            .BindInt(5, x.caseInsensitive ? 1 : 0);
        index.Run();
        index.Reset();
        connection.Exec(IndexSql(alias, static_cast<int>(i + 1), x, schema));
    }
    // key is the primary key of lx_table, so OR REPLACE overwrites earlier settings instead of
    // failing on a duplicate.
    Statement setting = connection.Prepare("INSERT OR REPLACE INTO " + a + "lx_table (key, value) VALUES (?, ?)");
    const std::pair<const char*, std::string> settings[] = {
        {"format", kFormatVersion},
        {"user_major", std::to_string(version.major)},
        {"user_minor", std::to_string(version.minor)},
        {"language", std::to_string(language)},
    };
    for (const auto& [key, value] : settings) {
        setting.BindText(1, key).BindText(2, value);
        setting.Run();
        setting.Reset();
    }
}

// A connection of its own on a table file, with the journal settings every
// table uses (UseTableJournal).
Connection OpenFile(const std::string& path, bool create) {
    // NOMUTEX means SQLite does not serialise calls on this connection, so it must not be used
    // from two threads at once.
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    Connection connection(path, flags, FileNameOf(path));
    UseTableJournal(connection, "main", path);
    return connection;
}

int ApplicationId(const Connection& connection, const std::string& alias, const std::string& displayName) {
    try {
        Statement id = connection.Prepare("PRAGMA " + QuoteIdentifier(alias) + ".application_id");
        return id.Step() ? static_cast<int>(id.ColumnInt(0)) : 0;
    } catch (const Error&) {
        throw Error(Format("O arquivo \"%s\" está danificado ou não é uma tabela do Orvel.", displayName));
    }
}

[[noreturn]] void ThrowForeign(const std::string& displayName) {
    throw Error(Format("O arquivo \"%s\" está danificado ou não é uma tabela do Orvel.", displayName));
}

// Everything ReadFirstFormatHeader takes from the older "header" table: the schema rebuilt from
// the tab-separated field and index lines, the user version, the language and the format text.
struct FirstFormatHeader {
    TableSchema schema;
    TableVersion version;
    int language = 0;
    std::string format;
};

// Names the header does not know are ignored. Any exception, including a missing header table or a
// std::stoi failure on a non-numeric size or version, is reported as a foreign file.
FirstFormatHeader ReadFirstFormatHeader(const Connection& connection, const std::string& displayName) {
    FirstFormatHeader header;
    try {
        Statement read = connection.Prepare("SELECT name, value FROM header");
        while (read.Step()) {
            std::string name = read.ColumnText(0), value = read.ColumnText(1);
            if (name == "format") {
                header.format = value;
            } else if (name == "version") {
                // "3.2" gives major 3, minor 2, and "3" with no dot gives minor 0.
                auto dot = value.find('.');
                header.version.major = std::stoi(value.substr(0, dot));
                header.version.minor = dot == std::string::npos ? 0 : std::stoi(value.substr(dot + 1));
            } else if (name == "language") {
                header.language = std::stoi(value);
            } else if (name == "fields") {
                // Each field line ends with '\n', so the last piece is empty; it splits into no
                // parts and is skipped. A line whose default is empty ends in a tab, and Split's
                // extra empty piece is what brings it to six parts.
                for (const auto& line : Split(value, '\n')) {
                    auto parts = Split(line, '\t');
                    if (parts.size() < 6) continue;
                    FieldDef f;
                    f.name = parts[0];
                    // An unknown type name falls back to String, so an unfamiliar type does not
                    // reject the file.
                    f.type = FieldTypeFromName(parts[1]).value_or(FieldType::String);
                    f.size = std::stoi(parts[2]);
                    f.required = parts[3] == "1";
                    f.description = parts[4];
                    f.defaultValue = parts[5];
                    header.schema.fields.push_back(f);
                }
            } else if (name == "indexes") {
                for (const auto& line : Split(value, '\n')) {
                    auto parts = Split(line, '\t');
                    if (parts.size() < 4) continue;
                    IndexDef x;
                    x.name = parts[0];
                    x.fields = Split(parts[1], ';');
                    x.unique = parts[2] == "1";
                    x.caseInsensitive = parts[3] == "1";
                    header.schema.indexes.push_back(x);
                }
            }
        }
    } catch (const std::exception&) {
        ThrowForeign(displayName);
    }
    // A header with no format or no fields is treated as foreign rather than as an empty table.
    if (header.format.empty() || header.schema.fields.empty()) ThrowForeign(displayName);
    return header;
}

}  // namespace

// Maps field types to SQLite column types; the upgrade compares against "TEXT" to pick the columns
// that need a cast.
std::string SqlTypeOf(FieldType type) {
    switch (type) {
        case FieldType::Integer:
        case FieldType::Smallint:
        case FieldType::Boolean:
            return "INTEGER";
        case FieldType::Float:
        case FieldType::DateTime:
            return "REAL";
        default:
            return "TEXT";
    }
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// A name with its own directory overrides folder: folder "/d" with "sub/Clientes" looks in "sub"
// for "Clientes.DAT". An existing file keeps its on-disk spelling, found by
// FindFileCaseInsensitive.
std::string ResolveTablePath(const std::string& folder, const std::string& name) {
    fs::path given(name);
    fs::path base = given.has_parent_path() ? given.parent_path() : fs::path(folder);
    std::string file = given.filename().string();
    if (!EndsWithDat(file)) file += ".DAT";
    std::string found = FindFileCaseInsensitive(base.string(), file);
    return found.empty() ? (base / file).string() : found;
}

bool TableFileExists(const std::string& folder, const std::string& name) {
    // The error_code overload does not throw: a path that cannot be checked counts as absent.
    std::error_code ec;
    return fs::is_regular_file(ResolveTablePath(folder, name), ec);
}

// Expects a file that has no tables yet, since the CREATE TABLE statements carry no IF NOT EXISTS.
// Columns follow the schema order, which the upgrade relies on for its INSERT.
void WriteTableDefinition(Connection& connection, const std::string& alias, const TableSchema& schema,
                          TableVersion version, int language) {
    const std::string a = QuoteIdentifier(alias) + ".";
    connection.Exec("PRAGMA " + QuoteIdentifier(alias) + ".application_id=" + std::to_string(kApplicationId));
    connection.Exec("CREATE TABLE " + a + "lx_table (key TEXT PRIMARY KEY, value TEXT)");
    connection.Exec("CREATE TABLE " + a +
                    "lx_fields (position INTEGER PRIMARY KEY, name TEXT, type TEXT, size INTEGER, required INTEGER, "
                    "description TEXT, default_value TEXT)");
    connection.Exec("CREATE TABLE " + a +
                    "lx_indexes (position INTEGER PRIMARY KEY, name TEXT, fields TEXT, is_unique INTEGER, "
                    "case_insensitive INTEGER)");
    std::string columns;
    for (const auto& field : schema.fields) {
        if (!columns.empty()) columns += ", ";
        columns += ColumnDefinition(field);
    }
    connection.Exec("CREATE TABLE " + a + "records (" + columns + ")");
    WriteMetadata(connection, alias, schema, version, language);
}

TableInfo ReadTableInfo(const Connection& connection, const std::string& alias, const std::string& displayName) {
    // The older-format id gets its own message saying the file needs upgrading, and any other id,
    // including 0 for a plain SQLite file, is foreign.
    int id = ApplicationId(connection, alias, displayName);
    if (id == kFirstFormatApplicationId)
        throw Error(Format("O arquivo \"%s\" está num formato antigo e precisa ser atualizado.", displayName));
    if (id != kApplicationId) ThrowForeign(displayName);
    TableInfo info;
    const std::string a = QuoteIdentifier(alias) + ".";
    try {
        Statement settings = connection.Prepare("SELECT key, value FROM " + a + "lx_table");
        while (settings.Step()) {
            std::string key = settings.ColumnText(0), value = settings.ColumnText(1);
            // Keys other than these four are ignored. A non-numeric value makes std::stoi throw,
            // which is caught below as a foreign file.
            if (key == "format") info.format = value;
            else if (key == "user_major") info.version.major = std::stoi(value);
            else if (key == "user_minor") info.version.minor = std::stoi(value);
            else if (key == "language") info.language = std::stoi(value);
        }
        Statement fields = connection.Prepare("SELECT name, type, size, required, description, default_value FROM " + a +
                                              "lx_fields ORDER BY position");
        while (fields.Step()) {
            FieldDef f;
            f.name = fields.ColumnText(0);
            f.type = FieldTypeFromName(fields.ColumnText(1)).value_or(FieldType::String);
            f.size = static_cast<int>(fields.ColumnInt(2));
            f.required = fields.ColumnInt(3) != 0;
            f.description = fields.ColumnText(4);
            f.defaultValue = fields.ColumnText(5);
            info.schema.fields.push_back(f);
        }
        Statement indexes = connection.Prepare("SELECT name, fields, is_unique, case_insensitive FROM " + a +
                                               "lx_indexes ORDER BY position");
        while (indexes.Step()) {
            IndexDef x;
            x.name = indexes.ColumnText(0);
            x.fields = Split(indexes.ColumnText(1), ';');
            x.unique = indexes.ColumnInt(2) != 0;
            x.caseInsensitive = indexes.ColumnInt(3) != 0;
            info.schema.indexes.push_back(x);
        }
    } catch (const std::exception&) {
        ThrowForeign(displayName);
    }
    // Same acceptance rule as the older header: a format text and at least one field are required.
    if (info.format.empty() || info.schema.fields.empty()) ThrowForeign(displayName);
    return info;
}

// Reads the current metadata before the transaction, so a foreign or older file raises before
// anything is locked.
void RestructureTable(Connection& connection, const std::string& alias, const std::string& displayName,
                      const TableSchema& schema, TableVersion version, int language, const ProgressFunction& progress) {
    if (progress) progress(0);
    TableInfo present = ReadTableInfo(connection, alias, displayName);
    // IMMEDIATE takes the write lock at the start, so no other writer can change the table between
    // the ALTERs and the metadata rewrite.
    connection.Exec("BEGIN IMMEDIATE");
    try {
        // Fields are never dropped, and an existing field keeps its type and size; only
        // description, default and required come from the new schema.
        TableSchema merged = present.schema;
        for (const auto& field : schema.fields) {
            int f = merged.FieldIndex(field.name);
            if (f < 0) {
                // ADD COLUMN carries the DEFAULT clause, so existing rows read the new field's
                // default.
                connection.Exec("ALTER TABLE " + QuoteIdentifier(alias) + ".records ADD COLUMN " + ColumnDefinition(field));
                merged.fields.push_back(field);
            } else {
                auto& kept = merged.fields[static_cast<size_t>(f)];
                kept.description = field.description;
                kept.defaultValue = field.defaultValue;
                kept.required = field.required;
            }
        }
        if (progress) progress(50);
        for (const auto& index : schema.indexes) {
            // Indexes are matched by name only; a new index is appended, and WriteMetadata creates
            // it at its new position.
            if (!merged.FindIndex(index.name)) merged.indexes.push_back(index);
        }
        WriteMetadata(connection, alias, merged, version, language);
        connection.Exec("COMMIT");
    } catch (...) {
        // The ROLLBACK result is ignored so that the original exception is the one rethrown.
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (progress) progress(100);
}

void RemoveTableCompanions(const std::string& path) {
    std::error_code ec;
    // Missing companions are not an error; the error_code is simply dropped.
    for (const char* suffix : kTableCompanionSuffixes) fs::remove(path + suffix, ec);
}

void CreateTableFile(const std::string& path, const TableSchema& schema, TableVersion version, int language) {
    std::error_code ec;
    // Refuses to overwrite, so an existing table's data cannot be replaced through this call.
    if (fs::exists(path, ec)) throw Error(Format("O arquivo \"%s\" já existe.", FileNameOf(path)));
    // Left behind by a table of this name that is gone.
    RemoveTableCompanions(path);
    Connection connection = OpenFile(path, true);
    // The whole definition is written in one transaction and is visible only after COMMIT.
    connection.Exec("BEGIN");
    WriteTableDefinition(connection, "main", schema, version, language);
    connection.Exec("COMMIT");
}

std::string ReadTableFormatVersion(const std::string& path) {
    const std::string displayName = FileNameOf(path);
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, displayName);
    int id = ApplicationId(connection, "main", displayName);
    // The older layout is answered from its header; for the current layout the format comes from
    // lx_table, and a missing row or any error is reported as foreign.
    if (id == kFirstFormatApplicationId) return ReadFirstFormatHeader(connection, displayName).format;
    if (id != kApplicationId) ThrowForeign(displayName);
    try {
        Statement format = connection.Prepare("SELECT value FROM lx_table WHERE key='format'");
        if (format.Step()) return format.ColumnText(0);
    } catch (const std::exception&) {
    }
    ThrowForeign(displayName);
}

void UpgradeTableFile(const std::string& path, const ProgressFunction& progress, const LogFunction& log) {
    const std::string displayName = FileNameOf(path);
    // The new layout is built beside the original and replaces it only at the end, so a failure
    // before the rename leaves the original untouched. Any temporary left by an earlier attempt is
    // removed first.
    const std::string temporary = path + ".upgrade";
    std::error_code ec;
    fs::remove(temporary, ec);
    {
        // This block closes both connections before the rename and the companion removal below.
        Connection source(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, displayName);
        if (ApplicationId(source, "main", displayName) != kFirstFormatApplicationId) ThrowForeign(displayName);
        FirstFormatHeader header = ReadFirstFormatHeader(source, displayName);
        if (log) log(Format("Convertendo \"%s\" do formato %s para o formato %s", displayName, header.format, kFormatVersion));
        if (progress) progress(0);

        Statement count = source.Prepare("SELECT count(*) FROM rows");
        count.Step();
        const int64_t total = count.ColumnInt(0);

        Connection target = OpenFile(temporary, true);
        target.Exec("BEGIN");
        // The schema is passed without indexes, so no index exists while the rows go in. The final
        // WriteMetadata records and creates the indexes once the data and the casts are in place.
        WriteTableDefinition(target, "main", TableSchema{header.schema.fields, {}}, header.version, header.language);
        std::string columns, marks;
        for (const auto& field : header.schema.fields) {
            if (!columns.empty()) {
                columns += ", ";
                marks += ", ";
            }
            columns += QuoteIdentifier(field.name);
            marks += "?";
        }
        Statement insert = target.Prepare("INSERT INTO records (" + columns + ") VALUES (" + marks + ")");
        Statement rows = source.Prepare("SELECT data FROM rows ORDER BY id");
        int64_t done = 0;
        int lastPercent = 0;
        while (rows.Step()) {
            // Short rows are padded to the field count with empty texts, and extra values are cut.
            // Empty values and the null mark both become null, which matches the rule that empty
            // texts are stored as null.
            auto values = Split(rows.ColumnText(0), kUnitSeparator);
            values.resize(header.schema.fields.size());
            for (size_t f = 0; f < header.schema.fields.size(); ++f) {
                const std::string& v = values[f];
                insert.Bind(static_cast<int>(f) + 1, (v.empty() || v == std::string(1, kNullMark)) ? Value{} : Value{v});
            }
            insert.Run();
            insert.Reset();
            ++done;
            // The copy takes 0 to 90 percent and the rename reaches 100. For example, with total
            // 200 and done 3 this gives 1, and progress is reported only when the value changes.
            int percent = total ? static_cast<int>(done * 90 / total) : 90;
            if (progress && percent != lastPercent) progress(lastPercent = percent);
        }
        if (log) log(Format("%d registros convertidos", done));
        // Text columns hold numbers as text in the old layout: give them
        // their types back.
        for (const auto& field : header.schema.fields) {
            if (SqlTypeOf(field.type) != "TEXT") {
                std::string c = QuoteIdentifier(field.name);
                // Null cells are left alone; only stored values are rewritten with their column's
                // type.
                target.Exec("UPDATE records SET " + c + "=CAST(" + c + " AS " + SqlTypeOf(field.type) + ") WHERE " + c +
                            " IS NOT NULL");
            }
        }
        WriteMetadata(target, "main", header.schema, header.version, header.language);
        for (const auto& index : header.schema.indexes)
            if (log) log(Format("Índice \"%s\" reconstruído", index.name.empty() ? "primário" : index.name));
        target.Exec("COMMIT");
    }
    // The old file's companions must not meet the new file.
    RemoveTableCompanions(path);
    // Renamed with an error_code so that a failure is raised with the file's display name and the
    // system message.
    fs::rename(temporary, path, ec);
    if (ec) throw Error(Format("Não foi possível substituir o arquivo \"%s\": %s", displayName, ec.message()));
    if (progress) progress(100);
    if (log) log("Conversão concluída");
}

void CopyTableFile(const std::string& source, const std::string& destination) {
    // Only read: the source may be a model in a folder nobody writes to.
    Connection connection(source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, FileNameOf(source));
    std::error_code ec;
    // VACUUM INTO needs a target that does not yet exist, and this check gives the user a readable
    // message first.
    if (fs::exists(destination, ec)) throw Error(Format("O arquivo \"%s\" já existe.", FileNameOf(destination)));
    RemoveTableCompanions(destination);
    // VACUUM INTO writes a fresh copy of the whole database, so the copy carries the source's
    // application id and metadata.
    Statement copy = connection.Prepare("VACUUM INTO ?");
    copy.BindText(1, destination);
    copy.Run();
}

// Writes a file in the older layout that ReadFirstFormatHeader and UpgradeTableFile can read. The
// language stored is always kLanguagePortugueseBrazil.
void WriteFirstFormatTableFile(const std::string& path, const TableSchema& schema, TableVersion version,
                               const std::vector<std::vector<Value>>& rows) {
    Connection connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, FileNameOf(path));
    connection.Exec("PRAGMA application_id=" + std::to_string(kFirstFormatApplicationId));
    connection.Exec("BEGIN");
    connection.Exec("CREATE TABLE header (name TEXT PRIMARY KEY, value TEXT)");
    connection.Exec("CREATE TABLE rows (id INTEGER PRIMARY KEY, data TEXT)");
    std::string fields, indexes;
    for (const auto& f : schema.fields) {
        // Each field becomes one tab-separated line of six values, in the order
        // ReadFirstFormatHeader expects, and every line ends with '\n'.
        fields += f.name + "\t" + FieldTypeName(f.type) + "\t" + std::to_string(f.size) + "\t" + (f.required ? "1" : "0") +
                  "\t" + f.description + "\t" + f.defaultValue + "\n";
    }
    for (const auto& x : schema.indexes) {
        indexes += x.name + "\t" + JoinFields(x.fields) + "\t" + (x.unique ? "1" : "0") + "\t" +
                   (x.caseInsensitive ? "1" : "0") + "\n";
    }
    Statement header = connection.Prepare("INSERT INTO header (name, value) VALUES (?, ?)");
    const std::pair<const char*, std::string> entries[] = {
        {"format", kFirstFormatVersion},
        {"version", std::to_string(version.major) + "." + std::to_string(version.minor)},
        {"language", std::to_string(kLanguagePortugueseBrazil)},
        {"fields", fields},
        {"indexes", indexes},
    };
    for (const auto& [name, value] : entries) {
        header.BindText(1, name).BindText(2, value);
        header.Run();
        header.Reset();
    }
    Statement insert = connection.Prepare("INSERT INTO rows (data) VALUES (?)");
    for (const auto& row : rows) {
        std::string data;
        for (size_t f = 0; f < schema.fields.size(); ++f) {
            if (f) data += kUnitSeparator;
            // A row shorter than the schema is padded with null, and values beyond the field count
            // are not written.
            const Value v = f < row.size() ? row[f] : Value{};
            if (IsNull(v)) data += kNullMark;
            else if (auto* b = std::get_if<bool>(&v)) data += *b ? "1" : "0";
            else data += ValueToText(v);
        }
        insert.BindText(1, data);
        insert.Run();
        insert.Reset();
    }
    connection.Exec("COMMIT");
}

}  // namespace orvel::store
