// A development server started for the test, the desktop host wired to it and the login screen up.
#pragma once

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextField.h"
#include "game/account/LoginScene.h"
#include "game/account/SystemInfo.h"
#include "game/app/ScreenHooks.h"
#include "game/app/UserAccount.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/game/scenes/DesktopServicesOnServer.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumicot::test {

// `Base` is the engine fixture underneath: a test that draws takes RenderTest, one that only
// steps frames keeps the lighter EngineTest. Every singleton a login touches starts fresh and
// is put back, so one test's player never leaks into the next.
template <typename Base>
class LoginServerFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        UserAccount::getInstance()->reset();
        SystemInfo::destroyInstance();
        FriendManager::destroyInstance();
        CharacterManager::destroyInstance();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(dir_.path() + "/");
        engine::UserDefault::destroyInstance();
        server_ = std::make_unique<ServerProcess>(dir_.path() + "/server");
        ASSERT_TRUE(server_->start()) << "the development server did not start";
        services_ = desktopServicesOn(*server_, dir_.path() + "/session.token");
        host::setServices(services_.get());
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        prepareGame();
        SystemInfo::getInstance()->updateAppVersionInfo();
        engine::Scene* scene = LoginScene::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(2);
        for (engine::Node* child : scene->getChildren()) {
            if ((login_ = dynamic_cast<LoginScene*>(child))) break;
        }
        ASSERT_NE(login_, nullptr);
    }
    void TearDown() override
    {
        Base::TearDown();
        SocketProxy::getInstance()->registerCallback(nullptr);
        host::setServices(nullptr);
        services_.reset();
        server_.reset();
        resetScreenHooks();
        UserAccount::getInstance()->reset();
        SystemInfo::destroyInstance();
        CharacterManager::destroyInstance();
        ResTable::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    // Hooks, settings and seeds a test needs in place before the login screen is shown; the
    // server is up and the catalogue loaded by then.
    virtual void prepareGame() {}

    void logIn(const char* account)
    {
        login_->showPanel();
        login_->getAccountField()->setString(account);
        login_->getPasswordField()->setString(ServerProcess::kDemoPassword);
        login_->onLogin();
    }

    testing_support::TempDirectory dir_;
    std::vector<std::string> savedPaths_;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<host::DesktopHostServices> services_;
    LoginScene* login_ = nullptr;
};

} // namespace lumicot::test
