// Placing and finishing in the editor on the real map: coverings and records that cannot go in,
// selections finished on refused places, and furniture this device cannot show. Every row ends
// with the room's grid check and every shown sprite's room item equal to its box.
#include "game/editors/DecoSuitScene.h"
#include "game/room/ColorTileSprite.h"
#include "tests/game/editors/DecoSceneFixture.h"
#include "tests/game/editors/SentRoomSnapshot.h"
#include "tests/game/editors/SuitPreviewWorld.h"

#include "engine/tmx/TMXLayer.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace decotest;
using suittest::SuitPreviewWorld;

constexpr int kWardrobe = 100240001; // 2 × 1 × 2.6 at (15, 9) as placed, every rotation
constexpr int kClock = 100720001;    // on the right wall at (16, 6)
constexpr int kDefaultFloor = 100120000;
constexpr int kWindow = 100730001;   // on the left wall at (7, 10), two tiles long
// Free floor of the starter room: the cell the wardrobe turns into, a place for a stool or a
// second table, and a 1 × 2 place for a desk.
constexpr int kTurnBlockX = 15, kTurnBlockY = 10;
constexpr int kStoolX = 14, kStoolY = 13;
constexpr int kSecondTableX = 14, kSecondTableY = 13;
constexpr int kDeskX = 16, kDeskY = 14;

RoomDecorationItem::Position positionOf(int id)
{
    for (const auto& item : DecorationManager::getInstance()->getRoomItems())
        if (item->getId() == id) return item->getPosition();
    return {-1, -1, -1};
}

DecorationRotation rotationOf(int id)
{
    for (const auto& item : DecorationManager::getInstance()->getRoomItems())
        if (item->getId() == id) return item->getRotation();
    return RotationNone;
}

class DecoScenePlacementTest : public DecoSceneTest {
protected:
    void TearDown() override
    {
        lumicot::test::resetDirector();
        world_.reset();
        DecoSceneTest::TearDown();
    }
    // The room content for the next editor: the starter room and `extra` items.
    static void roomWith(const std::vector<engine::RefPtr<RoomDecorationItem>>& extra)
    {
        DecorationManager* manager = DecorationManager::getInstance();
        manager->clearAllItemsFromRoom();
        manager->loadVisitRoom();
        for (const auto& item : extra) manager->addItemToRoom(item.get());
    }
    static engine::RefPtr<RoomDecorationItem> placed(int id, DecorationRotation rotation, float x, float y, float z = 0)
    {
        return engine::RefPtr<RoomDecorationItem>(RoomDecorationItem::create(id, -1, rotation, {x, y, z}));
    }
    // A first touch lifts the decoration at `at`; the next one drags it to `to` in six steps.
    static void drag(const engine::Vec2& at, const engine::Vec2& to, bool release = true)
    {
        tap(at);
        stepFrames(1);
        lumicot::test::touchBegin(at);
        stepFrames(1);
        for (int i = 1; i <= 6; ++i) {
            lumicot::test::touchMove(at + (to - at) * (float(i) / 6));
            stepFrames(1);
        }
        if (release) {
            lumicot::test::touchEnd(to);
            stepFrames(1);
        }
    }
    static engine::Vec2 tileAt(int x, int y) { return point("tile", {std::to_string(x), std::to_string(y)}); }
    static engine::Vec2 itemAt(int id) { return point("item", {std::to_string(id), "0"}); }

    std::unique_ptr<SuitPreviewWorld> world_;
};

// Records that give no decoration in the room: nothing recorded, the covering on screen and in
// the content unchanged. A packaged covering is the row that changes both.
TEST_F(DecoScenePlacementTest, CoveringsAndRecordsThatCannotGoIn)
{
    constexpr int kServedPlant = 100400007; // served list only, package not fetched
    constexpr int kServedParquet = 100120003;
    constexpr int kServedMarble = 100120004;
    constexpr int kPackagedTiles = 100120001;
    struct Row {
        const char* name;
        int id;
        bool unpackWithoutPicture; // its package is on the device, its picture is not
        bool added;
    };
    const Row rows[] = {
        {"summary-only floor item", kServedPlant, false, false},
        {"summary-only floor covering", kServedParquet, false, false},
        {"floor covering whose picture does not load", kServedMarble, true, false},
        {"packaged floor covering", kPackagedTiles, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lumicot::test::resetDirector();
        world_.reset();
        world_ = std::make_unique<SuitPreviewWorld>();
        ResTable* table = ResTable::getInstance();
        if (row.unpackWithoutPicture) {
            const std::string name = std::to_string(row.id);
            const std::string zip = suittest::fileText(suittest::contentDir() + "served/packages/" + name + ".zip");
            ASSERT_EQ(table->unzipPackageData(std::vector<char>(zip.begin(), zip.end()), name), 0);
            const std::string dir = ResTable::getPackageDirectory(name, false);
            ASSERT_TRUE(std::filesystem::remove(dir + "/" + name + "_0_0.png"));
            table->updateLocalResource(name);
        }
        auto* record = dynamic_cast<DecorationItem*>(table->getDecorationMaterialById(row.id));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->isSummaryOnly(), !row.unpackWithoutPicture && !row.added);
        DecoScene* editor = open(true);
        ASSERT_NE(editor, nullptr);
        engine::RefPtr<engine::TMXLayer> floorBefore(editor->getTiledMap()->getLayer("floor"));
        ASSERT_TRUE(floorBefore);
        const std::size_t before = DecorationManager::getInstance()->getRoomItems().size();

        EXPECT_EQ(editor->addDecorationItemToRoom(record), row.added);
        stepFrames(2);
        // A covering replaces the one before it.
        EXPECT_EQ(DecorationManager::getInstance()->getRoomItems().size(), before);
        EXPECT_EQ(countOf(row.id), row.added ? 1 : 0);
        ASSERT_NE(DecorationManager::getInstance()->getRoomItemForFloor(), nullptr);
        EXPECT_EQ(DecorationManager::getInstance()->getRoomItemForFloor()->getId(), row.added ? row.id : kDefaultFloor);
        EXPECT_EQ(editor->getTiledMap()->getLayer("floor") == floorBefore.get(), !row.added)
            << "the floor on screen changes only with the covering";
        EXPECT_EQ(editor->getSelectedSprite(), nullptr);
        EXPECT_NE(toastText(), DecoScene::kTextNoSpace);
        EXPECT_TRUE(consistent(editor));
        EXPECT_TRUE(roomSceneFollowsContent(editor));
    }
}

// Selections finished on places the room takes or refuses. Each row acts on one decoration of
// the starter room (plus its own extra items), then taps confirm.
TEST_F(DecoScenePlacementTest, FinishingASelectionRecordsItOrTakesItBack)
{
    struct End {
        RoomDecorationItem::Position at;
        DecorationRotation rotation;
    };
    struct Row {
        const char* name;
        std::vector<engine::RefPtr<RoomDecorationItem>> extra;
        int id;
        // Selects the decoration and acts on it, checking what shows before the finish; gives
        // the place it must be recorded at afterwards, none for where it started.
        std::function<std::optional<End>(DecoScene*)> act;
    };
    const Row rows[] = {
        {"a turn into a blocked footprint goes back to the start rotation",
         {placed(kStool, Rotation0, kTurnBlockX, kTurnBlockY)},
         kWardrobe,
         [](DecoScene* editor) -> std::optional<End> {
             tap(itemAt(kWardrobe));
             stepFrames(1);
             DecorationSprite* wardrobe = editor->getSelectedSprite();
             EXPECT_TRUE(wardrobe && wardrobe->getDecorationId() == kWardrobe);
             if (!wardrobe) return std::nullopt;
             // Turned until its footprint lies the other way (a half turn keeps it).
             const ZOrderSort::Rect start = wardrobe->getObjectTileRect3D(wardrobe->getRotation());
             for (int i = 0; i < 3 && wardrobe->getObjectTileRect3D(wardrobe->getRotation()).xw == start.xw; ++i)
                 tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonRotate));
             EXPECT_NE(wardrobe->getObjectTileRect3D(wardrobe->getRotation()).xw, start.xw) << "the ring turns it";
             EXPECT_FALSE(editor->getIsometricScene()->isValidForSprite(
                 wardrobe, wardrobe->getObjectTileRect3D(wardrobe->getRotation())))
                 << "the turned footprint runs into the stool";
             return std::nullopt;
         }},
        {"a vase dragged onto another table is stored at that table's height",
         {placed(kCoffeeTable, Rotation0, kSecondTableX, kSecondTableY)},
         kVase,
         [](DecoScene* editor) -> std::optional<End> {
             drag(itemAt(kVase), point("item", {std::to_string(kCoffeeTable), "1"}));
             DecorationSprite* vase = editor->getSelectedSprite();
             EXPECT_TRUE(vase && vase->getDecorationId() == kVase);
             if (!vase) return std::nullopt;
             const ZOrderSort::Rect box = vase->getObjectTileRect3D(vase->getRotation());
             EXPECT_EQ(box.x, kSecondTableX) << "on the second table";
             EXPECT_TRUE(box.y == kSecondTableY || box.y == kSecondTableY + 1) << "on the second table";
             return End{{box.x, box.y, 0.5f}, Rotation0};
         }},
        {"a vase dragged onto a stool is refused and returns to its table",
         {placed(kStool, Rotation0, kStoolX, kStoolY)},
         kVase,
         [](DecoScene* editor) -> std::optional<End> {
             drag(itemAt(kVase), itemAt(kStool));
             DecorationSprite* vase = editor->getSelectedSprite();
             EXPECT_TRUE(vase && vase->getDecorationId() == kVase);
             if (vase) {
                 EXPECT_NE(vase->getObjectTileOrigin().y, 15) << "it follows the finger";
             }
             return std::nullopt;
         }},
        {"a wall item dragged past the corner goes to the other wall",
         {},
         kClock,
         [](DecoScene* editor) -> std::optional<End> {
             // Along the left wall, two tiles past the window's far end.
             const engine::Vec2 onLeftWall = itemAt(kWindow) + (tileAt(7, 14) - tileAt(7, 10));
             drag(itemAt(kClock), onLeftWall, false);
             DecorationSprite* clock = editor->getSelectedSprite();
             EXPECT_TRUE(clock && clock->getDecorationId() == kClock);
             if (!clock) return std::nullopt;
             EXPECT_EQ(clock->getRotation(), Rotation0) << "facing the left wall";
             ColorTileSprite* markers = editor->getCurrentOverlay();
             EXPECT_TRUE(markers && markers->getMapZone() == MapZoneWallLeft) << "the markers follow it onto the left wall";
             engine::Node* cell = markers ? markers->getMarker(ColorTileCurrent, 0) : nullptr;
             EXPECT_TRUE(cell && cell->isVisible());
             EXPECT_TRUE(editor->getOriginOverlay() && editor->getOriginOverlay()->getMapZone() == MapZoneWallRight)
                 << "the start stays marked on the right wall";
             lumicot::test::touchEnd(onLeftWall);
             stepFrames(1);
             const ZOrderSort::Rect box = clock->getObjectTileRect3D(clock->getRotation());
             EXPECT_TRUE(editor->getIsometricScene()->isValidForSprite(clock, box)) << "a free place on the left wall";
             return End{{box.x, box.y, box.z}, Rotation0};
         }},
        // The room scene's own way back (its move) takes only cells that are free or its own; the
        // placement rules also let a tall item stand on a flat item's cell. A start cell left
        // holding such a tag makes the move refuse while the start box is still valid.
        {"a refused move with the start box still valid records it at the start",
         {},
         kWardrobe,
         [](DecoScene* editor) -> std::optional<End> {
             // Two tiles towards the lamp: its near cell lands on the lamp.
             drag(itemAt(kWardrobe), itemAt(kWardrobe) + (tileAt(13, 9) - tileAt(15, 9)));
             DecorationSprite* wardrobe = editor->getSelectedSprite();
             EXPECT_TRUE(wardrobe && wardrobe->getDecorationId() == kWardrobe);
             if (!wardrobe) return std::nullopt;
             IsometricScene* room = editor->getIsometricScene();
             const ZOrderSort::Rect start = wardrobe->getTouchStartTileRect();
             EXPECT_FALSE(room->isValidForSprite(wardrobe, wardrobe->getObjectTileRect3D(wardrobe->getRotation())));
             auto& grid = const_cast<cv::Mat&>(room->getBaseGrid());
             bool marked = false;
             for (int y = 0; y < grid.rows; ++y)
                 for (int x = 0; x < grid.cols; ++x)
                     if (grid.at<int>(y, x) == wardrobe->getSpriteTag()) {
                         grid.at<int>(y, x) = IsometricScene::kFlatTagBit | 4242;
                         marked = true;
                     }
             EXPECT_TRUE(marked);
             EXPECT_TRUE(room->isValidForSprite(wardrobe, start));
             EXPECT_FALSE(room->moveSprite(wardrobe, wardrobe->getObjectTileRect3D(wardrobe->getRotation()), start))
                 << "the move is refused";
             return std::nullopt;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lumicot::test::resetDirector();
        roomWith(row.extra);
        const RoomDecorationItem::Position start = positionOf(row.id);
        const DecorationRotation startRotation = rotationOf(row.id);
        DecoScene* editor = open();
        ASSERT_NE(editor, nullptr);
        editor->scrollLayerClicked({}, {});
        ASSERT_TRUE(consistent(editor)) << "the room as loaded";
        const std::optional<End> expectedEnd = row.act(editor);
        if (HasFatalFailure()) return;
        tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonConfirm));
        EXPECT_EQ(editor->getSelectedSprite(), nullptr);
        EXPECT_FALSE(editor->getCircleMenu()->isVisible());
        editor->getIsometricScene()->updateToModel();
        const RoomDecorationItem::Position end = positionOf(row.id);
        const RoomDecorationItem::Position expected = expectedEnd ? expectedEnd->at : start;
        EXPECT_EQ(end.x, expected.x);
        EXPECT_EQ(end.y, expected.y);
        EXPECT_NEAR(end.z, expected.z, 0.005f);
        EXPECT_EQ(rotationOf(row.id), expectedEnd ? expectedEnd->rotation : startRotation);
        ASSERT_NE(spriteOf(editor, row.id), nullptr) << "still shown";
        EXPECT_TRUE(consistent(editor));
        EXPECT_TRUE(roomSceneFollowsContent(editor));
    }
}

// Furniture this device cannot show (it needs a newer game) stays in the content, is sent back
// unchanged, and keeps its cells: a decoration dragged there goes back.
TEST_F(DecoScenePlacementTest, FurnitureTheDeviceCannotShowIsSavedBackAndKeepsItsCells)
{
    for (bool visitor : {false, true}) {
        SCOPED_TRACE(visitor ? "visitor file" : "server");
        lumicot::test::resetDirector();
        CharacterManager::getInstance()->setVisitorMode(visitor);
        SocketProxy::getInstance()->registerCallback(&snapshotOnSend);
        contentWhenSent().clear();
        roomWith({placed(kGamingDesk, Rotation0, kDeskX, kDeskY)});
        const std::vector<std::string> desk = suittest::describeItems({placed(kGamingDesk, Rotation0, kDeskX, kDeskY)});
        DecoScene* editor = open();
        ASSERT_NE(editor, nullptr);
        editor->scrollLayerClicked({}, {});
        IsometricScene* room = editor->getIsometricScene();
        ASSERT_EQ(room->getUnavailableRoomItems().size(), 1u);
        EXPECT_EQ(room->getUnavailableRoomItems()[0]->getId(), kGamingDesk);
        EXPECT_EQ(spriteOf(editor, kGamingDesk), nullptr) << "not shown";
        EXPECT_EQ(countOf(kGamingDesk), 1) << "not dropped on entry";

        // The lamp dragged onto the desk's cells goes back.
        const RoomDecorationItem::Position lamp = positionOf(kFloorLamp);
        drag(itemAt(kFloorLamp), itemAt(kFloorLamp) + (tileAt(kDeskX, kDeskY) - tileAt(13, 9)));
        tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonConfirm));
        editor->getIsometricScene()->updateToModel();
        EXPECT_EQ(positionOf(kFloorLamp).x, lamp.x);
        EXPECT_EQ(positionOf(kFloorLamp).y, lamp.y);
        EXPECT_TRUE(consistent(editor));

        // A move to a free place, so that the save has something to send.
        drag(itemAt(kFloorLamp), itemAt(kFloorLamp) + (tileAt(14, 12) - tileAt(13, 9)));
        tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonConfirm));
        editor->getIsometricScene()->updateToModel();
        ASSERT_EQ(positionOf(kFloorLamp).y, 12);
        tapNode(editor->getWidget(DecoScene::kSaveTag));
        std::vector<std::string> saved;
        if (visitor) {
            EXPECT_EQ(toastText(), DecoScene::kTextSaved);
            DecorationManager::getInstance()->clearAllItemsFromRoom();
            DecorationManager::getInstance()->loadVisitRoom();
            saved = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());
        } else {
            ASSERT_EQ(roomtest::sentCommands(), std::vector<int32_t>{kUpdateRoomCommand}) << toastText();
            saved = contentWhenSent();
        }
        EXPECT_EQ(std::count(saved.begin(), saved.end(), desk[0]), 1) << "saved back unchanged";
        roomtest::sentCommands().clear();
    }
}

} // namespace
