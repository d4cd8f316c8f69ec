// The home room's panels in the built game, headless, against a development server process:
// demo player 阿杰 (account 10002, user 3) opens each panel, visits friends and writes a note.
#include "tests/e2e/ServedGame.h"
#include "tests/e2e/ShotPixels.h"

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;
using e2e::countOther;
using e2e::countPixels;
using e2e::LogCue;
using e2e::Region;

constexpr int64_t kPlayerAccount = 10002;

// Script lines shared by every run. Places are design points (origin bottom-left) of the
// buttons as the layouts put them on the 1136 × 640 screen.
const char* const kPlayToHome = "wait 1\ntap 568 177\nawait home 90\nwait 1\n"; // play: the saved session
const char* const kFriendsButton = "65 82";
const char* const kKnockButton = "188 82";
const char* const kMessagesButton = "1055 585";
const char* const kBoardButton = "805 585";
const char* const kCheckInButton = "930 585";
const char* const kCardPicture = "68 568";       // the user card's picture: settings
const char* const kPanelClose = "1015 598";      // friend list and messages
const char* const kBack = "60 583";              // guestbook, check-in, settings
const char* const kFirstFriend = "275 475";      // 小美, user 2
const char* const kFirstVisitBack = "897 468";   // the newest message: 糖糖's visit
const char* const kWriteNoteButton = "1070 585"; // visiting
const char* const kHomeButton = "1068 82";       // visiting
const char* const kBoardWrite = "567 77";        // a friend's board
const char* const kNoteSend = "747 90";          // the note-writing screen
const char* const kNoteText = "747 485";         // its text field
const char* const kCheckInSend = "747 90";       // the check-in screen
const char* const kFirstCardPhoto = "230 310";   // the guestbook's first card

class SocialPlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<lumicot::test::ServerProcess>(temp / "server");
        ASSERT_TRUE(server->start()) << "the development server did not start";
        ASSERT_TRUE(e2e::saveDemoSession(*server, kPlayerAccount, data()));
    }

    fs::path work() const { return temp.path(); }
    fs::path data() const { return work() / "data"; }
    fs::path database() const { return fs::path(temp / "server") / "lumicot.sqlite"; }

    // Plays `script`; the run must end well. The server is stopped afterwards, so its
    // database can be read as it was left.
    ::testing::AssertionResult play(const std::string& script, const std::vector<LogCue>& cues)
    {
        run = e2e::runServedGame(work(), *server, data(), script, cues);
        server->stop();
        if (run.status != 0) return ::testing::AssertionFailure() << "exit " << run.status << "\n" << run.log;
        return ::testing::AssertionSuccess();
    }

    engine::RefPtr<engine::Image> shot(const std::string& name)
    {
        engine::RefPtr<engine::Image> image = engine::Image::create();
        if (!image->initWithImageFile((work() / "shots" / (name + ".png")).string())) return nullptr;
        if (const char* keep = std::getenv("LUMICOT_TEST_SHOTS")) {
            fs::create_directories(keep);
            fs::copy_file(work() / "shots" / (name + ".png"), fs::path(keep) / (name + ".png"),
                          fs::copy_options::overwrite_existing);
        }
        return image;
    }

    // Lines of the log in the order given, each after the one before.
    ::testing::AssertionResult inOrder(const std::vector<std::string>& lines) const
    {
        size_t at = 0;
        for (const std::string& line : lines) {
            const size_t found = run.log.find(line, at);
            if (found == std::string::npos) return ::testing::AssertionFailure() << "no \"" << line << "\" after byte " << at << "\n" << run.log;
            at = found + line.size();
        }
        return ::testing::AssertionSuccess();
    }

    testing_support::TempDirectory temp;
    std::unique_ptr<lumicot::test::ServerProcess> server;
    e2e::ServedRun run;
};

std::string tap(const char* place) { return std::string("tap ") + place + "\n"; }

// Each button opens its panel, and each panel's close gives the room its buttons back: the
// next panel opens, and after all five the friend list opens once more.
TEST_F(SocialPlayTest, EachButtonOpensItsPanelAndClosingLetsTheNextOpen)
{
    const std::string script = std::string(kPlayToHome) + "shot home\n" +
        tap(kFriendsButton) + "await friends 30\nwait 1\nshot friends\n" + tap(kPanelClose) + "wait 0.5\n" +
        tap(kMessagesButton) + "await messages 30\nwait 1\nshot messages\n" + tap(kPanelClose) + "wait 0.5\n" +
        tap(kBoardButton) + "await board 30\nwait 1\nshot board\n" + tap(kBack) + "wait 0.5\n" +
        tap(kCheckInButton) + "wait 1.5\nshot checkin\n" + tap(kBack) + "wait 0.5\n" +
        tap(kCardPicture) + "wait 1.5\nshot settings\n" + tap(kBack) + "wait 0.5\n" +
        tap(kFriendsButton) + "await friends-again 30\nwait 1\nshot friends-again\n";
    ASSERT_TRUE(play(script, {{"MyRoomScene: enter, room of user 3", 1, "home"},
                              {"FriendSceneLayer: friend list loaded", 1, "friends"},
                              {"MessageLayer: messages loaded", 1, "messages"},
                              {"NoteScene: board page loaded", 1, "board"},
                              {"FriendSceneLayer: friend list loaded", 2, "friends-again"}}));
    auto home = shot("home"), friends = shot("friends"), messages = shot("messages"), board = shot("board"),
         checkin = shot("checkin"), settings = shot("settings"), again = shot("friends-again");
    ASSERT_TRUE(home && friends && messages && board && checkin && settings && again);

    // The friend list: its cream page, and four columns of pictures in the first row only.
    const engine::Color4B cream{255, 252, 240, 255};
    const Region page{150, 250, 1000, 570};
    EXPECT_LT(countPixels(*home, page, cream, 3), 1000);
    EXPECT_GT(countPixels(*friends, page, cream, 3), 200000);
    for (int column = 0; column < 4; ++column) {
        const int middle = 275 + 190 * column;
        EXPECT_GT(countOther(*friends, {middle - 50, 120, middle + 50, 215}, cream, 6), 6000) << "column " << column;
    }
    EXPECT_LT(countOther(*friends, {225, 300, 900, 400}, cream, 6), 100) << "a second row for four friends";
    EXPECT_GT(countPixels(*again, page, cream, 3), 200000) << "the friend list opens again";

    // Messages: two white rows (a visit and a note of 糖糖) on the cream page.
    const engine::Color4B white{255, 255, 255, 255};
    EXPECT_GT(countPixels(*messages, {140, 120, 990, 230}, white, 2), 40000);
    EXPECT_GT(countPixels(*messages, {140, 238, 990, 345}, white, 2), 40000);
    EXPECT_LT(countPixels(*messages, {140, 360, 990, 470}, white, 2), 1000) << "no third row";

    // The own board: its tan page and 糖糖's card with the default girl's pink picture.
    const engine::Color4B tan{236, 206, 158, 255}, pink{244, 138, 160, 255};
    EXPECT_GT(countPixels(*board, {620, 120, 1000, 520}, tan, 3), 100000);
    EXPECT_GT(countPixels(*board, {140, 340, 320, 470}, pink, 4), 5000);

    // Check-in: the avatar's yellow cap in the preview box; settings: the pink stand and the
    // account line "阿杰(10002)" in its brown, beside the logout button.
    const engine::Color4B cap{219, 195, 83, 255}, stand{255, 232, 236, 255}, label{92, 58, 28, 255};
    EXPECT_GT(countPixels(*checkin, {100, 165, 395, 585}, cap, 6), 150);
    EXPECT_GT(countPixels(*settings, {125, 130, 490, 500}, stand, 3), 80000);
    EXPECT_GT(countPixels(*settings, {548, 435, 700, 468}, label, 30), 150);
    EXPECT_LT(countPixels(*home, {548, 435, 700, 468}, label, 30), 20);

    // Opening the messages told the server they were read.
    EXPECT_EQ(e2e::queryNumber(database(), "SELECT COUNT(*) FROM messages WHERE uid = 3 AND is_read = 0"), 0);
}

// A friend tapped in the list: the room loads with the owner in it, and the home button goes back.
TEST_F(SocialPlayTest, AFriendTappedInTheListIsVisitedAndTheHomeButtonComesBack)
{
    const std::string script = std::string(kPlayToHome) + tap(kFriendsButton) + "await friends 30\nwait 1\n" +
        tap(kFirstFriend) + "await friend-room 90\nwait 2\nshot friend-room\n" +
        tap(kHomeButton) + "await home-again 90\nwait 1\nshot home-again\n";
    ASSERT_TRUE(play(script, {{"MyRoomScene: enter, room of user 3", 1, "home"},
                              {"FriendSceneLayer: friend list loaded", 1, "friends"},
                              {"MyRoomScene: enter, room of user 2", 1, "friend-room"},
                              {"MyRoomScene: enter, room of user 3", 2, "home-again"}}));
    EXPECT_TRUE(inOrder({"MyRoomScene: enter, room of user 3", "RoomLoadScene: enter, room of user 2",
                         "MyRoomScene: enter, room of user 2", "RoomLoadScene: enter, room of user 3",
                         "MyRoomScene: enter, room of user 3"}));
    auto room = shot("friend-room"), back = shot("home-again");
    ASSERT_TRUE(room && back);
    // 小美's green dress at her tile and the pink write-note button of a visit.
    const engine::Color4B dress{133, 219, 82, 255}, writeNote{246, 158, 176, 255};
    EXPECT_GT(countPixels(*room, {500, 380, 640, 520}, dress, 8), 300);
    EXPECT_GT(countPixels(*room, {1035, 20, 1105, 90}, writeNote, 8), 500);
    EXPECT_LT(countPixels(*back, {1035, 20, 1105, 90}, writeNote, 8), 100);
}

// A visit message's button returns the visit: the sender's room is loaded with its owner.
TEST_F(SocialPlayTest, AVisitMessageIsVisitedBack)
{
    const std::string script = std::string(kPlayToHome) + tap(kMessagesButton) + "await messages 30\nwait 1\n" +
        tap(kFirstVisitBack) + "await sender-room 90\nwait 2\nshot visited-back\n";
    ASSERT_TRUE(play(script, {{"MyRoomScene: enter, room of user 3", 1, "home"},
                              {"MessageLayer: messages loaded", 1, "messages"},
                              {"MyRoomScene: enter, room of user 4", 1, "sender-room"}}));
    EXPECT_TRUE(inOrder({"MessageLayer: messages loaded", "RoomLoadScene: enter, room of user 4",
                         "MyRoomScene: enter, room of user 4"}));
    auto room = shot("visited-back");
    ASSERT_TRUE(room);
    const engine::Color4B writeNote{246, 158, 176, 255};
    EXPECT_GT(countPixels(*room, {1035, 20, 1105, 90}, writeNote, 8), 500) << "a visit, not the own room";
    EXPECT_EQ(e2e::queryNumber(database(), "SELECT COUNT(*) FROM messages WHERE uid = 4 AND from_uid = 3 AND type = 1"), 1);
}

// A note typed on a friend's board through the note-writing screen: the server keeps it with
// its picture, and the reloaded board shows it first with the avatar's snapshot.
TEST_F(SocialPlayTest, ANoteWrittenOnAFriendsBoardIsStoredAndShownWithTheAvatarPicture)
{
    const std::string script = std::string(kPlayToHome) + tap(kFriendsButton) + "await friends 30\nwait 1\n" +
        tap(kFirstFriend) + "await friend-room 90\nwait 1\n" +
        tap(kWriteNoteButton) + "await board 30\nwait 1\nshot board-before\n" +
        tap(kBoardWrite) + "wait 1.5\nshot note-writing\n" +
        tap(kNoteText) + "type 阿杰来过 留个脚印\nkey return\nwait 0.5\nshot note-typed\n" + tap(kNoteSend) + "await added 30\nawait board-again 30\nwait 3\nshot board-after\n";
    ASSERT_TRUE(play(script, {{"MyRoomScene: enter, room of user 3", 1, "home"},
                              {"FriendSceneLayer: friend list loaded", 1, "friends"},
                              {"MyRoomScene: enter, room of user 2", 1, "friend-room"},
                              {"NoteScene: board page loaded", 1, "board"},
                              {"FeedScene: note added", 1, "added"},
                              {"NoteScene: board page loaded", 2, "board-again"}}));
    auto newestOf = [](const std::string& column) {
        return "SELECT " + column + " FROM notes WHERE board = 2 ORDER BY id DESC LIMIT 1";
    };
    EXPECT_EQ(e2e::queryNumber(database(), newestOf("writer")), 3);
    EXPECT_EQ(e2e::queryText(database(), newestOf("text")), "阿杰来过 留个脚印") << "what was typed";
    const std::string image = e2e::queryText(database(), newestOf("image"));
    EXPECT_NE(image.find(".png"), std::string::npos) << image;
    EXPECT_EQ(e2e::queryNumber(database(), "SELECT COUNT(*) FROM notes WHERE board = 2"), 21);

    auto before = shot("board-before"), writing = shot("note-writing"), after = shot("board-after");
    ASSERT_TRUE(before && writing && after);
    // The first card's picture: 米粒's default picture before, 阿杰's snapshot (his cap) after.
    const engine::Color4B cap{219, 195, 83, 255};
    const Region firstPicture{135, 185, 322, 475};
    EXPECT_LT(countPixels(*before, firstPicture, cap, 8), 30);
    EXPECT_GT(countPixels(*writing, {100, 165, 395, 585}, cap, 8), 150) << "the writing screen's preview";
    EXPECT_GT(countPixels(*after, firstPicture, cap, 8), 150) << "the uploaded snapshot on the new card";
}

// Knock pressed twice in a row: one random-visit request reaches the server, and the room of
// the user it picked is entered.
TEST_F(SocialPlayTest, KnockTwiceSendsOneRandomVisitAndEntersTheRoomFound)
{
    const std::string script = std::string(kPlayToHome) + tap(kKnockButton) + tap(kKnockButton) +
        "await elsewhere 90\nwait 1\nshot knocked\n";
    ASSERT_TRUE(play(script, {{"MyRoomScene: enter, room of user 3", 1, "home"},
                              {"MyRoomScene: enter, room of user", 2, "elsewhere"}}));
    const std::string serverLog = e2e::readAll(fs::path(temp / "server.log"));
    EXPECT_EQ(e2e::occurrences(serverLog, "command=503 "), 1u) << serverLog;
    const std::string second = "MyRoomScene: enter, room of user ";
    const size_t at = run.log.find(second, run.log.find(second) + second.size());
    ASSERT_NE(at, std::string::npos);
    const long long visited = std::atoll(run.log.c_str() + at + second.size());
    EXPECT_TRUE(visited == 2 || (visited >= 4 && visited <= 6)) << "another player with a role: " << visited;
    auto room = shot("knocked");
    ASSERT_TRUE(room);
    const engine::Color4B writeNote{246, 158, 176, 255};
    EXPECT_GT(countPixels(*room, {1035, 20, 1105, 90}, writeNote, 8), 500) << "a visit, not the own room";
}

// The daily check-in from the home room, twice: both post and show the success page, and the
// server pays the 10 points of the day's first check-in once.
TEST_F(SocialPlayTest, CheckInTwiceShowsTheSuccessPageAndPaysTheFirstOnly)
{
    const std::string once = tap(kCheckInButton) + "wait 1\n" + tap(kCheckInSend);
    const std::string script = std::string(kPlayToHome) + once + "await posted 30\nwait 1\nshot checked-in\n" +
        tap(kBack) + "wait 1\n" + once + "await posted-again 30\nwait 1\nshot checked-in-again\n" +
        "await noted-again 30\n";
    // The second check-in's note has reached the server before the run ends.
    const fs::path serverLog = temp / "server.log";
    ASSERT_TRUE(play(script, {{"MyRoomScene: enter, room of user 3", 1, "home"},
                              {"FeedScene: check-in posted", 1, "posted"},
                              {"FeedScene: check-in posted", 2, "posted-again"},
                              {"command=800 result=0", 2, "noted-again", serverLog}}));
    EXPECT_EQ(e2e::queryNumber(database(), "SELECT points FROM users WHERE uid = 3"), 210);
    auto first = shot("checked-in"), second = shot("checked-in-again");
    ASSERT_TRUE(first && second);
    // The success page: the posted picture with the avatar's cap, on both days' tries.
    const engine::Color4B cap{219, 195, 83, 255};
    EXPECT_GT(countPixels(*first, {0, 0, 1136, 640}, cap, 8), 150);
    EXPECT_GT(countPixels(*second, {0, 0, 1136, 640}, cap, 8), 150);
}

// A note's author tapped on the own guestbook: the author's room is visited.
TEST_F(SocialPlayTest, ANoteAuthorTappedOnTheGuestbookIsVisited)
{
    const std::string script = std::string(kPlayToHome) + tap(kBoardButton) + "await board 30\nwait 1\n" +
        tap(kFirstCardPhoto) + "await author-room 90\nwait 1\nshot author-room\n";
    ASSERT_TRUE(play(script, {{"MyRoomScene: enter, room of user 3", 1, "home"},
                              {"NoteScene: board page loaded", 1, "board"},
                              {"MyRoomScene: enter, room of user 4", 1, "author-room"}}));
    EXPECT_TRUE(inOrder({"NoteScene: board page loaded", "RoomLoadScene: enter, room of user 4",
                         "MyRoomScene: enter, room of user 4"}));
    auto room = shot("author-room");
    ASSERT_TRUE(room);
    const engine::Color4B writeNote{246, 158, 176, 255};
    EXPECT_GT(countPixels(*room, {1035, 20, 1105, 90}, writeNote, 8), 500) << "a visit, not the own room";
}

} // namespace
