/*
 * Wraps SQLite connections and prepared statements in move-only owners and turns failed calls into
 * errors that name the table file. Connection opens a file with extended result codes and a busy
 * timeout, and hands out Statements that remember the connection and the file name. Statement
 * binds Values, steps through rows and reads columns back as Values. ThrowSqliteError maps a
 * result code to a message. The quoting helpers and ValueToText give SQL and text forms of names
 * and values.
 */
#include "store/sqlite.h"

#include <cmath>
#include <cstdio>

#include "util/errors.h"
#include "util/format.h"

namespace orvel::store {

void ThrowSqliteError(int rc, sqlite3* db, const std::string& file) {
    // The connection's message carries details, so it is preferred; without a connection only the
    // code's generic text is available.
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Masking keeps the primary code of an extended one, e.g. SQLITE_CONSTRAINT_UNIQUE masks to
    // SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
        case SQLITE_CONSTRAINT:
            // Only the full extended code tells a duplicate key from other constraint failures,
            // which is why Connection enables extended codes.
            if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
                throw Error(Format("Key violation in the table \"%s\"", file));
            throw Error(Format("Conteúdo não aceito pelo arquivo \"%s\": %s", file, detail));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw Error(Format("O arquivo \"%s\" está bloqueado por outro programa. Tente novamente mais tarde.", file));
        case SQLITE_FULL:
            throw Error(Format("Não há espaço em disco para gravar o arquivo \"%s\".", file));
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            throw Error(Format("O arquivo \"%s\" está danificado ou não é uma tabela do Orvel.", file));
        case SQLITE_READONLY:
        case SQLITE_PERM:
            throw Error(Format("O arquivo \"%s\" não pode ser alterado: não há permissão de gravação.", file));
        case SQLITE_CANTOPEN:
            throw Error(Format("Não foi possível abrir o arquivo \"%s\".", file));
        case SQLITE_IOERR:
            throw Error(Format("Erro de leitura ou gravação no arquivo \"%s\": %s", file, detail));
        default:
            throw Error(Format("Erro no arquivo \"%s\": %s", file, detail));
    }
}

Statement::Statement(sqlite3* db, const std::string& sql, std::string file) : db_(db), file_(std::move(file)) {
    // Passing the length spares SQLite a scan for the terminator; any text after the first
    // statement is ignored.
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) ThrowSqliteError(rc, db, file_);
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(other.stmt_), db_(other.db_), file_(std::move(other.file_)) {
    // The source's handle is cleared so only one destructor finalizes it.
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Assigning over a live statement finalizes the old handle first.
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        db_ = other.db_;
        file_ = std::move(other.file_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement& Statement::Bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (auto* i = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(stmt_, index, *i);
    } else if (auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt_, index, *d);
    } else if (auto* b = std::get_if<bool>(&value)) {
        // Booleans are stored as integers 0 and 1.
        rc = sqlite3_bind_int64(stmt_, index, *b ? 1 : 0);
    } else {
        const auto& s = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before the
        // statement runs.
        rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) ThrowSqliteError(rc, db_, file_);
    return *this;
}

Statement& Statement::BindText(int index, const std::string& text) { return Bind(index, Value{text}); }
Statement& Statement::BindInt(int index, int64_t value) { return Bind(index, Value{value}); }

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The extended code is read before the reset, which returns the statement to a reusable state
    // after the failure. A code of 0 falls back to the step's own result.
    int extended = sqlite3_extended_errcode(db_);
    sqlite3_reset(stmt_);
    ThrowSqliteError(extended ? extended : rc, db_, file_);
}

void Statement::Run() {
    // Rows are discarded. Bindings survive the reset, so the same values could run again.
    while (Step()) {
    }
    sqlite3_reset(stmt_);
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
    // Clearing bindings sets every parameter back to null, so a cached statement carries no values
    // into its next use.
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }
bool Statement::ColumnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
int64_t Statement::ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::ColumnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::ColumnText(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    // The byte count is read after the text pointer, as SQLite's text conversion requires. A NULL
    // column gives an empty string, the same as empty text; ColumnIsNull tells them apart.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

Value Statement::ColumnValue(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return Value{};
        case SQLITE_INTEGER:
            return Value{static_cast<int64_t>(sqlite3_column_int64(stmt_, column))};
        case SQLITE_FLOAT:
            return Value{sqlite3_column_double(stmt_, column)};
        default:
            // Text and blob columns both come back as strings.
            return Value{ColumnText(column)};
    }
}

Connection::Connection(const std::string& path, int flags, std::string fileForMessages)
    : file_(std::move(fileForMessages)) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    // SQLite may hand back a handle even when opening fails; its message is taken before it is
    // closed, and the error is rethrown.
    if (rc != SQLITE_OK) {
        sqlite3* failed = db_;
        db_ = nullptr;
        std::string file = file_;
        try {
            ThrowSqliteError(rc, failed, file);
        } catch (...) {
            sqlite3_close(failed);
            throw;
        }
    }
    // Extended codes let ThrowSqliteError recognise duplicate keys. The 2000 ms busy timeout
    // retries a locked file for up to two seconds before the locked-file message.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
}

Connection::~Connection() { Close(); }

Connection::Connection(Connection&& other) noexcept : db_(other.db_), file_(std::move(other.file_)) { other.db_ = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = other.db_;
        file_ = std::move(other.file_);
        other.db_ = nullptr;
    }
    return *this;
}

void Connection::Close() {
    if (db_) {
        // sqlite3_close_v2 defers the real close until outstanding statements are finalized, so
        // closing with statements still open does not fail.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Connection::Exec(const std::string& sql) {
    char* message = nullptr;
    // No callback is given, so result rows are ignored. The message buffer is freed, and the error
    // is rebuilt from the connection's extended code.
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (message) sqlite3_free(message);
    if (rc != SQLITE_OK) ThrowSqliteError(sqlite3_extended_errcode(db_), db_, file_);
}

Statement Connection::Prepare(const std::string& sql) const { return Statement(db_, sql, file_); }
Statement Connection::Prepare(const std::string& sql, const std::string& fileForMessages) const {
    return Statement(db_, sql, fileForMessages);
}

// Embedded double quotes are doubled: a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Embedded single quotes are doubled: it's becomes 'it''s'.
std::string QuoteLiteral(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string ValueToText(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) {
        char buffer[64];
        // %.15g keeps up to 15 significant digits without trailing zeros: 0.1 becomes "0.1" and
        // 1e20 becomes "1e+20".
        std::snprintf(buffer, sizeof buffer, "%.15g", *d);
        return buffer;
    }
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    // Null yields empty text.
    return {};
}

}  // namespace orvel::store
