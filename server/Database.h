// A SQLite connection and its prepared statements; every value reaches SQL through a binding.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as SQLite numbers them.
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, std::string_view value);
    Statement& bindBlob(int index, std::string_view value);
    Statement& bindNull(int index);

    // True while a row is available.
    bool step();
    // Makes the statement ready to run again with new bindings.
    void reset();
    // Runs a statement that returns no rows.
    void run();

    int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

class Database {
public:
    // Opens or creates the file; ":memory:" gives a private database for tests.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // For fixed statements without parameters only (schema, pragmas, transactions).
    void exec(const char* sql);
    Statement prepare(std::string_view sql) { return Statement(_db, sql); }
    int64_t lastInsertId() const { return sqlite3_last_insert_rowid(_db); }
    int changes() const { return sqlite3_changes(_db); }

private:
    sqlite3* _db = nullptr;
};

} // namespace server
