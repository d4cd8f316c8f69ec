// Picture addresses follow the configured base address: a restart with another base (or other
// avatar hosts) answers with the new one, and a database of an earlier schema that kept full
// addresses is migrated.
#include "ServerTestSupport.h"

#include <sqlite3.h>

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

// Restarts the server on one data directory and compares the addresses it then answers with or has
// stored. restartWith replaces the fixture's app and config, so nothing taken from the old app may
// be used after it except plain values such as user ids; the first test fetches its session again
// each time. That test changes the base twice and looks at replies and storage. The second writes
// old-style rows into the database file while no server runs, then starts one and reads what
// became of them.
class AddressBaseTest : public ServerFixture {
protected:
    // Restarts on the same data directory with other addresses.
    void restartWith(const std::string& baseUrl, const std::string& avatarHost)
    {
        // The old app has to be gone before the new one is built, as both work on the same data
        // directory.
        app.reset();
        ServerConfig next;
        next.dataDir = config.dataDir;
        next.gamePort = 0;
        next.httpPort = 0;
        next.demoPassword = kDemoPassword;
        next.baseUrl = baseUrl;
        // All hosts get the same address, so the expected prefix does not depend on which host a
        // user is given.
        for (auto& host : next.avatarHosts)
            host = avatarHost;
        next.complete();
        ServerOptions options;
        options.cheapHashing = true;
        options.clock = [this] { return now.load(); };
        app = std::make_unique<ServerApp>(next, options);
        // The next restart takes its data directory from config, and tests build addresses from
        // it, so it must follow the running app.
        config = app->config();
    }
};

TEST_F(AddressBaseTest, ARestartWithAnotherBaseAnswersWithIt)
{
    GameSession alice = sessionOf(kAlice);
    C2S_LoadRoleMsg list;
    list.uid = alice.uid;
    // An empty list here would leave the loop after the restart with nothing to check.
    ASSERT_FALSE(ask<S2C_LoadRoleMsg>(alice, list).messages.empty());

    restartWith("http://pictures.example:9000", "http://avatars.example");
    alice = sessionOf(kAlice);
    C2S_LoadRole role;
    role.uid = alice.uid;
    EXPECT_EQ(ask<S2C_LoadRole>(alice, role).role.extra, "http://avatars.example/10001/10001/100");
    C2S_LoadFriendList friends;
    friends.uid = alice.uid;
    // Drawn avatars come from the avatar hosts, the animated ones of the content from the base.
    auto followsTheBase = [](const std::string& address) {
        // rfind with start 0 can match only at the front, which makes it a starts-with test.
        return address.rfind("http://avatars.example/", 0) == 0 ||
               address.rfind("http://pictures.example:9000/content/animated/", 0) == 0;
    };
    for (const auto& f : ask<S2C_LoadFriendList>(alice, friends).friends)
        EXPECT_TRUE(followsTheBase(f.avatar)) << f.avatar;
    for (const auto& m : ask<S2C_LoadRoleMsg>(alice, list).messages)
        EXPECT_TRUE(followsTheBase(m.headUrl)) << m.headUrl;
    for (const auto& box : app->storage().lotteryBoxes())
        EXPECT_EQ(box.imageUrl.rfind("http://pictures.example:9000/content/thumbs/", 0), 0u) << box.imageUrl;

    // An uploaded picture set as the role's picture follows the base too.
    C2S_UpdateRole update;
    update.role = *app->storage().findRole(alice.uid);
    // Built on the base in force now; after the next restart only the part from /pictures/ on may
    // remain, behind the new base.
    update.role.extra = config.baseUrl + "/pictures/" + std::string(32, 'b');
    ASSERT_EQ(ask<S2C_UpdateRole>(alice, update).result, 0);
    restartWith("https://other.example", "https://other.example/avatar");
    alice = sessionOf(kAlice);
    EXPECT_EQ(app->storage().findRole(alice.uid)->extra, "https://other.example/pictures/" + std::string(32, 'b'));
}

TEST_F(AddressBaseTest, ADatabaseWithFullAddressesIsMigrated)
{
    const std::string oldBase = "http://127.0.0.1:8700";
    const int64_t alice = uidOf(kAlice);
    app.reset();
    {
        // Back to the first schema's way: full addresses, notes without their mark.
        SqliteStorage storage(config.dataDir + "/lumicot.sqlite");
        Protocol_RoleInfo role = *storage.findRole(alice);
        role.extra = oldBase + "/avatar/10001/10001/100";
        storage.putRole(role);
        Message m;
        m.time = now.load() + 5;
        m.fromUid = alice;
        m.headUrl = oldBase + "/avatar/10002/10002/100";
        m.text = "old";
        storage.addMessage(alice, m);
        Message foreign = m;
        foreign.time = now.load() + 6;
        foreign.headUrl = "http://elsewhere.example/face.png";
        storage.addMessage(alice, foreign);
    }
    // The storage object above ended with its scope, so this connection alters a file that nothing
    // else in the test holds open.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((config.dataDir + "/lumicot.sqlite").c_str(), &db), SQLITE_OK);
    // Takes away what a version 1 file lacks and then lowers user_version, so the next start meets
    // an old schema. sqlite3_exec stops at the first statement that fails, and the test ends
    // there.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE notes SET mark = 0; DROP INDEX messages_by_time; "
                           "ALTER TABLE users DROP COLUMN role_url_time; ALTER TABLE users DROP COLUMN room_url_time; "
                           "ALTER TABLE users DROP COLUMN page_hidden; DROP TABLE paid_purchases; PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    restartWith("http://new.example", "http://new.example/avatar");
    EXPECT_EQ(dynamic_cast<SqliteStorage&>(app->storage()).userVersion(), SqliteStorage::schemaVersion());
    EXPECT_EQ(app->storage().findRole(alice)->extra, "http://new.example/avatar/10001/10001/100");
    const auto messages = app->storage().messages(alice, 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].headUrl, "http://elsewhere.example/face.png"); // not this server's: kept
    EXPECT_EQ(messages[1].headUrl, "http://new.example/avatar/10002/10002/100");
    // The UPDATE above set each mark to 0, so a mark equal to the gender was filled in by the
    // restart.
    for (const auto& note : app->storage().notes(alice, 0, 100))
        EXPECT_EQ(note.word.mark, note.gender) << note.word.name;
}

} // namespace
