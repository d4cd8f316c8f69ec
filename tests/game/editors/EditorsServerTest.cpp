// Role creation and the closet through the real desktop host against a development server
// started by the test: a player without a role makes one through the four screens and arrives
// in its room; a demo player dresses in the closet, downloads a served item and saves.
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "game/account/AccountLaunch.h"
#include "game/account/LoginScene.h"
#include "game/account/RoleShareScene.h"
#include "game/account/SystemInfo.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/app/SettingsKeys.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/avatar/CharacterParse.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/ClosetScene.h"
#include "game/editors/CreateFinishScene.h"
#include "game/editors/CreateRoleScene.h"
#include "game/editors/CreateStyleScene.h"
#include "game/editors/CustomFaceScene.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/MyRoomScene.h"
#include "game/scenes/RoomLoadConfig.h"
#include "game/scenes/RoomLoadScene.h"
#include "host/desktop/DesktopHostServices.h"
#include "server/AccountService.h"
#include "server/SqliteStorage.h"
#include "tests/game/account/LoginServerFixture.h"
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using lumicot::test::ServerProcess;
using testing_support::pumpUntil;

// Looks through the scene's direct children only and returns the first of the wanted type. A null
// scene, or one without such a layer, gives null.
template <typename T>
T* layerOf(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

// The layer of type T on screen, or null if another screen is there. Used as a wait condition, it
// keeps failing until the wanted screen has fully arrived.
template <typename T>
T* running()
{
    engine::Director* director = engine::Director::getInstance();
    // During a transition no screen counts as running, so a test does not press buttons on a layer
    // that is still coming in.
    if (director->isInTransition()) return nullptr;
    return layerOf<T>(director->getRunningScene());
}

// The text of the toast on screen. An empty string means that none is shown, which the tests use
// to say that no error was reported; a toast already taken off its parent counts as gone.
std::string toastText()
{
    Toast* toast = Toast::current();
    return toast && toast->getParent() && toast->getLabel() ? toast->getLabel()->getString() : std::string();
}

// Fixture that joins the login server fixture to rendering and counts the role events. A test
// notes a count, sends a request and plays on until the count has grown, so an earlier answer is
// not taken for the new one.
class EditorsServerTest : public lumicot::test::LoginServerFixture<lumicot::test::RenderTest> {
protected:
    void SetUp() override
    {
        LoginServerFixture::SetUp();
        // A fatal failure in the base SetUp() only returns from it, so without this line the test
        // would go on with a server that may not be running.
        if (HasFatalFailure()) return;
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (const char* event : {EVENT_ROLE_LOAD, EVENT_ROLE_UPDATE, EVENT_ROLE_CREATE}) {
            // The pointer to the event name is captured by value, as the loop variable is gone
            // when the event comes. The listener also captures this, so TearDown() must remove it.
            listeners_.push_back(dispatcher->addCustomEventListener(event, [this, event](engine::EventCustom*) {
                ++events_[event];
            }));
        }
    }
    // Needs the server's port, so it can only run once the server is up.
    void prepareGame() override
    {
        // The player's picture address names the web host the game knows: this server.
        engine::UserDefault::getInstance()->setStringForKey(
            kWebHost, "http://127.0.0.1:" + std::to_string(server_->httpPort()));
        installAccountLaunchHooks(false);
        // A fixed seed makes the random choices of the avatars the same in every run.
        CharacterAI::setRandomSeed(7);
    }
    // Toast and listeners go before the base class takes the rest down; a role event after that
    // must not reach the counters.
    void TearDown() override
    {
        Toast::dismiss();
        for (auto* listener : listeners_) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        LoginServerFixture::TearDown();
    }

    // Steps one frame before each look at the condition, so the game and its network traffic move
    // forward together. Gives false when the time runs out, which is why callers wrap it in an
    // ASSERT.
    static bool play(const std::function<bool()>& done)
    {
        return pumpUntil([&] {
            lumicot::test::stepFrames(1);
            return done();
        }, std::chrono::seconds(60)); // a login and a room load on a loaded machine
    }
    // For a fixed number of frames without a condition. The pumpUntil() that ends at once lets
    // waiting network work go on after each frame, which stepping alone would not do.
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            lumicot::test::stepFrames(1);
            pumpUntil([] { return true; });
        }
    }

    // The role the server holds for the own user, asked for again.
    KessaHouse::Protocol_RoleInfo serverRole()
    {
        // Counted before the request, so only an answer that comes after it ends the wait.
        const int before = events_[EVENT_ROLE_LOAD];
        const int64_t own = CharacterManager::getInstance()->getOwnUserId();
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. After a failure the result is what the manager already held.
        EXPECT_TRUE(SocketProxy::getInstance()->loadRole(own));
        EXPECT_TRUE(play([&] { return events_[EVENT_ROLE_LOAD] > before; }));
        return CharacterManager::getInstance()->getRoleInfo(own);
    }

    // Draws the frame and writes it under the build directory for a person to look at; the tests
    // here compare no pixels.
    const engine::Image& shot(const std::string& name)
    {
        showFrame();
        const engine::Image& image = harness.readBack();
        std::filesystem::create_directories(std::string(LUMICOT_BINARY_DIR) + "/shots");
        image.saveToFile(std::string(LUMICOT_BINARY_DIR) + "/shots/" + name + ".png");
        return image;
    }

    // Searches each child widget of the layer with everything below it and returns the first
    // match, or null. The layer's children that are no widgets are passed over.
    static engine::ui::Widget* widget(engine::Node* layer, int tag)
    {
        for (engine::Node* child : layer->getChildren()) {
            if (auto* w = dynamic_cast<engine::ui::Widget*>(child)) {
                if (engine::ui::Widget* found = w->seekWidgetByTag(tag)) return found;
            }
        }
        return nullptr;
    }
    // Taps the middle of the widget through the real touch path, so a covered or misplaced button
    // fails the test, which calling its handler would not show. A null widget ends this helper
    // only, not the test.
    static void tapWidget(engine::ui::Widget* w)
    {
        ASSERT_NE(w, nullptr);
        const engine::Size size = w->getContentSize();
        lumicot::test::tap(w->convertToWorldSpace({size.width / 2, size.height / 2}));
    }

    // Kept so that TearDown() can remove them.
    std::vector<engine::EventListenerCustom*> listeners_;
    // Keyed by the event's text. An event not seen yet reads as 0, so a test can note its count
    // without preparing the entry.
    std::map<std::string, int> events_;
};

TEST_F(EditorsServerTest, ANewPlayerMakesARoleThroughTheFourScreensAndEntersItsRoom)
{
    // This account has no role, so the login leads to role creation instead of the room.
    logIn("10006");
    CreateRoleScene* gender = nullptr;
    ASSERT_TRUE(play([&] { return (gender = running<CreateRoleScene>()) != nullptr; })) << "role creation opens";
    shot("create_gender");
    tapWidget(widget(gender, CreateRoleScene::kFemaleTags[1]));
    CreateStyleScene* style = nullptr;
    ASSERT_TRUE(play([&] { return (style = running<CreateStyleScene>()) != nullptr; }));
    EXPECT_EQ(style->getRoleInfo().gender, 1);
    // What the random button picks is not checked here; the parts the editor does not touch are
    // compared with the stored role at the end.
    style->randomButtonClicked();
    style->randomButtonClicked();
    shot("create_style");

    style->customButtonClicked();
    CustomFaceScene* editor = nullptr;
    ASSERT_TRUE(play([&] { return (editor = running<CustomFaceScene>()) != nullptr; }));
    // Served eyes (not on the device: downloaded first, then worn), then a mouth card: the
    // record takes them in tags 4 and 7.
    editor->menuButtonClicked(111103);
    // The position in this list is what faceButtonClicked() takes, so the search result is turned
    // into an index below.
    const auto& eyesCards = editor->getShownItems();
    const auto served = std::find_if(eyesCards.begin(), eyesCards.end(),
                                     [](const auto& item) { return item->getId() == 310030011; });
    ASSERT_NE(served, eyesCards.end()) << "the served eyes are offered";
    // A precondition: were the part on the device already, the click would wear it at once and the
    // download would go untested.
    ASSERT_FALSE((*served)->hasDownLoaded());
    const int64_t eyes = 310030011;
    editor->faceButtonClicked(static_cast<int>(served - eyesCards.begin()));
    // Looked at right after the click with no frame between, so the download is still under way
    // and the edited role must be unchanged.
    ASSERT_NE(editor->getIndicator(), nullptr) << "busy while the part downloads";
    EXPECT_EQ(editor->getEditedRoleInfo().part4, style->getRoleInfo().part4) << "nothing applied before it is here";
    // This editor drops its indicator when the work is done. The closet keeps one and hides it, so
    // the closet test asks for its visibility instead.
    ASSERT_TRUE(play([&] { return editor->getIndicator() == nullptr; }));
    EXPECT_EQ(editor->getEditedRoleInfo().part4, eyes);
    EXPECT_TRUE(editor->getAvatar()->isFaceOn(ResTable::getInstance()->getFaceItemById(310030011)));
    editor->menuButtonClicked(111105);
    ASSERT_FALSE(editor->getShownItems().empty());
    // Noted before the click, to be compared with the role after the editor has closed.
    const int64_t mouth = editor->getShownItems().front()->getId();
    editor->faceButtonClicked(0);
    shot("create_face_editor");
    editor->doneButtonClicked();
    // The pointer is fetched anew and stays null while the editor is still on screen.
    ASSERT_TRUE(play([&] { return (style = running<CreateStyleScene>()) != nullptr; }));
    // A copy, because the style screen is gone by the time the stored role is compared with it.
    const KessaHouse::Protocol_RoleInfo chosen = style->getRoleInfo();
    EXPECT_EQ(chosen.part4, eyes);
    EXPECT_EQ(chosen.part7, mouth);

    style->doneButtonClicked();
    CreateFinishScene* finish = nullptr;
    ASSERT_TRUE(play([&] { return (finish = running<CreateFinishScene>()) != nullptr; }));
    // Lets the finish button grow to its full size, which is checked before the tap.
    frames(40);
    shot("create_finish");
    EXPECT_FLOAT_EQ(finish->getFinishButton()->getScale(), 1.0f);
    tapWidget(finish->getFinishButton());
    MyRoomScene* room = nullptr;
    ASSERT_TRUE(play([&] { return (room = running<MyRoomScene>()) != nullptr; })) << toastText();
    EXPECT_TRUE(room->isMyRoom());
    // The four screens must not remain under the room, or going back would lead into role creation
    // again.
    EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), 1u);
    frames(30);
    shot("create_first_room");

    // Asked from the server after the room has opened, so the checks below do not rest on what the
    // screens kept.
    const KessaHouse::Protocol_RoleInfo stored = serverRole();
    EXPECT_EQ(stored.gender, 1);
    EXPECT_EQ(stored.part4, eyes);
    EXPECT_EQ(stored.part7, mouth);
    EXPECT_EQ(stored.part6, chosen.part6);
    EXPECT_EQ(stored.part10, chosen.part10);
    EXPECT_EQ(stored.part11, chosen.part11);
    for (int64_t zero : {stored.part3, stored.part5, stored.part8, stored.part9}) EXPECT_EQ(zero, 0);
    EXPECT_TRUE(stored.finery.empty());
    EXPECT_EQ(stored.nickname, "新来的");
    EXPECT_EQ(stored.uin, 10006u);
    // Worked out with the same function and the web host set in prepareGame(), so both sides name
    // this server.
    EXPECT_EQ(stored.extra, UserAccount::generateKessaUserIcon(10006, 100));
}

// The avatar picture the player's page shows (the src of its avatar image).
std::string pageAvatar(int httpPort, const char* account)
{
    // Any failure, be it no answer, a status other than 200 or a page without the avatar, gives an
    // empty string, which callers treat as no picture yet.
    httplib::Client client("127.0.0.1", httpPort);
    auto page = client.Get((std::string("/p/") + account).c_str());
    if (!page || page->status != 200) return {};
    const std::string marker = "id=\"avatar\"";
    const size_t at = page->body.find(marker);
    // Searching on from the marker skips images that stand earlier in the page. It needs the id to
    // come before the src in the tag.
    const size_t src = at == std::string::npos ? at : page->body.find("src=\"", at);
    if (src == std::string::npos) return {};
    // The 5 is the length of src=" with its quote. For id="avatar" src="/a.png" src is 12 and end
    // is 23, so 23 - 12 - 5 = 6 characters from place 17 give /a.png.
    const size_t end = page->body.find('"', src + 5);
    return page->body.substr(src + 5, end - src - 5);
}

TEST_F(EditorsServerTest, TheClosetDressesDownloadsAndSavesOnTheServer)
{
    // Read before the login, as the picture that the save has to replace.
    const std::string avatarBefore = pageAvatar(server_->httpPort(), "10001");
    logIn("10001");
    MyRoomScene* room = nullptr;
    ASSERT_TRUE(play([&] { return (room = running<MyRoomScene>()) != nullptr; }));
    // Pushed over the room, which stays below it on the stack until the end of the test.
    engine::Director::getInstance()->pushScene(screenHooks().createCloset());
    ClosetScene* closet = nullptr;
    ASSERT_TRUE(play([&] { return (closet = running<ClosetScene>()) != nullptr; }));
    ASSERT_NE(closet->getAvatar(), nullptr);

    // A served top not yet on the device: the busy indicator, the download, then worn.
    ClothingMaterial* served = ResTable::getInstance()->getClothItemById(210200004);
    ASSERT_NE(served, nullptr) << "the served list names the top";
    // A precondition, as with the eyes above: only a top that is not here yet tests the download.
    ASSERT_FALSE(served->hasDownLoaded());
    closet->menuButtonClicked(102);
    const auto& shown = closet->getShownItems();
    const auto at = std::find_if(shown.begin(), shown.end(), [](const auto& item) { return item->getId() == 210200004; });
    ASSERT_NE(at, shown.end());
    closet->itemButtonClicked(static_cast<int>(at - shown.begin()));
    ASSERT_NE(closet->getIndicator(), nullptr);
    EXPECT_TRUE(closet->getIndicator()->isVisible());
    ASSERT_TRUE(play([&] { return !closet->getIndicator()->isVisible(); }));
    EXPECT_EQ(toastText(), "");
    EXPECT_TRUE(closet->getAvatar()->isDressPuton(ResTable::getInstance()->getClothItemById(210200004)));
    frames(30);
    shot("closet_tops");

    // A package the server does not have: the failure text, and nothing changes.
    const auto triedBefore = closet->getAvatar()->getAllTry();
    // Clears any older toast, so the text read below can only come from this failure.
    Toast::dismiss();
    // Called directly with an address the server cannot answer. The item named is the top already
    // worn, so the count of worn items must stay the same.
    closet->downloadPackage("http://127.0.0.1:" + std::to_string(server_->httpPort()) + "/content/packages/none.zip",
                            "210200004");
    ASSERT_TRUE(play([&] { return !closet->getIndicator()->isVisible(); }));
    EXPECT_EQ(toastText(), ClosetScene::kDownloadFailedText);
    EXPECT_EQ(closet->getAvatar()->getAllTry().size(), triedBefore.size());

    // A served suit: its members come down and all go on.
    ClothingMaterial* suit = ResTable::getInstance()->getClothItemById(210700003);
    ASSERT_NE(suit, nullptr);
    Toast::dismiss();
    closet->menuButtonClicked(107);
    EXPECT_EQ(closet->getGrid().card.height, 350);
    const auto& suits = closet->getShownItems();
    const auto suitAt = std::find_if(suits.begin(), suits.end(), [](const auto& item) { return item->getId() == 210700003; });
    ASSERT_NE(suitAt, suits.end());
    closet->itemButtonClicked(static_cast<int>(suitAt - suits.begin()));
    // Waits for the suit's own file too, since that file names the members; a hidden indicator
    // alone could also mean that nothing has started.
    ASSERT_TRUE(play([&] { return !closet->getIndicator()->isVisible() && suit->hasDownLoaded(); }));
    // A few frames for a following round of member downloads to bring the indicator back, before
    // the second wait looks for it to be hidden.
    frames(5);
    ASSERT_TRUE(play([&] { return !closet->getIndicator()->isVisible(); }));
    EXPECT_EQ(toastText(), "");
    const std::vector<int> members = CharacterParse::loadSuitList(
        ResTable::getInstance()->getClothItemById(210700003)->getDisplayFile());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(members.empty());
    for (int id : members)
        EXPECT_TRUE(closet->getAvatar()->isDressPuton(ResTable::getInstance()->getClothItemById(id))) << id;
    frames(30);
    shot("closet_served_suit");

    // Save: the share panel with the avatar; the server keeps exactly what the avatar wears.
    closet->saveButtonClicked();
    ASSERT_TRUE(play([&] { return !closet->isSaving(); }));
    // After a save the outfit on the avatar is the new baseline, so nothing counts as changed.
    EXPECT_FALSE(closet->getAvatar()->isClothChanged());
    frames(10);
    // The panel may hang on the scene or on the closet itself, so both are searched.
    EXPECT_NE(layerOf<RoleShareScene>(engine::Director::getInstance()->getRunningScene()) ||
                      std::any_of(closet->getChildren().begin(), closet->getChildren().end(),
                                  [](engine::Node* n) { return dynamic_cast<RoleShareScene*>(n) != nullptr; }),
              false)
        << "the share panel opens";
    shot("closet_saved_share");
    std::vector<int64_t> wearing;
    for (const auto& item : closet->getAvatar()->getAllTry()) wearing.push_back(item.itemId);
    const KessaHouse::Protocol_RoleInfo stored = serverRole();
    std::vector<int64_t> kept;
    for (const auto& item : stored.finery) kept.push_back(item.itemId);
    // Sorted on both sides, because only the set of items has to agree, not the order the server
    // keeps them in.
    std::sort(wearing.begin(), wearing.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, wearing);
    EXPECT_FALSE(kept.empty());

    // The save made the web-page avatar picture: uploaded, and the player's page shows it.
    std::string avatarAfter;
    // The picture may arrive after the save has ended, so the page is read again on each frame
    // until it names another one. A failed read gives an empty string and counts as not yet.
    ASSERT_TRUE(play([&] {
        avatarAfter = pageAvatar(server_->httpPort(), "10001");
        return !avatarAfter.empty() && avatarAfter != avatarBefore;
    })) << "the page still shows " << avatarBefore << [&] {
        // The server's log is read only if the assertion fails, as the message is not built
        // otherwise.
        std::ifstream in(dir_.path() + "/server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_NE(avatarAfter.find("/pictures/"), std::string::npos) << avatarAfter;
    const size_t path = avatarAfter.find("/pictures/");
    httplib::Client client("127.0.0.1", server_->httpPort());
    // The host part of the address is cut off, because the client already holds it.
    auto picture = client.Get(avatarAfter.substr(path).c_str());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_GT(picture->body.size(), 1000u) << "a whole picture";

    // A new load of the room (as after a restart with the saved session) brings the saved outfit
    // back from the server, and the closet marks it.
    CharacterManager::destroyInstance();
    CharacterManager::getInstance()->setOwnUserId(2);
    CharacterManager::getInstance()->setHasRole(true);
    RoomLoadConfig config(2);
    config.loadRole = true;
    // Takes the closet off first: replaceScene() exchanges only the top scene and would leave the
    // old room underneath.
    engine::Director::getInstance()->popToRootScene();
    engine::Director::getInstance()->replaceScene(RoomLoadScene::createScene(config));
    // Without these frames the old room could still be the running scene, and the wait below would
    // end at once on the wrong one.
    lumicot::test::stepFrames(2);
    ASSERT_TRUE(play([&] { return running<MyRoomScene>() != nullptr; }));
    engine::Director::getInstance()->pushScene(screenHooks().createCloset());
    ClosetScene* again = nullptr;
    ASSERT_TRUE(play([&] { return (again = running<ClosetScene>()) != nullptr; }));
    for (int64_t id : kept)
        EXPECT_TRUE(again->getAvatar()->isDressPuton(ResTable::getInstance()->getClothItemById(static_cast<int>(id)))) << id;
    // An outfit loaded from the server counts as saved, although the avatar was only just dressed.
    EXPECT_FALSE(again->getAvatar()->isClothChanged());
}

} // namespace

namespace {

TEST_F(EditorsServerTest, TheRoomLoadingFetchesServedFacePartsOfTheAvatars)
{
    logIn("10001");
    ASSERT_TRUE(play([&] { return running<MyRoomScene>() != nullptr; }));
    ClothingMaterial* eyes = ResTable::getInstance()->getFaceItemById(310030011);
    ASSERT_NE(eyes, nullptr) << "the served list names the eyes";
    // Must hold before the new load, or the last check would prove nothing.
    ASSERT_FALSE(eyes->hasDownLoaded());
    // The role now wears the served eyes, as a face saved on another device would.
    CharacterManager* manager = CharacterManager::getInstance();
    // Starts from a copy of the whole role and changes one part, so that the update leaves the
    // others as they are.
    KessaHouse::Protocol_RoleInfo role = manager->getRoleInfo(manager->getOwnUserId());
    role.part4 = 310030011;
    const int updates = events_[EVENT_ROLE_UPDATE];
    ASSERT_TRUE(SocketProxy::getInstance()->updateRole(role, 0));
    // The server must have taken the change before the room loads, since the loading asks for the
    // role again.
    ASSERT_TRUE(play([&] { return events_[EVENT_ROLE_UPDATE] > updates; }));

    RoomLoadConfig config(manager->getOwnUserId());
    config.loadRole = true;
    engine::Director::getInstance()->replaceScene(RoomLoadScene::createScene(config));
    // The old room is of the same type as the one awaited, so it has to leave the screen before
    // the wait starts.
    lumicot::test::stepFrames(2);
    ASSERT_TRUE(play([&] { return running<MyRoomScene>() != nullptr; }));
    EXPECT_EQ(manager->getRoleInfo(manager->getOwnUserId()).part4, 310030011);
    EXPECT_TRUE(ResTable::getInstance()->getFaceItemById(310030011)->hasDownLoaded())
        << "the loading fetched the face part with the clothes";
}

} // namespace

namespace {

TEST_F(EditorsServerTest, ARoleStoredWhoseAnswerWasLostStillLeadsIntoTheRoom)
{
    // Plays a create whose answer the closing screen never had: the role goes in beforehand, the
    // screen's own create is refused, and the player must still arrive in the room by loading the
    // stored role.
    logIn("10006");
    CreateRoleScene* gender = nullptr;
    ASSERT_TRUE(play([&] { return (gender = running<CreateRoleScene>()) != nullptr; }));
    tapWidget(widget(gender, CreateRoleScene::kMaleTags[1]));
    CreateStyleScene* style = nullptr;
    ASSERT_TRUE(play([&] { return (style = running<CreateStyleScene>()) != nullptr; }));
    style->doneButtonClicked();
    CreateFinishScene* finish = nullptr;
    ASSERT_TRUE(play([&] { return (finish = running<CreateFinishScene>()) != nullptr; }));
    frames(10);

    // The server stores the role, but its answer never reaches the closing screen: here the
    // create goes out before the screen sends its own, which the server then refuses.
    KessaHouse::Protocol_RoleInfo early = finish->getRoleInfo();
    early.nickname = "新来的";
    early.finery.clear();
    const int creates = events_[EVENT_ROLE_CREATE];
    ASSERT_TRUE(SocketProxy::getInstance()->createRole(early));
    // The early create has to be answered first; otherwise the tap could send the screen's create
    // before the server has a role to refuse it for.
    ASSERT_TRUE(play([&] { return events_[EVENT_ROLE_CREATE] > creates; }));
    EXPECT_TRUE(running<CreateFinishScene>() == finish) << "an answer to no create of the screen is not acted on";

    // Noted before the tap, so the growth checked below belongs to the way from the refusal into
    // the room.
    const int loads = events_[EVENT_ROLE_LOAD];
    tapWidget(finish->getFinishButton());
    MyRoomScene* room = nullptr;
    ASSERT_TRUE(play([&] { return (room = running<MyRoomScene>()) != nullptr; })) << toastText();
    EXPECT_GT(events_[EVENT_ROLE_LOAD], loads) << "the stored role was asked for" << [&] {
        std::ifstream in(dir_.path() + "/server.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_EQ(serverRole().gender, 0);
}

} // namespace

namespace {

// Accounts whose display names the server must not take as they are: each makes its role
// through the four screens, and the server holds the cleaned name.
TEST_F(EditorsServerTest, DisplayNamesAreCleanedIntoRoleNames)
{
    std::string mix; // 100 characters of one to four bytes
    // Each round adds 1 + 2 + 3 + 4 = 10 bytes, so 25 rounds make 100 characters in 250 bytes.
    for (int i = 0; i < 25; ++i) mix += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    struct Row {
        int64_t account;
        std::string displayName;
        std::string roleName;
    };
    // The 63 bytes kept from the mix are six whole rounds, 60 bytes, and the next characters of 1
    // and 2 bytes. The following one needs 3 bytes and would end at 66, so the cut falls between
    // characters. The last name is 3 + 1 + 3 + 1 + 1 = 9 bytes and loses its line break, control
    // character and final space.
    const Row rows[] = {
        {20001, "", "default_name"},
        {20002, mix, mix.substr(0, 63)},
        {20003, std::string("阿\n杰\x01 ", 9), "阿杰"},
    };
    // Prepared in the server's storage while it is stopped, as an account service would.
    server_->stop();
    {
        // Lives in a block of its own, so the database is closed again before the server starts on
        // the same file.
        server::SqliteStorage storage(dir_.path() + "/server/lumicot.sqlite");
        server::AccountService accounts(storage, 24);
        for (const Row& row : rows) accounts.putAccount(row.account, ServerProcess::kDemoPassword, row.displayName);
    }
    ASSERT_TRUE(server_->start());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.account);
        // After the first row the login screen has been put back already; this covers the case
        // where another screen is up.
        if (!running<LoginScene>()) {
            engine::Director::getInstance()->replaceScene(LoginScene::createScene());
            lumicot::test::stepFrames(2);
        }
        // Points login_ at the screen now running, since the one from an earlier row is gone.
        ASSERT_TRUE(play([&] { return (login_ = running<LoginScene>()) != nullptr; }));
        // Forgets the account and roles of the row before, so that this login starts as a new
        // player's.
        UserAccount::getInstance()->reset();
        CharacterManager::destroyInstance();
        logIn(std::to_string(row.account).c_str());
        CreateRoleScene* gender = nullptr;
        ASSERT_TRUE(play([&] { return (gender = running<CreateRoleScene>()) != nullptr; }));
        tapWidget(widget(gender, CreateRoleScene::kFemaleTags[0]));
        CreateStyleScene* style = nullptr;
        ASSERT_TRUE(play([&] { return (style = running<CreateStyleScene>()) != nullptr; }));
        style->doneButtonClicked();
        CreateFinishScene* finish = nullptr;
        ASSERT_TRUE(play([&] { return (finish = running<CreateFinishScene>()) != nullptr; }));
        frames(5);
        finish->doneButtonClicked();
        ASSERT_TRUE(play([&] { return running<MyRoomScene>() != nullptr; })) << toastText();
        EXPECT_EQ(serverRole().nickname, row.roleName);
        // Back to the login screen for the next account.
        engine::Director::getInstance()->replaceScene(LoginScene::createScene());
        // Lets the room leave the screen before the next row looks for the login screen.
        lumicot::test::stepFrames(2);
    }
}

} // namespace
