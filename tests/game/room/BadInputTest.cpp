// Rooms that hold what cannot be shown: each bad item lands in one list with one log line,
// random lists load whole, and items without content survive an edit and a save.
#include "tests/game/room/RoomSceneFixture.h"

#include <fstream>
#include <random>

using namespace roomtest;

namespace {

// Loads rooms containing items that cannot be placed and checks where each of them ends up. The
// StarterRoomTest fixture creates a scene over the real content and keeps the visitor's room as a
// known good list. Its tests pass variations of that list, or random ones, to reloadData, and
// outcomeOf then looks for an item among the scene's sprites and its two lists of rejected items;
// whatever is in none of them counts as Skipped. The final test uses RoomSceneTest instead and
// follows an edit from the scene through DecorationManager into the saved file.
enum class Outcome { Shown, Invalid, Unavailable, Skipped };

// Compares addresses and not IDs, because one room can hold several items of the same decoration.
bool contains(const RoomItemList& list, RoomDecorationItem* item)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& i) { return i.get() == item; });
}

// An item without a catalogue record is no covering. Neither is one with only a summary record,
// whose kind is just a default and says nothing about the item.
bool isCovering(RoomDecorationItem* item)
{
    DecorationItem* r = item->getShopItem();
    return r && !r->isSummaryOnly() &&
           (r->getTypeId() == DecorationItem::DecoPositionFloorCovering || r->getTypeId() == DecorationItem::DecoPositionWallCovering);
}

class StarterRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lumicot::test::resetDirector();
        catalogue_ = std::make_unique<CatalogueOn>(std::string(LUMICOT_SOURCE_DIR) + "/content");
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        room = IsometricScene::create({2000, 1000});
        ASSERT_TRUE(room);
        DecorationManager::getInstance()->loadVisitRoom();
        // Kept as a separate list, so a test can extend a copy of it while the manager's own
        // content stays as loaded.
        starter = DecorationManager::getInstance()->getRoomItems();
        ASSERT_GT(starter.size(), 10u);
    }
    void TearDown() override
    {
        // The sink captured this and has to go before the fixture does. The catalogue is switched
        // off last, after the scene and the room items that were built on it are released.
        engine::setLogSink(nullptr);
        room = nullptr;
        DecorationManager::getInstance()->clearAllItemsFromRoom();
        lumicot::test::resetDirector();
        catalogue_.reset();
    }
    // The first floor decoration of the catalogue matching `want`.
    static int decorationWhere(const std::function<bool(DecorationItem*)>& want)
    {
        for (const auto& material : ResTable::getInstance()->getDecorationItems()) {
            auto* record = dynamic_cast<DecorationItem*>(material.get());
            // The cast gives null for materials that are not decorations. Summary records are
            // passed over before want is called, so its conditions see only full records.
            if (record && !record->isSummaryOnly() && want(record)) return record->getId();
        }
        // The callers turn -1 into a test failure by asserting that the ID is above 0.
        return -1;
    }
    // A sprite decides first, then the invalid and the unavailable list. Coverings have no sprite
    // among the object sprites, so they come out as Skipped even when the room uses them.
    Outcome outcomeOf(RoomDecorationItem* item) const
    {
        for (DecorationSprite* s : room->getObjectSprites()) {
            if (s->getModel() == item) return Outcome::Shown;
        }
        if (contains(room->getInvalidRoomItems(), item)) return Outcome::Invalid;
        if (contains(room->getUnavailableRoomItems(), item)) return Outcome::Unavailable;
        return Outcome::Skipped;
    }

    std::unique_ptr<CatalogueOn> catalogue_;
    engine::RefPtr<IsometricScene> room;
    RoomItemList starter;
    std::vector<std::string> logged;
};

} // namespace

TEST_F(StarterRoomTest, EachBadItemLandsInOneListWithOneLine)
{
    // A single tile keeps the footprint out of the question, so only the chosen position decides
    // the outcome. The height above 0 separates it from the flat decorations picked next.
    int small = decorationWhere([](DecorationItem* r) {
        return r->getTypeId() == DecorationItem::DecoPositionFloor && r->getTileSize3D().xw == 1 &&
               r->getTileSize3D().yl == 1 && r->getTileSize3D().zh > 0 && !r->isPlaceOnTop();
    });
    int flat = decorationWhere([](DecorationItem* r) {
        return r->getTypeId() == DecorationItem::DecoPositionFloor && !(r->getTileSize3D().zh > 0);
    });
    // Must be allowed at Rotation0, since one case below turns it to Rotation90 and expects a
    // refusal.
    int wall = decorationWhere([](DecorationItem* r) {
        return r->getTypeId() == DecorationItem::DecoPositionWall && r->canRotateTo(Rotation0);
    });
    // Not the default floor, so that the last check can tell this covering from a fallback.
    int floorCovering = decorationWhere([](DecorationItem* r) {
        return r->getTypeId() == DecorationItem::DecoPositionFloorCovering && r->getId() != IsometricScene::kDefaultFloorId;
    });
    ASSERT_GT(small, 0);
    ASSERT_GT(flat, 0);
    ASSERT_GT(wall, 0);
    ASSERT_GT(floorCovering, 0);
    // A tile the starter room's furniture stands on.
    room->reloadData(starter);
    engine::Vec2 taken{-1, -1};
    // Only a solid piece standing on the ground, with no surface to put things on, makes a second
    // item at its tile a real overlap.
    for (DecorationSprite* s : room->getObjectSprites()) {
        if (s->getDecoPosition() == DecorationItem::DecoPositionFloor && !s->isFlat() && s->getObjectOriginZ() <= 0 &&
            !s->hasSurface()) {
            taken = s->getObjectTileOrigin();
            break;
        }
    }
    // The start value of -1 remains if no such piece was found.
    ASSERT_GE(taken.x, 0);

    struct Case {
        const char* name;
        engine::RefPtr<RoomDecorationItem> bad;
        Outcome outcome;
        const char* line; // the start of its one line; null for none
    };
    auto at = [](int id, float x, float y, float z = 0, DecorationRotation r = Rotation0) { return item(id, x, y, z, r); };
    // Outcome and log line vary independently. The flat raised item is shown and still logs, the
    // negative height logs but is in neither list, and the second floor covering is dropped
    // without a line.
    const Case cases[] = {
        {"unknown decoration", at(99999, 12, 12), Outcome::Unavailable, "IsometricScene: decoration 99999"},
        {"negative x", at(small, -3, 12), Outcome::Invalid, "IsometricScene::addSprite: Not in Valid Rect"},
        {"huge y", at(small, 12, 32768), Outcome::Invalid, "IsometricScene::addSprite: Not in Valid Rect"},
        {"on the wall's cells", at(small, 5, 12), Outcome::Invalid, "IsometricScene::addSprite: Not in Valid Rect"},
        {"a wall item turned away from its wall", at(wall, 9, 14, 0, Rotation90), Outcome::Invalid,
         "IsometricScene::addSprite: Not in Valid Rect"},
        {"negative height", at(small, 20, 20, -1), Outcome::Skipped, "IsometricScene: decoration"},
        {"overlapping", at(small, taken.x, taken.y), Outcome::Invalid, "IsometricScene::addSprite: decoration"},
        {"raised with nothing under it", at(small, 20, 20, 1), Outcome::Invalid, "IsometricScene::addSprite: decoration"},
        {"flat and raised", at(flat, 20, 20, 1), Outcome::Shown, "IsometricScene::addSprite: flat decoration"},
        {"a second floor covering", at(floorCovering, 0, 0), Outcome::Skipped, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from the previous load must not count towards this case.
        logged.clear();
        RoomItemList items = starter;
        // Added last, after the complete starter room, all of whose furniture must still be shown
        // afterwards.
        items.push_back(c.bad);
        room->reloadData(items);
        EXPECT_EQ(outcomeOf(c.bad), c.outcome);
        for (const auto& i : starter) {
            if (!isCovering(i)) {
                EXPECT_EQ(outcomeOf(i), Outcome::Shown) << i->getId();
            }
        }
        std::vector<std::string> lines;
        // Other parts of the program write to the same sink, so only the scene's lines are
        // counted.
        for (const auto& l : logged) {
            if (l.find("IsometricScene") != std::string::npos) lines.push_back(l);
        }
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
            char position[64];
            // Gives "99999 at (12, 12" for the first case. The text stops before the closing
            // bracket, so what follows the second coordinate is left open.
            std::snprintf(position, sizeof position, "%d at (%.0f, %.0f", c.bad->getId(), double(c.bad->getPosition().x),
                          double(c.bad->getPosition().y));
            EXPECT_NE(lines[0].find(position), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
        }
        EXPECT_TRUE(gridsMatchSprites(*room));
    }
    // The covering in use stays the first one.
    RoomItemList items = starter;
    items.push_back(item(floorCovering, 0, 0));
    room->reloadData(items);
    // The tile set's name ends in the ID of the covering in use, which ties the drawn floor to the
    // item the scene reports.
    EXPECT_EQ(room->getTileMap()->getLayer("floor")->getTileSet()->name,
              "floor_" + std::to_string(room->getRoomItemForFloor()->getId()));
    EXPECT_NE(room->getRoomItemForFloor()->getId(), floorCovering);
}

TEST_F(StarterRoomTest, RandomRoomListsLoadWhole)
{
    std::vector<int> ids;
    for (const auto& material : ResTable::getInstance()->getDecorationItems()) ids.push_back(material->getId());
    ASSERT_FALSE(ids.empty());
    // With a fixed seed, and with remainders instead of the library's distributions, the same
    // rooms are produced on every platform.
    std::mt19937 random(3);
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        RoomItemList items;
        int count = 5 + int(random() % 120);
        for (int i = 0; i < count; ++i) {
            // About one ID in ten is any 32-bit number, negative ones included; the others come
            // from the catalogue.
            int id = random() % 10 == 0 ? int(random()) : ids[random() % ids.size()];
            auto coordinate = [&]() -> float {
                switch (random() % 4) {
                // A quarter of the coordinates range from -32768 to 32768. The rest are whole
                // tiles from 9 to 22, close enough together for frequent overlaps.
                case 0: return float(int(random() % 65537) - 32768);
                default: return float(9 + random() % 14);
                }
            };
            float x = coordinate(), y = coordinate();
            // One item in six gets a height between -10.00 and 10.00 in hundredths; of the others
            // a third are raised to 1 and the rest stand at 0.
            float z = random() % 6 == 0 ? float(int(random() % 2001) - 1000) / 100.0f : (random() % 3 == 0 ? 1.0f : 0.0f);
            items.push_back(RoomDecorationItem::create(id, i, DecorationRotation(random() % 10), {x, y, z}));
        }
        room->reloadData(items);
        size_t shown = 0, invalid = 0, unavailable = 0, skipped = 0;
        for (const auto& i : items) {
            switch (outcomeOf(i)) {
            case Outcome::Shown: ++shown; break;
            case Outcome::Invalid: ++invalid; break;
            case Outcome::Unavailable: ++unavailable; break;
            case Outcome::Skipped:
                ++skipped;
                // Leaving an item out of sprites and lists is allowed for these two reasons alone.
                EXPECT_TRUE(isCovering(i) || i->getPosition().z < 0) << i->getId();
                break;
            }
        }
        // Equal counts mean that no sprite is left over from the previous round's room.
        EXPECT_EQ(shown, room->getObjectSprites().size());
        EXPECT_EQ(shown + invalid + unavailable + skipped, items.size());
        EXPECT_TRUE(gridsMatchSprites(*room));
    }
}

TEST_F(RoomSceneTest, AnItemWithoutItsPackageSurvivesAnEditAndASave)
{
    auto* manager = DecorationManager::getInstance();
    auto notFetched = item(2001, 8, 8, 0, Rotation90);
    auto stool = item(kStool, 5, 5);
    auto overlapping = item(kStool, 5, 5);
    // The two stools share one position, so the second becomes the invalid item, while 2001 lacks
    // its content and becomes the unavailable one.
    manager->setRoomItems({notFetched, stool, overlapping});
    load(manager->getRoomItems());
    ASSERT_EQ(scene->getUnavailableRoomItems().size(), 1u);
    ASSERT_EQ(scene->getInvalidRoomItems().size(), 1u);
    EXPECT_EQ(scene->getRoomItemForFloor(), nullptr) << "never taken for the floor";
    // What the editor does: invalid items out of the content, another item moved, written back.
    for (const auto& invalid : scene->getInvalidRoomItems()) manager->clearItemFromRoom(invalid.get());
    DecorationSprite* s = spriteOf(stool);
    s->moveOffset({0, 0});
    scene->moveSprite(s, {6, 7, 0, 1, 1, 1}, s->getTouchStartTileRect());
    // The move has so far been made on the scene's sprite; this carries it into the items that the
    // manager saves.
    scene->updateToModel();
    // If the item without content were mistaken for a floor covering, this call would delete it
    // and return true.
    EXPECT_FALSE(manager->clearFloorFromRoom());
    ASSERT_TRUE(manager->saveVisitRoom());
    std::ifstream in(catalogue_->temp() / DecorationManager::kVisitRoomFile);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The item is written with its original position and rotation; Rotation90 appears as 4.
    EXPECT_NE(text.find(R"({"position":{"x":8,"y":8,"z":0.0},"id":2001,"rotation":4})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("x":6,"y":7)"), std::string::npos) << text;
    // The manager is shared by all tests in the process, so the room must not be left filled.
    manager->clearAllItemsFromRoom();
}
