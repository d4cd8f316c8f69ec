// A request made after the server went away: its event carries the transport code, and the
// toast for that code is drawn with the connection-failure text.
#include "tests/support/LoopbackServer.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include "engine/events/EventDispatcher.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "host/desktop/DesktopHostServices.h"

#include <filesystem>

namespace {

// Logs in against a local server, stops the server, and follows one friend list request through
// its failure to pixels on the screen. The error code taken from the event is the one handed to
// the toast, so event and drawing are tested as one chain. The helper writes pictures of a single
// colour, which lets the test recognise the toast's icon by its colour alone.
void writePicture(const std::string& path, int width, int height, engine::Color4B color)
{
    // The pictures go into a subfolder that a fresh temporary directory does not have yet.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> rgba;
    // Four bytes per pixel in the order red, green, blue, alpha: a 40 by 40 picture gives 6400
    // bytes.
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {color.r, color.g, color.b, color.a});
    engine::RefPtr<engine::Image> image = engine::Image::create();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), width, height));
    ASSERT_TRUE(image->saveToFile(path));
}

class NetworkErrorShotTest : public lumicot::test::RenderTest {};

TEST_F(NetworkErrorShotTest, StoppedServerGivesTheConnectionFailureToast)
{
    testing_support::TempDirectory dir;
    writePicture(dir / "userinterface/toast_darkbg.png", 140, 102, {20, 20, 20, 235});
    writePicture(dir / "userinterface/toast_icon_attention.png", 40, 40, {220, 60, 0, 255});
    const std::vector<std::string> previous = engine::FileUtils::getInstance()->getSearchPaths();
    // The temporary directory comes first, so its toast pictures are found before files of the
    // same name in the content folder.
    engine::FileUtils::getInstance()->setSearchPaths({dir.path(), std::string(LUMICOT_SOURCE_DIR) + "/content/"});

    lumicot::test::ServerProcess server(dir / "server");
    ASSERT_TRUE(server.start());
    host::DesktopNetwork::Settings settings;
    settings.address.httpPort = server.httpPort();
    settings.address.gamePort = server.gamePort();
    settings.tokenFile = dir / "session.token";
    host::DesktopHostServices services;
    services.attachNetwork(std::make_unique<host::DesktopNetwork>(settings, host::DesktopNetwork::hostBridge()));
    host::setServices(&services);

    std::vector<std::string> logins;
    std::vector<ResponseInfo> friends;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addCustomEventListener(EVENT_USER_LOGIN, [&](engine::EventCustom* e) {
        // Copies the text, since the event's pointer need not stay valid after the callback.
        logins.emplace_back(static_cast<const char*>(e->getUserData()));
    });
    dispatcher->addCustomEventListener(EVENT_FRIEND_LOAD, [&](engine::EventCustom* e) {
        friends.push_back(*static_cast<ResponseInfo*>(e->getUserData()));
    });
    UserAccount::getInstance()->loginMivo("10001", lumicot::test::ServerProcess::kDemoPassword);
    // The login has to succeed first; without a connection, the wait for its loss further down
    // would prove nothing.
    ASSERT_TRUE(testing_support::pumpUntil([&] { return !logins.empty(); }));
    ASSERT_EQ(logins[0], "SUCCESS");

    server.stop();
    // Waits until the client itself has noticed the loss, so the next request starts without a
    // connection.
    ASSERT_TRUE(testing_support::pumpUntil([&] { return !services.network()->isConnected(); }));
    // The request is still accepted and returns true; the failure arrives later, through the same
    // event a reply would use.
    ASSERT_TRUE(SocketProxy::getInstance()->loadFriendList(2));
    ASSERT_TRUE(testing_support::pumpUntil([&] { return !friends.empty(); }));
    EXPECT_EQ(friends[0].result, -1);
    EXPECT_TRUE(friends[0].errorCode == 549 || friends[0].errorCode == 513) << friends[0].errorCode;
    EXPECT_EQ(friends[0].extra, 0);

    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create({90, 150, 210, 255}, 1136, 640));
    // Whichever of the two accepted codes arrived is passed on, and both must lead to the same
    // text.
    EXPECT_EQ(Toast::displayNexoNetworkError(friends[0].errorCode, scene, ""), 1);
    showFrame(scene);
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "连接失败，请检查网络状态后重试。");
    // The toast is centred on x = 568, half of 1136, so its left edge is 568 - width / 2. With a
    // width of 400 that is 368, and the text area runs from 458 to 748, which leaves out the icon
    // on the left and 20 units on the right.
    const float width = Toast::current()->getBackground()->getContentSize().width;
    EXPECT_GT(harness.countPixelsNear({568 - width / 2 + 90, 300, width - 110, 40}, {253, 248, 226, 255}, 40), 50)
        << "the text is drawn in the toast's light colour";
    // Samples the icon: 320 - 51 is the edge of a 102 high background centred on 320, and 39 more
    // gives y = 308. The colour is the one written into the attention picture above.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(568 - width / 2 + 42, 320 - 51 + 39), engine::Color4B(220, 60, 0, 255), 10);
    if (const char* shots = std::getenv("LUMICOT_TEST_SHOTS")) harness.readBack().saveToFile(std::string(shots) + "/network-error.png");

    Toast::dismiss();
    SocketProxy::getInstance()->registerCallback(nullptr);
    host::setServices(nullptr);
    engine::FileUtils::getInstance()->setSearchPaths(previous);
    engine::TextureCache::getInstance().removeAllTextures();
}

} // namespace
