// Room content state: identities, the change test, backups, marks, and the visitor's room file.
#include "tests/game/room/RoomSceneFixture.h"

#include <rapidjson/document.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace roomtest;

namespace {

// Exercises the DecorationManager singleton through its list of room items: adding, replacing,
// removing, marking, backing up, saving and loading. The fixture gives each test a small catalogue
// and a temporary directory for the visitor's room file, and empties room and backup both before
// and after, because the manager outlives the test. The list tests compare identities, that is
// pairs of ID and index. The file tests prepare or damage the file on disk and look at what
// loadVisitRoom makes of it, ending with a child process killed while it saves.
DecorationManager* manager() { return DecorationManager::getInstance(); }

// Keeps the list order, so comparing the result checks the sequence of the items as well as their
// identities.
std::vector<std::pair<int, int>> identities()
{
    std::vector<std::pair<int, int>> out;
    for (const auto& item : manager()->getRoomItems()) out.push_back({item->getId(), item->getItemIndex()});
    return out;
}

class DecorationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<CatalogueOn>(std::string(LUMICOT_FIXTURES_DIR) + "/room/app");
        manager()->clearAllItemsFromRoom();
        manager()->clearBackupRoomItems();
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override
    {
        engine::setLogSink(nullptr);
        manager()->clearAllItemsFromRoom();
        manager()->clearBackupRoomItems();
        catalogue_.reset();
    }
    // The temporary directory is also the writable path, so this is the file that saveVisitRoom
    // writes.
    std::string local() const { return catalogue_->temp() / DecorationManager::kVisitRoomFile; }
    // Replaces any earlier content. Binary mode keeps bytes such as zeros and line ends exactly as
    // given.
    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::unique_ptr<CatalogueOn> catalogue_;
    std::vector<std::string> logged;
};

} // namespace

TEST_F(DecorationManagerTest, IdentitiesAreUniqueAndIndexesFillFromTheCount)
{
    // No index is given, so the manager assigns one: 0 for the first item of an ID, 1 for the
    // second.
    manager()->addItemToRoom(item(5, 1, 1));
    manager()->addItemToRoom(item(5, 2, 2));
    EXPECT_EQ(identities(), (std::vector<std::pair<int, int>>{{5, 0}, {5, 1}}));
    // Re-adding an identity updates that item in place.
    RoomDecorationItem* first = manager()->getRoomItems()[0];
    manager()->addItemToRoom(item(5, 7, 8, 0, Rotation90, 0));
    EXPECT_EQ(manager()->getRoomItems().size(), 2u);
    // The old pointer shows the new position, so the existing object was changed and not replaced
    // by the one passed in.
    EXPECT_EQ(first->getPosition().x, 7);
    EXPECT_EQ(first->getRotation(), Rotation90);
    // {0, 2} gives 3: the smallest free index not below the count.
    manager()->clearAllItemsFromRoom();
    manager()->addItemToRoom(item(9, 0, 0, 0, Rotation0, 0));
    manager()->addItemToRoom(item(9, 0, 0, 0, Rotation0, 2));
    EXPECT_EQ(manager()->getValidItemID(9), 3);
    EXPECT_EQ(manager()->getValidItemID(10), 0);
    // Replacing the list keeps the identities unique.
    manager()->setRoomItems({item(4, 0, 0, 0, Rotation0, 1), item(4, 0, 0, 0, Rotation0, 1), item(4, 0, 0), nullptr});
    EXPECT_EQ(identities(), (std::vector<std::pair<int, int>>{{4, 1}, {4, 2}, {4, 3}}));
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const auto& l) { return l.find("listed twice") != std::string::npos; }), 1);
}

TEST_F(DecorationManagerTest, RemovingAnItemNeverRemovesAnotherInstance)
{
    auto a = item(5, 1, 1, 0, Rotation0, 0);
    auto b = item(5, 2, 2, 0, Rotation0, 1);
    manager()->setRoomItems({a, b});
    // Has the same ID and index as b but is a different object.
    auto lookalike = item(5, 9, 9, 0, Rotation0, 1);
    EXPECT_TRUE(manager()->clearItemFromRoom(b.get()));
    EXPECT_EQ(identities(), (std::vector<std::pair<int, int>>{{5, 0}}));
    // With b gone, nothing in the room has identity (5, 1). The remaining item shares only the ID
    // and must stay.
    EXPECT_FALSE(manager()->clearItemFromRoom(lookalike.get()));
    EXPECT_FALSE(manager()->clearItemFromRoom(nullptr));
    manager()->addItemToRoom(b);
    // The object itself is not in the room, so the match falls back to the identity and removes b.
    EXPECT_TRUE(manager()->clearItemFromRoom(lookalike.get())) << "the first with its identity";
    EXPECT_EQ(manager()->getRoomItems().size(), 1u);
    EXPECT_EQ(manager()->getRoomItems()[0].get(), a.get());
    EXPECT_TRUE(manager()->clearItemFromRoom(5, 0));
    // The second call finds nothing more and says so.
    EXPECT_FALSE(manager()->clearItemFromRoom(5, 0));
}

TEST_F(DecorationManagerTest, ChangesAreSeenAgainstTheBackupInAnyOrder)
{
    auto a = item(kStool, 5, 5, 0, Rotation0, 0);
    auto b = item(kTable, 6, 6, 0, Rotation0, 0);
    manager()->setRoomItems({a, b});
    manager()->backupRoomItems();
    EXPECT_FALSE(manager()->hasRoomChanged());
    manager()->setRoomItems({b, a});
    EXPECT_FALSE(manager()->hasRoomChanged()) << "order does not matter";
    // The room holds this very object, so changing it changes the room. The backup has its own
    // copies and still shows the old position.
    a->setPosition({5.5f, 5, 0});
    EXPECT_TRUE(manager()->hasRoomChanged());
    // The restored items are fresh copies: a is no longer part of the room, and later edits cannot
    // reach into the backup.
    manager()->restoreRoomItems();
    EXPECT_FALSE(manager()->hasRoomChanged());
    EXPECT_NE(manager()->getRoomItems()[0].get(), manager()->getBackupRoomItems()[0].get()) << "independent copies";
    manager()->addItemToRoom(item(kRug, 1, 1));
    EXPECT_TRUE(manager()->hasRoomChanged());
    // Marked items stay out of the backup.
    manager()->getRoomItems().back()->setOperation(OperationAdd);
    manager()->backupRoomItems();
    // The room has three items here; the rug, marked as added, is the one left out.
    EXPECT_EQ(manager()->getBackupRoomItems().size(), 2u);
}

TEST_F(DecorationManagerTest, ResetDropsDeletedItemsAndClearsTheOtherMarks)
{
    auto kept = item(kStool, 5, 5, 0, Rotation0, 0);
    auto added = item(kStool, 6, 6, 0, Rotation0, 1);
    auto deleted = item(kStool, 7, 7, 0, Rotation0, 2);
    auto readded = item(kStool, 8, 8, 0, Rotation0, 3);
    added->setOperation(OperationAdd);
    deleted->setOperation(OperationDelete);
    readded->setOperation(OperationReAdd);
    manager()->setRoomItems({kept, added, deleted, readded});
    manager()->resetAllItemsFromRoom();
    // Index 3 stays 3 after item 2 is dropped, so the survivors keep their identities and are not
    // renumbered.
    EXPECT_EQ(identities(), (std::vector<std::pair<int, int>>{{kStool, 0}, {kStool, 1}, {kStool, 3}}));
    for (const auto& i : manager()->getRoomItems()) EXPECT_EQ(i->getOperation(), OperationNone);
}

TEST_F(DecorationManagerTest, CoveringsByKindSkipRecordsOfUnknownKind)
{
    auto notFetched = item(2001, 0, 0); // summary record: default kind, floor covering
    auto floor = item(100120000, 0, 0);
    auto wall = item(100110000, 0, 0);
    // The summary record stands first, so a search by kind alone would return it as the floor.
    // 99999 has no record at all, and the search has to get past it too.
    manager()->setRoomItems({notFetched, item(kStool, 5, 5), floor, wall, item(99999, 0, 0)});
    ASSERT_TRUE(notFetched->getShopItem() && notFetched->getShopItem()->isSummaryOnly());
    EXPECT_EQ(manager()->getRoomItemForFloor(), floor.get());
    EXPECT_EQ(manager()->getRoomItemForWall(), wall.get());
    EXPECT_TRUE(manager()->clearFloorFromRoom());
    // Only the summary record could still pass for a floor, and it must not be removed.
    EXPECT_FALSE(manager()->clearFloorFromRoom());
    EXPECT_TRUE(manager()->clearWallFromRoom());
    // Five items less one floor and one wall leaves the summary record, the stool and the unknown
    // ID.
    EXPECT_EQ(manager()->getRoomItems().size(), 3u);
    EXPECT_EQ(manager()->getRoomItems()[0].get(), notFetched.get());
}

TEST_F(DecorationManagerTest, VisitorRoomRoundTripsInItsFileForm)
{
    // The values show both conversions of the file form: the height 0.5 is stored in hundredths as
    // 50, and x 7.9 is cut to 7.
    manager()->setRoomItems({item(kStool, 5, 6, 0.5f, Rotation90), item(kVase, 7.9f, 3, 0)});
    ASSERT_TRUE(manager()->saveVisitRoom());
    rapidjson::Document doc;
    std::ifstream in(local());
    std::string text((std::istreambuf_iterator<char>(in)), {});
    doc.Parse(text.c_str());
    ASSERT_TRUE(doc.IsObject());
    const auto& furniture = doc["female"]["furniture"];
    ASSERT_EQ(furniture.Size(), 2u);
    EXPECT_EQ(furniture[0]["id"].GetInt(), kStool);
    EXPECT_EQ(furniture[0]["rotation"].GetInt(), Rotation90);
    EXPECT_DOUBLE_EQ(furniture[0]["position"]["z"].GetDouble(), 50);
    EXPECT_EQ(furniture[1]["position"]["x"].GetInt(), 7);
    EXPECT_FALSE(furniture[0].HasMember("itemIndex"));

    // Emptied first, so that what is found afterwards can only come from the file.
    manager()->clearAllItemsFromRoom();
    manager()->loadVisitRoom();
    ASSERT_EQ(manager()->getRoomItems().size(), 2u);
    EXPECT_FLOAT_EQ(manager()->getRoomItems()[0]->getPosition().z, 0.5f);
    // The file has no indexes, so loading assigns them anew; the IDs differ, and both items get 0.
    EXPECT_EQ(identities(), (std::vector<std::pair<int, int>>{{kStool, 0}, {kVase, 0}}));
}

TEST_F(DecorationManagerTest, UnreadableLocalFilesAreSetAsideNotOverwritten)
{
    // The packaged default: two items.
    testing_support::TempDirectory package;
    write(package / DecorationManager::kVisitRoomFile,
          R"({"female": {"furniture": [{"id": 1001, "rotation": 2, "position": {"x": 5, "y": 5, "z": 0}},
                                        {"id": 1002, "rotation": 2, "position": {"x": 7, "y": 7, "z": 0}}]}})");
    auto* files = engine::FileUtils::getInstance();
    // The small package replaces the real one, so falling back to the default shows as exactly two
    // items.
    files->setSearchPaths({package.path(), catalogue_->temp().path()});

    const std::string good = R"({"female": {"furniture": [{"id": 1005, "position": {"x": 1, "y": 2, "z": 0}}]}})";
    struct Case {
        const char* name;
        std::string content; // "<dir>" makes a directory
        size_t items;
        bool setAside;
    };
    // What counts is whether the text parses to an object. If it does, the file stays where it is,
    // even when it yields an empty room or some of its elements are dropped. Otherwise it is set
    // aside and the packaged default is loaded.
    const Case cases[] = {
        {"missing", "", 2, false},
        {"empty", "", 2, true},
        {"truncated", good.substr(0, good.size() / 2), 2, true},
        {"binary", std::string("\x89PNG\0\x01\x02", 7), 2, true},
        {"array root", "[1, 2]", 2, true},
        {"a directory in its place", "<dir>", 2, true},
        {"object without female", R"({"male": {}})", 0, false},
        {"furniture not an array", R"({"female": {"furniture": {}}})", 0, false},
        {"bad elements among good ones",
         R"({"female": {"furniture": [{"id": 1005, "position": {"x": 1, "y": 2}}, {"rotation": 2}, 7,
                                      {"id": 1001, "position": {"x": -1, "y": 2}}, {"id": 1001}]}})", 2, false},
        {"good", good, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round may have left a directory here, which a plain remove would not delete
        // if it had content.
        std::filesystem::remove_all(local());
        for (const auto& entry : std::filesystem::directory_iterator(catalogue_->temp().path())) {
            if (entry.path().filename().string().rfind("visit_room.json.unreadable", 0) == 0) std::filesystem::remove_all(entry.path());
        }
        // The name has to decide, because "missing" and "empty" have the same content.
        bool exists = std::string(c.name) != "missing";
        if (c.content == "<dir>") std::filesystem::create_directory(local());
        else if (exists) write(local(), c.content);
        // An earlier set-aside file is never replaced.
        write(local() + ".unreadable", "earlier");
        // A temporary file of an interrupted save is ignored.
        write(local() + engine::FileUtils::kTemporarySuffix + "1-1", "{\"female\": {\"furniture\": []}}");
        // Loading must replace the room and not add to it: with this item left in, the cases
        // expecting 0 would count 1.
        manager()->addItemToRoom(item(kStool, 9, 9));
        manager()->loadVisitRoom();
        EXPECT_EQ(manager()->getRoomItems().size(), c.items);
        // The plain name is already taken by the earlier file, so the next one is numbered.
        EXPECT_EQ(std::filesystem::exists(local() + ".unreadable.1"), c.setAside);
        std::ifstream earlier(local() + ".unreadable");
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(earlier)), {}), "earlier");
        // Setting aside moves the file, so afterwards nothing is left under its own name.
        EXPECT_EQ(std::filesystem::exists(local()), exists && !c.setAside);
        std::filesystem::remove(local() + engine::FileUtils::kTemporarySuffix + "1-1");
    }
}

TEST_F(DecorationManagerTest, AFailedSaveReportsFalseAndKeepsTheEarlierFile)
{
    manager()->setRoomItems({item(kStool, 5, 5)});
    ASSERT_TRUE(manager()->saveVisitRoom());
    std::ifstream in(local());
    std::string before((std::istreambuf_iterator<char>(in)), {});
    // A writable path under a regular file: nothing can be created there.
    std::string blocker = catalogue_->temp() / "plain-file";
    // A regular file as parent directory makes creation fail for every user, whereas missing
    // permissions would not stop root.
    write(blocker, "x");
    engine::FileUtils::getInstance()->setWritablePath(blocker + "/sub");
    // Changes the room, so a save that did get through would leave a different text.
    manager()->addItemToRoom(item(kTable, 7, 7));
    EXPECT_FALSE(manager()->saveVisitRoom());
    // FileUtils is shared, so the path is put back before anything else relies on it.
    engine::FileUtils::getInstance()->setWritablePath(catalogue_->temp().path());
    std::ifstream again(local());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
}

TEST_F(DecorationManagerTest, AKilledSaveLeavesOneRoomOrTheOtherWhole)
{
    // Two rooms with the same IDs and x values but shifted y: item 0 is at (0, 0) with offset 0
    // and at (0, 7) with offset 7. A mixture of both would match neither. Whole coordinates
    // survive the file's truncation.
    auto roomOf = [](int offset) {
        RoomItemList items;
        for (int i = 0; i < 150; ++i) items.push_back(item(kStool + (i % 5), float(i % 23), float((i + offset) % 23)));
        return items;
    };
    const RoomItemList a = roomOf(0), b = roomOf(7);
    manager()->setRoomItems(a);
    // Gives the file a complete room before the first child starts, so a kill ahead of its first
    // save still leaves a valid result.
    ASSERT_TRUE(manager()->saveVisitRoom());
    auto positions = [](const RoomItemList& items) {
        std::vector<std::pair<float, float>> out;
        for (const auto& i : items) out.push_back({i->getPosition().x, i->getPosition().y});
        return out;
    };
    const auto pa = positions(a), pb = positions(b);
    std::mt19937 random(5);
    for (int round = 0; round < 12; ++round) {
        // The child reports through this pipe that it is running, so the delay is not used up by
        // its start.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // The child works on its own copy of the manager; only the file on disk is shared with the
        // parent.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            (void)!::write(ready[1], "r", 1);
            // Ends only with the kill, so the child never returns into the test framework. It
            // alternates the rooms, starting with b, so that successive saves change the content.
            for (int n = 0;; ++n) {
                manager()->setRoomItems(n % 2 ? a : b);
                manager()->saveVisitRoom();
            }
        }
        ::close(ready[1]);
        char c;
        // Blocks until the child has written its byte. The parent closed its own write end before,
        // so if the child died early, read would return 0 instead of waiting for ever.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::usleep(useconds_t(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child has been waited for and can no longer touch the file. An incomplete file would
        // not parse and would bring in the packaged default, which equals neither room.
        manager()->loadVisitRoom();
        auto loaded = positions(manager()->getRoomItems());
        EXPECT_TRUE(loaded == pa || loaded == pb) << "round " << round << ": " << loaded.size() << " items";
    }
}
