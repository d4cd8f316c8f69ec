// The closing screen of role creation: the name it sends, one create at a time, the answers
// (accepted, refused, refused with the role stored after all) and answers that come too late.
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/editors/CreateFinishScene.h"
#include "game/editors/RoleName.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/protocol/messages/KessaHousePack.h"
#include "game/protocol/messages/RoleLimits.h"
#include "game/scenes/RoomLoadScene.h"
#include "tests/game/avatar/AvatarFixture.h"

#include <gtest/gtest.h>

namespace {

using lumicot::test::stepFrames;

// What one send left behind: the command, which creates() and loads() filter by, and the payload
// that creates() unpacks.
struct SentFrame {
    int32_t command;
    std::string body;
};
// Lives in this file's unnamed namespace, so it is separate from the list in the closet tests.
// SetUp empties it because the static outlasts a test.
std::vector<SentFrame>& sentFrames()
{
    static std::vector<SentFrame> frames;
    return frames;
}
// Cuts off the header, which length includes, and copies the rest by count, so zero bytes in the
// payload do not end the string early.
void recordFrame(const char* frame, uint32_t length, int32_t command)
{
    sentFrames().push_back({command, std::string(frame + SocketProxy::kHeaderSize, length - SocketProxy::kHeaderSize)});
}

// A toast without a parent or label reads as "", the same as no toast.
std::string toastText()
{
    Toast* toast = Toast::current();
    return toast && toast->getParent() && toast->getLabel() ? toast->getLabel()->getString() : std::string();
}

TEST(RoleNameTest, CleansTrimsAndCutsTheDisplayName)
{
    // 25 of each: 1, 2, 3 and 4 bytes; 100 characters, 250 bytes.
    std::string mix;
    for (int i = 0; i < 25; ++i) mix += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    struct Row {
        const char* name;
        std::string displayName;
        std::string expected;
    };
    // A literal with a NUL inside needs its length spelled out: 3 + 1 + 3 + 1 + 1 = 9 bytes. The
    // mixed name stops at 63 because six groups take 60 bytes, "a" and "é" three more, and the
    // next character needs three where one is left.
    const Row rows[] = {
        {"empty", "", "default_name"},
        {"only blanks", "  \xE3\x80\x80 \t ", "default_name"},
        {"Chinese unchanged", "小美", "小美"},
        {"line break and NUL removed", std::string("阿\n杰\0!", 9), "阿杰!"},
        {"invalid bytes dropped", "ab\xFF\xC3(cd", "ab(cd"},
        {"blanks trimmed", "  小美 ", "小美"},
        {"mix cut to whole characters", mix, mix.substr(0, 63)}, // six groups, then "a" and "é"
        {"exactly 64 bytes kept", std::string(64, 'x'), std::string(64, 'x')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = role::cleanRoleName(row.displayName);
        EXPECT_EQ(name, row.expected);
        EXPECT_LE(name.size(), 64u);
    }
}

class CreateFinishSceneTest : public AvatarFixture {
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        sentFrames().clear();
        SocketProxy::getInstance()->registerCallback(recordFrame);
        // The account is a singleton shared by the tests, so it is reset here and again in
        // TearDown. The login name gets a blank in front and a line break behind, so that sending
        // it unchanged would be noticed.
        UserAccount::getInstance()->reset();
        UserAccount::getInstance()->setAccountNumber(10006);
        UserAccount::getInstance()->setLoginExtra(" 新来的\n");
    }
    void TearDown() override
    {
        Toast::dismiss();
        root_.reset();
        SocketProxy::getInstance()->registerCallback(nullptr);
        UserAccount::getInstance()->reset();
        AvatarFixture::TearDown();
    }

    // The style screen's record on the closing screen, pushed over a stand-in gender choice.
    CreateFinishScene* open()
    {
        // The nickname and the worn item differ on purpose from what the request should hold: the
        // name must be replaced by the cleaned login name and the finery left out, while gender
        // and part4 must come through as they are.
        KessaHouse::Protocol_RoleInfo record{};
        record.uid = 77;
        record.uin = 10006;
        record.gender = 1;
        record.nickname = "ONE_PIECE";
        record.part4 = 1234;
        KessaHouse::Protocol_FineryItem worn;
        worn.itemId = 210100002;
        record.finery.push_back(worn);
        CharacterManager::getInstance()->setOwnUserId(77);
        CharacterManager::getInstance()->addCharacterModel(record);
        engine::Director* director = engine::Director::getInstance();
        // This scene lies at the bottom of the stack, where the accepted path pops to before the
        // room loading takes its place.
        gender_ = engine::RefPtr<engine::Scene>(engine::Scene::create());
        director->runWithScene(gender_.get());
        stepFrames(1);
        root_ = engine::RefPtr<engine::Scene>(CreateFinishScene::createSceneWithRoleInfo(record));
        if (!root_) return nullptr;
        director->pushScene(root_.get());
        stepFrames(40); // the finish button pops up
        return CreateFinishScene::fromScene(root_.get());
    }

    std::vector<KessaHouse::C2S_CreateRole> creates() const
    {
        std::vector<KessaHouse::C2S_CreateRole> list;
        for (const SentFrame& frame : sentFrames()) {
            if (frame.command != KessaHouse::C2S_CreateRole::kCommand) continue;
            KessaHouse::C2S_CreateRole request;
            uint32_t length = static_cast<uint32_t>(frame.body.size());
            // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and cannot be
            // used in a function that returns a list.
            EXPECT_EQ(KessaHouse::unpack(frame.body.data(), length, request), 0);
            list.push_back(request);
        }
        return list;
    }
    int loads() const
    {
        int n = 0;
        // The comparison adds 1 for a load request and 0 for anything else.
        for (const SentFrame& frame : sentFrames()) n += frame.command == KessaHouse::C2S_LoadRole::kCommand;
        return n;
    }
    // Plays the server's part by dispatching the event on the spot. The info is a local, but it
    // outlives both the dispatch and the two frames that follow.
    static void answer(const char* event, int result)
    {
        ResponseInfo info{result, 0, 0};
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event, &info);
        stepFrames(2);
    }
    // Searches the whole scene stack and accepts the loading screen either as a scene itself or as
    // a direct child of one.
    static bool loadingRuns()
    {
        for (engine::Scene* scene : engine::Director::getInstance()->getSceneStack()) {
            for (engine::Node* child : scene->getChildren())
                if (dynamic_cast<RoomLoadScene*>(child)) return true;
            if (dynamic_cast<RoomLoadScene*>(scene)) return true;
        }
        return false;
    }

    engine::RefPtr<engine::Scene> gender_;
    engine::RefPtr<engine::Scene> root_;
};

TEST_F(CreateFinishSceneTest, SendsOneCleanRoleAndTheButtonsWaitForTheAnswer)
{
    CreateFinishScene* finish = open();
    ASSERT_NE(finish, nullptr);
    ASSERT_NE(finish->getFinishButton(), nullptr);
    // Full scale shows that the pop-up animation has ended within the frames open() steps.
    EXPECT_FLOAT_EQ(finish->getFinishButton()->getScale(), 1.0f);
    ASSERT_NE(finish->getAvatar(), nullptr);

    finish->doneButtonClicked();
    finish->doneButtonClicked(); // a second tap, or the house button, while the first waits
    std::vector<KessaHouse::C2S_CreateRole> sent = creates();
    ASSERT_EQ(sent.size(), 1u);
    const KessaHouse::Protocol_RoleInfo& role = sent[0].role;
    // The record passed to the screen wears one item, so an empty list means it was taken out
    // before sending.
    EXPECT_TRUE(role.finery.empty());
    EXPECT_EQ(role.nickname, "新来的");
    // The icon is derived from the account number set in SetUp; the record itself was given none.
    EXPECT_EQ(role.extra, UserAccount::generateKessaUserIcon(10006, 100));
    EXPECT_EQ(role.part4, 1234);
    EXPECT_EQ(role.gender, 1);
    EXPECT_FALSE(finish->getFinishButton()->isEnabled());
    EXPECT_FALSE(finish->getHouseButton()->isEnabled());

    // Refused, and the server has no role either: the toast, and the buttons work again.
    answer(EVENT_ROLE_CREATE, -1);
    // A refused create does not fail at once: the screen first asks whether the role exists on the
    // server, since the create may have been stored although its answer was lost.
    EXPECT_EQ(loads(), 1) << "the stored role is asked for once";
    answer(EVENT_ROLE_LOAD, -1);
    // The toast comes after the second refusal, when it is certain that there is no stored role to
    // go on with.
    EXPECT_EQ(toastText(), CreateFinishScene::kFailureText);
    EXPECT_TRUE(finish->getFinishButton()->isEnabled());
    EXPECT_FALSE(loadingRuns());

    // Sent again and accepted: pop to the root, replaced by the room loading.
    Toast::dismiss();
    finish->doneButtonClicked();
    // The list still holds the first request, so the total is two.
    EXPECT_EQ(creates().size(), 2u);
    answer(EVENT_ROLE_CREATE, 0);
    stepFrames(60);
    EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_TRUE(loadingRuns());
    // Neither answer carried a user id, and the one set before the screen opened must remain.
    EXPECT_EQ(CharacterManager::getInstance()->getOwnUserId(), 77);
}

TEST_F(CreateFinishSceneTest, TheSentNameIsTheCleanedDisplayName)
{
    std::string mix; // 100 characters of 1, 2, 3 and 4 bytes
    for (int i = 0; i < 25; ++i) mix += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    struct Row {
        const char* name;
        std::string displayName;
        std::string sent;
    };
    const Row rows[] = {
        {"empty", "", "default_name"},
        {"100 characters of one to four bytes", mix, mix.substr(0, 63)},
        {"a line break and a NUL", std::string("阿\n杰\0!", 9), "阿杰!"},
        {"only blanks", "   ", "default_name"},
        {"Chinese unchanged", "小美", "小美"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each round expects exactly one create, so the requests of the round before have to go.
        sentFrames().clear();
        UserAccount::getInstance()->setLoginExtra(row.displayName);
        CreateFinishScene* finish = open();
        ASSERT_NE(finish, nullptr);
        finish->doneButtonClicked();
        const std::vector<KessaHouse::C2S_CreateRole> sent = creates();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].role.nickname, row.sent);
        // The cleaned name must also fit the limit the protocol sets for nicknames, in bytes and
        // not in characters.
        EXPECT_LE(sent[0].role.nickname.size(), KessaHouse::kMaxNicknameBytes);
        EXPECT_TRUE(sent[0].role.finery.empty());
        EXPECT_EQ(sent[0].role.extra, UserAccount::generateKessaUserIcon(10006, 100));
        EXPECT_EQ(sent[0].role.uin, 10006);
        root_.reset();
        gender_.reset();
        lumicot::test::resetDirector();
    }
}

TEST_F(CreateFinishSceneTest, ARefusedSendFailsAtOnce)
{
    CreateFinishScene* finish = open();
    ASSERT_NE(finish, nullptr);
    // Removed after open(), so the screen is built normally and just the send has nobody to take
    // it.
    SocketProxy::getInstance()->registerCallback(nullptr);
    finish->doneButtonClicked();
    EXPECT_EQ(toastText(), CreateFinishScene::kFailureText);
    // No answer event is dispatched here, so the failure has to be handled inside
    // doneButtonClicked itself, which must also release the button.
    EXPECT_FALSE(finish->isSending());
    EXPECT_TRUE(finish->getFinishButton()->isEnabled());
}

TEST_F(CreateFinishSceneTest, ALostAnswerWithTheRoleStoredContinues)
{
    CreateFinishScene* finish = open();
    ASSERT_NE(finish, nullptr);
    finish->doneButtonClicked();
    answer(EVENT_ROLE_CREATE, -1);
    ASSERT_EQ(loads(), 1);
    // The create was refused but the load succeeds, so the role exists after all and the flow goes
    // on as if it had been accepted.
    answer(EVENT_ROLE_LOAD, 0);
    stepFrames(60);
    EXPECT_TRUE(CharacterManager::getInstance()->getHasRole());
    EXPECT_EQ(toastText(), "");
    EXPECT_TRUE(loadingRuns());
}

TEST_F(CreateFinishSceneTest, AnAnswerAfterTheScreenWasReplacedTouchesNothing)
{
    CreateFinishScene* finish = open();
    ASSERT_NE(finish, nullptr);
    finish->doneButtonClicked();
    engine::RefPtr<engine::Scene> other(engine::Scene::create());
    // root_ keeps the closing screen alive after it is replaced, so its handlers could still run.
    // The answers below must find it no longer listening.
    engine::Director::getInstance()->replaceScene(other.get());
    stepFrames(2);
    answer(EVENT_ROLE_CREATE, -1);
    answer(EVENT_ROLE_CREATE, 0);
    stepFrames(30);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), other.get());
    // On a live screen the refusal would have sent a load request and the acceptance would have
    // started the room loading; neither may happen here.
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(toastText(), "");
    EXPECT_FALSE(loadingRuns());
}

TEST_F(CreateFinishSceneTest, LightsSwingAndStopWhenLeft)
{
    CreateFinishScene* finish = open();
    ASSERT_NE(finish, nullptr);
    const auto& lights = finish->getLights();
    ASSERT_EQ(lights.size(), 6u);
    for (auto* light : lights) ASSERT_NE(light, nullptr);
    std::vector<float> before;
    // Taken after the lights have already been running for the frames in open(), so the values are
    // whatever angle each has reached.
    for (auto* light : lights) before.push_back(light->getRotation());
    stepFrames(20);
    // 728, 723, 724, 727, 725 move; the base 726 does not.
    for (std::size_t i = 0; i < lights.size(); ++i) {
        if (i == 2) EXPECT_FLOAT_EQ(lights[i]->getRotation(), before[i]);
        else EXPECT_NE(lights[i]->getRotation(), before[i]) << i;
    }
    // Stopping freezes the lights where they are. The angles are read after the call and compared
    // with those 20 frames later, so a light that kept moving would show.
    finish->stopLightAnimation();
    std::vector<float> stopped;
    for (auto* light : lights) stopped.push_back(light->getRotation());
    stepFrames(20);
    for (std::size_t i = 0; i < lights.size(); ++i) EXPECT_FLOAT_EQ(lights[i]->getRotation(), stopped[i]);
}

} // namespace
