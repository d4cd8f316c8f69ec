// The owner (user 7) at home with the content catalogue and every sent request recorded.
#pragma once

#include "engine/platform/UserDefault.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "tests/game/room/RoomSceneFixture.h"
#include "tests/support/EngineTest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace roomtest {

inline std::vector<int32_t>& sentCommands()
{
    static std::vector<int32_t> commands;
    return commands;
}

inline void recordSend(const char*, uint32_t, int32_t command)
{
    sentCommands().push_back(command);
}

// Scenes in the owner's home read the catalogue and the owner's ids; the sender is swapped for
// the recorder so a test sees which requests went out, and put back in TearDown.
class HomeOwnerTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        catalogue_ = std::make_unique<CatalogueOn>(std::string(LUMICOT_SOURCE_DIR) + "/content/");
        engine::UserDefault::destroyInstance();
        sentCommands().clear();
        SocketProxy::getInstance()->registerCallback(&recordSend);
        CharacterManager* characters = CharacterManager::getInstance();
        characters->setVisitorMode(false);
        characters->setOwnUserId(7);
        FriendManager::getInstance()->clear();
    }
    void TearDown() override
    {
        SocketProxy::getInstance()->registerCallback(nullptr);
        CharacterManager::getInstance()->setVisitorMode(false);
        EngineTest::TearDown();
        engine::UserDefault::destroyInstance();
        catalogue_.reset();
    }

    std::unique_ptr<CatalogueOn> catalogue_;
};

} // namespace roomtest
