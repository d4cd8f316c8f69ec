// The decoration editor against a development server started by the test: a demo player logs
// in, opens the editor from the home room's button 44, deletes a decoration, adds
// one and saves; the room the server then sends back holds exactly those edits.
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ScriptPoints.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextField.h"
#include "game/account/AccountLaunch.h"
#include "game/account/LoginScene.h"
#include "game/account/SystemInfo.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/CircleMenu.h"
#include "game/editors/DecoScene.h"
#include "game/app/PushButton.h"
#include "game/editors/EditorsLaunch.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"
#include "game/room/RoomScriptPoints.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/MyRoomScene.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/game/account/LoginServerFixture.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using lumicot::test::ServerProcess;
using lumicot::test::stepFrames;

// Looks only at the direct children of the scene and returns the first one that is a T. A null
// scene gives null, so a polling loop can call it before any scene runs.
template <typename T>
T* layerOf(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) return found;
    return nullptr;
}

// Runs one frame before each check of the condition, so the game moves on between two checks, and
// gives up after 20 seconds. Callers wrap it in ASSERT_TRUE to stop on a timeout.
bool play(const std::function<bool()>& done)
{
    return testing_support::pumpUntil(
        [&] {
            stepFrames(1);
            return done();
        },
        std::chrono::seconds(20));
}

// (id, rotation, x, y, z in hundredths), sorted: what a save must keep, order aside.
using Placed = std::tuple<int, int, int, int, int>;

// Turns the current room content into plain values that can be compared with ==, so two calls can
// be held against each other after the items themselves have been replaced. The height is rounded
// to hundredths: 1.496 and 1.504 both become 150, so a tiny loss on the way to the server and back
// does not count as a difference.
std::vector<Placed> roomNow()
{
    std::vector<Placed> placed;
    for (const auto& item : DecorationManager::getInstance()->getRoomItems()) {
        const auto& p = item->getPosition();
        placed.emplace_back(item->getId(), int(item->getRotation()), int(p.x), int(p.y), int(std::lround(p.z * 100)));
    }
    std::sort(placed.begin(), placed.end());
    return placed;
}

class DecoSceneServerTest : public lumicot::test::LoginServerFixture<lumicot::test::EngineTest> {
protected:
    void prepareGame() override
    {
        installEditorScreenHooks();
        registerRoomScriptPoints();
        sharePanels_ = 0;
        // Set after installEditorScreenHooks, so this counting hook is the one in place whatever
        // that call installed. It captures the fixture and must not be called once the fixture is
        // gone.
        screenHooks().createRoomSharePanel = [this](engine::Node*) -> engine::Node* {
            ++sharePanels_;
            return engine::Node::create();
        };
        // Every first-use guide already played.
        for (const char* key : {"IndexZhuangbaiLayerIsPlayed", "IndexZhuangbaiDecoLayerIsPlayed",
                                "IndexZhuangbaiClosetLayerIsPlayed", "IndexRoomRandomLayerIsPlayed",
                                "IndexRoomCheckInLayerIsPlayed", "IndexDecoAddLayerIsPlayed"})
            engine::UserDefault::getInstance()->setBoolForKey(key, true);
    }

    int sharePanels_ = 0;
};

// Taps the middle of the node, computed in the node's own coordinates and converted to world space
// at the moment of the call. The assertion on null leaves only this function; the calling test
// runs on unless it checks for the failure itself.
void tapNode(engine::Node* node)
{
    ASSERT_NE(node, nullptr);
    const engine::Size& size = node->getContentSize();
    lumicot::test::tap(node->convertToWorldSpace({size.width / 2, size.height / 2}));
    stepFrames(2);
}

// Logs the demo player in and opens the editor from the home room's menu and button 44.
void openEditor(LoginScene* login, DecoScene*& editor)
{
    login->showPanel();
    login->getAccountField()->setString("10002");
    login->getPasswordField()->setString(ServerProcess::kDemoPassword);
    login->onLogin();
    MyRoomScene* home = nullptr;
    // Waiting for the end of the transition as well matters, because the home room can already be
    // the running scene while the change to it is still being played.
    ASSERT_TRUE(play([&] {
        home = layerOf<MyRoomScene>(engine::Director::getInstance()->getRunningScene());
        return home != nullptr && !engine::Director::getInstance()->isInTransition();
    }));
    ASSERT_FALSE(DecorationManager::getInstance()->getRoomItems().empty());
    tapNode(home->getLayout()->seekWidgetByTag(MyRoomScene::kMenuButton));
    // tapNode reads the position of its target when it is called, so these frames give the menu
    // time to react to the first tap before the second button is located.
    stepFrames(30);
    tapNode(home->getLayout()->seekWidgetByTag(MyRoomScene::kDecorateButton));
    ASSERT_TRUE(play([&] {
        editor = DecoScene::fromScene(engine::Director::getInstance()->getRunningScene());
        return editor != nullptr && !engine::Director::getInstance()->isInTransition();
    }));
}

TEST_F(DecoSceneServerTest, EditsSavedToTheServerComeBackWithTheRoom)
{
    DecoScene* editor = nullptr;
    openEditor(login_, editor);
    // The assertions in openEditor return from openEditor alone. Without this check the test would
    // go on with a null editor.
    if (HasFatalFailure()) return;
    // Ends whatever selection the editor opened with, so that the touch further down starts from
    // an unselected room.
    editor->scrollLayerClicked({}, {});

    // Delete the first decoration that carries nothing and is no fern (the count of its id must
    // fall), then add a fern.
    constexpr int kFern = 100400001;
    DecorationSprite* victim = nullptr;
    // A carrier is passed over because deleting it would also move what stands on it. The fern is
    // excluded for the count: with two ferns, the delete would give 1 and the add 2 again, and the
    // last check would fail although both edits worked.
    for (DecorationSprite* sprite : editor->getIsometricScene()->getObjectSprites())
        if (sprite->getDecoPosition() == DecorationItem::DecoPositionFloor && sprite->getTopSprites().empty() &&
            !sprite->isFlat() && sprite->getDecorationId() != kFern) {
            victim = sprite;
            break;
        }
    ASSERT_NE(victim, nullptr);
    // Taken as a number now, because the sprite must not be read once the delete button has
    // removed its item.
    const int victimId = victim->getDecorationId();
    const RoomItemList before = DecorationManager::getInstance()->getRoomItems(); // a copy: iterate one list
    // The room may hold several items of the same id, so the test follows the count and not mere
    // presence.
    const int victimCount =
        int(std::count_if(before.begin(), before.end(), [&](const auto& i) { return i->getId() == victimId; }));
    engine::Vec2 at;
    // The id alone does not name one item; the item index tells copies of the same decoration
    // apart.
    ASSERT_TRUE(engine::resolveScriptPoint("item", {std::to_string(victimId), std::to_string(victim->getItemIndex())}, at));
    lumicot::test::touchBegin(at);
    stepFrames(1);
    lumicot::test::touchEnd(at);
    stepFrames(2);
    // Another sprite could lie over the touched point. Without this check the delete button might
    // remove a different item than the one counted.
    ASSERT_EQ(editor->getSelectedSprite(), victim);
    tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonDelete));
    {
        const RoomItemList after = DecorationManager::getInstance()->getRoomItems();
        ASSERT_EQ(int(std::count_if(after.begin(), after.end(), [&](const auto& i) { return i->getId() == victimId; })),
                  victimCount - 1)
            << "the ring's delete button takes the item out of the room";
    }
    auto* fern = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(kFern));
    editor->addDecorationItemToRoom(fern);
    stepFrames(2);
    // Ending the selection decides whether a newly added item stays, so the room is recorded in
    // edited only after this call.
    editor->scrollLayerClicked({}, {});
    const std::vector<Placed> edited = roomNow();
    // A save of an unchanged room sends nothing, so the wait below would prove nothing without a
    // change.
    ASSERT_TRUE(DecorationManager::getInstance()->hasRoomChanged());

    tapNode(editor->getWidget(DecoScene::kSaveTag));
    // The pending flag also falls when a save fails, so the end of the wait alone is no success.
    // The share panel count and the cleared change flag below show that.
    ASSERT_TRUE(play([&] { return !editor->isSavePending(); })) << "the server answers";
    stepFrames(2);
    EXPECT_EQ(sharePanels_, 1) << "a successful save adds the share panel";
    EXPECT_FALSE(DecorationManager::getInstance()->hasRoomChanged());

    // The room as the server keeps it.
    bool loaded = false;
    // Registered before the request goes out, so that the event cannot be missed. The callback
    // writes to a local variable, which is why the listener is removed before the test ends.
    auto listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_ROOM_LOAD, [&](engine::EventCustom*) { loaded = true; });
    // Emptied first, so that the comparison below cannot pass on the items already held here.
    DecorationManager::getInstance()->clearAllItemsFromRoom();
    ASSERT_TRUE(SocketProxy::getInstance()->loadRoom(CharacterManager::getInstance()->getOwnUserId()));
    ASSERT_TRUE(play([&] { return loaded; }));
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(roomNow(), edited);
    const auto now = roomNow();
    // The comparison with edited shows that the server kept the room as it was at the save; this
    // count ties the deletion back to the room before any edit.
    EXPECT_EQ(int(std::count_if(now.begin(), now.end(), [&](const Placed& p) { return std::get<0>(p) == victimId; })),
              victimCount - 1);
}

} // namespace
