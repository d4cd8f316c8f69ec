// The friend list and the message list against the development server: rows of four with
// pictures and names, a tap on an avatar, the seeded visits and notes with their buttons.
#include "tests/game/scenes/SocialServerFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/catalogue/OnlineImageView.h"
#include "game/scenes/FriendSceneLayer.h"
#include "game/scenes/FriendSceneTableCell.h"
#include "game/scenes/MessageLayer.h"

namespace {

using lumicot::test::SocialServerTest;

// Runs the friend and message panels against a live server and checks what they show and what they
// report. Each test adds a panel to the scene, waits with runUntil until the load event has a
// reply, and only then reads the panel's list and labels. The two delegates merely record calls,
// so a test can tell which friend, visit or board a tap led to. The panel is held in a RefPtr
// because a successful tap removes it from the scene while the test still reads it.
class FriendsDelegate : public FriendSceneLayerDelegate {
public:
    void onClickedAtFriend(FriendSceneTableCell*, int column, Friend* user) override { picked.emplace_back(column, user->getUid()); }
    std::vector<std::pair<int, int64_t>> picked;
};

// Opening the board carries no argument, so it is just counted; visits keep the user ids in call
// order.
class MessagesDelegate : public MessageLayerDelegate {
public:
    void onOpenRoleBoard() override { ++boards; }
    void onVisitBack(int64_t uid) override { visits.push_back(uid); }
    int boards = 0;
    std::vector<int64_t> visits;
};

using FriendPanelTest = SocialServerTest;

TEST_F(FriendPanelTest, ServerListInRowsOfFourAndATapOnAnAvatarPicksThatFriend)
{
    FriendsDelegate delegate;
    int closed = 0;
    engine::RefPtr<FriendSceneLayer> panel = FriendSceneLayer::create();
    ASSERT_TRUE(panel);
    panel->setLayerDelegate(&delegate);
    panel->setCloseCallBack([&] { ++closed; });
    scene->addChild(panel.get());
    // Checked before runUntil, as the spinner stops once the reply is in.
    EXPECT_TRUE(panel->getSpinner()->isAnimating()) << "an empty cached list spins until the answer";
    ASSERT_TRUE(runUntil([&] { return !replies[EVENT_FRIEND_LOAD].empty(); }));
    EXPECT_EQ(replies[EVENT_FRIEND_LOAD][0].result, 0);
    EXPECT_FALSE(panel->getSpinner()->isAnimating());

    // A reference into the panel, still read after the panel has dismissed itself; the RefPtr
    // above keeps it valid.
    const auto& friends = panel->getShownFriends();
    // Stops the test here if there are fewer, because the first row is compared with friends[0] to
    // friends[3] below.
    ASSERT_GE(friends.size(), 4u) << "the seed makes every demo player everyone's friend";
    EXPECT_EQ(panel->getCountLabel()->getString(), "共有" + std::to_string(friends.size()) + "位好友");
    EXPECT_FALSE(panel->getEmptyView()->isVisible());
    EXPECT_EQ(panel->numberOfCellsInTableView(panel->getTableView()), FriendSceneLayer::rowCount(friends.size()));
    lumicot::test::stepFrames(3);
    shot("friends.png");

    auto* row = dynamic_cast<FriendSceneTableCell*>(panel->getTableView()->cellAtIndex(0));
    ASSERT_TRUE(row);
    for (int column = 0; column < 4; ++column) {
        EXPECT_TRUE(row->getColumn(column)->isVisible());
        EXPECT_EQ(row->getNameLabel(column)->getString(), friends[column]->getName());
    }
    // The picture of the second column: its centre in world space.
    engine::Node* picture = row->getImage(1);
    // Half the content size is the centre in the picture's own space, which convertToWorldSpace
    // turns into the point to tap.
    const engine::Vec2 centre = picture->convertToWorldSpace({picture->getContentSize().width / 2, picture->getContentSize().height / 2});
    // Under the picture, on the name: nothing.
    lumicot::test::tap({centre.x, centre.y - 70});
    // Has to be empty at this point, so that the single entry found later can only come from the
    // second tap.
    EXPECT_TRUE(delegate.picked.empty());
    lumicot::test::tap(centre);
    ASSERT_EQ(delegate.picked.size(), 1u);
    // In row 0 the column equals the index into the list, so column 1 must report friends[1].
    EXPECT_EQ(delegate.picked[0], std::make_pair(1, friends[1]->getUid()));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panel->getParent(), nullptr) << "the panel dismissed itself";
}

TEST_F(FriendPanelTest, StoppedServerShowsTheEmptyListAndTheFailureToast)
{
    server->stop();
    // The panel is created only after the client has noticed the loss, so its load runs without a
    // connection and comes back as −1.
    ASSERT_TRUE(runUntil([&] { return !services->network()->isConnected(); }));
    engine::RefPtr<FriendSceneLayer> panel = FriendSceneLayer::create();
    scene->addChild(panel.get());
    ASSERT_TRUE(runUntil([&] { return !replies[EVENT_FRIEND_LOAD].empty(); }));
    EXPECT_EQ(replies[EVENT_FRIEND_LOAD][0].result, -1);
    EXPECT_TRUE(panel->getEmptyView()->isVisible());
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->getLabel()->getString(), FriendSceneLayer::kFailureText);
    // The label holds a single space, not an empty string.
    EXPECT_EQ(panel->getCountLabel()->getString(), " ") << "no count without a list";
}

using MessagePanelTest = SocialServerTest;

TEST_F(MessagePanelTest, SeededVisitsAndNotesWithTheirButtons)
{
    MessagesDelegate delegate;
    engine::RefPtr<MessageLayer> panel = MessageLayer::create();
    ASSERT_TRUE(panel);
    panel->setLayerDelegate(&delegate);
    scene->addChild(panel.get());
    EXPECT_TRUE(panel->getSpinner()->isAnimating());
    ASSERT_TRUE(runUntil([&] { return !replies[EVENT_MSG_LOAD].empty(); }));
    EXPECT_EQ(replies[EVENT_MSG_LOAD][0].result, 0);
    const auto& messages = panel->getShownMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(panel->getEmptyView(), nullptr) << "removed for good once there are messages";
    lumicot::test::stepFrames(3);
    shot("messages.png");

    // −1 means not found. The loop keeps the first message of each type, whatever order the server
    // sent them in.
    ssize_t visit = -1, note = -1;
    for (size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].type == MessageLayer::kVisit && visit < 0) visit = static_cast<ssize_t>(i);
        if (messages[i].type == MessageLayer::kNote && note < 0) note = static_cast<ssize_t>(i);
    }
    ASSERT_GE(visit, 0) << "a seeded visit";
    ASSERT_GE(note, 0) << "a seeded note";
    // Asks the panel for the row directly, so the test does not depend on that row being scrolled
    // into view.
    auto* visitRow = dynamic_cast<MessageCell*>(panel->tableCellAtIndex(panel->getTableView(), visit));
    ASSERT_TRUE(visitRow);
    EXPECT_EQ(visitRow->getDescText()->getString(), MessageLayer::description(messages[visit]));
    EXPECT_NE(visitRow->getDescText()->getString().find(messages[visit].text), std::string::npos);
    EXPECT_EQ(visitRow->getNewMark()->isVisible(), messages[visit].isRead == 0);

    auto* noteRow = dynamic_cast<MessageCell*>(panel->tableCellAtIndex(panel->getTableView(), note));
    noteRow->setIdx(note);
    // The click handler receives only the cell, so the index is what ties it to a message. A row
    // fetched by hand gets it here, before the click.
    visitRow->setIdx(visit);
    panel->onMessageCellButtonClicked(visitRow);
    EXPECT_EQ(delegate.visits, (std::vector<int64_t>{messages[visit].fromUid}));
    EXPECT_EQ(panel->getParent(), nullptr) << "dismissed before the visit";
}

TEST_F(MessagePanelTest, NoteOpensTheBoardAndAVisitFromUserZeroStaysWithAToast)
{
    MessagesDelegate delegate;
    engine::RefPtr<MessageLayer> panel = MessageLayer::create();
    panel->setLayerDelegate(&delegate);
    scene->addChild(panel.get());
    ASSERT_TRUE(runUntil([&] { return !replies[EVENT_MSG_LOAD].empty(); }));

    // A visit from user 0 added to what the server gave.
    std::vector<KessaHouse::Message> list = CharacterManager::getInstance()->getMessages();
    KessaHouse::Message zero;
    zero.type = MessageLayer::kVisit;
    zero.fromUid = 0;
    zero.text = "来参观了你的小屋";
    zero.fromName = "无名";
    // At the front, which makes it row 0 whatever the server sent.
    list.insert(list.begin(), zero);
    CharacterManager::getInstance()->setMessages(list);
    ResponseInfo ok;
    // Replays the load event with a default response, and the panel takes over the changed list
    // during the dispatch: the next line reads it without running a frame.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_MSG_LOAD, &ok);
    ASSERT_EQ(panel->getShownMessages().front().fromUid, 0);

    auto* row = dynamic_cast<MessageCell*>(panel->tableCellAtIndex(panel->getTableView(), 0));
    row->setIdx(0);
    panel->onMessageCellButtonClicked(row);
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "访问失败，id(0)");
    EXPECT_TRUE(delegate.visits.empty());
    // Also needed for the rest of the test, which clicks a note in this same panel.
    EXPECT_EQ(panel->getParent(), scene.get()) << "the panel stays open";

    for (size_t i = 0; i < panel->getShownMessages().size(); ++i) {
        if (panel->getShownMessages()[i].type != MessageLayer::kNote) continue;
        auto* note = dynamic_cast<MessageCell*>(panel->tableCellAtIndex(panel->getTableView(), static_cast<ssize_t>(i)));
        note->setIdx(static_cast<ssize_t>(i));
        panel->onMessageCellButtonClicked(note);
        // One click is enough, and it dismisses the panel. Should the list hold no note, the loop
        // ends without a click and the board count below fails.
        break;
    }
    EXPECT_EQ(delegate.boards, 1);
    EXPECT_EQ(panel->getParent(), nullptr);
}

} // namespace
