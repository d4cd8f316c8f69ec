// The SQLite storage: schema and migration, user IDs, transactions, records kept whole.
#include "server/SqliteStorage.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>

using namespace server;

namespace {

// Exercises SqliteStorage on a real file, with a new directory and database for each test. Most
// tests write through the storage and read back through it; two open the same file with plain
// sqlite3 to set or inspect what the class does not offer. newUser supplies the account and user
// that rooms, roles, notes and rewards hang on, so it comes first in the tests that store them.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = temp / "storage.sqlite";
        storage = std::make_unique<SqliteStorage>(path);
    }
    void TearDown() override { storage.reset(); }
    // The account is stored first, with uid -1 for no user yet, and createUser then makes its user
    // with 100 points. Later tests rely on that 100.
    int64_t newUser(int64_t account)
    {
        storage->putAccount(Account{account, "hash", "name", -1});
        return storage->createUser(account, 100);
    }

    testing_support::TempDirectory temp;
    std::string path;
    std::unique_ptr<SqliteStorage> storage;
};

TEST_F(StorageTest, CreatesTheSchemaAndKeepsDataAcrossReopening)
{
    EXPECT_EQ(storage->userVersion(), SqliteStorage::schemaVersion());
    const int64_t uid = newUser(501);
    // Closes the database before it is opened again, so the values below come from the file and
    // not from the old object.
    storage.reset();
    storage = std::make_unique<SqliteStorage>(path);
    EXPECT_EQ(storage->userVersion(), SqliteStorage::schemaVersion());
    ASSERT_TRUE(storage->findUser(uid));
    EXPECT_EQ(storage->findUser(uid)->points, 100);
}

TEST_F(StorageTest, RefusesADatabaseOfANewerSchema)
{
    storage.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Any number above schemaVersion() would do. The storage is closed beforehand, so the version
    // is changed while nothing else has the file open.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The braces matter: SqliteStorage(path) as a statement would declare a variable named path
    // instead of opening the file.
    EXPECT_THROW(SqliteStorage{path}, StorageError);
}

TEST_F(StorageTest, UsesWalAndForeignKeys)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // WAL mode is recorded in the database file, so a second connection sees it. Foreign key
    // enforcement belongs to a connection, which is why it is tested through the storage itself
    // below.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
    // A room of a user that does not exist breaks a foreign key.
    EXPECT_THROW(storage->putRoom(999, {KessaHouse::Protocol_FurnitureItem{}}), StorageError);
}

TEST_F(StorageTest, UserIdsStartAtTwoAndNeverRepeat)
{
    // The IDs follow the order of creation in an empty database and do not depend on the account
    // numbers passed in.
    EXPECT_EQ(newUser(1), 2);
    EXPECT_EQ(newUser(2), 3);
    EXPECT_EQ(newUser(3), 4);
}

TEST_F(StorageTest, ATransactionThatThrowsKeepsNothing)
{
    const int64_t uid = newUser(7);
    // The exception comes after two successful writes, so both must be rolled back, and it must
    // still reach the caller.
    EXPECT_THROW(storage->transaction([&] {
        User u = *storage->findUser(uid);
        u.points = 5;
        storage->putUser(u);
        storage->addReward(uid, 100220009);
        throw std::runtime_error("half way");
    }),
                 std::runtime_error);
    EXPECT_EQ(storage->findUser(uid)->points, 100);
    EXPECT_TRUE(storage->rewards(uid).empty());
    // A failing room write inside a transaction also leaves the earlier room.
    KessaHouse::Protocol_FurnitureItem item;
    item.itemId = 100210001;
    storage->putRoom(uid, {item});
    // putRoom replaces the whole room, so the empty list removes the item until the rollback
    // brings it back.
    EXPECT_THROW(storage->transaction([&] {
        storage->putRoom(uid, {});
        throw std::runtime_error("after the room");
    }),
                 std::runtime_error);
    EXPECT_EQ(storage->room(uid).size(), 1u);
}

TEST_F(StorageTest, KeepsRolesAndRoomsFieldForField)
{
    const int64_t uid = newUser(8);
    KessaHouse::Protocol_RoleInfo role;
    role.uid = uid;
    role.gender = 1;
    role.nickname = "小美";
    // Larger than 32 bits can hold, so a column or binding that narrows the value makes the
    // comparison fail.
    role.part3 = 123456789012LL;
    role.part7 = 300050000;
    for (int32_t id : {20001, 20002}) {
        KessaHouse::Protocol_FineryItem item;
        item.itemId = id;
        role.finery.push_back(item);
    }
    role.extra = "http://host/8/8/100";
    role.uin = 8;
    storage->putRole(role);
    EXPECT_EQ(*storage->findRole(uid), role);

    std::vector<KessaHouse::Protocol_FurnitureItem> room(3);
    for (int i = 0; i < 3; ++i) {
        room[i].index = i;
        room[i].itemId = 100210001 + i;
        // Gives x of -3, -2 and -1, so the sign has to survive as well. The three items differ in
        // index, item, x and rotation, which makes a changed order show up in the comparison.
        room[i].x = static_cast<int16_t>(-3 + i);
        room[i].y = 12;
        room[i].z100 = 150;
        room[i].rotation = static_cast<int8_t>(2 + i);
        room[i].reserved6 = 1LL << 40;
        room[i].reserved7 = -7;
    }
    storage->putRoom(uid, room);
    EXPECT_EQ(storage->room(uid), room);
}

TEST_F(StorageTest, PagesNotesNewestFirst)
{
    const int64_t owner = newUser(9);
    for (int i = 0; i < 5; ++i) {
        Note note;
        note.board = owner;
        note.word.uid = owner;
        note.word.text = "note " + std::to_string(i);
        storage->addNote(note);
    }
    // A cursor of 0 starts at the newest note, so this page holds notes 4 and 3.
    const auto first = storage->notes(owner, 0, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].word.text, "note 4");
    // The cursor is the last ID already seen and is itself left out: after note 3 come notes 2, 1
    // and 0. The same three are what noteCountBelow counts.
    const auto next = storage->notes(owner, first[1].id, 10);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[2].word.text, "note 0");
    EXPECT_EQ(storage->noteCountBelow(owner, first[1].id), 3);
    EXPECT_EQ(storage->noteCount(owner), 5);
}

TEST_F(StorageTest, ValuesWithQuotesStayValues)
{
    const int64_t uid = newUser(10);
    User u = *storage->findUser(uid);
    // The quote would end a string literal if the text were pasted into the SQL. Bound as a value,
    // it comes back unchanged and the users table remains.
    u.noteText = "smile#pose_stand#'); DROP TABLE users; --";
    storage->putUser(u);
    EXPECT_EQ(storage->findUser(uid)->noteText, u.noteText);
    EXPECT_TRUE(storage->findUser(uid).has_value());
}

} // namespace
