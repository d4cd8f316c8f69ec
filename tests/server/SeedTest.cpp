// A fresh database: demo players with roles, rooms from the content, friends and boards, tasks
// and gift boxes; generated demo passwords in a file only its owner may read.
#include "ServerTestSupport.h"

#include <sys/stat.h>

#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

using namespace server;
using namespace server::test;

namespace {

// Inspects what the server puts into a new database on its first start. Seeding is done by the
// time a test body runs, so the tests mainly read storage; one of them opens a second server on
// the same configuration to show that nothing is seeded twice. Outfits and pictures are held
// against the content files under LUMICOT_SOURCE_DIR, so a change to that content can fail a test
// here. GeneratedPasswordTest covers the start without a configured demo password.
class SeedTest : public ServerFixture {};

TEST_F(SeedTest, ANewPlayerHasFriendsToVisit)
{
    const auto alice = app->storage().findAccount(kAlice);
    ASSERT_TRUE(alice);
    // The writer of the fuzzer's seed files relies on this number too: it addresses its requests
    // to uid 2.
    EXPECT_EQ(alice->uid, 2);
    const auto role = app->storage().findRole(alice->uid);
    ASSERT_TRUE(role);
    EXPECT_FALSE(role->finery.empty());
    EXPECT_EQ(role->part4, 300030000);
    EXPECT_EQ(role->part6, 300010002);
    EXPECT_EQ(role->part7, 300050000);
    EXPECT_EQ(role->part10, 300060008);
    EXPECT_EQ(role->part11, 300040000);

    // The first room is the starter room, the next ones are the content's suits.
    const auto first = app->storage().room(alice->uid);
    const auto second = app->storage().room(uidOf(kBob));
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const auto& i) { return i.itemId == 100210001; }));

    // The five demo players 10001 to 10005 are friends with each other, which leaves four for
    // each.
    EXPECT_EQ(app->storage().friends(alice->uid).size(), 4u);
    EXPECT_GT(app->storage().noteCount(alice->uid), 10);
    EXPECT_GT(app->storage().unreadMessages(alice->uid), 0);
    EXPECT_EQ(app->storage().lotteryBoxes().size(), 3u);
    // The newcomer's account exists but has no game user yet; its uid becomes positive with the
    // first game login.
    EXPECT_FALSE(app->storage().findAccount(kNewcomer)->uid > 0);
}

TEST_F(SeedTest, SeedingHappensOnceAndSurvivesARestart)
{
    const int64_t notes = app->storage().noteCount(2);
    EXPECT_FALSE(app->seededAccounts().empty());
    // The old server must be gone before the new one is built. A plain assignment would construct
    // the second while the first still had the same data open.
    app.reset();
    app = std::make_unique<ServerApp>(config, ServerOptions{true, [this] { return now.load(); }, {}});
    EXPECT_TRUE(app->seededAccounts().empty());
    EXPECT_EQ(app->storage().noteCount(2), notes);
    EXPECT_TRUE(app->accounts().login(kAlice, kDemoPassword, now.load()));
}

// The clothing catalogue of the generated content: item ID → sex code (1 female only, 2 male
// only, 0 both), from the packaged and the served lists.
std::map<int, int> clothingCatalogue()
{
    std::map<int, int> items;
    for (const char* list : {"/content/material.json", "/content/served/lists/material.json"}) {
        std::ifstream in(std::string(LUMICOT_SOURCE_DIR) + list);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        // A list that is absent or does not parse is skipped without a failure; the caller must
        // check that the map is not empty.
        if (!doc.IsObject() || !doc.HasMember("cloth")) continue;
        for (const auto& entry : doc["cloth"].GetArray()) {
            // Cuts the ID down to its first two digits, the second of which tells the sex:
            // 210100001 becomes 21 and gives 1, 220100001 becomes 22 and gives 2, 230100001
            // becomes 23 and gives 0.
            int v = entry["id"].GetInt();
            while (v > 99) v /= 10;
            items[entry["id"].GetInt()] = v % 10 == 1 || v % 10 == 2 ? v % 10 : 0;
        }
    }
    return items;
}

TEST_F(SeedTest, DemoRolesWearTheirOwnOutfitsFromTheCatalogue)
{
    const std::map<int, int> catalogue = clothingCatalogue();
    ASSERT_FALSE(catalogue.empty());
    std::set<std::vector<int>> outfits;
    for (int64_t account = kAlice; account < kNewcomer; ++account) {
        const auto role = app->storage().findRole(uidOf(account));
        ASSERT_TRUE(role) << account;
        std::vector<int> ids;
        for (const auto& item : role->finery) {
            ids.push_back(item.itemId);
            auto it = catalogue.find(item.itemId);
            // Ends the test when the item is unknown, since the iterator is dereferenced next.
            ASSERT_NE(it, catalogue.end()) << account << " wears " << item.itemId;
            // gender 1 (female) may wear sex 1 or 0, gender 0 (male) sex 2 or 0
            EXPECT_TRUE(it->second == 0 || it->second == (role->gender == 1 ? 1 : 2)) << account << " " << item.itemId;
        }
        EXPECT_FALSE(ids.empty()) << account;
        outfits.insert(ids);
    }
    // The set merges equal outfits, so 10006 - 10001 = 5 entries mean that no two players dress
    // alike. Order counts, as the lists are compared item by item.
    EXPECT_EQ(outfits.size(), std::size_t(kNewcomer - kAlice));
}

TEST_F(SeedTest, SomeDemoPlayersAndANoteShowAnimatedPicturesTheServerServes)
{
    const std::string served = LUMICOT_SOURCE_DIR "/content/served/animated/";
    const struct {
        std::string address;
        std::string file;
    } pictures[] = {
        {app->storage().findRole(uidOf(kBob))->extra, "avatar_boy.png"},
        {app->storage().findRole(uidOf(kBob + 1))->extra, "avatar_girl.png"},
        {app->storage().notes(uidOf(kAlice), 0, 1).front().word.image, "note_heart.png"},
    };
    for (const auto& p : pictures) {
        EXPECT_EQ(p.address, config.baseUrl + "/content/animated/" + p.file);
        std::ifstream in(served + p.file, std::ios::binary);
        // Starts as zeros, so a file that is missing or too short fails the comparison below. The
        // names end in .png, but the contents must be GIF.
        char head[6] = {};
        in.read(head, sizeof head);
        EXPECT_EQ(std::string(head, 6), "GIF89a") << p.file;
    }
    // Alice is the contrast: her picture is not one of the served content files.
    EXPECT_EQ(app->storage().findRole(uidOf(kAlice))->extra.find("/content/"), std::string::npos);
}

class GeneratedPasswordTest : public ServerFixture {
    void configure(ServerConfig& c) override { c.demoPassword.clear(); }
};

TEST_F(GeneratedPasswordTest, DemoPasswordsGoToAnOwnerOnlyFile)
{
    const std::string path = config.dataDir + "/demo-accounts.txt";
    // The keyword struct is needed because a function has the same name.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    std::ifstream in(path);
    std::string header, number, password;
    // Skips the heading line; the first account after it must be Alice's.
    std::getline(in, header);
    in >> number >> password;
    EXPECT_EQ(number, std::to_string(kAlice));
    EXPECT_GE(password.size(), 12u);
    EXPECT_TRUE(app->accounts().login(kAlice, password, now.load()));
    // The password the other tests use must not open the account when a generated one is in force.
    EXPECT_FALSE(app->accounts().login(kAlice, kDemoPassword, now.load()));
}

} // namespace
