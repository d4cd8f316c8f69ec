// The suit preview against a loopback HTTP server: download order and progress, the retry
// dialog, apply and cancel, and which download notices it follows.
#include "game/editors/DecoSuitScene.h"

#include "engine/events/NotificationCenter.h"
#include "engine/label/Label.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/PushButton.h"
#include "game/catalogue/ResRequest.h"
#include "game/room/IsometricScene.h"
#include "game/room/ScrollLayer.h"
#include "game/room/ZOrderRect.h"
#include "game/scenes/LoadingDialogPresentation.h"
#include "game/scenes/RoomLoadingLayer.h"
#include "tests/game/editors/SuitPreviewWorld.h"

#include <gtest/gtest.h>

namespace {

using suittest::RecordingDelegate;
using suittest::SuitPreviewWorld;

// Records the preview's progress each time a package arrives (heard after the preview's own
// handler, which was added first).
class ProgressLog : public engine::Ref {
public:
    // Holds the preview as a bare pointer, so a log must go before its preview does. In the test
    // that uses it, the log dies at the end of the test body, while TearDown() resets the world
    // only afterwards.
    explicit ProgressLog(DecoSuitScene* preview) : preview_(preview)
    {
        // A log must be built after the preview is open. Built earlier, its observer would run
        // first and read each value one package behind: 0, 25, 50, 75 for four packages.
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { seen.push_back(preview_->getLoadingLayer()->getProgress()); },
            kDownloadNotificationSucceed);
    }
    // The observer's lambda captures this, so it has to be taken out before the memory goes; a
    // later notice would otherwise call into a destroyed log.
    ~ProgressLog() override { engine::NotificationCenter::getInstance()->removeAllObservers(this); }
    std::vector<int> seen;

private:
    // Not retained.
    DecoSuitScene* preview_;
};

// Fixture around one loopback world, made by the first call to world() and reached by the tests
// through the preview it opens. Most checks follow one pattern: open a suit, settle until the room
// or a dialog is there, then compare the state.
class DecoSuitSceneTest : public lumicot::test::EngineTest {
protected:
    // The world has to go while the engine set up by the base class still stands. Left to the
    // member destructor, it would go after EngineTest::TearDown().
    void TearDown() override
    {
        world_.reset();
        EngineTest::TearDown();
    }
    // Makes the world on the first call and returns the same one afterwards. The map counts only
    // on that first call, so a test that wants another one must reset world_ before it asks again.
    SuitPreviewWorld& world(const std::map<int, int>& sameUrlAs = {})
    {
        if (!world_) world_ = std::make_unique<SuitPreviewWorld>(sameUrlAs);
        return *world_;
    }
    // Needs both the button panel and the room, so waiting on this does not end while only one of
    // them is up.
    static bool showing(DecoSuitScene* preview)
    {
        return preview->getButtonPanel()->isVisible() && preview->getIsometricScene()->isVisible();
    }
    // Gives an empty string when there is no dialog or no content label, so a comparison with an
    // expected text fails instead of crashing.
    static std::string dialogText(DecoSuitScene* preview)
    {
        DialogLayer* dialog = preview->getDialog();
        return dialog && dialog->getContentLabel() ? dialog->getContentLabel()->getString() : std::string();
    }
    // Lets the dialog arrive, presses one of its buttons, lets it leave.
    static void pressDialog(DecoSuitScene* preview, bool retry)
    {
        lumicot::test::stepFrames(40);
        // An ASSERT in this helper returns from the helper only and the calling test goes on, so
        // callers check again for what should follow the press.
        ASSERT_NE(preview->getDialog(), nullptr);
        // The cancel button exists only on every sixth failure; asking for it on another one stops
        // at the null check below.
        engine::ui::Button* button = retry ? preview->getDialog()->getDoneButton() : preview->getDialog()->getCancelButton();
        ASSERT_NE(button, nullptr);
        SuitPreviewWorld::press(button);
        lumicot::test::stepFrames(40);
    }

    // Given to the previews by address. It is declared before world_, so it is also destroyed
    // after it.
    RecordingDelegate delegate_;
    std::unique_ptr<SuitPreviewWorld> world_;
};

TEST_F(DecoSuitSceneTest, FetchesEachServedPackageOnceInOrderWithProgress)
{
    // The whole successful path: what the preview shows while loading, what reaches the server,
    // and what stands in the room afterwards. The checks before settle() read the state the
    // preview opens with.
    SuitPreviewWorld& w = world();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::servedSuit();
    ASSERT_TRUE(suit);
    // Described before the preview opens and compared in the last line, to prove that showing the
    // suit changes none of its items.
    const std::vector<std::string> before = suittest::describeItems(suit->getItems());
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    engine::RefPtr<ProgressLog> progress = new ProgressLog(preview);
    // The RefPtr holds a reference of its own, so the one from new is given back here. The log
    // then goes when progress leaves the scope.
    progress->release();

    // Counts packages to fetch, not items: items that share a package add one, and items already
    // on the device add none.
    EXPECT_EQ(preview->getTotal(), int(suittest::kServedMembers.size()));
    EXPECT_FALSE(showing(preview));
    EXPECT_TRUE(preview->getLoadingLayer()->isVisible());
    EXPECT_EQ(preview->getLoadingLayer()->getKind(), RoomLoadingLayer::kNoAnimationKind);
    EXPECT_EQ(preview->getLoadingLayer()->getAnimation(), nullptr) << "kind 0 plays no armature";
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return showing(preview); }));

    EXPECT_EQ(w.order(), suittest::kServedMembers) << "each package once (the two snowmen share one), by name";
    EXPECT_EQ(w.maxInFlight(), 1) << "one package at a time";
    // Four packages, so each arrival adds 100 / 4 = 25. A package counted twice or left out would
    // change the list.
    EXPECT_EQ(progress->seen, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_FALSE(preview->getLoadingLayer()->isVisible());
    EXPECT_TRUE(preview->getPendingRequests().empty());

    // The room shows copies of the suit's items, every one placed.
    IsometricScene* room = preview->getIsometricScene();
    // Has to be an ASSERT, because the loop below uses the suit's indices on the room's list.
    ASSERT_EQ(room->getRoomItems().size(), suit->getItems().size());
    // Compares pointers, not contents: the room must hold other objects than the catalogue's suit
    // does.
    for (size_t i = 0; i < suit->getItems().size(); ++i) EXPECT_NE(room->getRoomItems()[i], suit->getItems()[i]);
    EXPECT_TRUE(room->getInvalidRoomItems().empty());
    EXPECT_TRUE(room->getUnavailableRoomItems().empty());
    // The floor 100120002 and the wall 100110001 are room items too, but they get no object
    // sprite.
    EXPECT_EQ(room->getObjectSprites().size(), suit->getItems().size() - 2) << "all but the two coverings";
    EXPECT_EQ(room->getTouchMode(), -1) << "no editing touches: pan and zoom only";
    EXPECT_EQ(suittest::describeItems(suit->getItems()), before);
}

TEST_F(DecoSuitSceneTest, SuitOnTheDeviceShowsItsRoomAtOnce)
{
    // The path without any download: the room must be up when open() returns, so nothing here
    // calls settle().
    SuitPreviewWorld& w = world();
    // Packaged items only, a rug among them.
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::suitOf(
        SuitPreviewWorld::item(100120002, 2, 0, 0) + "," + SuitPreviewWorld::item(100110001, 2, 0, 0) + "," +
        SuitPreviewWorld::item(100220003, 2, 11, 16) + "," + SuitPreviewWorld::item(100600001, 2, 13, 13));
    ASSERT_TRUE(suit);
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(showing(preview)) << "no frame needed";
    EXPECT_EQ(preview->getTotal(), 0);
    // With nothing to fetch, no arrival moves the bar, so it stays at 0 and does not jump to 100.
    EXPECT_EQ(preview->getLoadingLayer()->getProgress(), 0);
    EXPECT_TRUE(w.order().empty());
}

// The preview's room takes no editing touches: a drag that starts on a piece of furniture pans
// the room, two fingers zoom it, and every piece stays on its tiles.
TEST_F(DecoSuitSceneTest, TheRoomOnlyPansAndZooms)
{
    SuitPreviewWorld& w = world();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::suitOf(
        SuitPreviewWorld::item(100120002, 2, 0, 0) + "," + SuitPreviewWorld::item(100230001, 4, 13, 13) + "," +
        SuitPreviewWorld::item(100220003, 2, 11, 16));
    ASSERT_TRUE(suit);
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(showing(preview));
    std::vector<DecorationSprite*> sprites = preview->getIsometricScene()->getObjectSprites();
    // Three items but two sprites, because 100120002 is the floor covering.
    ASSERT_EQ(sprites.size(), 2u);
    // Reads the tile boxes anew at each call from the same sprites, so the results before and
    // after the gestures can be compared piece by piece.
    auto boxes = [&] {
        std::vector<std::string> out;
        for (DecorationSprite* sprite : sprites) out.push_back(ZOrderSort::toString(sprite->getObjectTileRect3D()));
        return out;
    };
    const std::vector<std::string> before = boxes();
    ScrollLayer* layer = preview->getScrollLayer();
    const engine::Vec2 start = layer->getPosition();
    const engine::Size size = sprites[0]->getContentSize();
    // The middle of the first sprite, turned into screen coordinates, so the touch really begins
    // on a piece and not on bare floor. In a room that took editing touches, this drag would be
    // the one to move furniture.
    const engine::Vec2 onTable = sprites[0]->convertToWorldSpace({size.width / 2, size.height / 2});
    lumicot::test::drag(onTable, onTable + engine::Vec2{-120, 40}, 6);
    lumicot::test::stepFrames(2);
    EXPECT_NE(layer->getPosition(), start) << "the drag panned the room";
    // Read after the pan, so only the pinch can account for the change. The fingers move from 100
    // to 180 apart, and the test asks only that the scale grows, not by how much.
    const float zoom = layer->getScale();
    lumicot::test::pinch({568, 320}, 100, 180, 6);
    lumicot::test::stepFrames(2);
    EXPECT_GT(layer->getScale(), zoom) << "two fingers zoomed in";
    EXPECT_EQ(boxes(), before) << "nothing moved in the room";
    EXPECT_TRUE(preview->getButtonPanel()->isVisible());
}

TEST_F(DecoSuitSceneTest, DuplicatePackagesAreFetchedOnce)
{
    // Each row gives the furniture ids of a suit, the ids that borrow another id's address, and
    // the packages the server should see. The last row lists its ids in falling order and still
    // expects the fetches in rising order.
    const struct {
        const char* what;
        std::vector<int> ids;
        std::map<int, int> sameUrlAs;
        std::vector<std::string> fetched;
    } rows[] = {
        {"the same id twice", {100900002, 100900002}, {}, {"100900002"}},
        {"two ids, one address", {100900002, 100900003}, {{100900003, 100900002}}, {"100900002"}},
        {"two ids, two addresses", {100900003, 100900002}, {}, {"100900002", "100900003"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh world per row, since world() ignores its map while one exists. The old world
        // goes first, then the director is reset under the new one.
        world_.reset();
        lumicot::test::resetDirector();
        SuitPreviewWorld& w = world(row.sameUrlAs);
        // The floor is already on the device, so it adds nothing to the expected total.
        std::string items = SuitPreviewWorld::item(100120002, 2, 0, 0);
        int x = 12;
        // The position grows with each id, 12 and then 13, so two pieces of the same id do not
        // stand on the same tile.
        for (int id : row.ids) items += "," + SuitPreviewWorld::item(id, 2, x++, 12);
        engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::suitOf(items);
        ASSERT_TRUE(suit);
        DecoSuitScene* preview = w.open(suit.get(), &delegate_);
        ASSERT_NE(preview, nullptr);
        // In the first two rows two pieces give a total of 1, so duplicates are dropped before the
        // progress is reckoned, not merely skipped when their turn comes.
        EXPECT_EQ(preview->getTotal(), int(row.fetched.size()));
        ASSERT_TRUE(SuitPreviewWorld::settle([&] { return showing(preview); }));
        EXPECT_EQ(w.order(), row.fetched);
    }
}

TEST_F(DecoSuitSceneTest, FailureTextFollowsTheErrorText)
{
    // The telling words may stand anywhere in a longer message, and an error that names neither a
    // missing network nor a time-out, such as a bare 404, gets the general text.
    const struct {
        const char* error;
        const char* text;
    } rows[] = {
        {"connect: Network is unreachable", "检测不到网络，请连接网络后重试。"},
        {"Operation timed out after 8001 milliseconds with 0 bytes received", "网络不给力，请检查网络状态后重试。"},
        {"404", "下载失败，请检查网络状态后重试。"},
        {"HttpClient send return false", "下载失败，请检查网络状态后重试。"},
    };
    // The function is static and needs no preview, so the wording is checked here first; the rest
    // of the test produces the same three texts through the dialog.
    for (const auto& row : rows) EXPECT_EQ(DecoSuitScene::downloadErrorText(row.error), row.text) << row.error;

    // A package the server does not have, and one it does not answer within the read time-out.
    SuitPreviewWorld& w = world();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::servedSuit();
    ASSERT_TRUE(suit);
    // Set before the preview opens, because the first request may leave as soon as it does.
    w.setMissing(suittest::kServedMembers[0], true);
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return preview->getDialog() != nullptr; }));
    EXPECT_EQ(dialogText(preview), "下载失败，请检查网络状态后重试。");

    // The server has to change before the retry is pressed: the package is there again, but its
    // answer is held back, so the next failure is a time-out and not another 404.
    w.setMissing(suittest::kServedMembers[0], false);
    w.hold(suittest::kServedMembers[0]);
    pressDialog(preview, true);
    // This wait has to outlast the request's own time-out, hence the longer limit of 20 seconds.
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return preview->getDialog() != nullptr; }, std::chrono::seconds(20)));
    EXPECT_EQ(dialogText(preview), "网络不给力，请检查网络状态后重试。");

    // No network: the answer to the request on its way carries the system's error text.
    pressDialog(preview, true);
    // Three requests have now reached the server: the 404, the one that timed out and this retry.
    // The package is still held, so the request stays open while the failure below is posted by
    // hand.
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return w.order().size() == 3; }));
    ASSERT_FALSE(preview->getPendingRequests().empty());
    // Built on the preview's own pending request. A response to any other request would be
    // ignored.
    engine::RefPtr<engine::HttpResponse> unreachable =
        new engine::HttpResponse(preview->getPendingRequests().front().get());
    unreachable->release();
    unreachable->setErrorBuffer("Failed to connect to 127.0.0.1 port 80 after 0 ms: Network is unreachable");
    engine::NotificationCenter::getInstance()->postNotification(kDownloadNotificationFail, unreachable.get());
    // No settle() here: the notice is delivered inside postNotification(), so the dialog must
    // exist as soon as that returns.
    ASSERT_NE(preview->getDialog(), nullptr);
    EXPECT_EQ(dialogText(preview), "检测不到网络，请连接网络后重试。");
    // One each for the 404, the time-out and the posted notice; pressing retry does not set the
    // count back.
    EXPECT_EQ(preview->getErrorCount(), 3);
}

TEST_F(DecoSuitSceneTest, FailuresOfferRetryAndEverySixthAlsoCancelThenRetrySucceeds)
{
    SuitPreviewWorld& w = world();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::servedSuit();
    ASSERT_TRUE(suit);
    // The third of four packages, so two have arrived when it fails and the progress stays at 50
    // through all the failures.
    const std::string missing = suittest::kServedMembers[2];
    w.setMissing(missing, true);
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);

    // Seven rounds, one more than the cycle, to show that the dialog after the sixth has lost its
    // cancel button again.
    for (int failure = 1; failure <= 7; ++failure) {
        SCOPED_TRACE("failure " + std::to_string(failure));
        // The frames at the end of pressDialog() matter here: they let the old dialog leave, so
        // that it is not taken for the next one.
        ASSERT_TRUE(SuitPreviewWorld::settle([&] { return preview->getDialog() != nullptr; }));
        const bool sixth = failure == 6;
        EXPECT_EQ(dialogText(preview), sixth ? "下载失败，请检查网络状态后重试。\n点击取消回到装修界面。"
                                             : "下载失败，请检查网络状态后重试。");
        EXPECT_EQ(preview->getDialog()->getCancelButton() != nullptr, sixth);
        if (sixth) {
            EXPECT_EQ(preview->getDialog()->getCancelButton()->getTitleText(), "取消");
        }
        EXPECT_EQ(preview->getDialog()->getDoneButton()->getTitleText(), "重试");
        // The count runs 1 to 5, is back at 0 when the sixth dialog shows, and is 1 again at the
        // seventh failure.
        EXPECT_EQ(preview->getErrorCount(), failure % 6);
        EXPECT_EQ(preview->getPendingRequests().front()->getResourceName(), missing) << "the same package again";
        EXPECT_EQ(preview->getLoadingLayer()->getProgress(), 50);
        // The package comes back before the last press, so that this retry, the eighth request,
        // succeeds.
        if (failure == 7) w.setMissing(missing, false);
        pressDialog(preview, true);
    }
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return showing(preview); }));
    EXPECT_EQ(preview->getDialog(), nullptr);
    EXPECT_EQ(preview->getLoadingLayer()->getProgress(), 100);
    const std::vector<std::string> asked = w.order();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), missing), 8) << "seven failures and the success";

    // Apply: the room content becomes the suit, coverings included, and the editor is told.
    SuitPreviewWorld::press(preview->getApplyButton());
    lumicot::test::stepFrames(2);
    EXPECT_TRUE(w.previewGone());
    ASSERT_EQ(delegate_.applied.size(), 1u);
    // The delegate receives the very suit that was opened, while the room gets copies of its
    // items.
    EXPECT_EQ(delegate_.applied[0], suit.get());
    const RoomItemList room = DecorationManager::getInstance()->getRoomItems();
    EXPECT_EQ(suittest::describeItems(room), suittest::describeItems(suit->getItems()));
    for (const auto& item : room) {
        // Items put into the room carry a valid index and no pending operation, unlike a fresh
        // edit that still waits to be saved.
        EXPECT_GE(item->getItemIndex(), 0);
        EXPECT_EQ(item->getOperation(), OperationNone);
        for (const auto& own : suit->getItems()) EXPECT_NE(item, own) << "the room holds its own items";
    }
    ASSERT_NE(DecorationManager::getInstance()->getRoomItemForFloor(), nullptr);
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItemForFloor()->getId(), 100120002);
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItemForWall()->getId(), 100110001);
}

TEST_F(DecoSuitSceneTest, CancelOnTheSixthFailureLeavesTheRoomContentAlone)
{
    SuitPreviewWorld& w = world();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::servedSuit();
    ASSERT_TRUE(suit);
    w.setMissing(suittest::kServedMembers[0], true);
    const std::vector<std::string> room = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    // Five failures are answered with retry; the sixth, awaited after the loop, is the first whose
    // dialog has a cancel button to press.
    for (int failure = 1; failure < 6; ++failure) {
        ASSERT_TRUE(SuitPreviewWorld::settle([&] { return preview->getDialog() != nullptr; }));
        pressDialog(preview, true);
    }
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return preview->getDialog() != nullptr; }));
    // Cancel closes the preview, and the checks below still read it, so the test holds a reference
    // of its own.
    engine::RefPtr<DecoSuitScene> keep = preview;
    pressDialog(preview, false);
    EXPECT_TRUE(w.previewGone());
    EXPECT_TRUE(delegate_.applied.empty());
    EXPECT_EQ(suittest::describeItems(DecorationManager::getInstance()->getRoomItems()), room);
    EXPECT_EQ(preview->getDialog(), nullptr);
    for (engine::Node* child : preview->getChildren()) {
        // Both conditions count: only a LayerColor at the dialog's own order fails the check, and
        // one at another order is let through.
        EXPECT_EQ(dynamic_cast<engine::LayerColor*>(child) && child->getLocalZOrder() == kLoadingDialogZOrder, false)
            << "the black layer is gone";
    }
}

TEST_F(DecoSuitSceneTest, CancelButtonLeavesTheRoomContentAndTheCatalogueSuitAlone)
{
    // Cancelling a preview that did show its room, where the test above cancels from the dialog.
    // It must leave both the player's room and the catalogue's suit as they were.
    SuitPreviewWorld& w = world();
    // A rug stored above the floor: the room lays it down when it shows it.
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::suitOf(
        SuitPreviewWorld::item(100120002, 2, 0, 0) + "," + SuitPreviewWorld::item(100600001, 2, 13, 13, 50) + "," +
        SuitPreviewWorld::item(100220003, 2, 11, 16));
    ASSERT_TRUE(suit);
    // The rug's stored height of 50 is in this description, so the comparison at the end fails if
    // the preview lays down the catalogue's own item instead of a copy.
    const std::vector<std::string> catalogue = suittest::describeItems(suit->getItems());
    const std::vector<std::string> room = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    // Every item is on the device, so the room shows without a wait.
    ASSERT_TRUE(showing(preview));
    SuitPreviewWorld::press(preview->getCancelButton());
    lumicot::test::stepFrames(2);
    EXPECT_TRUE(w.previewGone());
    EXPECT_TRUE(delegate_.applied.empty());
    EXPECT_EQ(suittest::describeItems(DecorationManager::getInstance()->getRoomItems()), room);
    EXPECT_EQ(suittest::describeItems(suit->getItems()), catalogue) << "the catalogue's suit keeps its own places";
}

TEST_F(DecoSuitSceneTest, ForeignDownloadNoticesAreIgnored)
{
    SuitPreviewWorld& w = world();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::servedSuit();
    ASSERT_TRUE(suit);
    const std::string first = suittest::kServedMembers[0];
    // Holding the first package keeps one request open, so the real answer cannot mix with the
    // notices posted below.
    w.hold(first);
    DecoSuitScene* preview = w.open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return !w.order().empty(); }));
    // A bare pointer into the queue, used only until the held package is released; after its
    // arrival the request is no longer pending.
    const ResRequest* pending = preview->getPendingRequests().front().get();

    // Notices of somebody else's requests: same package under another tag, an unknown package
    // under this preview's tag, and something that is no package request at all.
    auto notice = [](const std::string& url, const std::string& name, const std::string& tag) {
        engine::RefPtr<ResRequest> request = new ResRequest(url, name);
        request->release();
        request->setTag(tag);
        engine::RefPtr<engine::HttpResponse> response = new engine::HttpResponse(request.get());
        response->release();
        response->setErrorBuffer("404");
        return response;
    };
    // Address and name match the request on its way, so only the tag can tell this notice apart.
    const auto sameElsewhere = notice(pending->getResourceUrl(), pending->getResourceName(), kDownloadTagDecoration);
    const auto unknown = notice(w.packageUrl(100900004), "100900004", DecoSuitScene::kDownloadTag);
    // A plain HttpRequest and no ResRequest, so a handler has to check the type before it reads a
    // name or a tag.
    engine::RefPtr<engine::HttpResponse> plain = new engine::HttpResponse(engine::HttpRequest::create());
    plain->release();
    auto* centre = engine::NotificationCenter::getInstance();
    // Each response is posted as a success and as a failure: the first must not advance the queue,
    // the second must not open the dialog or count.
    for (engine::HttpResponse* response : {sameElsewhere.get(), unknown.get(), plain.get()}) {
        centre->postNotification(kDownloadNotificationSucceed, response);
        centre->postNotification(kDownloadNotificationFail, response);
    }
    // Time for a dialog or a request started by mistake to show itself before the checks.
    lumicot::test::stepFrames(30);
    EXPECT_EQ(preview->getDialog(), nullptr);
    // A request stays in the queue until its package arrives, so all four are still there, the one
    // being fetched included.
    EXPECT_EQ(preview->getPendingRequests().size(), suittest::kServedMembers.size());
    EXPECT_EQ(preview->getLoadingLayer()->getProgress(), 0);
    EXPECT_EQ(w.order().size(), 1u) << "nothing sent again";

    w.release(first);
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return showing(preview); }));
    EXPECT_EQ(w.order(), suittest::kServedMembers);
}

TEST_F(DecoSuitSceneTest, NoSuitNoPreview)
{
    // Called only to set up the world; no preview is opened through it.
    world();
    EXPECT_EQ(DecoSuitScene::createScene(nullptr, &delegate_), nullptr);
    EXPECT_EQ(DecoSuitScene::create(nullptr), nullptr);
    // Applying something that is no suit changes nothing.
    const std::vector<std::string> room = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());
    engine::RefPtr<DecorationSuit> notSuit = DecorationSuit::create();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::servedSuit();
    ASSERT_TRUE(suit);
    DecoSuitScene* preview = DecoSuitScene::create(suit.get());
    ASSERT_NE(preview, nullptr);
    // Returns true although nothing is applied, so the result does not tell whether the room
    // changed; the comparison below does.
    EXPECT_TRUE(preview->addDecorationSuitToRoom(notSuit.get()));
    EXPECT_TRUE(preview->addDecorationSuitToRoom(nullptr));
    EXPECT_EQ(suittest::describeItems(DecorationManager::getInstance()->getRoomItems()), room);
}

} // namespace
