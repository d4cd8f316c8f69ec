// The room content as it stood when the editor sent its save: the sender registered here
// records the command and a description of every item at that moment.
#pragma once

#include "game/room/DecorationManager.h"
#include "tests/game/editors/SuitPreviewWorld.h"
#include "tests/game/scenes/HomeOwnerFixture.h"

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

} // namespace decotest
