#pragma once
#include <sqlite3.h>

#include <memory>
#include <string>

#include "store/value.h"

namespace orvel::store {

// Raises the engine error for a failed SQLite call on a table file: a
// message that names the file and says what went wrong ("Key violation ..."
// for a duplicate key, which the application handler translates).
[[noreturn]] void ThrowSqliteError(int rc, sqlite3* db, const std::string& file);

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql, std::string file);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const Value& value);  // 1-based
    Statement& BindText(int index, const std::string& text);
    Statement& BindInt(int index, int64_t value);
    // Steps once: true when a row is available.
    bool Step();
    // Steps to completion (for statements that return no rows).
    void Run();
    void Reset();

    int ColumnCount() const;
    bool ColumnIsNull(int column) const;
    int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;
    Value ColumnValue(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    std::string file_;
};

// One SQLite connection, closed with the object.
class Connection {
public:
    Connection() = default;
    Connection(const std::string& path, int flags, std::string fileForMessages);
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const std::string& sql);
    Statement Prepare(const std::string& sql) const;
    // The same, naming another file in the messages of its errors.
    Statement Prepare(const std::string& sql, const std::string& fileForMessages) const;
    sqlite3* handle() const { return db_; }
    explicit operator bool() const { return db_ != nullptr; }
    void Close();

private:
    sqlite3* db_ = nullptr;
    std::string file_;
};

// SQL identifier and literal quoting.
std::string QuoteIdentifier(const std::string& name);
std::string QuoteLiteral(const std::string& text);

}  // namespace orvel::store
