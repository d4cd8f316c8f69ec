// The decoration editor on the shipped content and the starter room (content/visit_room.json),
// pushed over an empty scene; helpers for touching it and checking the room afterwards.
#pragma once

#include "game/editors/DecoScene.h"

#include "engine/events/EventDispatcher.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/app/Toast.h"
#include "game/avatar/CharacterManager.h"
#include "game/dispatch/ResponseDispatcher.h"
#include "game/editors/CircleMenu.h"
#include "game/editors/EditorsLaunch.h"
#include "game/editors/browser/CateButton.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"
#include "game/room/RoomScriptPoints.h"
#include "engine/platform/ScriptPoints.h"
#include "game/scenes/IndexGuideLayer.h"
#include "tests/game/scenes/HomeOwnerFixture.h"
#include "tests/support/DirectorScriptHost.h"
#include "engine/platform/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "tests/support/ScratchDirectory.h"
#include <fstream>

namespace decotest {

using lumicot::test::stepFrames;
using lumicot::test::tap;

// Starter room (content/visit_room.json).
constexpr int kBed = 100210001;
constexpr int kCoffeeTable = 100230001; // at (11, 15), carrying the vase
constexpr int kVase = 100500001;        // on the coffee table, z 0.5
constexpr int kFloorLamp = 100300001;   // at (13, 9)
constexpr int kStool = 100220005;       // 1 × 1 × 0.6
constexpr int kGamingDesk = 100230009;  // needs version 200

// The one command a tap on the save button is expected to send.
constexpr int kUpdateRoomCommand = 203;

// Reads the whole file as raw bytes, with no newline translation. A path that can't be opened
// gives an empty string rather than an error, so a caller that must tell a missing file from an
// empty one has to check the content.
inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A test calls open() once the room is loaded, drives the editor through tapNode() and point(),
// then compares two sides: countOf() and itemOf() read the room content in DecorationManager,
// spriteOf() reads what the editor shows, and consistent() checks one against the other.
class DecoSceneTest : public roomtest::HomeOwnerTest {
protected:
    void SetUp() override
    {
        HomeOwnerTest::SetUp();
        IndexGuideLayer::setPlayed(IndexGuideLayer::IndexDecoAddLayer);
        DecorationManager::getInstance()->loadVisitRoom();
        CharacterManager::getInstance()->setDecorationEditorCategory(11);
        // point() looks names up in the script point registry, so the room's names are registered
        // before a test can ask for one.
        registerRoomScriptPoints();
        sharePanels = 0;
        // The hook captures this fixture, so it must not outlive the test; TearDown resets the
        // hooks before anything else.
        screenHooks().createRoomSharePanel = [this](engine::Node* roomLayer) -> engine::Node* {
            ++sharePanels;
            lentLayer = roomLayer;
            return engine::Node::create();
        };
    }
    void TearDown() override
    {
        resetScreenHooks();
        // The room content and its backup belong to a singleton that outlives the test. Without
        // clearing both, the next test would inherit this one's edits.
        DecorationManager::getInstance()->clearAllItemsFromRoom();
        DecorationManager::getInstance()->clearBackupRoomItems();
        HomeOwnerTest::TearDown();
    }

    // Pushes the editor over a fresh empty scene, so that leaving it has a scene to return to.
    // Returns null if no editor scene was created, which is why callers assert on the result
    // before using it.
    DecoScene* open(bool withInventory = false)
    {
        base = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(base);
        stepFrames(1);
        engine::Scene* scene = DecoScene::createScene(withInventory);
        if (!scene) return nullptr;
        engine::Director::getInstance()->pushScene(scene);
        // Gives the pushed scene a few frames to enter and lay itself out before a test touches
        // it.
        stepFrames(3);
        return DecoScene::fromScene(scene);
    }

    // Taps the middle of the node: for a 100 × 40 button the local point (50, 20), converted to
    // world space so that the parents' position and scale count. A null node is a fatal failure
    // that ends this helper only; the calling test runs on.
    static void tapNode(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        const engine::Size& size = node->getContentSize();
        tap(node->convertToWorldSpace({size.width / 2, size.height / 2}));
        stepFrames(2);
    }

    // Gives the text of a toast that is still attached to a parent, and an empty string when there
    // is none. A check that the text differs from some message therefore also passes with no toast
    // at all.
    static std::string toastText()
    {
        Toast* toast = Toast::current();
        return toast && toast->getParent() && toast->getLabel() ? toast->getLabel()->getString() : "";
    }

    static DialogLayer* dialogOf(DecoScene* editor)
    {
        for (engine::Node* child : editor->getChildren())
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) return dialog;
        return nullptr;
    }

    static int countOf(int id)
    {
        int n = 0;
        for (const auto& item : DecorationManager::getInstance()->getRoomItems()) n += item->getId() == id;
        return n;
    }

    // Returns the first match in room order, or null. The pointer is borrowed from the room's
    // list, so look the item up again after an edit that may remove it.
    static RoomDecorationItem* itemOf(int id)
    {
        for (const auto& item : DecorationManager::getInstance()->getRoomItems())
            if (item->getId() == id) return item.get();
        return nullptr;
    }

    // Searches the sprites on screen, not the room content, so a deleted item whose sprite stayed
    // behind is still found here while itemOf() gives null.
    static DecorationSprite* spriteOf(DecoScene* editor, int id)
    {
        for (DecorationSprite* sprite : editor->getIsometricScene()->getObjectSprites())
            if (sprite->getDecorationId() == id) return sprite;
        return nullptr;
    }

    // Resolves a named place to a touch point, such as "tile" with x and y, or "item" with an id
    // and an index. The answer holds for the current view only, so ask again after zooming. An
    // unknown name fails the test but still returns a default point.
    static engine::Vec2 point(const std::string& name, const std::vector<std::string>& args)
    {
        engine::Vec2 p;
        EXPECT_TRUE(engine::resolveScriptPoint(name, args, p)) << name;
        return p;
    }

    // Every shown sprite is recorded in the grids at its box, and its room item says the same.
    static ::testing::AssertionResult consistent(DecoScene* editor)
    {
        IsometricScene* room = editor->getIsometricScene();
        if (auto grids = roomtest::gridsMatchSprites(*room); !grids) return grids;
        for (DecorationSprite* sprite : room->getObjectSprites()) {
            RoomDecorationItem* item = sprite->getModel();
            const ZOrderSort::Rect box = sprite->getObjectTileRect3D(sprite->getRotation());
            // Cells must match exactly, while height may differ by up to 0.005 to absorb float
            // rounding: for a box at z 0.5 an item at 0.504 passes and one at 0.51 fails.
            if (item->getPosition().x != box.x || item->getPosition().y != box.y ||
                std::abs(item->getPosition().z - box.z) > 0.005f || item->getRotation() != sprite->getRotation())
                return ::testing::AssertionFailure() << "item " << item->getId() << " differs from its box";
        }
        return ::testing::AssertionSuccess();
    }

    // Lifts the floor lamp and drags it onto the bed, where it cannot stay; `start` is where it
    // stood. Call through ASSERT_NO_FATAL_FAILURE.
    static void dragLampOntoBed(DecoScene* editor, RoomDecorationItem::Position& start)
    {
        // Copied before the first touch, because the drag changes where the lamp stands.
        start = itemOf(kFloorLamp)->getPosition();
        const engine::Vec2 lamp = point("tile", {"13", "9"}); // the lamp's foot
        tap(lamp); // the first touch lifts it
        stepFrames(1);
        lumicot::test::touchBegin(lamp);
        stepFrames(1);
        const engine::Vec2 onBed = point("tile", {"10", "10"});
        // Six moves, each a sixth of the way, imitate a sliding finger: the third is halfway and
        // the last lands exactly on the bed tile.
        for (int i = 1; i <= 6; ++i) {
            lumicot::test::touchMove(lamp + (onBed - lamp) * (float(i) / 6));
            stepFrames(1);
        }
        lumicot::test::touchEnd(onBed);
        stepFrames(1);
        ASSERT_NE(editor->getSelectedSprite(), nullptr);
        ASSERT_NE(editor->getSelectedSprite()->getObjectTileOrigin().x, start.x) << "the lamp is over the bed";
    }

    static DecoScene::MaterialList materials(std::initializer_list<int> ids)
    {
        DecoScene::MaterialList list;
        for (int id : ids)
            list.push_back(engine::RefPtr<MaterialBase>(ResTable::getInstance()->getDecorationMaterialById(id)));
        return list;
    }

    engine::Scene* base = nullptr;
    int sharePanels = 0;
    // The room layer most recently handed to the share panel hook; null until the hook runs.
    engine::Node* lentLayer = nullptr;
};

} // namespace decotest
