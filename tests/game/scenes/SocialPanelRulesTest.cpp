// The pure rules of the social panels: the friend row's column hit test and row count, the
// guestbook card's name cutting, note photo IDs, and the message rows' texts and pictures.
#include "tests/support/EngineTest.h"

#include "game/catalogue/MD5.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/FriendSceneLayer.h"
#include "game/scenes/FriendSceneTableCell.h"
#include "game/scenes/MessageLayer.h"
#include "game/scenes/NoteCell.h"
#include "game/scenes/RoleBoardItem.h"
#include "game/scenes/ScrollingLabel.h"

#include <string>

namespace {

TEST(FriendRowRules, ColumnHitTest)
{
    struct Case {
        float x, y;
        int column;
    };
    // The column container is 760 wide (four columns of 190); only the avatar picture counts.
    const Case cases[] = {
        {45, 80, 0},     {145, 180, 0},   {95, 130, 0},   {44.9f, 130, -1}, {145.1f, 130, -1},
        {235, 100, 1},   {335, 100, 1},   {425, 100, 2},  {615, 100, 3},    {715, 180, 3},
        {95, 79.9f, -1}, {95, 60, -1},    {95, 180.1f, -1}, {180, 130, -1}, {-10, 130, -1},
        {800, 130, -1},  {760, 130, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FriendSceneTableCell::touchedColumn({c.x, c.y}, 760.0f, 0.0f), c.column) << c.x << "," << c.y;
    // A centred anchor shifts the column by two: a point left of the centre is in the first half.
    EXPECT_EQ(FriendSceneTableCell::touchedColumn({-285, 130}, 760.0f, 0.5f), -1) << "outside every picture";
    EXPECT_EQ(FriendSceneTableCell::touchedColumn({95, 130}, 0.0f, 0.0f), -1) << "a container of no width";
}

TEST(FriendRowRules, RowsOfFour)
{
    const std::pair<size_t, ssize_t> cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}};
    for (const auto& [friends, rows] : cases) EXPECT_EQ(FriendSceneLayer::rowCount(friends), rows) << friends;
}

TEST(FriendRowRules, ScrollPassTakesOneEightiethSecondPerPoint)
{
    EXPECT_FLOAT_EQ(ScrollingLabel::passDuration(80.0f), 1.0f);
    EXPECT_FLOAT_EQ(ScrollingLabel::passDuration(16.0f), 0.2f);
}

TEST(NoteCardRules, NameCutting)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    // Font size 22, width 100: four characters (88) fit, five (110) pass the width.
    const Case cases[] = {
        {"abcdefghij", "abcde..."},
        {"abcd", "abcd"},
        {"abcde", "abcde"}, // passing only with the last character cuts nothing
        {"", ""},
        {"小美", "小美"},
        {"小美小美小美", "小美小美小..."},
        {"éèàùçôê", "éèàùç..."},                    // two-byte characters stay whole
        {"a\xF0\x9F\x98\x80" "bcdef", "a\xF0\x9F\x98\x80" "bcd..."}, // a four-byte emoji is one character
        {"a小é\xF0\x9F\x98\x80" "b!", "a小é\xF0\x9F\x98\x80" "b..."},
    };
    for (const Case& c : cases) EXPECT_EQ(NoteCell::cutUserName(c.name, 22.0f, 100.0f), c.shown) << c.name;
}

TEST(NoteCardRules, ImageIdsNameOnlySafeFiles)
{
    const std::string plain = "http://pictures/notes/p1.png";
    EXPECT_EQ(RoleBoardItem::getImageID(plain), "RoleBoard_" + md5(plain) + "_p1.png");
    // "RoleBoard_" + 32 digits + "_" leave 57 bytes of the 100 to the last component.
    const std::string fits = "http://h/" + std::string(57, 'a');
    const std::string tooLong = "http://h/" + std::string(58, 'a');
    EXPECT_EQ(RoleBoardItem::getImageID(fits).size(), 100u);
    const std::string cases[] = {tooLong, std::string("http://h/a\0b.png", 16), "http://h/a\\..\\b.png",
                                 "http://h/", "no-slash"};
    for (const std::string& url : cases) EXPECT_EQ(RoleBoardItem::getImageID(url), "") << url;
}

class MessageRowRules : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FriendManager::destroyInstance();
    }
    void TearDown() override
    {
        FriendManager::destroyInstance();
        EngineTest::TearDown();
    }
};

TEST_F(MessageRowRules, DescriptionsUseTheFriendsNameElseTheMessages)
{
    FriendManager::getInstance()->setFriends({engine::RefPtr<Friend>(Friend::create(7, "阿花", 1, 1007))});
    KessaHouse::Message message;
    message.fromUid = 7;
    message.fromName = "旧名字";
    message.text = "来参观了你的小屋";
    message.type = MessageLayer::kVisit;
    EXPECT_EQ(MessageLayer::description(message), "阿花 来参观了你的小屋");
    message.fromUid = 8;
    EXPECT_EQ(MessageLayer::description(message), "旧名字 来参观了你的小屋") << "not a friend";
    message.type = MessageLayer::kNote;
    EXPECT_EQ(MessageLayer::description(message), "旧名字 来参观了你的小屋");
    message.type = MessageLayer::kGift;
    message.text = "收到一个礼盒";
    EXPECT_EQ(MessageLayer::description(message), "收到一个礼盒") << "a gift shows its text alone";
}

TEST(MessageRowPictures, ByKind)
{
    EXPECT_STREQ(MessageLayer::buttonPictures(1).normal, "userinterface/xiaoxi_huifang_a.png");
    EXPECT_STREQ(MessageLayer::buttonPictures(1).pressed, "userinterface/xiaoxi_huifang_b.png");
    EXPECT_STREQ(MessageLayer::buttonPictures(2).normal, "userinterface/xiaoxi_chakan_a.png");
    EXPECT_STREQ(MessageLayer::buttonPictures(2).pressed, "userinterface/xiaoxi_chakan_b.png");
    EXPECT_STREQ(MessageLayer::buttonPictures(3).normal, "userinterface/xiaoxi_gift_get_a.png");
    EXPECT_STREQ(MessageLayer::buttonPictures(3).pressed, "userinterface/xiaoxi_gift_get_b.png");
}

} // namespace
