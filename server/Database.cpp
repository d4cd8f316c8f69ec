// A SQLite connection and its prepared statements.
#include "server/Database.h"

namespace server {

namespace {

// Throws with SQLite's text for the latest error on the connection, so call it before any other
// call on that connection. [[noreturn]] lets step() end with it and return nothing.
[[noreturn]] void fail(sqlite3* db, const char* what)
{
    throw StorageError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

} // namespace

// The length is passed along because a string_view need not end in NUL. When this throws, the
// destructor does not run, but SQLite leaves no statement behind after a failed prepare.
Statement::Statement(sqlite3* db, std::string_view sql) : _db(db)
{
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_stmt, nullptr) != SQLITE_OK)
        fail(db, "prepare");
}

// Every Statement must be gone before its Database: sqlite3_close refuses to close a connection
// that still has statements.
Statement::~Statement() { sqlite3_finalize(_stmt); }

Statement& Statement::bind(int index, int64_t value)
{
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's string may end right after
// the call.
Statement& Statement::bind(int index, std::string_view value)
{
    if (sqlite3_bind_text(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

Statement& Statement::bindBlob(int index, std::string_view value)
{
    if (sqlite3_bind_blob(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (sqlite3_bind_null(_stmt, index) != SQLITE_OK)
        fail(_db, "bind");
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Anything but a row or the end throws, including a lock still held after the busy timeout.
    fail(_db, "step");
}

void Statement::reset()
{
    // The result is ignored because it only repeats an error of the last step, which step() has
    // already thrown.
    sqlite3_reset(_stmt);
    // sqlite3_reset keeps the old bindings; clearing them makes a parameter left unbound NULL
    // instead of the previous run's value.
    sqlite3_clear_bindings(_stmt);
}

void Statement::run()
{
    while (step()) {
    }
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(_stmt, column); }

std::string Statement::text(int column) const
{
    // Fetched as bytes with a length, so text and blobs both work and embedded NULs survive. The
    // pointer is asked for before the size, since fetching may convert the value. NULL gives an
    // empty string; isNull() tells the two apart.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(_stmt, column));
    const int size = sqlite3_column_bytes(_stmt, column);
    return data ? std::string(data, static_cast<size_t>(size)) : std::string();
}

bool Statement::isNull(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }

Database::Database(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // here, as the destructor does not run after a throwing constructor. The message is copied
        // before the close.
        std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw StorageError("open " + path + ": " + message);
    }
    // Waits up to 5000 milliseconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(_db, 5000);
}

Database::~Database() { sqlite3_close(_db); }

void Database::exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and freed before the throw.
        std::string text = message ? message : "unknown";
        sqlite3_free(message);
        throw StorageError(std::string("exec: ") + text);
    }
}

} // namespace server
