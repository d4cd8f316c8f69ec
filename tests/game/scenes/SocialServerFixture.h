// The social panels against a real development server: Alice (account 10001, user 2) signed in
// through the desktop host, the packaged content on the search path, a headless renderer.
#pragma once

#include "tests/support/LoopbackServer.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/RoleBoardManager.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/game/scenes/DesktopServicesOnServer.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumicot::test {

// Runs a development server, signs one account in through the real host services and leaves a
// plain scene on screen for tests of the social panels. SetUp goes from isolated paths and fresh
// singletons to the server, the services and the listeners, and only then logs in, since the login
// outcome comes back as an event. Listeners store what arrives in logins and replies, and a test
// drives frames with runUntil until the entry it waits for is there. TearDown detaches the
// services from the host before destroying them and puts the saved paths back.
class SocialServerTest : public RenderTest {
protected:
    static constexpr int64_t kAliceUid = 2;

    void SetUp() override
    {
        RenderTest::SetUp();
        // Both paths belong to a process-wide singleton, so the old values are kept here for
        // TearDown to restore.
        previousPaths = engine::FileUtils::getInstance()->getSearchPaths();
        previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        engine::FileUtils::getInstance()->setWritablePath(dir / "writable/");
        std::filesystem::create_directories(dir / "writable");
        // These singletons outlive a single test. Dropping them before the login keeps friends,
        // notes or characters from an earlier test out of this one.
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
        CharacterManager::destroyInstance();
        UserAccount::getInstance()->reset();
        server = std::make_unique<ServerProcess>(dir / "server");
        ASSERT_TRUE(server->start()) << "the development server did not start";
        services = desktopServicesOn(*server, dir / "session.token");
        // The host gets a raw pointer while the fixture keeps ownership, so services must stay
        // alive until setServices(nullptr) in TearDown.
        host::setServices(services.get());
        count(EVENT_FRIEND_LOAD);
        count(EVENT_MSG_LOAD);
        count(EVENT_LOAD_ROLE_BOARD);
        count(EVENT_ADD_ROLE_BOARD);
        // Login has its own listener because its payload is a C string. The one made by count()
        // would cast it to a ResponseInfo.
        auto* login = engine::EventListenerCustom::create(EVENT_USER_LOGIN, [this](engine::EventCustom* event) {
            logins.emplace_back(static_cast<const char*>(event->getUserData()));
        });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(login, 1);
        UserAccount::getInstance()->loginMivo("10001", ServerProcess::kDemoPassword);
        // The listener fills logins while the queue is pumped. The wait also guarantees that
        // logins[0] exists for the check that follows.
        ASSERT_TRUE(testing_support::pumpUntil([&] { return !logins.empty(); }));
        ASSERT_EQ(logins[0], "SUCCESS");
        // The test sets both IDs itself after the managers were recreated. Equal values make the
        // room Alice's own.
        CharacterManager::getInstance()->setOwnUserId(kAliceUid);
        FriendManager::getInstance()->setRoomOwnerID(kAliceUid);
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({90, 150, 210, 255}, 1136, 640));
        showFrame(scene.get());
    }

    void TearDown() override
    {
        scene = nullptr;
        Toast::dismiss();
        engine::HttpClient::destroyInstance();
        SocketProxy::getInstance()->registerCallback(nullptr);
        // Clear the host's raw pointer first, then destroy the object. The other way round would
        // leave the host pointing at freed services for a moment.
        host::setServices(nullptr);
        services.reset();
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
        CharacterManager::destroyInstance();
        UserAccount::getInstance()->reset();
        engine::FileUtils::getInstance()->setSearchPaths(previousPaths);
        engine::FileUtils::getInstance()->setWritablePath(previousWritable);
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }

    // Records each dispatch of the named event under its name. Use it only for events whose
    // payload is a ResponseInfo or null, and pass a name that outlives the listener, because the
    // lambda keeps the pointer and not a copy.
    void count(const char* name)
    {
        auto* listener = engine::EventListenerCustom::create(name, [this, name](engine::EventCustom* event) {
            const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
            // A null payload is stored as -9, -9, -9, so the event still adds one entry and can be
            // told from a filled reply.
            replies[name].push_back(info ? *info : ResponseInfo{-9, -9, -9});
        });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }

    // Frames and the host's hand-overs until `done`, within ten seconds.
    bool runUntil(const std::function<bool()>& done)
    {
        return testing_support::pumpUntil([&] {
            // The frame comes before the check, so done() sees the state after that frame's
            // updates.
            stepFrames(1);
            return done();
        });
    }

    void shot(const std::string& name)
    {
        showFrame(scene.get());
        // The picture is saved only when LUMICOT_TEST_SHOTS names a directory. Without it the
        // frame is still drawn.
        if (const char* shots = std::getenv("LUMICOT_TEST_SHOTS")) harness.readBack().saveToFile(std::string(shots) + "/" + name);
    }

    // Declared first and so destroyed last: the server, which works in a subdirectory of it, is
    // gone by then.
    testing_support::TempDirectory dir;
    std::vector<std::string> previousPaths;
    std::string previousWritable;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<host::DesktopHostServices> services;
    std::vector<std::string> logins;
    std::map<std::string, std::vector<ResponseInfo>> replies;
    engine::RefPtr<engine::Scene> scene;
};

} // namespace lumicot::test
