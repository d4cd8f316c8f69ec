// The storage in one SQLite file.
#include "server/SqliteStorage.h"

#include "game/protocol/messages/KessaHousePack.h"
#include "server/PictureAddress.h"

namespace server {

namespace {

// Keeps all server data in one SQLite database, which the constructor opens, configures and brings
// to the current schema. Methods lock _mutex, prepare a statement, bind its values and copy the
// rows into plain structs. Picture addresses pass through storedAddress on the way in and
// answeredAddress on the way out, so _base has to be set before addresses are exchanged. Writes of
// several statements run inside a Scope, and _depth lets such a method also work within
// transaction(). That nesting needs a mutex which the thread holding it can lock again.
std::string packRole(const KessaHouse::Protocol_RoleInfo& role)
{
    std::string blob(8192, '\0');
    // Goes in as the room in the buffer and comes back as the bytes used, to which the blob is
    // then cut.
    uint32_t len = static_cast<uint32_t>(blob.size());
    if (KessaHouse::pack(role, blob.data(), len) != 0)
        throw StorageError("role too large to store");
    blob.resize(len);
    return blob;
}

// Rewrites one text column of every row through change.
void rewriteColumn(Database& db, const char* table, const char* key, const char* column,
                   std::string (*change)(const std::string&))
{
    // Table and column names cannot be bound as parameters, so they are joined into the text;
    // callers must pass fixed names, not input.
    auto select = db.prepare(std::string("SELECT ") + key + ", " + column + " FROM " + table);
    // All rows are read before the first update, so the scan does not run over a table that is
    // being changed.
    std::vector<std::pair<int64_t, std::string>> rows;
    while (select.step())
        rows.emplace_back(select.integer(0), select.text(1));
    auto update = db.prepare(std::string("UPDATE ") + table + " SET " + column + " = ?2 WHERE " + key + " = ?1");
    for (const auto& [id, value] : rows) {
        const std::string changed = change(value);
        if (changed == value)
            continue;
        // SQLite accepts new bindings only on a statement that has been reset.
        update.reset();
        update.bind(1, id).bind(2, changed).run();
    }
}

// 2: picture addresses lose the base address they were stored with; a note's mark carries
// its writer's gender.
void relativeAddresses(Database& db)
{
    auto select = db.prepare("SELECT uid, record FROM roles");
    std::vector<KessaHouse::Protocol_RoleInfo> roles;
    while (select.step()) {
        const std::string blob = select.text(1);
        KessaHouse::Protocol_RoleInfo role;
        uint32_t len = static_cast<uint32_t>(blob.size());
        if (KessaHouse::unpack(blob.data(), len, role) != 0)
            continue; // left as it is: reading it reports the fault
        roles.push_back(std::move(role));
    }
    for (auto& role : roles) {
        // Uses the variant that takes no base: migration runs in the constructor, before an
        // address base can have been set.
        role.extra = storedFromAnyBase(role.extra);
        db.prepare("UPDATE roles SET record = ?2 WHERE uid = ?1").bind(1, role.uid).bindBlob(2, packRole(role)).run();
    }
    rewriteColumn(db, "messages", "id", "head_url", &storedFromAnyBase);
    rewriteColumn(db, "lottery_boxes", "box_id", "image_url", &storedFromAnyBase);
    rewriteColumn(db, "users", "uid", "role_url", &storedFromAnyBase);
    rewriteColumn(db, "users", "uid", "room_url", &storedFromAnyBase);
    rewriteColumn(db, "posts", "id", "picture", &storedFromAnyBase);
    rewriteColumn(db, "notes", "id", "image", &storedFromAnyBase);
    // Gender 1 gives mark 1 and any other gender gives 0; param is cleared on old notes.
    db.exec("UPDATE notes SET mark = CASE WHEN gender = 1 THEN 1 ELSE 0 END, param = 0");
}

// One schema step: sql runs first, then change, and either may be null. The entry at index v takes
// a database from version v to v + 1.
struct Migration {
    const char* sql;
    void (*change)(Database&);
};

// Each step takes the schema from the version before it to its own number; a database is
// never changed by a step it has already had.
const Migration kMigrations[] = {
    // 1: the first schema.
    {R"sql(
    CREATE TABLE accounts (
        number INTEGER PRIMARY KEY,
        password_hash TEXT NOT NULL,
        name TEXT NOT NULL,
        uid INTEGER UNIQUE REFERENCES users(uid));
    CREATE TABLE sessions (
        token_hash TEXT PRIMARY KEY,
        account INTEGER NOT NULL REFERENCES accounts(number) ON DELETE CASCADE,
        expires INTEGER NOT NULL);
    CREATE TABLE users (
        uid INTEGER PRIMARY KEY,
        account INTEGER NOT NULL UNIQUE,
        points INTEGER NOT NULL DEFAULT 0,
        sign_count INTEGER NOT NULL DEFAULT 0,
        last_sign_day INTEGER NOT NULL DEFAULT -1,
        note_text TEXT NOT NULL DEFAULT '',
        note_stamp INTEGER NOT NULL DEFAULT 0,
        board_read_mark INTEGER NOT NULL DEFAULT 0,
        role_url TEXT NOT NULL DEFAULT '',
        room_url TEXT NOT NULL DEFAULT '');
    CREATE TABLE roles (
        uid INTEGER PRIMARY KEY REFERENCES users(uid) ON DELETE CASCADE,
        record BLOB NOT NULL);
    CREATE TABLE room_items (
        uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        position INTEGER NOT NULL,
        item_index INTEGER NOT NULL, item_id INTEGER NOT NULL,
        x INTEGER NOT NULL, y INTEGER NOT NULL, z100 INTEGER NOT NULL, rotation INTEGER NOT NULL,
        reserved6 INTEGER NOT NULL, reserved7 INTEGER NOT NULL,
        PRIMARY KEY (uid, position));
    CREATE TABLE rewards (
        uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        item_id INTEGER NOT NULL,
        PRIMARY KEY (uid, item_id));
    CREATE TABLE friends (
        uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        friend_uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        since INTEGER NOT NULL,
        PRIMARY KEY (uid, friend_uid));
    CREATE TABLE messages (
        id INTEGER PRIMARY KEY,
        uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        time INTEGER NOT NULL, text TEXT NOT NULL, from_uid INTEGER NOT NULL,
        type INTEGER NOT NULL, head_url TEXT NOT NULL, from_name TEXT NOT NULL,
        is_read INTEGER NOT NULL);
    CREATE INDEX messages_by_user ON messages(uid, id);
    CREATE TABLE notes (
        id INTEGER PRIMARY KEY,
        board INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        writer INTEGER NOT NULL, name TEXT NOT NULL, time INTEGER NOT NULL,
        image TEXT NOT NULL, text TEXT NOT NULL, mark INTEGER NOT NULL, param INTEGER NOT NULL,
        gender INTEGER NOT NULL);
    CREATE INDEX notes_by_board ON notes(board, id);
    CREATE TABLE tasks (task_id INTEGER PRIMARY KEY, timing INTEGER NOT NULL);
    CREATE TABLE tasks_done (
        uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        room INTEGER NOT NULL, task_id INTEGER NOT NULL, day INTEGER NOT NULL);
    CREATE INDEX tasks_done_by_user ON tasks_done(uid, day);
    CREATE TABLE lottery_boxes (
        box_id INTEGER PRIMARY KEY, price INTEGER NOT NULL, name TEXT NOT NULL,
        image_url TEXT NOT NULL, description TEXT NOT NULL);
    CREATE TABLE lottery_prizes (
        box_id INTEGER NOT NULL REFERENCES lottery_boxes(box_id) ON DELETE CASCADE,
        position INTEGER NOT NULL, item_id INTEGER NOT NULL,
        PRIMARY KEY (box_id, position));
    CREATE TABLE posts (
        id INTEGER PRIMARY KEY, account INTEGER NOT NULL, text TEXT NOT NULL,
        picture TEXT NOT NULL, time INTEGER NOT NULL);
    CREATE TABLE feedback (
        id INTEGER PRIMARY KEY, account INTEGER NOT NULL, text1 TEXT NOT NULL,
        text2 TEXT NOT NULL, time INTEGER NOT NULL);
    )sql", nullptr},
    {"CREATE INDEX messages_by_time ON messages(uid, time, id);", &relativeAddresses},
    // 3: the player's web page: when its pictures came, and whether it is shown.
    {R"sql(
    ALTER TABLE users ADD COLUMN role_url_time INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE users ADD COLUMN room_url_time INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE users ADD COLUMN page_hidden INTEGER NOT NULL DEFAULT 0;
    )sql", nullptr},
    // 4: purchases named by the client, so a retried one is not charged twice.
    {R"sql(
    CREATE TABLE paid_purchases (
        uid INTEGER NOT NULL REFERENCES users(uid) ON DELETE CASCADE,
        purchase_id INTEGER NOT NULL, box_id INTEGER NOT NULL, value INTEGER NOT NULL,
        item_id INTEGER NOT NULL,
        PRIMARY KEY (uid, purchase_id));
    )sql", nullptr},
};

// The version is the number of entries, now 4. New steps go at the end: inserting, removing or
// reordering entries would renumber steps that existing databases have already had.
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// The guard that turns a scope into a transaction (or a savepoint inside one).
struct Scope {
    Database& db;
    // Refers to the storage's own counter, so that nested scopes see how deep they are.
    int& depth;
    bool done = false;
    Scope(Database& d, int& n) : db(d), depth(n)
    {
        // IMMEDIATE takes the write lock at the start, so work that reads first cannot fail later
        // when it turns to writing. The one savepoint name can serve several levels because SQLite
        // picks the most recent savepoint of that name.
        db.exec(depth == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
        // Counted only after the statement succeeded: when it throws, the destructor does not run
        // and would not count back.
        ++depth;
    }
    // With putRoom() inside transaction(), the inner commit takes depth from 2 to 1 and merely
    // releases the savepoint; the outer one goes from 1 to 0 and makes the changes permanent.
    void commit()
    {
        --depth;
        db.exec(depth == 0 ? "COMMIT" : "RELEASE nested");
        done = true;
    }
    // Reached without a commit when the work threw, and then undoes what this scope did.
    ~Scope()
    {
        if (done)
            return;
        --depth;
        // An exception leaving a destructor during unwinding would end the process, so it is held
        // here.
        try {
            if (depth == 0) {
                db.exec("ROLLBACK");
            } else {
                // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then
                // removes it.
                db.exec("ROLLBACK TO nested");
                db.exec("RELEASE nested");
            }
        } catch (const StorageError&) {
            // The connection reverts an unfinished transaction on its own when it cannot.
        }
    }
};

} // namespace

SqliteStorage::SqliteStorage(const std::string& path) : _db(path)
{
    // In this mode readers do not block the writer. It is also what brings the -wal and -shm files
    // into being.
    _db.exec("PRAGMA journal_mode=WAL");
    // SQLite leaves foreign keys off unless each connection asks, and the ON DELETE CASCADE
    // clauses depend on them. The setting has no effect inside a transaction, so it comes before
    // migrate().
    _db.exec("PRAGMA foreign_keys=ON");
    // Together with WAL, a power loss may cost the latest commits but does not corrupt the
    // database.
    _db.exec("PRAGMA synchronous=NORMAL");
    migrate();
}

int SqliteStorage::schemaVersion() { return kSchemaVersion; }

// A new database file reports 0, which makes migrate() begin with the first step.
int SqliteStorage::userVersion()
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("PRAGMA user_version");
    return st.step() ? static_cast<int>(st.integer(0)) : 0;
}

void SqliteStorage::migrate()
{
    const int current = userVersion();
    // Older code cannot know what a later schema means, so it refuses to open the file rather than
    // write to it.
    if (current > kSchemaVersion)
        throw StorageError("the database was written by a newer server (schema " + std::to_string(current) + ")");
    // A database at version 2 runs the entries at index 2 and 3 and ends at 4. Each step has its
    // own transaction, which includes the new version number: if a step fails, the earlier ones
    // stand and the next start resumes at the failed one.
    for (int v = current; v < kSchemaVersion; ++v) {
        Scope scope(_db, _depth);
        if (kMigrations[v].sql)
            _db.exec(kMigrations[v].sql);
        if (kMigrations[v].change)
            kMigrations[v].change(_db);
        // PRAGMA takes no bound parameters; the number is ours.
        _db.exec(("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
        scope.commit();
    }
}

// Holds the mutex for the whole of work, so other threads see all of it or nothing. An exception
// from work rolls everything back and goes on to the caller. Keep work short, as every other
// storage call waits for it.
void SqliteStorage::transaction(const std::function<void()>& work)
{
    std::lock_guard lock(_mutex);
    Scope scope(_db, _depth);
    work();
    scope.commit();
}

// Runs a query with exactly one parameter and returns its first column, or 0 when there is no row.
int64_t SqliteStorage::scalar(std::string_view sql, int64_t key)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare(sql);
    st.bind(1, key);
    return st.step() ? st.integer(0) : 0;
}

std::optional<Account> SqliteStorage::findAccount(int64_t number)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT number, password_hash, name, uid FROM accounts WHERE number = ?1");
    st.bind(1, number);
    if (!st.step())
        return std::nullopt;
    // An account that has no user yet has NULL in uid, handed out as -1.
    return Account{st.integer(0), st.text(1), st.text(2), st.isNull(3) ? -1 : st.integer(3)};
}

void SqliteStorage::putAccount(const Account& account)
{
    std::lock_guard lock(_mutex);
    // Updates in place instead of using INSERT OR REPLACE, which would delete the old row first
    // and, through the cascade, the account's sessions with it.
    auto st = _db.prepare("INSERT INTO accounts (number, password_hash, name, uid) VALUES (?1, ?2, ?3, ?4) "
                          "ON CONFLICT(number) DO UPDATE SET password_hash = ?2, name = ?3, uid = ?4");
    st.bind(1, account.number).bind(2, account.passwordHash).bind(3, account.name);
    // NULL rather than 0 or -1, because the column is UNIQUE and SQLite lets any number of rows
    // hold NULL there.
    if (account.uid > 0)
        st.bind(4, account.uid);
    else
        st.bindNull(4);
    st.run();
}

int64_t SqliteStorage::accountCount()
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT COUNT(*) FROM accounts");
    return st.step() ? st.integer(0) : 0;
}

int64_t SqliteStorage::createUser(int64_t account, int64_t points)
{
    std::lock_guard lock(_mutex);
    // User IDs start at 2: 0 and negative values mean none, 1 is the offline visitor.
    auto st = _db.prepare("INSERT INTO users (uid, account, points) "
                          "VALUES (MAX(2, COALESCE((SELECT MAX(uid) FROM users), 0) + 1), ?1, ?2)");
    st.bind(1, account).bind(2, points).run();
    // uid is the INTEGER PRIMARY KEY and so the row ID itself, which makes the last inserted ID
    // the new uid.
    return _db.lastInsertId();
}

void SqliteStorage::putSession(const std::string& tokenHash, const Session& session)
{
    std::lock_guard lock(_mutex);
    // Old sessions are swept out whenever a new one is stored. The limit is the new session's
    // expiry less 30 days: if it lasts 7 days, rows that ended more than 23 days ago go.
    _db.prepare("DELETE FROM sessions WHERE expires < ?1").bind(1, session.expires - 86400 * 30).run();
    _db.prepare("INSERT OR REPLACE INTO sessions (token_hash, account, expires) VALUES (?1, ?2, ?3)")
        .bind(1, tokenHash)
        .bind(2, session.account)
        .bind(3, session.expires)
        .run();
}

// Does not look at the clock, so an expired session is returned too; the caller has to compare
// expires.
std::optional<Session> SqliteStorage::findSession(const std::string& tokenHash)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT account, expires FROM sessions WHERE token_hash = ?1");
    st.bind(1, tokenHash);
    if (!st.step())
        return std::nullopt;
    return Session{st.integer(0), st.integer(1)};
}

void SqliteStorage::deleteSession(const std::string& tokenHash)
{
    std::lock_guard lock(_mutex);
    _db.prepare("DELETE FROM sessions WHERE token_hash = ?1").bind(1, tokenHash).run();
}

std::optional<User> SqliteStorage::findUser(int64_t uid)
{
    std::lock_guard lock(_mutex);
    // The numbers passed to st below are positions in this list, so a new column belongs at its
    // end, with a matching line in putUser().
    auto st = _db.prepare("SELECT uid, account, points, sign_count, last_sign_day, note_text, note_stamp, "
                          "board_read_mark, role_url, room_url, role_url_time, room_url_time, page_hidden FROM users WHERE uid = ?1");
    st.bind(1, uid);
    if (!st.step())
        return std::nullopt;
    User u;
    u.uid = st.integer(0);
    u.account = st.integer(1);
    u.points = st.integer(2);
    u.signCount = st.integer(3);
    u.lastSignDay = st.integer(4);
    u.noteText = st.text(5);
    u.noteStamp = st.integer(6);
    u.boardReadMark = st.integer(7);
    u.roleUrl = answeredAddress(_base, st.text(8));
    u.roomUrl = answeredAddress(_base, st.text(9));
    u.roleUrlTime = st.integer(10);
    u.roomUrlTime = st.integer(11);
    u.pageHidden = st.integer(12) != 0;
    return u;
}

void SqliteStorage::putUser(const User& u)
{
    std::lock_guard lock(_mutex);
    // Writes every listed column from the caller's copy. Changes made since that copy was read are
    // overwritten, so reading, changing and writing belong in one transaction when others may
    // write too. The account is not written, and an unknown uid changes nothing.
    _db.prepare("UPDATE users SET points = ?2, sign_count = ?3, last_sign_day = ?4, note_text = ?5, "
                "note_stamp = ?6, board_read_mark = ?7, role_url = ?8, room_url = ?9, role_url_time = ?10, "
                "room_url_time = ?11, page_hidden = ?12 WHERE uid = ?1")
        .bind(1, u.uid)
        .bind(2, u.points)
        .bind(3, u.signCount)
        .bind(4, u.lastSignDay)
        .bind(5, u.noteText)
        .bind(6, u.noteStamp)
        .bind(7, u.boardReadMark)
        .bind(8, storedAddress(_base, u.roleUrl))
        .bind(9, storedAddress(_base, u.roomUrl))
        .bind(10, u.roleUrlTime)
        .bind(11, u.roomUrlTime)
        .bind(12, int64_t(u.pageHidden ? 1 : 0))
        .run();
}

// Returns 0 when no role is left after the exclusions, which no user has as an ID. To exclude just
// one user, pass a 0 for the other.
int64_t SqliteStorage::randomUserWithRole(int64_t excluded, int64_t alsoExcluded)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT uid FROM roles WHERE uid <> ?1 AND uid <> ?2 ORDER BY RANDOM() LIMIT 1");
    st.bind(1, excluded).bind(2, alsoExcluded);
    return st.step() ? st.integer(0) : 0;
}

std::optional<KessaHouse::Protocol_RoleInfo> SqliteStorage::findRole(int64_t uid)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT record FROM roles WHERE uid = ?1");
    st.bind(1, uid);
    if (!st.step())
        return std::nullopt;
    const std::string blob = st.text(0);
    KessaHouse::Protocol_RoleInfo role;
    uint32_t len = static_cast<uint32_t>(blob.size());
    // A damaged record raises an error instead of passing for a user without a role, which is the
    // empty result above.
    if (KessaHouse::unpack(blob.data(), len, role) != 0)
        throw StorageError("stored role of user " + std::to_string(uid) + " does not decode");
    role.extra = answeredAddress(_base, role.extra);
    return role;
}

void SqliteStorage::putRole(const KessaHouse::Protocol_RoleInfo& role)
{
    // Stored in the wire encoding, so every field is kept as the client sent it.
    KessaHouse::Protocol_RoleInfo stored = role;
    stored.extra = storedAddress(_base, role.extra);
    // Packed before the lock is taken: an oversized role throws without touching the database, and
    // other threads do not wait for the encoding.
    const std::string blob = packRole(stored);
    std::lock_guard lock(_mutex);
    _db.prepare("INSERT OR REPLACE INTO roles (uid, record) VALUES (?1, ?2)").bind(1, role.uid).bindBlob(2, blob).run();
}

std::vector<KessaHouse::Protocol_FurnitureItem> SqliteStorage::room(int64_t uid)
{
    std::lock_guard lock(_mutex);
    // Position is the index the item had in putRoom(), so the list comes back in the order it was
    // given. An empty room and an unknown uid both give an empty list.
    auto st = _db.prepare("SELECT item_index, item_id, x, y, z100, rotation, reserved6, reserved7 "
                          "FROM room_items WHERE uid = ?1 ORDER BY position");
    st.bind(1, uid);
    std::vector<KessaHouse::Protocol_FurnitureItem> items;
    while (st.step()) {
        KessaHouse::Protocol_FurnitureItem item;
        item.index = static_cast<int32_t>(st.integer(0));
        item.itemId = static_cast<int32_t>(st.integer(1));
        item.x = static_cast<int16_t>(st.integer(2));
        item.y = static_cast<int16_t>(st.integer(3));
        item.z100 = static_cast<int16_t>(st.integer(4));
        item.rotation = static_cast<int8_t>(st.integer(5));
        item.reserved6 = st.integer(6);
        item.reserved7 = static_cast<int16_t>(st.integer(7));
        items.push_back(item);
    }
    return items;
}

void SqliteStorage::putRoom(int64_t uid, const std::vector<KessaHouse::Protocol_FurnitureItem>& items)
{
    std::lock_guard lock(_mutex);
    // The old room is deleted before the new one is written; if an insert fails, the scope brings
    // the old items back. An empty list simply clears the room.
    Scope scope(_db, _depth);
    _db.prepare("DELETE FROM room_items WHERE uid = ?1").bind(1, uid).run();
    // Prepared once and reused for each item, hence the reset at the top of the loop.
    auto st = _db.prepare("INSERT INTO room_items (uid, position, item_index, item_id, x, y, z100, rotation, "
                          "reserved6, reserved7) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        st.reset();
        st.bind(1, uid)
            .bind(2, static_cast<int64_t>(i))
            .bind(3, item.index)
            .bind(4, item.itemId)
            .bind(5, item.x)
            .bind(6, item.y)
            .bind(7, item.z100)
            .bind(8, item.rotation)
            .bind(9, item.reserved6)
            .bind(10, item.reserved7)
            .run();
    }
    scope.commit();
}

std::vector<int32_t> SqliteStorage::rewards(int64_t uid)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT item_id FROM rewards WHERE uid = ?1 ORDER BY item_id");
    st.bind(1, uid);
    std::vector<int32_t> ids;
    while (st.step())
        ids.push_back(static_cast<int32_t>(st.integer(0)));
    return ids;
}

void SqliteStorage::addReward(int64_t uid, int32_t itemId)
{
    std::lock_guard lock(_mutex);
    // A reward the user already has is left alone. IGNORE does not extend to the foreign key, so
    // an unknown uid still fails.
    _db.prepare("INSERT OR IGNORE INTO rewards (uid, item_id) VALUES (?1, ?2)").bind(1, uid).bind(2, itemId).run();
}

// An empty result means that this user has no purchase under that ID; the same ID may occur for
// another user.
std::optional<PaidPurchase> SqliteStorage::paidPurchase(int64_t uid, int64_t purchaseId)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT box_id, value, item_id FROM paid_purchases WHERE uid = ?1 AND purchase_id = ?2");
    st.bind(1, uid).bind(2, purchaseId);
    if (!st.step())
        return std::nullopt;
    return PaidPurchase{static_cast<int32_t>(st.integer(0)), static_cast<int32_t>(st.integer(1)),
                        static_cast<int32_t>(st.integer(2))};
}

void SqliteStorage::putPaidPurchase(int64_t uid, int64_t purchaseId, const PaidPurchase& purchase)
{
    std::lock_guard lock(_mutex);
    // A plain INSERT on purpose: a second record for the same user and purchase ID fails on the
    // primary key and cannot replace the first.
    _db.prepare("INSERT INTO paid_purchases (uid, purchase_id, box_id, value, item_id) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, uid)
        .bind(2, purchaseId)
        .bind(3, purchase.boxId)
        .bind(4, purchase.value)
        .bind(5, purchase.itemId)
        .run();
}

std::vector<int64_t> SqliteStorage::friends(int64_t uid)
{
    std::lock_guard lock(_mutex);
    // Newest friendship first; the friend's ID settles the order between those made in the same
    // second.
    auto st = _db.prepare("SELECT friend_uid FROM friends WHERE uid = ?1 ORDER BY since DESC, friend_uid DESC");
    st.bind(1, uid);
    std::vector<int64_t> ids;
    while (st.step())
        ids.push_back(st.integer(0));
    return ids;
}

bool SqliteStorage::isFriend(int64_t uid, int64_t other)
{
    std::lock_guard lock(_mutex);
    // Looks in one direction only: other being on uid's list says nothing about the reverse.
    auto st = _db.prepare("SELECT 1 FROM friends WHERE uid = ?1 AND friend_uid = ?2");
    st.bind(1, uid).bind(2, other);
    return st.step();
}

void SqliteStorage::addFriend(int64_t uid, int64_t other, int64_t time)
{
    std::lock_guard lock(_mutex);
    // Adds one direction, so a mutual friendship takes two calls. Adding an existing friend keeps
    // the original time.
    _db.prepare("INSERT OR IGNORE INTO friends (uid, friend_uid, since) VALUES (?1, ?2, ?3)")
        .bind(1, uid)
        .bind(2, other)
        .bind(3, time)
        .run();
}

bool SqliteStorage::deleteFriend(int64_t uid, int64_t other)
{
    std::lock_guard lock(_mutex);
    _db.prepare("DELETE FROM friends WHERE uid = ?1 AND friend_uid = ?2").bind(1, uid).bind(2, other).run();
    // Read under the same lock as the DELETE, since another thread's statement would replace the
    // count. False means there was no such friend.
    return _db.changes() > 0;
}

void SqliteStorage::addMessage(int64_t uid, const KessaHouse::Message& m)
{
    std::lock_guard lock(_mutex);
    _db.prepare("INSERT INTO messages (uid, time, text, from_uid, type, head_url, from_name, is_read) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .bind(1, uid)
        .bind(2, m.time)
        .bind(3, m.text)
        .bind(4, m.fromUid)
        .bind(5, static_cast<int64_t>(m.type))
        .bind(6, storedAddress(_base, m.headUrl))
        .bind(7, m.fromName)
        .bind(8, m.isRead)
        .run();
}

std::vector<KessaHouse::Message> SqliteStorage::messages(int64_t uid, int limit)
{
    std::lock_guard lock(_mutex);
    // The index on uid, time and id matches this filter and order, so the newest messages are
    // found without sorting the whole list. Messages of equal time come in reverse order of
    // insertion.
    auto st = _db.prepare("SELECT time, text, from_uid, type, head_url, from_name, is_read FROM messages "
                          "WHERE uid = ?1 ORDER BY time DESC, id DESC LIMIT ?2");
    st.bind(1, uid).bind(2, limit);
    std::vector<KessaHouse::Message> list;
    while (st.step()) {
        KessaHouse::Message m;
        m.time = st.integer(0);
        m.text = st.text(1);
        m.fromUid = st.integer(2);
        m.type = static_cast<uint16_t>(st.integer(3));
        m.headUrl = answeredAddress(_base, st.text(4));
        m.fromName = st.text(5);
        m.isRead = static_cast<int8_t>(st.integer(6));
        list.push_back(std::move(m));
    }
    return list;
}

void SqliteStorage::markMessagesRead(int64_t uid)
{
    std::lock_guard lock(_mutex);
    // The test on is_read spares rows that are already read from being written again.
    _db.prepare("UPDATE messages SET is_read = 1 WHERE uid = ?1 AND is_read = 0").bind(1, uid).run();
}

int64_t SqliteStorage::unreadMessages(int64_t uid)
{
    return scalar("SELECT COUNT(*) FROM messages WHERE uid = ?1 AND is_read = 0", uid);
}

bool SqliteStorage::hasMessageSince(int64_t uid, int64_t fromUid, int type, int64_t since)
{
    std::lock_guard lock(_mutex);
    // A message sent exactly at since counts. One row is enough for the answer, so nothing is
    // counted.
    auto st = _db.prepare("SELECT 1 FROM messages WHERE uid = ?1 AND from_uid = ?2 AND type = ?3 AND time >= ?4");
    st.bind(1, uid).bind(2, fromUid).bind(3, static_cast<int64_t>(type)).bind(4, since);
    return st.step();
}

int64_t SqliteStorage::addNote(const Note& n)
{
    std::lock_guard lock(_mutex);
    _db.prepare("INSERT INTO notes (board, writer, name, time, image, text, mark, param, gender) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .bind(1, n.board)
        .bind(2, n.word.uid)
        .bind(3, n.word.name)
        .bind(4, n.word.time)
        .bind(5, storedAddress(_base, n.word.image))
        .bind(6, n.word.text)
        .bind(7, n.word.mark)
        .bind(8, n.word.param)
        .bind(9, n.gender)
        .run();
    // The ID is what notes() pages by and what the counts above and below compare with.
    return _db.lastInsertId();
}

std::vector<Note> SqliteStorage::notes(int64_t board, int64_t before, int limit)
{
    std::lock_guard lock(_mutex);
    // With notes 3, 5 and 8 and a limit of 2, before = 0 gives 8 and 5, and before = 5 then gives
    // 3. IDs are shared by all boards, so gaps within one board are normal.
    auto st = _db.prepare("SELECT id, writer, name, time, image, text, mark, param, gender FROM notes "
                          "WHERE board = ?1 AND (?2 <= 0 OR id < ?2) ORDER BY id DESC LIMIT ?3");
    st.bind(1, board).bind(2, before).bind(3, limit);
    std::vector<Note> list;
    while (st.step()) {
        Note n;
        n.id = st.integer(0);
        n.board = board;
        n.word.uid = st.integer(1);
        n.word.name = st.text(2);
        n.word.time = st.integer(3);
        n.word.image = answeredAddress(_base, st.text(4));
        n.word.text = st.text(5);
        n.word.mark = static_cast<int8_t>(st.integer(6));
        n.word.param = static_cast<int32_t>(st.integer(7));
        n.gender = st.integer(8);
        list.push_back(std::move(n));
    }
    return list;
}

int64_t SqliteStorage::noteCount(int64_t board) { return scalar("SELECT COUNT(*) FROM notes WHERE board = ?1", board); }

int64_t SqliteStorage::noteCountAbove(int64_t board, int64_t id)
{
    std::lock_guard lock(_mutex);
    // Strictly above, as noteCountBelow() is strictly below: of notes 3, 5 and 8, ID 5 has one on
    // each side and is counted in neither.
    auto st = _db.prepare("SELECT COUNT(*) FROM notes WHERE board = ?1 AND id > ?2");
    st.bind(1, board).bind(2, id);
    return st.step() ? st.integer(0) : 0;
}

int64_t SqliteStorage::noteCountBelow(int64_t board, int64_t id)
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT COUNT(*) FROM notes WHERE board = ?1 AND id < ?2");
    st.bind(1, board).bind(2, id);
    return st.step() ? st.integer(0) : 0;
}

int64_t SqliteStorage::newestNoteId(int64_t board)
{
    // MAX over no rows is NULL, which COALESCE turns into 0 for an empty board.
    return scalar("SELECT COALESCE(MAX(id), 0) FROM notes WHERE board = ?1", board);
}

int64_t SqliteStorage::noteCountByWriter(int64_t board, int64_t writer, int64_t since)
{
    std::lock_guard lock(_mutex);
    // The limit is inclusive, and only this writer's notes on this one board count.
    auto st = _db.prepare("SELECT COUNT(*) FROM notes WHERE board = ?1 AND writer = ?2 AND time >= ?3");
    st.bind(1, board).bind(2, writer).bind(3, since);
    return st.step() ? st.integer(0) : 0;
}

std::vector<TaskDef> SqliteStorage::tasks()
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT task_id, timing FROM tasks ORDER BY task_id");
    std::vector<TaskDef> list;
    while (st.step())
        list.push_back(TaskDef{static_cast<int32_t>(st.integer(0)), st.integer(1) != 0});
    return list;
}

void SqliteStorage::putTask(const TaskDef& task)
{
    std::lock_guard lock(_mutex);
    // Storing a task ID again replaces its timing, so the call can be repeated.
    _db.prepare("INSERT OR REPLACE INTO tasks (task_id, timing) VALUES (?1, ?2)")
        .bind(1, task.taskId)
        .bind(2, task.timing ? 1 : 0)
        .run();
}

int64_t SqliteStorage::taskDoneCount(int64_t uid, int64_t room, int32_t taskId, int64_t day)
{
    std::lock_guard lock(_mutex);
    // The day is part of the match, so the count starts from 0 on a new day without rows being
    // deleted.
    auto st = _db.prepare("SELECT COUNT(*) FROM tasks_done WHERE uid = ?1 AND room = ?2 AND task_id = ?3 AND day = ?4");
    st.bind(1, uid).bind(2, room).bind(3, taskId).bind(4, day);
    return st.step() ? st.integer(0) : 0;
}

void SqliteStorage::addTaskDone(int64_t uid, int64_t room, int32_t taskId, int64_t day)
{
    std::lock_guard lock(_mutex);
    // The table has no unique key: doing the same task again adds another row, which is what makes
    // taskDoneCount() exceed 1.
    _db.prepare("INSERT INTO tasks_done (uid, room, task_id, day) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, uid)
        .bind(2, room)
        .bind(3, taskId)
        .bind(4, day)
        .run();
}

std::map<int32_t, std::vector<int64_t>> SqliteStorage::taskRooms(int64_t uid, int64_t day)
{
    std::lock_guard lock(_mutex);
    // Row order is insertion order here, so the rooms under each task appear as they were done,
    // with repeats kept. A task not done that day has no entry in the map.
    auto st = _db.prepare("SELECT task_id, room FROM tasks_done WHERE uid = ?1 AND day = ?2 ORDER BY rowid");
    st.bind(1, uid).bind(2, day);
    std::map<int32_t, std::vector<int64_t>> out;
    while (st.step())
        out[static_cast<int32_t>(st.integer(0))].push_back(st.integer(1));
    return out;
}

std::vector<KessaHouse::stLotteryItem> SqliteStorage::lotteryBoxes()
{
    std::lock_guard lock(_mutex);
    auto st = _db.prepare("SELECT box_id, price, name, image_url, description FROM lottery_boxes ORDER BY box_id");
    std::vector<KessaHouse::stLotteryItem> boxes;
    while (st.step()) {
        KessaHouse::stLotteryItem box;
        box.boxId = static_cast<int32_t>(st.integer(0));
        box.price = static_cast<int32_t>(st.integer(1));
        box.name = st.text(2);
        box.imageUrl = answeredAddress(_base, st.text(3));
        box.desc = st.text(4);
        boxes.push_back(std::move(box));
    }
    // The prizes are fetched after the box query has finished but under the same lock, so another
    // thread cannot change a box in between. A box without prizes is still listed.
    for (auto& box : boxes) {
        auto prizes = _db.prepare("SELECT item_id FROM lottery_prizes WHERE box_id = ?1 ORDER BY position");
        prizes.bind(1, box.boxId);
        while (prizes.step()) {
            KessaHouse::stLotteryPrize prize;
            prize.itemId = static_cast<int32_t>(prizes.integer(0));
            box.prizes.push_back(prize);
        }
    }
    return boxes;
}

void SqliteStorage::putLotteryBox(const KessaHouse::stLotteryItem& box)
{
    std::lock_guard lock(_mutex);
    // Box and prizes change together or not at all, so a failed insert does not leave a box with
    // half its prizes.
    Scope scope(_db, _depth);
    _db.prepare("INSERT OR REPLACE INTO lottery_boxes (box_id, price, name, image_url, description) "
                "VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind(1, box.boxId)
        .bind(2, box.price)
        .bind(3, box.name)
        .bind(4, storedAddress(_base, box.imageUrl))
        .bind(5, box.desc)
        .run();
    // Clears the positions of the former list, so that the inserts starting at 0 meet no existing
    // key. Replacing the box row cascades to them as well, but only while foreign keys are on.
    _db.prepare("DELETE FROM lottery_prizes WHERE box_id = ?1").bind(1, box.boxId).run();
    for (size_t i = 0; i < box.prizes.size(); ++i)
        _db.prepare("INSERT INTO lottery_prizes (box_id, position, item_id) VALUES (?1, ?2, ?3)")
            .bind(1, box.boxId)
            .bind(2, static_cast<int64_t>(i))
            .bind(3, box.prizes[i].itemId)
            .run();
    scope.commit();
}

void SqliteStorage::addPost(int64_t account, const std::string& text, const std::string& picture, int64_t time)
{
    std::lock_guard lock(_mutex);
    // The account column of posts is no foreign key, so the post is stored whether or not the
    // account exists; feedback works the same way.
    _db.prepare("INSERT INTO posts (account, text, picture, time) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, account)
        .bind(2, text)
        .bind(3, storedAddress(_base, picture))
        .bind(4, time)
        .run();
}

void SqliteStorage::addFeedback(int64_t account, const std::string& text1, const std::string& text2, int64_t time)
{
    std::lock_guard lock(_mutex);
    _db.prepare("INSERT INTO feedback (account, text1, text2, time) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, account)
        .bind(2, text1)
        .bind(3, text2)
        .bind(4, time)
        .run();
}

// scalar() binds a key to parameter 1, so the query must have one; comparing it with itself uses
// it while keeping every row.
int64_t SqliteStorage::postCount() { return scalar("SELECT COUNT(*) FROM posts WHERE ?1 = ?1", 0); }
int64_t SqliteStorage::feedbackCount() { return scalar("SELECT COUNT(*) FROM feedback WHERE ?1 = ?1", 0); }

} // namespace server
