// The friend and guestbook state: look-ups through the hot user, the hot user's identity rule,
// note image IDs, the new-item count and clearing.
#include "tests/support/EngineTest.h"

#include "engine/base/AutoreleasePool.h"
#include "game/catalogue/MD5.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/RoleBoardManager.h"

namespace {

// Checks the friend list and the guestbook purely as in-memory state, with no server or scene.
// Both managers are singletons, so they are destroyed before and after each test, and every test
// begins with the defaults of a new instance. The friend tests cover how the list and the separate
// hot user combine in look-ups and who holds a reference to whom. The note tests cover how an
// image ID is derived from an address and how the count of new notes is used up by reading it.
class SocialStateTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
    }
    void TearDown() override
    {
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
        EngineTest::TearDown();
    }
    static std::vector<engine::RefPtr<Friend>> twoFriends()
    {
        // The arguments are user ID, name, gender and uin, as the look-ups below read them back.
        return {Friend::create(3, "ann", 1, 10003), Friend::create(4, "bo", 0, 10004)};
    }
};

TEST_F(SocialStateTest, LookUpsTryTheHotUserFirst)
{
    FriendManager* friends = FriendManager::getInstance();
    EXPECT_EQ(friends->getRoomOwnerID(), -1);
    friends->setFriends(twoFriends());
    Friend* stranger = Friend::create(9, "cy", 1, 10009);
    stranger->setAvatar("http://pictures/cy.png");
    friends->setHotUser(stranger);

    EXPECT_TRUE(friends->isMyFriend(3));
    // Membership looks at the list alone, while the name, avatar and uin look-ups also see the hot
    // user. ID 9 is therefore found by name and yet is no friend.
    EXPECT_FALSE(friends->isMyFriend(9)) << "the hot user is no friend";
    EXPECT_EQ(friends->getFriendName(9), "cy");
    EXPECT_EQ(friends->getFriendAvatar(9), "http://pictures/cy.png");
    EXPECT_EQ(friends->getFriendUin(4), 10004u);
    EXPECT_EQ(friends->getFriendGender(3), 1);
    // An ID that is neither listed nor the hot user gives a default for each kind of value: -1 for
    // gender, 0 for uin and an empty name.
    EXPECT_EQ(friends->getFriendGender(77), -1);
    EXPECT_EQ(friends->getFriendUin(77), 0u);
    EXPECT_EQ(friends->getFriendName(77), "");
    EXPECT_EQ(friends->getHotUserID(), 9);
    EXPECT_EQ(friends->getHotUserIn(), 10009u);

    // Clearing drops the hot user along with the list, so its ID falls back to -1 and its uin to
    // 0.
    friends->clear();
    EXPECT_TRUE(friends->getFriends().empty());
    EXPECT_EQ(friends->getHotUserID(), -1);
    EXPECT_EQ(friends->getHotUserIn(), 0u);
}

TEST_F(SocialStateTest, HotUserAlreadyInTheListIsTheListsObject)
{
    FriendManager* friends = FriendManager::getInstance();
    friends->setFriends(twoFriends());
    // Index 1 is user 4, "bo". The count taken here is the baseline for the reference checks
    // below.
    Friend* listed = friends->getFriends()[1].get();
    const unsigned before = listed->getReferenceCount();

    // Same ID, different object: the manager matches on ID 4 and keeps the list's entry, so the
    // name stays "bo" and not "another copy".
    friends->setHotUser(Friend::create(4, "another copy", 0, 1));
    EXPECT_EQ(friends->getHotUser(), listed);
    EXPECT_EQ(friends->getFriendName(4), "bo");
    EXPECT_EQ(listed->getReferenceCount(), before + 1) << "retained once by the hot user";

    friends->setHotUser(listed); // the same object again changes nothing
    EXPECT_EQ(listed->getReferenceCount(), before + 1);
    // Passing null lets go of the hot user's reference and brings the count back to the baseline,
    // while the list still holds the friend.
    friends->setHotUser(nullptr);
    EXPECT_EQ(listed->getReferenceCount(), before);
    engine::AutoreleasePool::getInstance().clear();
}

TEST_F(SocialStateTest, FriendText)
{
    Friend* item = Friend::create(3, "ann", 1, 10003);
    item->setAvatar("a.png");
    EXPECT_EQ(item->toString(), "uid: 3\nuin: 10003\nname: ann\ngender: 1\navatar: a.png\n");
    Friend* unknown = Friend::create(-1, "", -1, UINT32_MAX);
    // The extremes show how the fields are printed: UINT32_MAX comes out as a signed -1, and
    // gender -1 as the unsigned byte 255.
    EXPECT_EQ(unknown->toString(), "uid: -1\nuin: -1\nname: \ngender: 255\navatar: \n");
}

TEST_F(SocialStateTest, NoteImageIds)
{
    const std::string url = "http://pictures/notes/p1.png";
    // The ID joins the MD5 of the whole address with the part after the last slash, here p1.png.
    // An address with nothing after the slash, or with no slash, gives an empty ID.
    const std::pair<std::string, std::string> cases[] = {
        {url, "RoleBoard_" + md5(url) + "_p1.png"},
        {"http://pictures/notes/", ""},
        {"nopath", ""},
        {"", ""},
    };
    for (const auto& [address, id] : cases) EXPECT_EQ(RoleBoardItem::getImageID(address), id) << address;

    RoleBoardItem* item = RoleBoardItem::create(4);
    item->photoUrl = url;
    // The first call fixes the path, so photoUrl has to be set before it. Changing the address
    // afterwards leaves the path as it was.
    const std::string path = item->getImagePath();
    EXPECT_NE(path.find(RoleBoardItem::getImageID(url)), std::string::npos) << path;
    item->photoUrl = "http://elsewhere/x.png";
    EXPECT_EQ(item->getImagePath(), path) << "computed once";
    EXPECT_FALSE(item->hasDownloaded());
}

TEST_F(SocialStateTest, BoardCountsNewItemsAndClears)
{
    RoleBoardManager* board = RoleBoardManager::getInstance();
    EXPECT_EQ(board->getCursorA(), -1);
    EXPECT_EQ(board->getThirdValue(), -1);
    board->addRoleBoard(RoleBoardItem::create(1));
    board->addRoleBoard(RoleBoardItem::create(2));
    board->setCursors(5, 6);
    // Reading the count also resets it: two notes were added, so the first call gives 2 and the
    // second 0.
    EXPECT_EQ(board->hasNewAddItems(), 2);
    EXPECT_EQ(board->hasNewAddItems(), 0);
    board->addRoleBoard(RoleBoardItem::create(3));
    EXPECT_EQ(board->getBoardItemByIndex(2)->uid, 3);
    // Three notes fill indexes 0 to 2, so index 3 is past the end and yields null.
    EXPECT_EQ(board->getBoardItemByIndex(3), nullptr);

    board->clearRoleBoard();
    EXPECT_EQ(board->getRoleBoardSize(), 0u);
    EXPECT_EQ(board->getCursorA(), -1);
    EXPECT_EQ(board->getCursorB(), -1);
    // Note 3 was added after the last read and never reported. Clearing discards that pending
    // count too, otherwise this would be 1.
    EXPECT_EQ(board->hasNewAddItems(), 0);
    engine::AutoreleasePool::getInstance().clear();
}

} // namespace
