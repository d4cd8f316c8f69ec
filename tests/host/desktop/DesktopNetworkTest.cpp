// The desktop host against a real development server started by the test: login, replies
// landing in the managers, and the faults of a stopped, frozen or restarted server process.
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Image.h"
#include "game/app/SettingsKeys.h"
#include "engine/scene/Director.h"
#include "game/account/SystemInfo.h"
#include "game/avatar/CharacterManager.h"
#include "game/room/DecorationManager.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/UserAccount.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/RoleBoardManager.h"
#include "host/desktop/DesktopHostServices.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>

using lumicot::test::ServerProcess;
using testing_support::pumpUntil;

namespace {

constexpr int64_t kAliceUid = 2;

class DesktopNetworkTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
        SystemInfo::destroyInstance();
        UserAccount::getInstance()->reset();
        server = std::make_unique<ServerProcess>(dir / "server", serverSettings());
        ASSERT_TRUE(server->start()) << "the development server did not start";
        services = makeServices();
        host::setServices(services.get());
        watch(EVENT_USER_LOGIN, true);
        watch(EVENT_FRIEND_LOAD, false);
        watch(EVENT_LOAD_ROLE_BOARD, false);
        watch(EVENT_GET_UID, false);
        watch(EVENT_ROLE_LOAD, false);
        watch(EVENT_ROOM_LOAD, false);
        CharacterManager::destroyInstance();
        DecorationManager::getInstance()->clearAllItemsFromRoom();
        launchHooks().resetOwnUserId = [this] { ++logouts; };
    }
    void TearDown() override
    {
        for (auto* listener : listeners) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        SocketProxy::getInstance()->registerCallback(nullptr);
        host::setServices(nullptr);
        services.reset();
        resetLaunchHooks();
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
        SystemInfo::destroyInstance();
        CharacterManager::destroyInstance();
        DecorationManager::getInstance()->clearAllItemsFromRoom();
        UserAccount::getInstance()->reset();
        EngineTest::TearDown();
    }

    virtual std::vector<std::string> serverSettings() const { return {}; }
    virtual std::chrono::milliseconds heartbeat() const { return std::chrono::seconds(30); }
    // Short, so the frozen-server cases end quickly; fixtures that check no time-out wait longer,
    // since a password check on a loaded machine can take more than this.
    virtual std::chrono::milliseconds replyTimeout() const { return std::chrono::milliseconds(1500); }
    // Generous: a server just (re)started on a loaded machine may take seconds to open a
    // session, and a late SESSION_OK is not what the frozen-server cases are about.
    virtual std::chrono::milliseconds handshakeTimeout() const { return std::chrono::seconds(10); }

    std::unique_ptr<host::DesktopHostServices> makeServices()
    {
        host::DesktopNetwork::Settings settings;
        settings.address.host = "127.0.0.1";
        settings.address.httpPort = server->httpPort();
        settings.address.gamePort = server->gamePort();
        settings.tokenFile = dir / "session.token";
        settings.codePictureFile = dir / "verify-code.png";
        settings.replyTimeout = replyTimeout();
        settings.handshakeTimeout = handshakeTimeout();
        settings.heartbeatInterval = heartbeat();
        auto made = std::make_unique<host::DesktopHostServices>();
        made->attachNetwork(std::make_unique<host::DesktopNetwork>(settings, host::DesktopNetwork::hostBridge()));
        return made;
    }

    // Login events carry a status text; server replies a ResponseInfo.
    void watch(const char* name, bool text)
    {
        auto* listener = engine::EventListenerCustom::create(name, [this, name, text](engine::EventCustom* event) {
            if (text)
                statuses.emplace_back(static_cast<const char*>(event->getUserData()));
            else
                replies[name].push_back(*static_cast<const ResponseInfo*>(event->getUserData()));
        });
        listeners.push_back(listener);
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    void loginAlice()
    {
        services->loginWithAccount("10001", ServerProcess::kDemoPassword);
        ASSERT_TRUE(pumpUntil([&] { return !statuses.empty(); }));
        ASSERT_EQ(statuses.back(), "SUCCESS");
    }

    // Sends a friend-list request and waits for its event; returns it.
    ResponseInfo friendList()
    {
        const size_t before = replies[EVENT_FRIEND_LOAD].size();
        EXPECT_TRUE(SocketProxy::getInstance()->loadFriendList(kAliceUid));
        EXPECT_TRUE(pumpUntil([&] { return replies[EVENT_FRIEND_LOAD].size() > before; }));
        return replies[EVENT_FRIEND_LOAD].empty() ? ResponseInfo{99, 99, 99} : replies[EVENT_FRIEND_LOAD].back();
    }

    static std::string fileText(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testing_support::TempDirectory dir;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<host::DesktopHostServices> services;
    std::vector<engine::EventListenerCustom*> listeners;
    std::vector<std::string> statuses;
    std::map<std::string, std::vector<ResponseInfo>> replies;
    int logouts = 0;
};

TEST_F(DesktopNetworkTest, LoginThenRepliesFillTheManagers)
{
    loginAlice();
    EXPECT_EQ(UserAccount::getInstance()->getAccountNumber(), 10001);
    EXPECT_FALSE(UserAccount::getInstance()->getLoginExtra().empty());
    EXPECT_EQ(UserAccount::getInstance()->getVisitTarget(), 0);

    struct stat info {};
    ASSERT_EQ(::stat((dir / "session.token").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(fileText(dir / "session.token").find(ServerProcess::kDemoPassword), std::string::npos);

    // Who the account is in the game, its role and its room.
    ASSERT_TRUE(SocketProxy::getInstance()->getUid("10001"));
    ASSERT_TRUE(pumpUntil([&] { return !replies[EVENT_GET_UID].empty(); }));
    EXPECT_EQ(replies[EVENT_GET_UID][0].result, 0);
    CharacterManager* characters = CharacterManager::getInstance();
    EXPECT_EQ(characters->getOwnUserId(), kAliceUid);
    EXPECT_TRUE(characters->getHasRole());

    ASSERT_TRUE(SocketProxy::getInstance()->loadRole(kAliceUid));
    ASSERT_TRUE(pumpUntil([&] { return !replies[EVENT_ROLE_LOAD].empty(); }));
    EXPECT_EQ(replies[EVENT_ROLE_LOAD][0].result, 0);
    EXPECT_NE(characters->getModelByID(kAliceUid), nullptr);
    EXPECT_FALSE(characters->getRoleInfo(kAliceUid).nickname.empty());
    EXPECT_GT(characters->getPoints(), 0);

    ASSERT_TRUE(SocketProxy::getInstance()->loadRoom(kAliceUid));
    ASSERT_TRUE(pumpUntil([&] { return !replies[EVENT_ROOM_LOAD].empty(); }));
    EXPECT_EQ(replies[EVENT_ROOM_LOAD][0].result, 0);
    EXPECT_FALSE(DecorationManager::getInstance()->getRoomItems().empty()) << "the seeded starter room";

    const ResponseInfo friends = friendList();
    EXPECT_EQ(friends.result, 0);
    EXPECT_EQ(friends.errorCode, 0);
    EXPECT_FALSE(FriendManager::getInstance()->getFriends().empty());

    ASSERT_TRUE(SocketProxy::getInstance()->loadRoleBoard(kAliceUid, -1, -1, -1));
    ASSERT_TRUE(pumpUntil([&] { return !replies[EVENT_LOAD_ROLE_BOARD].empty(); }));
    EXPECT_EQ(replies[EVENT_LOAD_ROLE_BOARD][0].result, 0);
    EXPECT_GT(RoleBoardManager::getInstance()->getRoleBoardSize(), 0u);
    // A first page of a longer board: the total counts the whole board, and a cursor leads on.
    EXPECT_GT(RoleBoardManager::getInstance()->getTotal(),
              static_cast<int32_t>(RoleBoardManager::getInstance()->getRoleBoardSize()));
    EXPECT_GE(RoleBoardManager::getInstance()->getCursorA(), 0);

    // A later start reuses the saved session.
    host::setServices(nullptr);
    services = makeServices();
    host::setServices(services.get());
    UserAccount::getInstance()->reset();
    EXPECT_TRUE(services->login());
    ASSERT_TRUE(pumpUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses[1], "SUCCESS");
    EXPECT_EQ(UserAccount::getInstance()->getAccountNumber(), 10001);

    // A saved session past its end is not offered.
    std::string saved = fileText(dir / "session.token");
    const size_t last = saved.rfind('\n', saved.size() - 2);
    saved = saved.substr(0, last + 1) + "1000\n";
    {
        std::ofstream(dir / "session.token", std::ios::trunc) << saved;
    }
    EXPECT_FALSE(services->login());
    EXPECT_FALSE(std::ifstream(dir / "session.token").good());
}

TEST_F(DesktopNetworkTest, LoginFailures)
{
    EXPECT_FALSE(services->login()) << "no saved session yet";
    EXPECT_EQ(friendList().errorCode, 550) << "a request before any login has no session";
    EXPECT_EQ(logouts, 0) << "and loses none";

    services->loginWithAccount("10001", "not the password");
    ASSERT_TRUE(pumpUntil([&] { return statuses.size() == 1; }));
    EXPECT_EQ(statuses[0], "1");
    EXPECT_FALSE(UserAccount::getInstance()->couldAutoLogin());

    server->stop();
    services->loginWithAccount("10001", ServerProcess::kDemoPassword);
    ASSERT_TRUE(pumpUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses[1], "513");
}

TEST_F(DesktopNetworkTest, FrozenStoppedAndRestartedServer)
{
    loginAlice();
    auto& friends = replies[EVENT_FRIEND_LOAD];

    // No reply in time: the request fails once with 527, and its late reply is dropped.
    server->freeze();
    ResponseInfo late = friendList();
    EXPECT_EQ(late.result, -1);
    EXPECT_EQ(late.errorCode, 527);
    server->thaw();
    ASSERT_TRUE(SocketProxy::getInstance()->loadRoleBoard(kAliceUid, -1, -1, -1));
    ASSERT_TRUE(pumpUntil([&] { return !replies[EVENT_LOAD_ROLE_BOARD].empty(); }));
    EXPECT_EQ(replies[EVENT_LOAD_ROLE_BOARD][0].result, 0);
    EXPECT_EQ(friends.size(), 1u) << "a failed request never succeeds afterwards";

    // The connection drops with a request waiting: it fails once with 549.
    server->freeze();
    ASSERT_TRUE(SocketProxy::getInstance()->loadFriendList(kAliceUid));
    ASSERT_TRUE(pumpUntil([&] { return services->network()->pendingCount() == 1; }));
    server->stop();
    ASSERT_TRUE(pumpUntil([&] { return friends.size() == 2; }));
    EXPECT_EQ(friends[1].errorCode, 549);

    // Nothing to connect to.
    EXPECT_EQ(friendList().errorCode, 513);

    // Back again: the next request reconnects with the saved session.
    ASSERT_TRUE(server->start());
    const ResponseInfo again = friendList();
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.errorCode, 0);
    EXPECT_EQ(friends.size(), 4u);
    EXPECT_EQ(logouts, 0);
}

// Opening a session waits for SESSION_OK as long as the handshake limit says, whatever the
// reply limit: a listener that never answers fails the saved session's login with 527 in time.
TEST_F(DesktopNetworkTest, TheHandshakeHasItsOwnLimit)
{
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Listening is enough: the kernel completes the connection, and nothing ever answers it.
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);

    host::DesktopNetwork::Settings settings;
    settings.address.host = "127.0.0.1";
    settings.address.httpPort = server->httpPort();
    settings.address.gamePort = ntohs(address.sin_port);
    settings.tokenFile = dir / "silent.token";
    settings.replyTimeout = std::chrono::minutes(1);
    settings.handshakeTimeout = std::chrono::milliseconds(300);
    std::ofstream(settings.tokenFile) << "some-token\n2\nalice\n" << std::time(nullptr) + 3600 << "\n";
    host::setServices(nullptr);
    services = std::make_unique<host::DesktopHostServices>();
    services->attachNetwork(std::make_unique<host::DesktopNetwork>(settings, host::DesktopNetwork::hostBridge()));
    host::setServices(services.get());

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(services->login()) << "the saved session is tried";
    ASSERT_TRUE(pumpUntil([&] { return !statuses.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(statuses[0], "527");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "not the reply limit";
    services.reset();
    ::close(silent);
}

TEST_F(DesktopNetworkTest, RevokedSessionBringsTheLoginSceneBack)
{
    loginAlice();
    const std::string saved = fileText(dir / "session.token");
    const std::string token = saved.substr(0, saved.find('\n'));
    httplib::Client client("127.0.0.1", server->httpPort());
    auto revoked = client.Post("/account/logout", httplib::Headers{{"Authorization", "Bearer " + token}}, "", "text/plain");
    ASSERT_TRUE(revoked);
    ASSERT_EQ(revoked->status, 200);

    // The server drops the connection at the next request; the one after is refused.
    const ResponseInfo dropped = friendList();
    EXPECT_EQ(dropped.result, -1);
    EXPECT_EQ(dropped.errorCode, 549);
    const ResponseInfo refused = friendList();
    EXPECT_EQ(refused.errorCode, 550);
    ASSERT_TRUE(pumpUntil([&] { return logouts == 1; })) << "nativeLogout clears the own user ID";
    EXPECT_FALSE(std::ifstream(dir / "session.token").good()) << "the refused token is forgotten";
    EXPECT_FALSE(services->login());
}

// The server closes a connection after its idle time; the heartbeat keeps it open.
class HeartbeatTest : public DesktopNetworkTest {
protected:
    std::vector<std::string> serverSettings() const override { return {"--idle-seconds", "1"}; }
    std::chrono::milliseconds heartbeat() const override { return std::chrono::milliseconds(200); }
};

TEST_F(HeartbeatTest, HeartbeatsKeepAnIdleConnectionOpen)
{
    loginAlice();
    ASSERT_TRUE(services->network()->isConnected());
    // Three idle times of the server without a request.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    bool stayed = true;
    while (std::chrono::steady_clock::now() < until) {
        engine::drainMainThreadQueue();
        stayed = stayed && services->network()->isConnected();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(stayed);
    EXPECT_EQ(friendList().errorCode, 0);
}

// The server shows a known code in its pictures, so the test can read it.
class VerificationCodeTest : public DesktopNetworkTest {
protected:
    std::vector<std::string> serverSettings() const override { return {"--fixed-verify-code", "4071"}; }
    std::chrono::milliseconds replyTimeout() const override { return std::chrono::seconds(10); }
    void SetUp() override
    {
        DesktopNetworkTest::SetUp();
        auto* listener = engine::EventListenerCustom::create(EVENT_VERIFY_CODE, [this](engine::EventCustom* event) {
            pictures.emplace_back(static_cast<const char*>(event->getUserData()));
            pictureBytes.push_back(fileText(pictures.back()));
        });
        listeners.push_back(listener);
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    // Waits for the next verification picture or login event, whichever comes.
    void waitForAnswer()
    {
        const size_t seen = pictures.size() + statuses.size();
        ASSERT_TRUE(pumpUntil([&] { return pictures.size() + statuses.size() > seen; }));
    }
    void expectReadablePicture(size_t index)
    {
        ASSERT_LT(index, pictureBytes.size());
        engine::RefPtr<engine::Image> image = engine::Image::create();
        ASSERT_TRUE(image->initWithImageData(reinterpret_cast<const unsigned char*>(pictureBytes[index].data()),
                                             pictureBytes[index].size()))
            << "picture " << index;
        EXPECT_GT(image->getWidth(), 0);
    }
    std::vector<std::string> pictures;
    std::vector<std::string> pictureBytes;
};

TEST_F(VerificationCodeTest, ThreeWrongPasswordsBringThePictureAndTheRightCodeLogsIn)
{
    const std::string path = dir / "verify-code.png";
    services->loginWithAccount("10002", "wrong-1");
    waitForAnswer();
    services->loginWithAccount("10002", "wrong-2");
    waitForAnswer();
    ASSERT_EQ(statuses, (std::vector<std::string>{"1", "1"}));
    ASSERT_TRUE(pictures.empty());

    // The third wrong password is answered with a code picture, saved where the screen reads it.
    services->loginWithAccount("10002", "wrong-3");
    waitForAnswer();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0], path);
    expectReadablePicture(0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // "看不清": a new picture of the same challenge at the same path.
    services->refreshVerifyCode();
    waitForAnswer();
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[1], path);
    expectReadablePicture(1);
    EXPECT_NE(pictureBytes[1], pictureBytes[0]);

    // A wrong code counts as a failure and brings another picture.
    services->commitVerifyCode("0000");
    waitForAnswer();
    ASSERT_EQ(pictures.size(), 3u);
    expectReadablePicture(2);
    EXPECT_EQ(statuses.size(), 2u);

    // The right code ends the attempt it was asked for, whose password was wrong.
    services->commitVerifyCode("4071");
    waitForAnswer();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[2], "1");
    EXPECT_FALSE(std::ifstream(path).good()) << "the round is over, its picture goes";

    // The right password still needs a code now; with it the login goes through.
    services->loginWithAccount("10002", ServerProcess::kDemoPassword);
    waitForAnswer();
    ASSERT_EQ(pictures.size(), 4u);
    services->commitVerifyCode("4071");
    waitForAnswer();
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(statuses[3], "SUCCESS");
    EXPECT_EQ(UserAccount::getInstance()->getAccountNumber(), 10002);
    EXPECT_TRUE(services->network()->isConnected());
    EXPECT_EQ(fileText(dir / "session.token").find(ServerProcess::kDemoPassword), std::string::npos);

    // No round open: refresh does nothing, a code is answered with the generic failure.
    services->refreshVerifyCode();
    services->commitVerifyCode("4071");
    waitForAnswer();
    ASSERT_EQ(statuses.size(), 5u);
    EXPECT_EQ(statuses[4], "552");
    EXPECT_EQ(pictures.size(), 4u);
}

TEST_F(VerificationCodeTest, AServerGoneDuringTheRoundEndsItWithTheConnectionFailure)
{
    for (const char* password : {"wrong-1", "wrong-2", "wrong-3"}) {
        services->loginWithAccount("10002", password);
        waitForAnswer();
    }
    ASSERT_EQ(pictures.size(), 1u) << testing::PrintToString(statuses);
    server->stop();
    services->refreshVerifyCode();
    waitForAnswer();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[2], "513");
    // The round is over: a code typed afterwards has nothing to answer.
    ASSERT_TRUE(server->start());
    services->commitVerifyCode("4071");
    waitForAnswer();
    EXPECT_EQ(statuses.back(), "552");
}

// The developer panel's switches, as the desktop host acts on them, against a server that
// asks for a required update and has an announcement.
class DeveloperSwitchTest : public DesktopNetworkTest {
protected:
    std::vector<std::string> serverSettings() const override
    {
        return {"--update-code", "1", "--update-text", "请更新", "--notice-flag", "1", "--notice-text", "维护通知"};
    }
    void SetUp() override
    {
        savedWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(dir / "writable/");
        std::filesystem::create_directories(dir / "writable");
        engine::UserDefault::destroyInstance();
        DesktopNetworkTest::SetUp();
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (const char* name : {EVENT_GET_UPDATE_INFO, EVENT_GET_NOTICE_INFO}) {
            auto* listener = engine::EventListenerCustom::create(name, [this, name](engine::EventCustom*) { ++answers[name]; });
            listeners.push_back(listener);
            dispatcher->addEventListenerWithFixedPriority(listener, 1);
        }
    }
    void TearDown() override
    {
        DesktopNetworkTest::TearDown();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(savedWritable);
    }
    void setSwitch(const char* key, bool on) { engine::UserDefault::getInstance()->setBoolForKey(key, on); }
    void awaitAnswer(const char* name)
    {
        const int before = answers[name];
        if (std::string(name) == EVENT_GET_UPDATE_INFO) services->checkUpdateInfo();
        else services->checkAnnouceInfo();
        ASSERT_TRUE(pumpUntil([&] { return answers[name] > before; })) << name;
    }
    std::string savedWritable;
    std::map<std::string, int> answers;
};

TEST_F(DeveloperSwitchTest, EachSwitchActsOnItsOwnCheckAtEveryCall)
{
    SystemInfo* info = SystemInfo::getInstance();
    // All on (the default): what the server says.
    awaitAnswer(EVENT_GET_UPDATE_INFO);
    EXPECT_EQ(info->getUpdateCode(), 1);
    awaitAnswer(EVENT_GET_NOTICE_INFO);
    EXPECT_TRUE(info->getNoticeFlag());
    EXPECT_EQ(info->getNoticeText(), "维护通知");
    EXPECT_TRUE(services->isNetworkAvailable()) << "the server is on loopback";

    // Forced update off: code 1 comes as 0, its text unchanged.
    setSwitch(kFohrceupdrated, false);
    awaitAnswer(EVENT_GET_UPDATE_INFO);
    EXPECT_EQ(info->getUpdateCode(), 0);
    EXPECT_EQ(info->getUpdateText(), "请更新");

    // Announcement off: "none", without asking the server (a frozen one cannot answer).
    setSwitch(kAnnounchrement, false);
    server->freeze();
    awaitAnswer(EVENT_GET_NOTICE_INFO);
    EXPECT_FALSE(info->getNoticeFlag());
    server->thaw();

    // Network service off: no network for the game, while the transport still works.
    setSwitch(kNexoService, false);
    EXPECT_FALSE(services->isNetworkAvailable());
    loginAlice();
    EXPECT_EQ(friendList().errorCode, 0);

    // Back on, each acts as before at the next call.
    setSwitch(kFohrceupdrated, true);
    setSwitch(kAnnounchrement, true);
    setSwitch(kNexoService, true);
    awaitAnswer(EVENT_GET_UPDATE_INFO);
    EXPECT_EQ(info->getUpdateCode(), 1);
    awaitAnswer(EVENT_GET_NOTICE_INFO);
    EXPECT_TRUE(info->getNoticeFlag());
    EXPECT_TRUE(services->isNetworkAvailable());
}

TEST_F(DesktopNetworkTest, UpdateCheckAnswersAlsoWithTheServerDown)
{
    int answers = 0;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_GET_UPDATE_INFO, [&](engine::EventCustom*) { ++answers; });
    services->checkUpdateInfo();
    ASSERT_TRUE(pumpUntil([&] { return answers == 1; }));
    EXPECT_EQ(SystemInfo::getInstance()->getUpdateCode(), 0);

    server->stop();
    services->checkUpdateInfo();
    ASSERT_TRUE(pumpUntil([&] { return answers == 2; }));
    EXPECT_EQ(SystemInfo::getInstance()->getUpdateCode(), -2);
    EXPECT_EQ(SystemInfo::getInstance()->getStatusText(), "连接失败，请检查网络状态后重试。");
}

} // namespace
