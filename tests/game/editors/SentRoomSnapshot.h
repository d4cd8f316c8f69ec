// The editor's room compared with the room content: as it stood when the editor sent its save
// (the sender registered here records the command and every item at that moment), and as shown.
#pragma once

#include "game/editors/DecoScene.h"
#include "game/room/DecorationManager.h"
#include "tests/game/editors/SuitPreviewWorld.h"
#include "tests/game/scenes/HomeOwnerFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace decotest {

inline std::vector<std::string>& contentWhenSent()
{
    static std::vector<std::string> items;
    return items;
}

inline void snapshotOnSend(const char*, uint32_t, int32_t command)
{
    roomtest::sentCommands().push_back(command);
    contentWhenSent() = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());
}

// The shown room and the room content hold the same items, in the same places.
inline ::testing::AssertionResult roomSceneFollowsContent(DecoScene* editor)
{
    const auto shown = suittest::describeItems(editor->getIsometricScene()->getRoomItems());
    const auto content = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());
    if (shown == content) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown.size() << " items shown, " << content.size() << " in the content";
}

} // namespace decotest
