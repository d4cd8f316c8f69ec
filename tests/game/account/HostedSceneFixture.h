// An empty running scene over the shipped content, with a test's own host services installed.
#pragma once

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/Toast.h"
#include "host/HostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include <string>
#include <vector>

namespace lumicot::test {

// `Host` records what the panels ask of the platform; files a panel writes land in `dir`.
template <typename Host>
class HostedSceneTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        previousPaths = engine::FileUtils::getInstance()->getSearchPaths();
        previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        host::setServices(&host);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene.get());
        stepFrames(1);
    }
    void TearDown() override
    {
        Toast::dismiss();
        scene = nullptr;
        afterSceneReleased();
        host::setServices(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(previousPaths);
        engine::FileUtils::getInstance()->setWritablePath(previousWritable);
        engine::TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }

    // Singletons the scene's panels fed are dropped here, once nothing on screen holds them,
    // while the host is still installed.
    virtual void afterSceneReleased() {}

    testing_support::TempDirectory dir;
    std::vector<std::string> previousPaths;
    std::string previousWritable;
    Host host;
    engine::RefPtr<engine::Scene> scene;
};

} // namespace lumicot::test
