// The settings' face change: the face editor over the home room for a copy of the own record,
// the save with its answers, a refused send, stray role answers, cancel, and the pictures.
#include "engine/events/EventDispatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/account/SettingScene.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/editors/CustomFaceScene.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/protocol/messages/KessaHousePack.h"
#include "tests/game/avatar/AvatarFixture.h"
#include "tests/game/protocol/FakeHostServices.h"

#include <gtest/gtest.h>

namespace {

using lumicot::test::stepFrames;

// Runs the face change from the settings panel with both ends of the connection played by the
// test. recordFrame takes the outgoing frames and keeps the role updates in this list, while
// answer() raises the role event a reply would cause. Each test opens the editor over the home
// scene, and those that save then check the record, the toast with its parent, and the running
// scene. The list is static because the callback is a plain function with no fixture to reach, so
// SetUp has to empty it for each test.
std::vector<std::string>& sentUpdates()
{
    static std::vector<std::string> bodies;
    return bodies;
}
// Other commands are passed over, so the list's size is the number of saves sent. The body is
// copied without its header, which is the form unpack is given later.
void recordFrame(const char* frame, uint32_t length, int32_t command)
{
    if (command == KessaHouse::C2S_UpdateRole::kCommand)
        sentUpdates().emplace_back(frame + SocketProxy::kHeaderSize, length - SocketProxy::kHeaderSize);
}

constexpr int64_t kOwnId = 42;
// Differs from the part7 set in SetUp, so a changed record can be told from an untouched one.
constexpr int64_t kNewMouth = 300050011;

class SettingFaceTest : public AvatarFixture {
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        host::setServices(&host_);
        // The list outlives the fixture, so entries of the test before must go before recording
        // begins.
        sentUpdates().clear();
        SocketProxy::getInstance()->registerCallback(recordFrame);
        KessaHouse::Protocol_RoleInfo role;
        role.uid = kOwnId;
        role.gender = 1;
        role.nickname = "小美";
        role.part7 = 300050000;
        // One worn item is enough to show whether a face save drops the outfit.
        KessaHouse::Protocol_FineryItem top;
        top.itemId = 210200001;
        role.finery.push_back(top);
        CharacterManager* manager = CharacterManager::getInstance();
        manager->setOwnUserId(kOwnId);
        // The same role goes in as record and as model; the tests read the record back to see
        // whether a save took effect.
        manager->addRoleInfo(role);
        manager->addCharacterModel(role);
        home_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(home_);
        panel_ = SettingScene::create();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use panel_
        // without checking it.
        ASSERT_NE(panel_, nullptr);
        home_->addChild(panel_);
        stepFrames(2);
    }
    void TearDown() override
    {
        Toast::dismiss();
        SocketProxy::getInstance()->registerCallback(nullptr);
        AvatarFixture::TearDown();
        host::setServices(nullptr);
    }

    // Steps two frames for the scene change, then looks for the editor in whatever scene is
    // running; the tests assert the result before use.
    CustomFaceScene* openEditor()
    {
        panel_->changeFaceButtonClicked();
        stepFrames(2);
        return CustomFaceScene::fromScene(engine::Director::getInstance()->getRunningScene());
    }
    // Picks the new mouth in the editor and saves.
    void chooseMouthAndSave(CustomFaceScene* editor)
    {
        editor->menuButtonClicked(111105);
        const auto& shown = editor->getShownItems();
        // The editor is told a position, not an id, so the mouth is searched for in the list
        // shown. If it were absent nothing would be picked, the save would still go out, and the
        // part7 check would catch it.
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i]->getId() == kNewMouth) editor->faceButtonClicked(static_cast<int>(i));
        editor->doneButtonClicked();
    }
    static void answer(int result)
    {
        // Lives on this stack frame, so the pointer handed to the listeners is good only during
        // the call.
        ResponseInfo info{result, 0, 0};
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_ROLE_UPDATE, &info);
        stepFrames(2);
    }
    static std::string toastText()
    {
        Toast* toast = Toast::current();
        // No toast, one taken off its parent and one without a label all give an empty text, which
        // the tests read as "nothing shown".
        return toast && toast->getParent() && toast->getLabel() ? toast->getLabel()->getString() : "";
    }
    // Tells which layer carries the toast: the panel after a success, the editor after a failure.
    static engine::Node* toastParent()
    {
        Toast* toast = Toast::current();
        return toast ? toast->getParent() : nullptr;
    }

    FakeHostServices host_;
    engine::Scene* home_ = nullptr;
    SettingScene* panel_ = nullptr;
};

TEST_F(SettingFaceTest, SaveSendsTheEditedFaceAndKeepsTheOutfit)
{
    const std::string title = "userinterface/setting/setting_title.png";
    CustomFaceScene* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getInitialRoleInfo().uid, kOwnId);
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey(title), nullptr) << "kept under the editor";
    chooseMouthAndSave(editor);
    // Stops the test unless exactly one update went out, which also makes the index 0 below valid.
    ASSERT_EQ(sentUpdates().size(), 1u);
    KessaHouse::C2S_UpdateRole request;
    uint32_t length = static_cast<uint32_t>(sentUpdates()[0].size());
    ASSERT_EQ(KessaHouse::unpack(sentUpdates()[0].data(), length, request), 0);
    EXPECT_EQ(request.mode, 0);
    EXPECT_EQ(request.role.part7, kNewMouth);
    ASSERT_EQ(request.role.finery.size(), 1u);
    EXPECT_EQ(request.role.finery[0].itemId, 210200001) << "the outfit goes with the face";
    // Between the send and the answer the indicator is up and the panel counts as saving;
    // answer(0) must end that.
    ASSERT_NE(editor->getIndicator(), nullptr);
    EXPECT_TRUE(panel_->isSavingFace());

    answer(0);
    EXPECT_FALSE(panel_->isSavingFace());
    EXPECT_EQ(CharacterManager::getInstance()->getRoleInfo(kOwnId).part7, kNewMouth);
    // Gives the editor time to close before the home scene is expected back.
    stepFrames(30);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), home_);
    EXPECT_EQ(toastText(), SettingScene::kFaceSavedText);
    EXPECT_EQ(toastParent(), panel_);
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey(title), nullptr);
    // A later answer (the closet's) finds nothing waiting.
    Toast::dismiss();
    // The panel is no longer saving, so even a failed result must raise no toast. The old toast
    // was dismissed first, or its text would be found here.
    answer(-1);
    EXPECT_EQ(toastText(), "");
}

TEST_F(SettingFaceTest, FailuresLeaveTheRecordAndTheEditor)
{
    struct Row {
        const char* name;
        bool refusedSend;
    };
    // Both rows run on one fixture. That works because a failure leaves the record as it was and
    // the row ends back in the home room.
    for (const Row& row : {Row{"server refuses", false}, Row{"nothing sent", true}}) {
        SCOPED_TRACE(row.name);
        Toast::dismiss();
        // With no callback the save has nowhere to go, so that row must fail at once, without an
        // answer.
        SocketProxy::getInstance()->registerCallback(row.refusedSend ? nullptr : recordFrame);
        CustomFaceScene* editor = openEditor();
        ASSERT_NE(editor, nullptr);
        chooseMouthAndSave(editor);
        if (!row.refusedSend) answer(-1);
        EXPECT_FALSE(panel_->isSavingFace());
        EXPECT_EQ(editor->getIndicator(), nullptr);
        EXPECT_EQ(toastText(), SettingScene::kFaceFailedText);
        // The editor is still on top after a failure, so the message belongs there and not on the
        // panel beneath.
        EXPECT_EQ(toastParent(), editor);
        EXPECT_EQ(CharacterManager::getInstance()->getRoleInfo(kOwnId).part7, 300050000);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene()->getChildren().front(), editor)
            << "the editor stays open";
        editor->backButtonClicked(); // cancel pops to the home room
        stepFrames(30);
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), home_);
    }
}

TEST_F(SettingFaceTest, AStrayRoleAnswerChangesNothing)
{
    CustomFaceScene* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // A success with no save under way: it must neither show the saved text nor close the editor.
    answer(0);
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(CustomFaceScene::fromScene(engine::Director::getInstance()->getRunningScene()), editor);
}

} // namespace
