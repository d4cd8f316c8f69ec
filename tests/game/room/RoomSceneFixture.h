// A room scene on the small fixture map with the fixture's decorations, and the grid check.
#pragma once

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationManager.h"
#include "game/room/IsometricScene.h"
#include "game/room/TileMapUtility.h"
#include "engine/tmx/TMXLayer.h"
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace roomtest {

// Fixture decorations (tests/fixtures/room/make_fixture.py).
enum : int {
    kStool = 1001,      // 1 × 1 × 1, takes nothing on top, rotations 0 and 90
    kTable = 1002,      // 2 × 2 × 1, takes items on top
    kLongTable = 1003,  // 3 × 2 × 1, takes items on top, four rotations
    kRug = 1004,        // 2 × 2 flat
    kVase = 1005,       // 1 × 1 × 0.5
    kPicture = 1006,    // 0 × 1 wall picture, both wall rotations
    kOneRotation = 1007,
    kTwoRotations = 1008, // 2 × 1 × 1, rotations 0 and 90
    kSecondFloor = 1009,
    kBrokenWall = 1010,   // wall covering without its right-wall picture
    kMissingPicture = 1011,
    kCabinet = 1012,      // 1 × 1 × 1, takes items on top
};

// The fixture map: 14 × 14 tiles of 80 × 40; floor (4, 4, 10, 10); left wall mat columns 1..3
// beside it, right wall mat rows 1..3 above it.
class FixtureScene : public IsometricScene {
public:
    static FixtureScene* create(const engine::Size& viewSize, const std::string& map = "RoomFixture.tmx")
    {
        auto* scene = new FixtureScene();
        // The name is set before init, so loadTileMap finds it whenever init asks for the map. A
        // failed init deletes the scene and gives null; otherwise the scene is autoreleased, and
        // the caller must hold it in a RefPtr to keep it.
        scene->map_ = map;
        if (!scene->init(viewSize)) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    // Puts the chosen test map in place of the one the room scene would load itself.
    RoomTileMap* loadTileMap() override { return RoomTileMap::create(map_); }
    using IsometricScene::getValidSpriteTag;
    using IsometricScene::loadRoomObjects;

private:
    std::string map_;
};

inline engine::RefPtr<RoomDecorationItem> item(int id, float x, float y, float z = 0,
                                                DecorationRotation rotation = Rotation0, int index = -1)
{
    // create takes index and rotation before the position, whereas this helper puts the position
    // first. item(kVase, 5, 6, 1) is a vase at tile (5, 6), raised by 1, with Rotation0 and index
    // -1.
    return RoomDecorationItem::create(id, index, rotation, {x, y, z});
}

// A host telling a version code, so that records needing no newer game are usable.
class VersionedHost : public FakeHostServices {
public:
    int getAppVersionCode() override { return 100; }
};

// Search paths on a fixture folder, a scratch writable directory, a fresh catalogue.
class CatalogueOn {
public:
    explicit CatalogueOn(const std::string& folder)
    {
        // The host comes first because the version code it reports decides which records are
        // usable. The search paths follow, and only then is the table destroyed and built again,
        // so that it reads from `folder`.
        previousHost_ = host::services();
        host::setServices(&host_);
        auto* files = engine::FileUtils::getInstance();
        // The old paths are kept for the destructor, since setSearchPaths replaces the whole list.
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({folder});
        files->setWritablePath(temp_.path());
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
    }
    ~CatalogueOn()
    {
        // The table goes while this object's host is still installed. The earlier host is put back
        // before the member host_ is destroyed, so the services pointer does not outlive what it
        // points to. Nested objects must end in reverse order for the same reason.
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        host::setServices(previousHost_);
    }
    const testing_support::TempDirectory& temp() const { return temp_; }

private:
    // Installed by address, so this object has to stay where it was made; the test fixtures keep
    // it in a unique_ptr.
    VersionedHost host_;
    host::HostServices* previousHost_ = nullptr;
    testing_support::TempDirectory temp_;
    std::vector<std::string> savedPaths_;
};

// Every grid equals grids rebuilt from the shown sprites' boxes: no cell keeps the tag of a
// sprite that is gone, no two tall sprites share a cell, every raised sprite is on the surface
// of the support under it and listed there.
inline ::testing::AssertionResult gridsMatchSprites(const IsometricScene& scene)
{
    const cv::Mat& base = scene.getBaseGrid();
    const cv::Mat& flat = scene.getFlatGrid();
    // Base cells start as void and the zones are then cleared to 0, so a cell outside every zone
    // has to hold kVoidCell. The flat grid has no such mark and starts at 0 throughout. Both take
    // their size from the base grid.
    cv::Mat expectedBase(base.rows, base.cols, CV_32SC1, cv::Scalar(IsometricScene::kVoidCell));
    cv::Mat expectedFlat = cv::Mat::zeros(base.rows, base.cols, CV_32SC1);
    for (const engine::Rect& z : {scene.getFloorZone(), scene.getWallLeftZone(), scene.getWallRightZone()}) {
        if (z.size.width > 0 && z.size.height > 0) {
            // The sub-matrix shares its data with expectedBase, so setTo writes into the full
            // grid.
            expectedBase(cv::Rect(int(z.origin.x), int(z.origin.y), int(z.size.width), int(z.size.height))).setTo(0);
        }
    }
    for (int y = 0; y < base.rows; ++y) {
        for (int x = 0; x < base.cols; ++x) {
            // Reserved tags belong to no sprite and cannot be rebuilt from boxes. They are copied
            // from the real grid, which makes those cells match, and a sprite laid over one is
            // reported below as a shared cell.
            if (scene.getReservedTags().count(base.at<int>(y, x))) expectedBase.at<int>(y, x) = base.at<int>(y, x);
            if (scene.getReservedTags().count(flat.at<int>(y, x))) expectedFlat.at<int>(y, x) = flat.at<int>(y, x);
        }
    }
    std::vector<DecorationSprite*> sprites = scene.getObjectSprites();
    for (DecorationSprite* sprite : sprites) {
        ZOrderSort::Rect box = sprite->getObjectTileRect3D();
        bool floorItem = sprite->getDecoPosition() == DecorationItem::DecoPositionFloor;
        // A raised floor item takes no cell of the base or flat grid. It is checked against its
        // support here, and its cells are checked on the support's surface further down.
        if (floorItem && box.z > 0) {
            DecorationSprite* support = scene.getSpriteAtTileXY({box.x, box.y}, true);
            if (!support) return ::testing::AssertionFailure() << "raised sprite without support " << ZOrderSort::toString(box);
            const auto& tops = support->getTopSprites();
            if (std::none_of(tops.begin(), tops.end(), [&](const auto& t) { return t.get() == sprite; })) {
                return ::testing::AssertionFailure() << "raised sprite not listed on its support " << ZOrderSort::toString(box);
            }
            continue;
        }
        MapZone zone = scene.getMapZoneForTileRect(box, sprite->getDecoPosition(), sprite->getRotation());
        engine::Rect r;
        if (zone == MapZoneNone || !TileMapUtility::TileRect2MatRect(r, zone, box, scene.getFloorZone().origin)) {
            return ::testing::AssertionFailure() << "shown sprite outside every zone " << ZOrderSort::toString(box);
        }
        // Flat and tall sprites go to separate grids, so a rug and a stool may lie on the same
        // tile while two rugs may not.
        cv::Mat& grid = sprite->isFlat() ? expectedFlat : expectedBase;
        // The ranges are half open: origin 4 with width 2 covers columns 4 and 5. Matrix access
        // takes the row first, so y comes before x.
        for (int y = int(r.origin.y); y < int(r.origin.y + r.size.height); ++y) {
            for (int x = int(r.origin.x); x < int(r.origin.x + r.size.width); ++x) {
                if (x < 0 || y < 0 || x >= grid.cols || y >= grid.rows) {
                    return ::testing::AssertionFailure() << "sprite outside the grid " << ZOrderSort::toString(box);
                }
                // Checked before writing, because a second sprite would otherwise overwrite the
                // first tag and the overlap would go unnoticed.
                if (grid.at<int>(y, x) != 0) {
                    return ::testing::AssertionFailure() << "cell (" << x << ", " << y << ") shared by two sprites of a kind";
                }
                grid.at<int>(y, x) = sprite->getSpriteTag();
            }
        }
    }
    // Catches differences both ways: a tag left by a removed sprite stands against an expected 0,
    // and a shown sprite missing from the grid stands against its own tag.
    for (int y = 0; y < base.rows; ++y) {
        for (int x = 0; x < base.cols; ++x) {
            if (base.at<int>(y, x) != expectedBase.at<int>(y, x)) {
                return ::testing::AssertionFailure() << "base cell (" << x << ", " << y << ") holds " << base.at<int>(y, x)
                                                     << ", expected " << expectedBase.at<int>(y, x);
            }
            if (flat.at<int>(y, x) != expectedFlat.at<int>(y, x)) {
                return ::testing::AssertionFailure() << "flat cell (" << x << ", " << y << ") holds " << flat.at<int>(y, x)
                                                     << ", expected " << expectedFlat.at<int>(y, x);
            }
        }
    }
    // Surfaces: exactly the tall sprites listed on top, at their cells.
    for (DecorationSprite* support : sprites) {
        if (!support->hasSurface()) continue;
        const cv::Mat& surface = support->getSurfaceGrid();
        cv::Mat expected = cv::Mat::zeros(surface.rows, surface.cols, CV_32SC1);
        for (const auto& top : support->getTopSprites()) {
            // Shown sprites share one parent, so a listed sprite with a different parent has been
            // taken out of the room but not off its support.
            if (top->getParent() != support->getParent()) {
                return ::testing::AssertionFailure() << "a support lists a sprite that is gone";
            }
            // The rectangle is relative to the support's own surface, and a width of 0 or less
            // means that the box does not rest on it.
            engine::Rect r = support->getMatRect(top->getObjectTileRect3D());
            if (r.size.width <= 0) return ::testing::AssertionFailure() << "top sprite not resting on its support";
            // A flat item on top must be listed and rest on the support, but it leaves no tag in
            // the surface grid.
            if (top->isFlat()) continue;
            for (int y = int(r.origin.y); y < int(r.origin.y + r.size.height); ++y) {
                for (int x = int(r.origin.x); x < int(r.origin.x + r.size.width); ++x) {
                    if (x < 0 || y < 0 || x >= expected.cols || y >= expected.rows || expected.at<int>(y, x) != 0) {
                        return ::testing::AssertionFailure() << "surface cell (" << x << ", " << y << ") outside or shared";
                    }
                    expected.at<int>(y, x) = top->getSpriteTag();
                }
            }
        }
        for (int y = 0; y < surface.rows; ++y) {
            for (int x = 0; x < surface.cols; ++x) {
                if (surface.at<int>(y, x) != expected.at<int>(y, x)) {
                    return ::testing::AssertionFailure() << "surface cell (" << x << ", " << y << ") of "
                                                         << ZOrderSort::toString(support->getRect()) << " holds "
                                                         << surface.at<int>(y, x);
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The fixture catalogue and map, a fresh director, and the room scene on them.
class RoomSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The director is reset before and after each test, so no running scene carries over from
        // one to the next.
        lumicot::test::resetDirector();
        // Must exist before the scene is created, because its search path leads to the fixture
        // folder the scene's files are read from.
        catalogue_ = std::make_unique<CatalogueOn>(std::string(LUMICOT_FIXTURES_DIR) + "/room/app");
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        scene = FixtureScene::create({1136, 640});
        ASSERT_TRUE(scene);
    }
    void TearDown() override
    {
        // The sink writes to this fixture's `logged`, so it is removed first; the scene is
        // released before the director is reset and the catalogue destroyed.
        engine::setLogSink(nullptr);
        scene = nullptr;
        lumicot::test::resetDirector();
        catalogue_.reset();
    }

    // Loads the items as the room's content.
    void load(const std::vector<engine::RefPtr<RoomDecorationItem>>& items)
    {
        scene->reloadData(items);
    }
    DecorationSprite* spriteOf(RoomDecorationItem* model) const
    {
        // Compares pointers, so the item must be the object passed to load(). The result is null
        // if the item has no sprite, and it does not stay valid over another load.
        for (DecorationSprite* sprite : scene->getObjectSprites()) {
            if (sprite->getModel() == model) return sprite;
        }
        return nullptr;
    }
    int countLogged(const std::string& part) const
    {
        // Counts lines and not occurrences: a line that contains `part` twice adds one.
        return int(std::count_if(logged.begin(), logged.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    std::unique_ptr<CatalogueOn> catalogue_;
    engine::RefPtr<FixtureScene> scene;
    std::vector<std::string> logged;
};

} // namespace roomtest
